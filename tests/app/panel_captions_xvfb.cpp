// The panels' captions as the screen shows them, in the real program under a
// window manager: each title's letters are read from a screenshot and match
// the title drawn whole (no row cut off), and they stand out from every
// shade of the caption band at a contrast of at least 4.5 : 1.
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <vector>

#include "../real_paint.h"
#include "controls/sizing_control_bar.h"
#include "platform/fonts_qt.h"

using namespace realpaint;

namespace {

// Ink of a title drawn whole as the captions draw it: rows from kAbove
// above the band's top, so that letters reaching out of the band show.
constexpr int kAbove = 12;

QImage TitleDrawnWhole(const QString& title, int width)
{
    const QString face = MapFontFace(
        CSizingControlBarG::ChooseCaptionFace([](const QString& f) { return QFontDatabase::hasFamily(f); }));
    const auto text = CSizingControlBarG::CaptionTextFor(face, title, CSizingControlBarG::kCaptionSize);
    QImage img(width, CSizingControlBarG::kCaptionSize + 2 * kAbove, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(text.font);
    p.setPen(Qt::black);
    p.drawText(QPoint(3, kAbove + text.baseline), title);
    return img;
}

// The band of a panel's window as the screenshot shows it.
struct Band {
    QImage pixels;            // the caption's rows, buttons left out
    QRgb ink = 0;             // the letters' colour: the one most pixels have
    std::vector<QRgb> shade;  // each column's background
    bool Ink(int x, int y) const { return (pixels.pixel(x, y) & 0xFFFFFF) == ink; }
};

template <class Map> auto MostCommon(const Map& count)
{
    return std::max_element(count.begin(), count.end(), [](auto& a, auto& b) { return a.second < b.second; });
}

Band ReadBand(const QImage& screen, const QRect& window)
{
    Band b;
    // The caption lies inside the window's one-pixel frame, its band one more
    // pixel in from either side; the band's last 30 columns carry the buttons.
    const QRect r(window.x() + 2, window.y() + 1, window.width() - 4 - 30, CSizingControlBarG::kCaptionSize);
    b.pixels = screen.copy(r);
    // The band's shades are strips a few columns wide; the letters are one
    // colour over many columns. Of the colours in columns with more than
    // one, the letters' is in the most.
    std::map<QRgb, int> columns;
    for (int x = 0; x < b.pixels.width(); ++x) {
        std::map<QRgb, int> here;
        for (int y = 0; y < b.pixels.height(); ++y)
            ++here[b.pixels.pixel(x, y) & 0xFFFFFF];
        if (here.size() > 1)
            for (const auto& [colour, n] : here)
                ++columns[colour];
    }
    if (!columns.empty())
        b.ink = MostCommon(columns)->first;
    for (int x = 0; x < b.pixels.width(); ++x) {
        std::map<QRgb, int> count;
        for (int y = 0; y < b.pixels.height(); ++y)
            if (!b.Ink(x, y))
                ++count[b.pixels.pixel(x, y) & 0xFFFFFF];
        b.shade.push_back(count.empty() ? (b.shade.empty() ? 0 : b.shade.back()) : MostCommon(count)->first);
    }
    return b;
}

} // namespace

TEST(PanelCaptions, LettersAreWholeAndReadOverTheWholeBand)
{
    ASSERT_TRUE(SharedWindowManager().Running()) << "scripts/setup installs openbox";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Program paint(&dir);
    ASSERT_TRUE(paint.Start());
    const char* const titles[] = {"색상 상자", "명령 사용 내역", "브러시 상자", "이미지 탐색 상자"};
    for (const char* title : titles)
        ASSERT_TRUE(WaitForWindow(QStringLiteral("^%1$").arg(QString::fromUtf8(title)))) << title;
    const QString path = dir.filePath(QStringLiteral("screen.png"));

    for (const char* title : titles) {
        SCOPED_TRACE(title);
        const QString name = QString::fromUtf8(title);
        const QRect window = ScreenGeometry(Windows(QStringLiteral("^%1$").arg(name)).value(0).toULongLong());
        ASSERT_TRUE(window.isValid());
        Band band;
        // The caption is painted a moment after the window is mapped.
        ASSERT_TRUE(WaitUntil([&] {
            if (!Screenshot(path))
                return false;
            band = ReadBand(QImage(path).convertToFormat(QImage::Format_RGB32), window);
            return band.ink != band.shade.front();
        }));

        // The letters read from the screen against the title drawn whole.
        const QImage whole = TitleDrawnWhole(name, band.pixels.width());
        int read = 0, missing = 0, extra = 0, outside = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x) {
                const bool want = (whole.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
                const int by = y - kAbove;
                if (by < 0 || by >= band.pixels.height()) {
                    outside += want;
                    continue;
                }
                const bool got = band.Ink(x, by);
                read += got;
                missing += want && !got;
                extra += got && !want;
            }
        EXPECT_EQ(outside, 0) << "letters drawn whole reach out of the band";
        EXPECT_GT(read, 40);
        EXPECT_EQ(missing, 0) << "letters lose pixels on the screen";
        EXPECT_EQ(extra, 0);

        // Legible over every shade of the band, to its light end.
        double worst = 21;
        for (QRgb shade : band.shade)
            worst = std::min(worst, CSizingControlBarG::ContrastRatio(QColor(shade), QColor(band.ink)));
        EXPECT_GE(worst, 4.5) << "text " << QColor(band.ink).name().toStdString();
        EXPECT_NE(band.shade.front(), band.shade.back()) << "the band is a gradient";
    }
}
