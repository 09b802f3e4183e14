// The panels under a Wayland compositor. Weston runs with its X11 backend,
// a window on the test's X server: xdotool moves the compositor's own
// pointer through it as a hand would (the headless backend has no pointer
// a test can move), and a screenshot of the X server shows what the
// compositor shows. Panels are found on it by their caption bands.
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <vector>

#include "../real_paint.h"
#include "controls/sizing_control_bar.h"
#include "weston.h"

namespace {

using namespace realpaint;

// A caption band on the screen: its top-left corner and which pixels of its
// title's first letters are lit.
struct Band {
    QPoint at;
    std::vector<bool> letters;
};

constexpr int kLettersFrom = 3, kLettersWidth = 60; // the title starts 3 pixels into the band

// The bands of a screenshot: a column of the band's starting colour, the
// caption's whole height, at the band's left edge.
std::vector<Band> Bands(const QImage& shot)
{
    const QPalette palette = QApplication::palette();
    const auto colors = CSizingControlBarG::CaptionColorsFor(palette.color(QPalette::Active, QPalette::Highlight),
                                                             palette.color(QPalette::Active, QPalette::HighlightedText),
                                                             CSizingControlBarG::s_bGradientCaptions);
    const QRgb start = colors.start.rgb() | 0xFF000000u, text = colors.text.rgb() | 0xFF000000u;
    const int h = CSizingControlBarG::kCaptionSize;
    const auto at = [&](int x, int y) { return (shot.pixel(x, y) | 0xFF000000u); };
    std::vector<Band> bands;
    for (int y = 1; y + h < shot.height(); ++y)
        for (int x = 1; x + kLettersFrom + kLettersWidth < shot.width(); ++x) {
            if (at(x, y) != start || at(x - 1, y) == start || at(x, y - 1) == start || at(x, y + h) == start)
                continue;
            bool column = true;
            for (int k = 1; k < h && column; ++k)
                column = at(x, y + k) == start && at(x - 1, y + k) != start;
            if (!column)
                continue;
            Band b{{x, y}, {}};
            for (int k = 0; k < h; ++k)
                for (int i = 0; i < kLettersWidth; ++i)
                    b.letters.push_back(at(x + kLettersFrom + i, y + k) == text);
            bands.push_back(std::move(b));
        }
    return bands;
}

std::vector<Band> BandsOnScreen(const QString& path)
{
    if (!Screenshot(path))
        return {};
    return Bands(QImage(path).convertToFormat(QImage::Format_RGB32));
}

std::optional<QPoint> Where(const std::vector<Band>& bands, const std::vector<bool>& letters)
{
    for (const Band& b : bands)
        if (b.letters == letters)
            return b.at;
    return std::nullopt;
}

std::string Describe(const std::vector<Band>& bands)
{
    std::ostringstream out;
    out << bands.size() << " caption bands at";
    for (const Band& b : bands)
        out << " (" << b.at.x() << "," << b.at.y() << ")";
    return out.str();
}

// The bands once two looks in a row agree (the splash gone, the docks laid out).
std::vector<Band> SettledBands(const QString& shot, std::size_t atLeast)
{
    std::vector<Band> last, now;
    WaitUntil(
        [&] {
            now = BandsOnScreen(shot);
            const bool same = now.size() >= atLeast && now.size() == last.size()
                && std::equal(now.begin(), now.end(), last.begin(),
                              [](const Band& a, const Band& b) { return a.at == b.at && a.letters == b.letters; });
            last = now;
            return same;
        },
        90000);
    return now;
}

// A drag with the left button from p by d, in steps, as a hand makes it.
void Drag(QPoint p, QPoint d)
{
    MoveTo(p);
    ButtonDown();
    for (int step = 1; step <= 8; ++step)
        MoveTo(p + d * step / 8);
    ButtonUp();
}

class WaylandPanels : public WindowManagerTest {};

} // namespace

// At every start under Wayland the panels shown are docked at the frame's
// right, one column inside the frame: the compositor would put floating
// ones where it likes, over the frame's bars too, and never where they
// were left. A panel floated by a double-click on its caption moves by a
// drag on that caption, by the drag's length, drag after drag; floated at
// the quit, it is docked again at the next start.
TEST_F(WaylandPanels, DockedAtStartAndAFloatingOneMovesByItsTitle)
{
    Weston weston(QStringLiteral("wayland-paint-panels"), QStringLiteral("x11-backend.so"),
                  {"--use-pixman", "--width=1100", "--height=900"});
    ASSERT_TRUE(weston.Running()) << "scripts/setup installs weston\n" << weston.Output().toStdString();
    // Its window names it in its class only.
    QString window;
    ASSERT_TRUE(WaitUntil([&] {
        window = Xdo({"search", "--onlyvisible", "--class", "^Weston Compositor$"}).section(QLatin1Char('\n'), 0, 0);
        return !window.isEmpty();
    }));
    const QRect output = ScreenGeometry(window.toULongLong());
    ASSERT_TRUE(output.isValid());
    // The compositor follows the pointer from its entry into the window: a
    // pointer that lay there before the window did stays at its corner for
    // it, over its terminal launcher.
    MoveTo(output.bottomRight() + QPoint(20, 20));
    MoveTo(output.center());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shot = dir.filePath(QStringLiteral("screen.png"));
    const QStringList env = weston.ClientEnvironment() << "QT_QPA_PLATFORM=wayland" << "DISPLAY=";
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first start" : "restart after a quit with a panel floating");
        Program paint(&dir);
        ASSERT_TRUE(paint.Launch({}, env));
        // The colour box, the History panel and the brush box.
        std::vector<Band> bands = SettledBands(shot, 3);
        ASSERT_EQ(bands.size(), 3u) << Describe(bands);
        for (const Band& b : bands) {
            EXPECT_EQ(b.at.x(), bands.front().at.x()) << "docked in one column: " << Describe(bands);
            EXPECT_TRUE(output.contains(b.at)) << Describe(bands);
        }
        // A click on a docked caption gives the frame the keys.
        const auto quit = [&](const Band& docked) {
            ClickAt(docked.at + QPoint(100, 6));
            Key(QStringLiteral("ctrl+q"));
            return paint.Ends(30000);
        };
        if (run == 1) {
            EXPECT_TRUE(quit(bands.back()));
            break;
        }

        // The top one floats at a double-click on its caption (made again
        // when a busy machine split it into two clicks).
        const Band docked = *std::min_element(bands.begin(), bands.end(),
                                              [](const Band& a, const Band& b) { return a.at.y() < b.at.y(); });
        std::optional<QPoint> floating;
        for (int attempt = 0; attempt < 5 && !floating; ++attempt) {
            MoveTo(docked.at + QPoint(100, 6));
            Xdo({"click", "--repeat", "2", "--delay", "60", "1"});
            WaitUntil(
                [&] {
                    floating = Where(BandsOnScreen(shot), docked.letters);
                    if (floating == docked.at)
                        floating.reset();
                    return floating.has_value();
                },
                10000);
        }
        if (!floating)
            Screenshot(ShotPath(QStringLiteral("wayland-not-floated.png")));
        ASSERT_TRUE(floating) << "the panel floats: " << Describe(BandsOnScreen(shot)) << "\nweston: " << weston.Output().toStdString();

        // Two drags on its caption, toward the output's middle and back half way.
        QPoint d = output.center() - *floating;
        d = QPoint(std::clamp(d.x(), -200, 200), std::clamp(d.y(), -150, 150));
        if (std::abs(d.x()) < 60)
            d.setX(120);
        if (std::abs(d.y()) < 60)
            d.setY(90);
        for (const QPoint by : {d, -d / 2}) {
            SCOPED_TRACE("a drag by " + std::to_string(by.x()) + "," + std::to_string(by.y()));
            const QPoint from = *floating;
            Drag(from + QPoint(100, 6), by);
            std::optional<QPoint> now;
            EXPECT_TRUE(WaitUntil([&] { return (now = Where(BandsOnScreen(shot), docked.letters)) == from + by; }, 20000))
                << "from (" << from.x() << "," << from.y() << "): " << Describe(BandsOnScreen(shot));
            if (!now)
                break;
            floating = now;
        }

        // The quit saves the panel floating.
        const std::vector<Band> left = BandsOnScreen(shot);
        const auto stillDocked = std::find_if(left.begin(), left.end(), [&](const Band& b) { return b.letters != docked.letters; });
        ASSERT_NE(stillDocked, left.end()) << Describe(left);
        ASSERT_TRUE(quit(*stillDocked));
    }
}
