// The real program on the X server, driven with xdotool as a user would:
// an edited photo is not closed without a question, and after Save As the
// next Save goes to the new file, never over the original.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Runs xdotool; its output, trimmed.
QString Xdo(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(15000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Polls the condition until it holds or the ceiling passes.
bool WaitUntil(const std::function<bool()>& cond, int ms = 15000) { return QTest::qWaitFor(cond, ms); }

// Visible windows whose title matches the pattern (a regular expression).
QStringList Windows(const QString& pattern)
{
    return Xdo({"search", "--onlyvisible", "--name", pattern}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool WaitForWindow(const QString& pattern, int ms = 15000)
{
    return WaitUntil([&] { return !Windows(pattern).isEmpty(); }, ms);
}

// Visible top-level windows of the program (the splash, menus, dialogs).
int WindowCount(qint64 pid)
{
    return int(Xdo({"search", "--onlyvisible", "--pid", QString::number(pid)})
                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                   .size());
}

// There is no window manager: keys go to the window given the focus.
bool Focus(const QString& pattern)
{
    const QStringList ids = Windows(pattern);
    if (ids.isEmpty())
        return false;
    Xdo({"windowfocus", "--sync", ids.front()});
    return true;
}

const QString kMain = QStringLiteral("^벨루믹스 페인트 - ");
const QString kQuestion = QStringLiteral("^벨루믹스 페인트$");

void Keys(const QString& keys, const QString& window = kMain)
{
    Focus(window);
    Xdo({"key", "--clearmodifiers", keys});
}

// Types a file name into the file dialog of that title and confirms it, until
// the dialog goes: the dialog lists its folder first and may take the field
// back while it does.
bool TypeIntoDialog(const QString& title, const QString& text)
{
    if (!WaitForWindow(title, 15000))
        return false;
    for (int attempt = 0; attempt < 5; ++attempt) {
        Focus(title);
        Xdo({"key", "ctrl+a"});
        Xdo({"type", "--delay", "15", text});
        Xdo({"key", "Return"});
        if (WaitUntil([&] { return Windows(title).isEmpty(); }, 5000))
            return true;
    }
    return false;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Screenshot(const QString& path)
{
    QProcess::execute(QStringLiteral("import"), {"-window", "root", path});
}

} // namespace

TEST(SaveFlow, EditedPhotoAsksOnCloseAndSaveAsRetargetsTheNextSave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString photo = dir.filePath("photo.jpg");
    QImage picture(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 5, 128));
    ASSERT_TRUE(picture.save(photo, "JPG"));
    const QByteArray original = ReadAll(photo);
    const QString copy = dir.filePath("copy.jpg");

    ::umask(022); // the program inherits it: new files become 0644
    QProcess paint;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("QT_QPA_PLATFORM", "xcb");
    paint.setProcessEnvironment(env);
    paint.setProcessChannelMode(QProcess::ForwardedChannels);
    paint.start(QStringLiteral(PAINT_BINARY), {});
    ASSERT_TRUE(paint.waitForStarted(10000));
    ASSERT_TRUE(WaitForWindow(QStringLiteral("^벨루믹스 페인트( - |$)"), 60000));
    // The splash (titled with the program's name) goes away by itself; a key
    // meanwhile would be the splash's.
    ASSERT_TRUE(WaitUntil([] { return Windows(QStringLiteral("^Paint$")).isEmpty(); }, 30000)) << "the splash went";

    // Open the photo, invert it, close its window: the question comes.
    Keys(QStringLiteral("ctrl+o"), QStringLiteral("^벨루믹스 페인트"));
    ASSERT_TRUE(TypeIntoDialog(QStringLiteral("^Open Bitmap File$"), photo));
    ASSERT_TRUE(WaitForWindow(QStringLiteral("photo\\.jpg"))) << "the photo opened";
    Keys(QStringLiteral("ctrl+i"));
    Keys(QStringLiteral("ctrl+w"));
    ASSERT_TRUE(WaitForWindow(kQuestion, 5000)) << "the save question is shown";
    Screenshot(dir.filePath("question.png"));
    if (!qEnvironmentVariableIsEmpty("PAINT_KEEP_SHOTS"))
        QFile::copy(dir.filePath("question.png"), qEnvironmentVariable("PAINT_KEEP_SHOTS") + "/question.png");
    Keys(QStringLiteral("Escape"), kQuestion); // cancel: the window stays
    EXPECT_TRUE(WaitUntil([] { return Windows(kQuestion).isEmpty(); }));
    EXPECT_FALSE(Windows(QStringLiteral("photo\\.jpg")).isEmpty()) << "cancel keeps the window";

    // Save As to a new name: the document now is that file.
    const int windows = WindowCount(paint.processId());
    Keys(QStringLiteral("alt+f"));
    ASSERT_TRUE(WaitUntil([&] { return WindowCount(paint.processId()) > windows; })) << "the File menu opened";
    Xdo({"key", "a"});
    ASSERT_TRUE(TypeIntoDialog(QStringLiteral("^다른 이름으로 저장$"), copy));
    ASSERT_TRUE(WaitForWindow(QStringLiteral("copy\\.jpg"), 5000)) << "the title follows Save As";
    const QByteArray saved = ReadAll(copy);
    EXPECT_FALSE(saved.isEmpty());

    // Invert back and Save: the copy changes, the original does not.
    Keys(QStringLiteral("ctrl+i"));
    Keys(QStringLiteral("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadAll(copy) != saved; })) << "Save wrote the copy";
    EXPECT_EQ(ReadAll(photo), original);
    EXPECT_EQ(QFileInfo(copy).permissions() & QFile::ReadOther, QFile::ReadOther) << "readable by others";

    // Everything is saved: quitting asks nothing.
    Keys(QStringLiteral("ctrl+q"));
    const bool ended = paint.waitForFinished(15000);
    if (!ended)
        paint.kill();
    EXPECT_TRUE(ended);
    EXPECT_EQ(paint.exitCode(), 0);
}
