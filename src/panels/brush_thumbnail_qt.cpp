#include "panels/brush_thumbnail_qt.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>

#include "models/brush_tip.h"
#include "platform/fonts_qt.h"
#include "platform/string_table.h"
#include "platform/string_table_qt.h"
#include "string_ids.h"

QImage MakeCoverageImage(const BYTE* coverage, int width, int height, int box)
{
    const std::vector<BYTE> grey = CoveragePicture(coverage, width, height, box);
    QImage img(box, box, QImage::Format_RGB32);
    for (int y = 0; y < box; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < box; ++x) {
            const int g = grey[std::size_t(y) * std::size_t(box) + std::size_t(x)];
            line[x] = qRgb(g, g, g);
        }
    }
    return img;
}

namespace {

QFont WidthFont()
{
    QFont font = MakeWindowsFont(LoadQString(IDS_UI_FONT_FACE), 12);
    font.setStyleStrategy(QFont::NoAntialias); // plain text colour, as on the old screens
    return font;
}

// The width as "%3d" in the panel font, from the top of rect: a word-wrapped
// text is not centred vertically, so the number stays above a small dab.
void WriteWidth(QImage& img, int width, const QRect& rect, QColor color)
{
    QPainter p(&img);
    p.setFont(WidthFont());
    p.setPen(color);
    p.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::asprintf("%3d", width));
}

} // namespace

int TipThumbnailNumberHeight()
{
    // The digits' last row of ink under the top, and a row apart.
    static const int height = [] {
        const QFontMetrics fm(WidthFont());
        return fm.ascent() + fm.tightBoundingRect(QStringLiteral("0123456789")).bottom() + 2;
    }();
    return height;
}

QImage MakeTipThumbnail(const BrushTip& tip, bool edited)
{
    constexpr int kSide = 30;
    // The number has the top rows; the dab, in a square under it, is never
    // written over.
    const int strip = std::clamp(TipThumbnailNumberHeight(), 0, kSide - 8);
    const int box = kSide - strip;
    const bool whole = tip.pCoverage.size() >= std::size_t(std::max(0, tip.nWidth)) * std::size_t(std::max(0, tip.nHeight));
    QImage img(kSide, kSide, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.drawImage(QPoint((kSide - box) / 2, strip),
                    MakeCoverageImage(whole ? tip.pCoverage.data() : nullptr, tip.nWidth, tip.nHeight, box));
    }
    WriteWidth(img, tip.nWidth, QRect(0, 0, kSide, strip), edited ? QColor(255, 0, 0) : QColor(0, 200, 255));
    return img;
}

QImage MakeDabPreview(const unsigned char* mask, int width, int height)
{
    QImage img = MakeCoverageImage(mask, width, height, 48);
    // The label sits at (88, 33)-(120, 49) of the page, 2 pixels into the preview.
    WriteWidth(img, width, QRect(2, 2, 32, 16), QColor(0, 200, 255));
    return img;
}
