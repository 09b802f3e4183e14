#include "panels/brush_thumbnail_qt.h"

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

// The width as "%3d" in the panel font, from the top of rect: a word-wrapped
// text is not centred vertically, so the number stays above a small dab.
void WriteWidth(QImage& img, int width, const QRect& rect, QColor color)
{
    QPainter p(&img);
    QFont font = MakeWindowsFont(LoadQString(IDS_UI_FONT_FACE), 12);
    font.setStyleStrategy(QFont::NoAntialias); // plain text colour, as on the old screens
    p.setFont(font);
    p.setPen(color);
    p.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::asprintf("%3d", width));
}

} // namespace

QImage MakeTipThumbnail(const BrushTip& tip, bool edited)
{
    const bool whole = tip.pCoverage.size() >= std::size_t(std::max(0, tip.nWidth)) * std::size_t(std::max(0, tip.nHeight));
    QImage img = MakeCoverageImage(whole ? tip.pCoverage.data() : nullptr, tip.nWidth, tip.nHeight, 30);
    WriteWidth(img, tip.nWidth, QRect(0, 0, 30, 30), edited ? QColor(255, 0, 0) : QColor(0, 200, 255));
    return img;
}

QImage MakeDabPreview(const unsigned char* mask, int width, int height)
{
    QImage img = MakeCoverageImage(mask, width, height, 48);
    // The label sits at (88, 33)-(120, 49) of the page, 2 pixels into the preview.
    WriteWidth(img, width, QRect(2, 2, 32, 16), QColor(0, 200, 255));
    return img;
}
