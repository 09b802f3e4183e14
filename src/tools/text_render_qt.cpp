/*
 * Lays the text's pieces out in one column on a white Qt image, paints them black with hard edges
 * and turns each pixel into a 1 or 0 sample. Measuring comes first, because the widest piece and
 * the line height set the image size. An early return leaves only the factor set.
 */
#include "tools/text_render.h"

#include <algorithm>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

TextSamples RenderTextSamples(const TextStyle& style, const std::string& text)
{
    TextSamples out;
    out.factor = style.bAntialias ? 3 : 1;
    const std::vector<std::string> pieces = SplitTextPieces(text);
    if (pieces.empty() || style.nSize <= 0)
        return out;
    QFont font(QString::fromStdString(style.face));
    // The scale goes into the font, not the painter, so the metrics below are already in samples:
    // size 12 at factor 3 gives a 36 pixel font.
    font.setPixelSize(std::clamp(style.nSize, 1, 2000) * out.factor);
    font.setWeight(style.bBold ? QFont::Bold : QFont::Normal);
    font.setItalic(style.bItalic);
    font.setUnderline(style.bUnderline);
    font.setStrikeOut(style.bStrikeOut);
    // Hard glyph edges: the softening comes from the 3 x 3 average only.
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics fm(font);
    const int lineHeight = fm.ascent() + fm.descent();
    int maxWidth = -1;
    std::vector<QString> lines;
    for (const std::string& piece : pieces) {
        const QString line = QString::fromStdString(piece);
        maxWidth = std::max(maxWidth, fm.horizontalAdvance(line));
        lines.push_back(line);
    }
    // The arithmetic is 64-bit so that a long text can't overflow before the check. The limit is
    // 2^28 samples; as the width is then at least 1, the height also fits the int cast below.
    const std::int64_t total = std::int64_t(lineHeight) * std::int64_t(lines.size());
    if (maxWidth <= 0 || lineHeight <= 0 || std::int64_t(maxWidth) * total > (std::int64_t(1) << 28))
        return out;
    QImage canvas(maxWidth, int(total), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            QString line = lines[i];
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1); // the carriage return is measured, not drawn
            // drawText takes the baseline, hence the ascent: with ascent 29 and descent 7, the
            // second line is drawn at 36 + 29 = 65.
            painter.drawText(0, int(i) * lineHeight + fm.ascent(), line);
        }
    }
    out.width = canvas.width();
    out.height = canvas.height();
    out.covered.resize(std::size_t(out.width) * std::size_t(out.height));
    for (int y = 0; y < out.height; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < out.width; ++x)
            out.covered[std::size_t(y) * out.width + x] = qRed(row[x]) == 0 ? 1 : 0;
    }
    return out;
}
