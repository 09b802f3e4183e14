// The first start under a real window manager: with empty settings every
// panel shown at start is mapped, in front of the maximised main window, at
// its floating position.
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "../real_paint.h"

namespace {

// The caption band of a panel starts from the highlight colour; the main
// window behind the panels shows its grey document area there.
bool IsCaptionPixel(QRgb p) { return qBlue(p) > qRed(p) + 60; }

// Runs the program until it saves its screenshot and quits.
QImage StartAndShoot(const QTemporaryDir& dir, int run)
{
    const QString shot = dir.filePath(QStringLiteral("shot%1.png").arg(run));
    QProcess paint;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("PAINT_SCREENSHOT"), shot);
    env.insert(QStringLiteral("PAINT_SCREENSHOT_DELAY"), QStringLiteral("6500")); // a loaded machine starts slowly
    paint.setProcessEnvironment(env);
    paint.setProcessChannelMode(QProcess::ForwardedChannels);
    paint.start(QStringLiteral(PAINT_BINARY), {});
    const bool finished = paint.waitForStarted(10000) && paint.waitForFinished(60000);
    if (!finished) {
        paint.kill();
        paint.waitForFinished(5000);
        return {};
    }
    EXPECT_EQ(paint.exitCode(), 0);
    QImage screen(shot);
    screen.save(QStringLiteral("first_start_openbox_%1.png").arg(run));
    return screen;
}

} // namespace

TEST(FirstStart, PanelsAreInFrontOfTheMainWindowUnderAWindowManager)
{
    ASSERT_TRUE(realpaint::SharedWindowManager().Running()) << "scripts/setup installs openbox";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The first start with empty settings, then a start from the layout it saved.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first start" : "second start");
        const QImage screen = StartAndShoot(dir, run);
        ASSERT_FALSE(screen.isNull());
        const int w = screen.width(), h = screen.height();
        // The main window is up and fills the screen (its menu bar at the top).
        EXPECT_GT(qGray(screen.pixel(w / 2, 8)), 100);
        struct Panel {
            const char* name;
            QPoint at;
        } shown[] = {{"colour box", {w - 210, 140}},
                     {"history box", {w - 210, 286}},
                     {"brush box", {w - 210, 426}},
                     {"image browser", {35, h - 200}}};
        for (const Panel& p : shown) {
            SCOPED_TRACE(p.name);
            // The top-left of the panel is the panel's own caption, a little in
            // from its corner (the one-pixel border), and so is its far end.
            for (const QPoint& off : {QPoint(4, 4), QPoint(60, 5)}) {
                const QRgb px = screen.pixel(p.at + off);
                EXPECT_TRUE(IsCaptionPixel(px)) << "at " << (p.at + off).x() << "," << (p.at + off).y() << ": "
                                                << qRed(px) << " " << qGreen(px) << " " << qBlue(px);
            }
        }
        // The helper box is not shown at start: the document area is there.
        EXPECT_FALSE(IsCaptionPixel(screen.pixel(w - 206, 576)));
    }
}
