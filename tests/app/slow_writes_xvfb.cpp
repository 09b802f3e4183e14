// A folder whose writes are slow (a network mount), in the real program under
// a window manager: Save writes off the window's thread in large pieces; a
// slow save shows its progress window, whose Escape gives it up and leaves the
// old file whole; a quit asked meanwhile gives it up too and goes on, asking
// about the changed picture as usual.
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "../real_paint.h"
#include "../test_paths.h"

using namespace realpaint;

namespace {

const QString kSaveProgress = QStringLiteral("^저장$");

// A 24-bit BMP of width x height, all black (6 MP: 18 MB).
QByteArray BlackBmp(int width, int height)
{
    const int stride = (width * 3 + 3) & ~3;
    const qint64 pixels = qint64(stride) * height;
    QByteArray bytes(54, '\0');
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((v >> (8 * i)) & 0xff);
    };
    bytes[0] = 'B', bytes[1] = 'M';
    put32(2, quint32(54 + pixels));
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(width));
    put32(22, quint32(height));
    bytes[26] = 1;  // planes
    bytes[28] = 24; // bits
    put32(34, quint32(pixels));
    return bytes + QByteArray(pixels, '\0');
}

QByteArray Digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&f);
    return hash.result();
}

class SlowWrites : public WindowManagerTest {
public:
    void SetUp() override
    {
        WindowManagerTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(Slow()));
        QFile f(Picture());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(BlackBmp(3000, 2000)), 54 + 9000 * 2000);
        f.close();
        old = Digest(Picture());
    }

    QString Slow() const { return dir.filePath(QStringLiteral("slow")); }
    QString Picture() const { return Slow() + QStringLiteral("/keep.bmp"); }
    QString Log() const { return dir.filePath(QStringLiteral("writes.log")); }

    // Starts the program, each write into the folder taking ms, and opens
    // the picture there, changed (inverted).
    void StartWithThePictureChanged(int ms)
    {
        QFile::remove(Log());
        ASSERT_TRUE(paint.Start({}, {QStringLiteral("HOME=") + dir.path(),
                                     QStringLiteral("LD_PRELOAD=") + QString::fromUtf8(testpaths::kSlowWritesLib),
                                     QStringLiteral("PAINT_SLOW_WRITE_FOLDER=") + Slow(),
                                     QStringLiteral("PAINT_SLOW_WRITE_MS=") + QString::number(ms),
                                     QStringLiteral("PAINT_SLOW_WRITE_LOG=") + Log()}));
        ClickAt(640, 512); // the splash takes the keys while it shows
        WaitWindowGone(kSplashTitle);
        ASSERT_TRUE(OpenThroughTheDialog(Picture()));
        ASSERT_TRUE(WaitForWindow(QStringLiteral("^벨루믹스 페인트 - keep.bmp")));
        ASSERT_TRUE(Activate(kMainTitle));
        Key(QStringLiteral("ctrl+i"));
    }

    // Each write into the folder: the thread that made it, and its size.
    QList<QPair<QString, qint64>> Writes() const
    {
        QList<QPair<QString, qint64>> out;
        QFile log(Log());
        if (!log.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : log.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2)
                out.append({QString::fromUtf8(parts[0]), parts[1].toLongLong()});
        }
        return out;
    }

    // The folder holds the picture alone (no temporary file left).
    bool OnlyThePictureIsLeft() const
    {
        return QDir(Slow()).entryList(QDir::Files | QDir::Hidden | QDir::System) == QStringList{"keep.bmp"};
    }

    QTemporaryDir dir;
    Program paint{&dir};
    QByteArray old;
};

} // namespace

TEST_F(SlowWrites, ASaveWritesOffTheWindowsThreadInLargePieces)
{
    ASSERT_NO_FATAL_FAILURE(StartWithThePictureChanged(50));
    Key(QStringLiteral("ctrl+s"));
    ASSERT_TRUE(WaitUntil([&] { return Digest(Picture()) != old && OnlyThePictureIsLeft(); })) << "the picture is saved";
    ASSERT_TRUE(WaitForWindow(kMainTitle));
    const auto writes = Writes();
    qint64 bytes = 0;
    for (const auto& w : writes) {
        EXPECT_NE(w.first, QStringLiteral("Paint")) << "a write on the window's thread";
        bytes += w.second;
    }
    EXPECT_EQ(bytes, QFileInfo(Picture()).size());
    // 18 MB in pieces of a megabyte (they were 7 KB: 2,587 writes).
    EXPECT_LE(writes.size(), 24);
    std::printf("[ figures ] %lld bytes in %lld writes\n", static_cast<long long>(bytes),
                static_cast<long long>(writes.size()));
    ExpectTheProgramAnswers();
    paint.Kill();
}

TEST_F(SlowWrites, EscapeOrAQuitGivesUpASlowSaveAndLeavesTheOldFileWhole)
{
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "Ctrl+Q" : "Escape");
        ASSERT_NO_FATAL_FAILURE(StartWithThePictureChanged(1000));
        Key(QStringLiteral("ctrl+s"));
        ASSERT_TRUE(Activate(kSaveProgress)) << "the save's progress window";
        ASSERT_TRUE(WaitUntil([&] { return !Writes().isEmpty(); })) << "the save writes";
        QElapsedTimer clock;
        clock.start();
        if (quit) {
            Key(QStringLiteral("ctrl+q"));
            // The picture was not saved: the usual question.
            ASSERT_TRUE(WaitForWindow(kQuestionTitle)) << "the changed picture is asked about";
            std::printf("[ figures ] Ctrl+Q: the question after %lld ms\n", static_cast<long long>(clock.elapsed()));
            EXPECT_TRUE(Windows(kSaveProgress).isEmpty()) << "the save was given up";
            Activate(kQuestionTitle);
            Key(QStringLiteral("alt+n"));
            ASSERT_TRUE(paint.Ends(60000)) << "the quit goes on";
            EXPECT_EQ(paint.ExitCode(), 0);
        } else {
            Key(QStringLiteral("Escape"));
            ASSERT_TRUE(WaitWindowGone(kSaveProgress));
            std::printf("[ figures ] Escape: the progress window went after %lld ms\n",
                        static_cast<long long>(clock.elapsed()));
            ExpectTheProgramAnswers();
            // Still changed: quitting asks.
            ASSERT_TRUE(Activate(kMainTitle));
            Key(QStringLiteral("ctrl+q"));
            ASSERT_TRUE(WaitForWindow(kQuestionTitle)) << "the changed picture is asked about";
            Activate(kQuestionTitle);
            Key(QStringLiteral("alt+n"));
            ASSERT_TRUE(paint.Ends(60000));
        }
        EXPECT_TRUE(WaitUntil([&] { return OnlyThePictureIsLeft(); })) << "the temporary file goes";
        EXPECT_EQ(Digest(Picture()), old) << "the old file is whole";
        paint.Kill();
    }
}
