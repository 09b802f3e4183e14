// Opening a file whose decode does not end (PostScript that loops) in the
// real program under a window manager: the program keeps answering, its
// progress window takes Escape, the open is given up and the program goes on
// answering keys.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <unistd.h>

#include "image/image_decoder.h"
#include "platform/bitmap.h"
#include "platform/codecs.h"
#include "../cpu_time.h"
#include "../crafted_files.h"
#include "../real_paint.h"

using namespace realpaint;

namespace {

const QString kProgress = QStringLiteral("^열기$");

// The program's peak resident memory so far, in KiB.
long PeakKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The CPU time a process (or, with a path under /proc/PID/task, one of its
// threads) has used so far, in clock ticks: in its own code, and unless
// withKernel is false, in the kernel for it.
long long CpuTicksAt(const QString& statPath, bool withKernel = true)
{
    QFile stat(statPath);
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command's name, which may hold spaces, in brackets.
    const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return f.size() > 12 ? f[11].toLongLong() + (withKernel ? f[12].toLongLong() : 0) : -1;
}

long long CpuTicks(qint64 pid) { return CpuTicksAt(QStringLiteral("/proc/%1/stat").arg(pid)); }

// The CPU time the program's open decode has spent in its own code so far,
// in clock ticks, as cputime::Process counts (the kernel's share, freeing
// and faulting pages, is uneven on a loaded machine); -1 once it has ended.
long long DecodeCpuTicks(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "paint-open")
            return CpuTicksAt(tasks.filePath(tid + QStringLiteral("/stat")), false);
    }
    return -1;
}

double TicksToMs(long long ticks) { return double(ticks) * 1000.0 / double(sysconf(_SC_CLK_TCK)); }

// What the program spent on a quit, counted from its taking Ctrl+Q (its
// window gone: busy cores may hold a key back for seconds while the work
// goes on) until it ended; the last moments, after the last look, go
// uncounted.
struct QuitCost {
    double cpu = -1;     // seconds of the program's CPU; -1: it did not end within a minute
    int thumbThreads = 0; // thumbnail decodes under way when the window went
};

QuitCost CtrlQ(Program& paint)
{
    QuitCost cost;
    const qint64 pid = paint.Pid();
    if (!Activate(QStringLiteral("^벨루믹스 페인트")))
        return cost;
    Key(QStringLiteral("ctrl+q"));
    if (!WaitWindowGone(QStringLiteral("^벨루믹스 페인트"), 60000))
        return cost;
    cost.thumbThreads = ThreadsNamed(pid, "paint-thumb");
    // (In its own code, as cputime::Process counts: the kernel's share,
    // giving back the memory, is uneven on a loaded machine.)
    const QString stat = QStringLiteral("/proc/%1/stat").arg(pid);
    const long long start = CpuTicksAt(stat, false);
    long long last = start;
    const bool ended = WaitUntil(
        [&] {
            last = std::max(last, CpuTicksAt(stat, false));
            return !paint.Running();
        },
        60000);
    if (ended && start >= 0)
        cost.cpu = TicksToMs(last - start) / 1000.0;
    return cost;
}

// Starts the program and opens path through its Open dialog, whose decode
// takes long enough to show the progress window.
void StartOpening(Program& paint, const QString& path)
{
    ASSERT_TRUE(paint.Start());
    ASSERT_TRUE(WaitWindowGone(kSplashTitle, 30000)) << "the splash went";
    ASSERT_TRUE(OpenThroughTheDialog(path));
    ASSERT_TRUE(WaitForWindow(kProgress)) << "the progress window";
}

// Escape on the progress window gives the open up: the window goes and no
// document of that name opens.
void CancelTheOpen(const QString& document)
{
    ASSERT_TRUE(Activate(kProgress));
    Key(QStringLiteral("Escape"));
    EXPECT_TRUE(WaitWindowGone(kProgress, 10000)) << "Escape cancelled the open";
    EXPECT_TRUE(Windows(document).isEmpty()) << "no document was opened";
}

// The CPU time of the open's decode around a cancel, in ms: what it had
// spent when the program took the Escape, and what it spent after, until it
// ended. Counted from the program taking the key (its progress window gone),
// not from the key being sent: busy cores can hold a key back for seconds
// while the decode works on.
struct DecodeAroundACancel {
    double beforeMs = 0;
    double afterMs = 0;
};

// Opens path in the running program and gives the open up with Escape;
// thenDo runs at once after, while the decode winds down.
void OpenAndCancel(Program& paint, const QString& path, const QString& document, DecodeAroundACancel& cost,
                   const std::function<void(const DecodeAroundACancel&)>& thenDo)
{
    ASSERT_TRUE(OpenThroughTheDialog(path));
    ASSERT_TRUE(WaitForWindow(kProgress)) << "the progress window";
    ASSERT_TRUE(Activate(kProgress));
    const long long atKey = DecodeCpuTicks(paint.Pid());
    ASSERT_GE(atKey, 0) << "the decode runs";
    Key(QStringLiteral("Escape"));
    ASSERT_TRUE(WaitWindowGone(kProgress, 20000)) << "Escape cancelled the open";
    const long long atCancel = DecodeCpuTicks(paint.Pid());
    EXPECT_TRUE(Windows(document).isEmpty()) << "no document was opened";
    // A decode already gone had spent at least what it had at the key, and nothing after.
    cost.beforeMs = TicksToMs(atCancel >= 0 ? atCancel : atKey);
    cost.afterMs = 0;
    thenDo(cost);
    long long last = atCancel;
    EXPECT_TRUE(WaitUntil(
        [&] {
            const long long t = DecodeCpuTicks(paint.Pid());
            if (t < 0)
                return true;
            last = t;
            return false;
        },
        60000))
        << "the decode stopped";
    if (atCancel >= 0)
        cost.afterMs = TicksToMs(last - atCancel);
}

// Each test's own folder for its file, and the program under a window manager.
class OpenProgress : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SharedWindowManager().Running());
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
    Program paint;
};

} // namespace

TEST_F(OpenProgress, ALoopingPostScriptFileCanBeCancelledWhileTheProgramAnswers)
{
    const QString eps = dir.filePath(QStringLiteral("loop.eps"));
    {
        QFile f(eps);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 20\n{ 1 pop } loop\n");
    }
    // The decode runs on; the program shows its progress and takes a key.
    ASSERT_NO_FATAL_FAILURE(StartOpening(paint, eps));
    Screenshot(dir.filePath(QStringLiteral("open_progress.png")));
    if (!qEnvironmentVariableIsEmpty("PAINT_KEEP_SHOTS"))
        QFile::copy(dir.filePath(QStringLiteral("open_progress.png")),
                    qEnvironmentVariable("PAINT_KEEP_SHOTS") + QStringLiteral("/open_progress.png"));
    // Gone well before the interpreter's own time limit.
    ASSERT_NO_FATAL_FAILURE(CancelTheOpen(QStringLiteral("loop\\.eps")));
    ASSERT_TRUE(paint.Running());

    // And the program goes on answering.
    ExpectTheProgramAnswers();
}

// A large legal picture (transparent, so read row by row through libpng):
// Escape on the progress window stops its decode within a part of the
// decode's whole CPU time (measured here first), and so does Ctrl+Q right
// after a second cancel, the program then ending.
TEST_F(OpenProgress, ACancelAndAQuitMidDecodeEndWithinAPartOfTheDecode)
{
    const QString png = dir.filePath(QStringLiteral("large.png"));
    constexpr std::uint32_t kSide = 12000;
    ASSERT_TRUE(crafted::WriteBytes(png.toStdString(), crafted::Png(kSide, kSide, 8, 6, kSide * (1 + kSide * 4))));
    double wholeCpuMs = 0;
    {
        Bitmap pixels;
        ImageSourceInfo info;
        const double cpu0 = cputime::Process();
        ASSERT_EQ(DecodeImageFile(png.toStdString(), pixels, info), BITMAP_SUCCESS);
        wholeCpuMs = (cputime::Process() - cpu0) * 1000.0;
        pixels.Free();
    }
    ASSERT_TRUE(paint.Start());
    ASSERT_TRUE(WaitWindowGone(kSplashTitle, 30000)) << "the splash went";
    // A decode that ran on after the Escape would spend the rest of the whole:
    // that shows only when the program took the key in the first half.
    const auto telling = [&](const DecodeAroundACancel& cost) { return cost.beforeMs < wholeCpuMs / 2; };
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "cancel, then Ctrl+Q" : "cancel");
        DecodeAroundACancel cost;
        // Busy cores can hold the key back that long: then the open is tried again.
        for (int attempt = 0; attempt < 3 && (attempt == 0 || !telling(cost)); ++attempt)
            ASSERT_NO_FATAL_FAILURE(OpenAndCancel(paint, png, QStringLiteral("large\\.png"), cost,
                                                  [&](const DecodeAroundACancel& now) {
                                                      if (!quit || !telling(now))
                                                          return;
                                                      ASSERT_TRUE(Activate(QStringLiteral("^벨루믹스 페인트")));
                                                      Key(QStringLiteral("ctrl+q"));
                                                  }));
        ASSERT_TRUE(telling(cost)) << "CPU ms the decode had spent when the program took Escape: "
                                   << cost.beforeMs << " of " << wholeCpuMs;
        EXPECT_LT(cost.afterMs, wholeCpuMs / 3) << "CPU ms the decode spent after the program took Escape";
    }
    EXPECT_TRUE(paint.Ends(30000)) << "Ctrl+Q ended the program";
    EXPECT_EQ(paint.ExitStatus(), QProcess::NormalExit);
}

// A large PSD, read through ImageMagick, which asks whether to go on only
// between whole channels: Escape gives the window back at once and the open
// is gone, though the decode winds down for a while on its own. Quitting
// then ends the program cleanly after that decode, not under it.
TEST_F(OpenProgress, ACancelledImageMagickReadGivesTheWindowBackAndTheProgramQuitsCleanly)
{
    constexpr std::uint32_t kSide = 8000;
    const crafted::Bytes picture = crafted::PsdPackedRows(kSide, kSide, crafted::PackedZeroRow(kSide));
    ASSERT_TRUE(paint.Start());
    ASSERT_TRUE(WaitWindowGone(kSplashTitle, 30000)) << "the splash went";
    // Busy cores can hold the key back, or the look for the progress window,
    // until the read has ended and the picture opened: then the open is tried
    // again, under another name. A cancel that never takes opens the picture
    // every time.
    bool cancelled = false;
    for (int attempt = 0; attempt < 3 && !cancelled; ++attempt) {
        const QString name = QStringLiteral("large%1.psd").arg(attempt);
        const QString opened = QRegularExpression::escape(name);
        ASSERT_TRUE(crafted::WriteBytes(dir.filePath(name).toStdString(), picture));
        ASSERT_TRUE(OpenThroughTheDialog(dir.filePath(name)));
        ASSERT_TRUE(WaitUntil([&] { return !Windows(kProgress).isEmpty() || !Windows(opened).isEmpty(); }))
            << "the progress window, or the picture read before it was seen";
        if (!Windows(opened).isEmpty())
            continue;
        if (Activate(kProgress, 2000))
            Key(QStringLiteral("Escape"));
        ASSERT_TRUE(WaitWindowGone(kProgress, 20000)) << "Escape cancelled the open, or the read ended";
        cancelled = Windows(opened).isEmpty();
    }
    ASSERT_TRUE(cancelled) << "Escape gave the open up, and no picture opened";
    ExpectTheProgramAnswers();

    // Ctrl+Q, most likely while the decode still winds down.
    ASSERT_TRUE(Activate(QStringLiteral("^벨루믹스 페인트")));
    Key(QStringLiteral("ctrl+q"));
    ASSERT_TRUE(paint.Ends(90000)) << "the program ends once the decode has";
    EXPECT_EQ(paint.ExitStatus(), QProcess::NormalExit);
    EXPECT_EQ(paint.ExitCode(), 0);
}

// Selecting a picture of 268 million pixels in a kilobyte in the Open dialog,
// then closing the dialog: the preview reads its header and shows its size,
// nothing is decoded, and the program quits at once (a preview decoding it
// whole once took 4 GB and, after the dialog closed, minutes).
TEST_F(OpenProgress, APreviewOfATallPictureEndsWithTheDialogAndCostsNoMemory)
{
    const QString folder = dir.filePath(QStringLiteral("tall"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(crafted::WriteBytes((folder + QStringLiteral("/tall.bmp")).toStdString(),
                                    crafted::RleBmp(1, std::uint32_t(1) << 28)));
    ASSERT_TRUE(paint.Start());
    ASSERT_TRUE(WaitWindowGone(kSplashTitle, 30000)) << "the splash went";
    ASSERT_TRUE(Activate(QStringLiteral("^벨루믹스 페인트")));
    Key(QStringLiteral("ctrl+o"));
    ASSERT_TRUE(WaitForWindow(kOpenTitle));
    // Into the folder, then into its list, whose first file becomes the selection.
    Activate(kOpenTitle);
    Key(QStringLiteral("ctrl+a"));
    Type(folder + QLatin1Char('/'));
    Key(QStringLiteral("Return"));
    Key(QStringLiteral("shift+Tab"));
    Key(QStringLiteral("Home"));
    EXPECT_TRUE(WaitUntil([&] { return !DecodeThreadRunning(paint.Pid(), "paint-preview"); }, 20000));
    Screenshot(ShotPath(QStringLiteral("open_preview_tall.png")));
    ASSERT_TRUE(Activate(kOpenTitle));
    Key(QStringLiteral("Escape"));
    ASSERT_TRUE(WaitWindowGone(kOpenTitle));
    EXPECT_TRUE(WaitUntil([&] { return !DecodeThreadRunning(paint.Pid(), "paint-preview"); }, 20000))
        << "no preview decodes after the dialog closed";
    ASSERT_TRUE(WaitForWindow(kFrameTitle));
    ExpectTheProgramAnswers();
    const long peak = PeakKb(paint.Pid());
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 400L * 1024) << "the program's peak, in KB";

    ASSERT_TRUE(Activate(QStringLiteral("^벨루믹스 페인트")));
    Key(QStringLiteral("ctrl+q"));
    EXPECT_TRUE(paint.Ends(30000)) << "the program ends at once, no decode keeps it";
}

// The image browser, shown at start, on a folder holding two pictures of
// 16384 x 16384 in a kilobyte each beside a small one: their headers say
// they are beyond the thumbnails' budget, so nothing of them is decoded (a
// decode of each once took 3.3 GB and half a minute), and Ctrl+Q ends the
// program at once.
TEST_F(OpenProgress, TheBrowserPanelDecodesNoCostlyThumbnailAndTheProgramQuitsAtOnce)
{
    const QString home = dir.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    for (const char* name : {"/large1.bmp", "/large2.bmp"})
        ASSERT_TRUE(crafted::WriteBytes((home + QLatin1String(name)).toStdString(), crafted::LargeRleBmp(16384)));
    QImage small(64, 48, QImage::Format_RGB32);
    small.fill(Qt::darkGreen);
    ASSERT_TRUE(small.save(home + QStringLiteral("/small.bmp")));
    // The browser opens on the home folder.
    ASSERT_TRUE(paint.Start({}, {QStringLiteral("HOME=") + home}));
    ASSERT_TRUE(WaitWindowGone(kSplashTitle, 30000)) << "the splash went";
    const qint64 pid = paint.Pid();
    // Until the program has gone quiet (its CPU time still for half a
    // second), or until it has taken more than the ceiling.
    constexpr long kCeilingKb = 400L * 1024;
    long long ticks = CpuTicks(pid);
    QElapsedTimer still;
    still.start();
    long peak = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
            peak = PeakKb(pid);
            if (peak > kCeilingKb)
                return true;
            const long long now = CpuTicks(pid);
            if (now - ticks > 5) { // more than 50 ms of work since the last quiet moment
                ticks = now;
                still.restart();
            }
            return still.elapsed() > 500 && !DecodeThreadRunning(pid, "paint-thumb");
        },
        60000));
    Screenshot(ShotPath(QStringLiteral("browser_costly_folder.png")));
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, kCeilingKb) << "the program's peak, in KB";

    // A decode of either large picture at the end would cost seconds.
    const QuitCost quitting = CtrlQ(paint);
    EXPECT_GE(quitting.cpu, 0) << "Ctrl+Q ended the program";
    EXPECT_LT(quitting.cpu, 2.0) << "CPU seconds from Ctrl+Q to the program's end";
}

// Ctrl+Q while the browser panel decodes the thumbnails of a folder of large
// legal pictures: the program ends at once, not after the decodes under way
// or waiting (once it ended only after all of them).
TEST_F(OpenProgress, QuittingWhileTheBrowserDecodesEndsAtOnce)
{
    const QString home = dir.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    // Within the thumbnails' budget, read through ImageMagick.
    constexpr std::uint32_t kSide = 4000;
    const crafted::Bytes picture = crafted::PsdPackedRows(kSide, kSide, crafted::PackedZeroRow(kSide));
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(crafted::WriteBytes(QStringLiteral("%1/p%2.psd").arg(home).arg(i, 3, 10, QLatin1Char('0')).toStdString(),
                                        picture));
    InitImageCodecs();
    double oneCpu = 0;
    {
        Bitmap pixels;
        ImageFileInfo info;
        const double start = cputime::Process();
        ASSERT_EQ(LoadBitmapPreview((home + QStringLiteral("/p000.psd")).toStdString(), std::int64_t(16) << 20,
                                    pixels, info),
                  BITMAP_SUCCESS);
        pixels.Free();
        oneCpu = cputime::Process() - start;
    }
    ASSERT_TRUE(paint.Start({}, {QStringLiteral("HOME=") + home}));
    ASSERT_TRUE(WaitWindowGone(kSplashTitle, 30000)) << "the splash went";
    ASSERT_TRUE(WaitUntil([&] { return DecodeThreadRunning(paint.Pid(), "paint-thumb"); }, 30000))
        << "the thumbnails are being made";
    // The end waits a moment for the decodes it cancelled, never for the
    // folder: each thread may end its decode under way and, before the
    // cancel, one more (a loaded machine makes each cost a little more), not
    // the two hundred.
    const QuitCost quitting = CtrlQ(paint);
    std::printf("[ figures ] the quit took %.3f s of CPU, %d decodes under way; one decode %.3f s\n", quitting.cpu,
                quitting.thumbThreads, oneCpu);
    EXPECT_GE(quitting.cpu, 0) << "Ctrl+Q ended the program";
    EXPECT_LT(quitting.cpu, 1.0 + 3.0 * quitting.thumbThreads * oneCpu)
        << "CPU seconds from Ctrl+Q to the program's end; " << quitting.thumbThreads
        << " decoding threads, one decode " << oneCpu;
}
