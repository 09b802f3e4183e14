// The real program with C++ allocations refused in its worker threads (an
// operator new preloaded into it that throws in threads named "paint-..."):
// with the browser panel on a folder of photos, the program keeps running,
// says once, over its main window, that memory ran out, answers keys and
// quits as usual. (An exception that left a worker once
// ended it within seconds.)
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <QTemporaryDir>

#include <algorithm>

#include "../real_paint.h"
#include "../test_paths.h"

using namespace realpaint;

namespace {

class WorkerRefusals : public WindowManagerTest {};

// The program's message boxes up: the windows with its bare title but the
// largest, the main window (so titled while no picture is open).
QStringList Boxes()
{
    QStringList ids = Windows(kQuestionTitle);
    std::sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) {
        const QRect ra = ScreenGeometry(WId(a.toULongLong())), rb = ScreenGeometry(WId(b.toULongLong()));
        return qint64(ra.width()) * ra.height() > qint64(rb.width()) * rb.height();
    });
    // The largest is the main window once it shows (a box said before it
    // shows is alone); a box is never half the screen wide.
    if (!ids.isEmpty() && ScreenGeometry(WId(ids.front().toULongLong())).width() > 640)
        ids.removeFirst();
    return ids;
}

// A photo-like picture: gradients and a few shapes, saved as a JPEG.
bool WritePhoto(const QString& path, int seed)
{
    QImage img(1600, 1200, QImage::Format_RGB32);
    QPainter p(&img);
    QRadialGradient sky(QPointF(400 + 200 * seed, 300), 1400);
    sky.setColorAt(0, QColor(250, 220 - 30 * seed, 150));
    sky.setColorAt(1, QColor(30, 60, 120 + 30 * seed));
    p.fillRect(img.rect(), sky);
    p.setBrush(QColor(40 + 50 * seed, 120, 60));
    p.drawEllipse(QRectF(200 * seed, 700, 900, 600));
    p.end();
    return img.save(path, "JPG", 90);
}

// Whether a worker of the browser panel (its folder tree, its listing, its
// thumbnails) or a read of the panels (a brush set) runs in the program.
bool PanelWorkerRunning(qint64 pid)
{
    for (const QByteArray name : {"paint-folders", "paint-list", "paint-thumb", "paint-open"})
        if (DecodeThreadRunning(pid, name))
            return true;
    return false;
}

} // namespace

TEST_F(WorkerRefusals, TheBrowserOnAFolderOfPhotosKeepsTheProgramRunning)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer's runtime must be the first library loaded";
#endif
    // Either range refuses the panels' workers (the folders' and the
    // brush set's reads, the thumbnails' decodes), some of their reads and
    // not others: the user reads it once, not once a read.
    const struct {
        int from, to;
    } ranges[] = {{100, 2000}, {2000, 20000}};
    for (const auto& range : ranges) {
        SCOPED_TRACE(QStringLiteral("allocations of %1 to %2 bytes refused").arg(range.from).arg(range.to).toStdString());
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString home = dir.filePath(QStringLiteral("home"));
        ASSERT_TRUE(QDir().mkpath(home));
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(WritePhoto(QStringLiteral("%1/photo%2.jpg").arg(home).arg(i), i));
        const QString refusals = dir.filePath(QStringLiteral("refusals"));
        Program paint(&dir);
        // The browser panel shows at a first start, on the home folder.
        ASSERT_TRUE(paint.Start({}, {QStringLiteral("HOME=") + home,
                                     QStringLiteral("LD_PRELOAD=") + QString::fromUtf8(testpaths::kRefuseWorkersLib),
                                     QStringLiteral("PAINT_REFUSE_FROM=%1").arg(range.from),
                                     QStringLiteral("PAINT_REFUSE_TO=%1").arg(range.to),
                                     QStringLiteral("PAINT_REFUSALS_FILE=") + refusals}));
        // Said once the main window shows, over it.
        QStringList boxes;
        ASSERT_TRUE(WaitUntil([&] { return !paint.Running() || !(boxes = Boxes()).isEmpty(); }))
            << "the refusal is said";
        ASSERT_TRUE(paint.Running()) << "exit status " << paint.ExitStatus() << ", code " << paint.ExitCode();
        EXPECT_GT(QFileInfo(refusals).size(), 0) << "the workers asked for memory";
        EXPECT_EQ(Windows(kQuestionTitle).size(), boxes.size() + 1) << "the main window shows under it";
        // The workers end, the box still up (their reports come in under
        // it), and it stays the only one.
        ASSERT_TRUE(WaitUntil([&] { return !paint.Running() || !PanelWorkerRunning(paint.Pid()); }));
        ASSERT_TRUE(paint.Running()) << "exit status " << paint.ExitStatus() << ", code " << paint.ExitCode();
        ASSERT_TRUE(WaitWindowGone(kSplashTitle));
        boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1) << "once, not once a read";
        Xdo({"windowactivate", "--sync", boxes.front()});
        Key(QStringLiteral("Return"));
        ASSERT_TRUE(WaitUntil([&] { return Boxes().isEmpty(); }));
        // The program answers, says no more, and the panel is there.
        ExpectTheProgramAnswers();
        EXPECT_TRUE(Boxes().isEmpty()) << "said no more";
        EXPECT_FALSE(Windows(QStringLiteral("^이미지 탐색 상자$")).isEmpty()) << "the browser panel shows";
        ASSERT_TRUE(Activate(QStringLiteral("^벨루믹스 페인트")));
        Key(QStringLiteral("ctrl+q"));
        ASSERT_TRUE(paint.Ends(30000));
        EXPECT_EQ(paint.ExitStatus(), QProcess::NormalExit);
        EXPECT_EQ(paint.ExitCode(), 0);
    }
}
