// A folder whose reads never answer (a network mount gone dead), in the real
// program under a window manager: wherever the program reads a picture of it
// (the browser's listing, the Open dialog's preview, File > Open, a file
// dropped on the picture, the composite dialog's second picture) the read
// waits on a worker, the window goes on answering keys, and the program quits
// within moments. A quit asked while such an open shows its progress window
// ends the open and goes on, asking about changed pictures as usual.
#include <QDateTime>
#include <QDir>
#include <QDrag>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <functional>

#include "../real_paint.h"
#include "../watched_run.h"
#include "../test_paths.h"

// (After Qt's headers: Xlib's macros would rename their names.)
#include <X11/Xlib.h>

using namespace realpaint;

namespace {

const QString kProgress = QStringLiteral("^열기$");
const QString kComposite = QStringLiteral("^이미지 합성$");
// The main thread's name in the system's thread list.
const QString kMainThread = QStringLiteral("Paint");

// A placeable metafile's header (width, height and units per inch set) and a
// few records: a picture the browser lists and the program opens.
QByteArray PlaceableMetafile()
{
    QByteArray bytes(22, '\0');
    auto put16 = [&](int at, int v) {
        bytes[at] = char(v & 0xff);
        bytes[at + 1] = char((v >> 8) & 0xff);
    };
    bytes[0] = char(0xd7), bytes[1] = char(0xcd), bytes[2] = char(0xc6), bytes[3] = char(0x9a);
    put16(10, 1440); // right
    put16(12, 1440); // bottom
    put16(14, 1440); // units per inch
    return bytes + QByteArray(64, '\0');
}

// Sends the window manager's close request (its close button) to a window.
bool AskToClose(const QString& window)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = Window(window.toULong());
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(d, e.xclient.window, False, NoEventMask, &e) != 0;
    XFlush(d);
    XCloseDisplay(d);
    return sent;
}

// A window of the test's own that drags a file out as a file manager does,
// once the pointer leaves it with the button down.
class FileDragSource : public QWidget {
public:
    explicit FileDragSource(const QString& path) : m_path(path) { setWindowTitle(QStringLiteral("drag source")); }

protected:
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!(e->buttons() & Qt::LeftButton) || m_dragging)
            return;
        m_dragging = true;
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(m_path)});
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
        m_dragging = false;
    }

private:
    QString m_path;
    bool m_dragging = false;
};

// From the Open dialog's name field to its list: Tab past the file type,
// the folder and its parent button.
void FromTheNameToTheList()
{
    for (int i = 0; i < 4; ++i)
        Key(QStringLiteral("Tab"));
}

// The real program, its reads of the folder "slow" never answering.
class SlowReads : public WindowManagerTest {
public:
    void SetUp() override
    {
        WindowManagerTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(Slow()));
        ASSERT_TRUE(QDir().mkpath(Home()));
        for (const char* name : {"slow.wmf", "slow.bmp"}) {
            QFile f(Slow() + QLatin1Char('/') + QLatin1String(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(PlaceableMetafile());
        }
    }

    QString Slow() const { return dir.filePath(QStringLiteral("slow")); }
    QString Home() const { return dir.filePath(QStringLiteral("home")); }
    QString Log() const { return dir.filePath(QStringLiteral("stuck.log")); }

    // Starts the program, its home (where the browser starts) home.
    bool Start(const QString& home)
    {
        return paint.Start({}, {QStringLiteral("HOME=") + home,
                                QStringLiteral("LD_PRELOAD=") + QString::fromUtf8(testpaths::kSlowReadsLib),
                                QStringLiteral("PAINT_SLOW_FOLDER=") + Slow(), QStringLiteral("PAINT_SLOW_LOG=") + Log()});
    }

    // The threads that are stuck in a read of the folder.
    QStringList Stuck() const
    {
        QFile log(Log());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Ms from a key until the window shows its answer (-1: no answer in a
    // minute), for the figures only: the read never ends, so any answer at
    // all shows the window is not waiting for it.
    static qint64 Answer(const QString& key, const std::function<bool()>& answered)
    {
        QElapsedTimer clock;
        clock.start();
        Key(key);
        return WaitUntil(answered, 60000) ? clock.elapsed() : -1;
    }

    QTemporaryDir dir;
    Program paint{&dir};
};

// Where a thread's time went, from the kernel's scheduler record: on a core,
// waiting in a core's queue, and (with the wall clock) the rest, asleep.
struct ThreadTimes {
    bool read = false;
    qint64 wallNs = 0, runNs = 0, queuedNs = 0;
    double AsleepSince(const ThreadTimes& before) const
    {
        return double((wallNs - before.wallNs) - (runNs - before.runNs) - (queuedNs - before.queuedNs)) / 1e9;
    }
};

ThreadTimes MainThreadTimes(qint64 pid, const QElapsedTimer& clock)
{
    ThreadTimes t;
    QFile f(QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return t;
    const QList<QByteArray> fields = f.readAll().simplified().split(' ');
    t.wallNs = clock.nsecsElapsed();
    if (fields.size() < 2)
        return t;
    t.runNs = fields[0].toLongLong(&t.read);
    t.queuedNs = fields[1].toLongLong();
    return t;
}

// The splash takes the keys while it shows.
void ClickTheSplashAway()
{
    ClickAt(640, 512);
    WaitWindowGone(kSplashTitle);
}

// Drags the file from a window of the test's own onto a new picture of the
// program's, as from a file manager, until arrived() says the program has
// it (a drag the busy machine dropped before the target had answered is
// made again).
void DropOnANewPicture(const QString& path, const std::function<bool()>& arrived)
{
    ASSERT_TRUE(Activate(kFrameTitle));
    ASSERT_TRUE(NewPictureFromKeys());
    const QStringList frames = Windows(kMainTitle);
    ASSERT_FALSE(frames.isEmpty());
    // The new picture's middle: its window lies at the top left of the
    // frame's work area, below the menu, tool and option bars.
    const QPoint to = ScreenGeometry(frames.front().toULong()).topLeft() + QPoint(150, 190);
    FileDragSource source(path);
    source.resize(80, 80);
    ASSERT_TRUE(ShowTopLevel(source, QPoint(1100, 700)));
    const QPoint from = OnScreen(&source, QPoint(40, 40));
    for (int attempt = 0; attempt < 3 && !arrived(); ++attempt) {
        MoveTo(from);
        ButtonDown();
        QProcess drag;
        QStringList steps;
        for (int i = 1; i <= 4; ++i)
            steps << "mousemove" << QString::number(from.x() - 10 * i) << QString::number(from.y()) << "sleep"
                  << "0.1";
        for (int i = 0; i < 4; ++i)
            steps << "mousemove" << QString::number(to.x() + 3 * i) << QString::number(to.y() + 3 * i) << "sleep"
                  << "0.4";
        steps << "mouseup" << "1";
        drag.start(QStringLiteral("xdotool"), steps);
        ASSERT_TRUE(WaitUntil([&] { return drag.state() == QProcess::NotRunning; }));
        WaitUntil(arrived, 5000);
    }
    source.hide();
}

// A new picture, then the menu its keys name dropped.
void MenuOnANewPicture(qint64 pid, const QString& keys)
{
    ASSERT_TRUE(Activate(kFrameTitle));
    ASSERT_TRUE(NewPictureFromKeys());
    const int windows = WindowCount(pid);
    Key(keys);
    ASSERT_TRUE(WaitUntil([&] { return WindowCount(pid) > windows; })) << "the menu opens";
}

// 색상 > 이미지 합성 (the menu's item above the last) on a new picture, and
// path chosen as its second picture.
void ChooseForComposite(qint64 pid, const QString& path)
{
    ASSERT_NO_FATAL_FAILURE(MenuOnANewPicture(pid, QStringLiteral("alt+c")));
    Key(QStringLiteral("Up")); // from none to the last
    Key(QStringLiteral("Up"));
    Key(QStringLiteral("Return"));
    ASSERT_TRUE(WaitForWindow(kComposite));
    Activate(kComposite);
    Key(QStringLiteral("alt+s"));
    ASSERT_TRUE(TypeIntoFileDialog(QStringLiteral("^열기$|^Open$"), path));
}

} // namespace

TEST_F(SlowReads, EveryReadOfTheFolderLeavesTheWindowAnsweringAndTheProgramQuits)
{
    // How a path reaches a read of the folder, and the key whose answer shows
    // the window is not waiting for it.
    const struct Path {
        const char* what;
        bool homeIsSlow;
        std::function<void(SlowReads&)> reach;
        bool progress; // the read shows the open's progress window (Escape gives it up)
        // The dialog the picture was chosen in, back once the read is given
        // up (it goes with Escape in turn).
        bool backToTheComposite = false;
    } paths[] = {
        {"the browser's listing", true, [](SlowReads&) { ASSERT_TRUE(Activate(kFrameTitle)); }, false},
        {"the Open dialog's preview", false,
         [](SlowReads& t) {
             ASSERT_TRUE(Activate(kFrameTitle));
             Key(QStringLiteral("ctrl+o"));
             ASSERT_TRUE(WaitForWindow(kOpenTitle));
             // Into the folder, then into its list, at its last file (again
             // until its preview reads it: the list fills on a worker).
             Activate(kOpenTitle);
             Key(QStringLiteral("ctrl+a"));
             Type(t.Slow());
             Key(QStringLiteral("Return"));
             FromTheNameToTheList();
             for (int i = 0; i < 10 && t.Stuck().isEmpty(); ++i) {
                 Key(QStringLiteral("End"));
                 WaitUntil([&] { return !t.Stuck().isEmpty(); }, 5000);
             }
         },
         false},
        {"File > Open", false, [](SlowReads& t) { ASSERT_TRUE(OpenThroughTheDialog(t.Slow() + "/slow.wmf")); }, true},
        {"a drop on the picture", false,
         [](SlowReads& t) { DropOnANewPicture(t.Slow() + QStringLiteral("/slow.bmp"), [&] { return !t.Stuck().isEmpty(); }); },
         true},
        {"the composite dialog's second picture", false,
         [](SlowReads& t) { ChooseForComposite(t.paint.Pid(), t.Slow() + "/slow.bmp"); }, true, true},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.what);
        ASSERT_TRUE(Start(path.homeIsSlow ? Slow() : Home())) << "the main window appears";
        ClickTheSplashAway();
        path.reach(*this);
        ASSERT_TRUE(WaitUntil([&] { return !Stuck().isEmpty(); })) << "a read of the folder waits";
        EXPECT_FALSE(Stuck().contains(kMainThread)) << Stuck().join(QLatin1Char(' ')).toStdString();

        qint64 ms = -1;
        if (path.progress) {
            ASSERT_TRUE(Activate(kProgress)) << "the open's progress window";
            ms = Answer(QStringLiteral("Escape"), [] { return Windows(kProgress).isEmpty(); });
            // The composite dialog the picture was chosen for stays: it goes
            // with Escape (else the program, a dialog up, would not quit).
            if (path.backToTheComposite) {
                ASSERT_TRUE(Activate(kComposite)) << "the composite dialog, back";
                Key(QStringLiteral("Escape"));
                EXPECT_TRUE(WaitWindowGone(kComposite));
            }
        } else if (!Windows(kOpenTitle).isEmpty()) {
            ms = Answer(QStringLiteral("Escape"), [] { return Windows(kOpenTitle).isEmpty(); });
        } else {
            const int windows = WindowCount(paint.Pid());
            ms = Answer(QStringLiteral("alt+f"), [&] { return WindowCount(paint.Pid()) > windows; });
            Key(QStringLiteral("Escape"));
        }
        // (A window waiting for the read never answers: the read never ends.)
        EXPECT_GE(ms, 0) << "the window answers";
        EXPECT_GT(ThreadsNamed(paint.Pid(), Stuck().value(0).toUtf8()), 0) << "while its read still waits";
        std::printf("[ figures ] %s: the window answered in %lld ms\n", path.what, static_cast<long long>(ms));

        QStringList frames;
        ASSERT_TRUE(WaitUntil([&] { return !(frames = Windows(kFrameTitle)).isEmpty(); }));
        QElapsedTimer quitting;
        quitting.start();
        const ThreadTimes atClose = MainThreadTimes(paint.Pid(), quitting);
        ASSERT_TRUE(atClose.read);
        ASSERT_TRUE(AskToClose(frames.front()));
        // A program that waited for the read would never end.
        ThreadTimes last = atClose;
        ASSERT_TRUE(WaitUntil([&] {
            if (const ThreadTimes now = MainThreadTimes(paint.Pid(), quitting); now.read)
                last = now;
            return !paint.Running();
        })) << "the program quits";
        // It leaves the read behind after a second's wait: the window's
        // thread spends the quit on a core, in a core's queue (which busy
        // cores lengthen) and asleep, and asleep it is held to a few seconds.
        const double asleep = last.AsleepSince(atClose);
        std::printf("[ figures ] %s: quit in %lld ms, %.0f ms of it with the window's thread asleep\n", path.what,
                    static_cast<long long>(quitting.elapsed()), asleep * 1e3);
        EXPECT_LT(asleep, 5.0) << "seconds the window's thread slept between the close and the end";
        EXPECT_EQ(paint.ExitCode(), 0);
        paint.Kill();
        QFile::remove(Log());
    }
}

TEST_F(SlowReads, AQuitAskedWhileAnOpenWaitsEndsTheOpenAndGoesOn)
{
    // The quit key, and the window's close button with a changed picture
    // (the usual question comes first).
    for (const bool closeButton : {false, true}) {
        SCOPED_TRACE(closeButton ? "the close button" : "Ctrl+Q");
        ASSERT_TRUE(Start(Home()));
        ClickTheSplashAway();
        ASSERT_TRUE(Activate(kFrameTitle));
        if (closeButton) {
            ASSERT_TRUE(NewPictureFromKeys());
            Key(QStringLiteral("ctrl+i")); // the picture changes
        }
        ASSERT_TRUE(OpenThroughTheDialog(Slow() + QStringLiteral("/slow.bmp")));
        ASSERT_TRUE(WaitForWindow(kProgress)) << "the open's progress window";
        ASSERT_TRUE(Activate(kProgress));
        if (closeButton) {
            const QStringList frames = Windows(kMainTitle);
            ASSERT_FALSE(frames.isEmpty());
            ASSERT_TRUE(AskToClose(frames.front()));
            ASSERT_TRUE(WaitForWindow(kQuestionTitle)) << "the changed picture is asked about";
            EXPECT_TRUE(Windows(kProgress).isEmpty()) << "the open was given up";
            Activate(kQuestionTitle);
            Key(QStringLiteral("alt+n"));
        } else {
            Key(QStringLiteral("ctrl+q"));
        }
        ASSERT_TRUE(paint.Ends(60000)) << "the quit goes on";
        EXPECT_EQ(paint.ExitCode(), 0);
        paint.Kill();
        QFile::remove(Log());
    }
}

namespace {

// The real program with the stand-in watching its home, where the browser
// starts and the settings lie: every call the program makes on a path there,
// or on a descriptor open there, is written down with the thread that made
// it (but for the files the desktop's libraries read as it starts).
class WindowThread : public WindowManagerTest {
public:
    void SetUp() override
    {
        WindowManagerTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(Home() + QStringLiteral("/zsub")));
        ASSERT_TRUE(QDir().mkpath(Away()));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(Picture(), "BMP"));
        ASSERT_TRUE(picture.save(Home() + QStringLiteral("/zsub/pic.bmp"), "BMP"));
        QFile metafile(Home() + QStringLiteral("/shape.wmf"));
        ASSERT_TRUE(metafile.open(QIODevice::WriteOnly));
        metafile.write(PlaceableMetafile());
        // A name without an extension: its type is not to be guessed from its bytes.
        QFile plain(Home() + QStringLiteral("/noext"));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write(QByteArray(20000, 'x'));
    }

    QString Home() const { return dir.filePath(QStringLiteral("home")); }
    // (Named last of the files: End in the Open dialog's list selects it.)
    QString Picture() const { return Home() + QStringLiteral("/zphoto.bmp"); }
    QString Copy() const { return Home() + QStringLiteral("/copy.bmp"); }
    // A home outside the folder.
    QString Away() const { return dir.filePath(QStringLiteral("away")); }
    QString Log() const { return dir.filePath(QStringLiteral("calls.log")); }

    QString Settings() const { return SettingsFileUnder(Home() + QStringLiteral("/.config")); }

    bool Start(const QStringList& env = {})
    {
        return paint.Start({}, QStringList{QStringLiteral("HOME=") + Home(),
                                           QStringLiteral("XDG_CONFIG_HOME=") + Home() + QStringLiteral("/.config"),
                                           QStringLiteral("LD_PRELOAD=") + QString::fromUtf8(testpaths::kSlowReadsLib),
                                           QStringLiteral("PAINT_WATCH_FOLDER=") + Home(),
                                           QStringLiteral("PAINT_WATCH_LOG=") + Log(), watched::StartUpFilesExcused()}
                                   + env);
    }

    // The calls written down, "<main|worker> <thread> <call> <path>" each.
    QStringList Calls() const
    {
        QFile log(Log());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QStringList WindowThreadCalls() const { return Calls().filter(QRegularExpression(QStringLiteral("^main "))); }
    QString Gradients() const { return Home() + QStringLiteral("/stripes.gdt"); }
    QString Brushes() const { return Home() + QStringLiteral("/brushes.pbr"); }
    // A thread opened path.
    bool Touched(const QString& path) const
    {
        static const QRegularExpression open(QStringLiteral(" (open|openat|fopen) "));
        for (const QString& line : Calls())
            if (line.contains(open) && line.endsWith(QLatin1Char(' ') + path))
                return true;
        return false;
    }
    // A worker named thread made a call on path (after the first calls written down).
    bool Reached(const QString& thread, const QString& path, qsizetype after = 0) const
    {
        const QStringList calls = Calls();
        for (qsizetype i = after; i < calls.size(); ++i)
            if (calls[i].startsWith(QStringLiteral("worker ") + thread + QLatin1Char(' '))
                && calls[i].endsWith(QLatin1Char(' ') + path))
                return true;
        return false;
    }

    QTemporaryDir dir;
    Program paint{&dir};
};

// A new picture, then 편집 > 그레디언트 편집 by keys: the editor, active.
void OpenTheGradientEditor(qint64 pid, const QString& editor)
{
    ASSERT_NO_FATAL_FAILURE(MenuOnANewPicture(pid, QStringLiteral("alt+e")));
    Key(QStringLiteral("d")); // 그레디언트 편집
    ASSERT_TRUE(Activate(editor));
}

// Ctrl+O in the frame, and the Open dialog sent to folder by its name field.
void OpenDialogOn(const QString& folder)
{
    ASSERT_TRUE(Activate(kFrameTitle));
    Key(QStringLiteral("ctrl+o"));
    ASSERT_TRUE(Activate(kOpenTitle));
    Key(QStringLiteral("ctrl+a"));
    Type(folder);
    Key(QStringLiteral("Return"));
}

// The Open dialog on home, its last file (the picture) chosen from the list.
void SelectInTheOpenDialog(const WindowThread& t)
{
    ASSERT_NO_FATAL_FAILURE(OpenDialogOn(t.Home()));
    // The dialog lists the folder on a worker: End is pressed again until
    // the picture is chosen (a worker looks at what it is).
    FromTheNameToTheList();
    for (int i = 0; i < 10 && !t.Reached("paint-look", t.Picture()); ++i) {
        Key(QStringLiteral("End"));
        WaitUntil([&] { return t.Reached("paint-look", t.Picture()); }, 5000);
    }
    ASSERT_TRUE(t.Reached("paint-look", t.Picture())) << "the picture chosen in the list";
}

// 정보 in the active Open dialog: the information box comes and goes with
// Escape, the dialog active again.
void TheOpenDialogsInformationBox()
{
    Key(QStringLiteral("alt+i"));
    const QString info = QStringLiteral("^이미지/시스템 정보$");
    ASSERT_TRUE(Activate(info)) << "the information box";
    Key(QStringLiteral("Escape"));
    EXPECT_TRUE(WaitWindowGone(info));
    Activate(kOpenTitle);
}

// Opens a document from the watched folder and changes it.
void OpenAndChange(const QString& path)
{
    ASSERT_TRUE(OpenThroughTheDialog(path));
    ASSERT_TRUE(WaitForWindow(kMainTitle + QRegularExpression::escape(QFileInfo(path).fileName())));
    Activate(kMainTitle);
    Key(QStringLiteral("ctrl+i"));
}

} // namespace

// Every way the program reaches a user's file or folder, walked in the real
// program: the window's thread makes no call on any of them (a folder on a
// slow mount would hold the window for as long as each call takes).
TEST_F(WindowThread, TheWindowsThreadMakesNoCallOnAUsersFileOrFolder)
{
    const struct Path {
        const char* what;
        // Walks the path; the program has come to the user's file when it returns.
        std::function<void(WindowThread&)> walk;
        // The program starts in the folder (its browser lists it); else it
        // starts elsewhere, so that the path alone reaches the folder.
        bool startsThere = false;
        // Why the window's thread still makes other calls on this path (null:
        // it makes none). The row then fails once it makes none, so that the
        // mark goes with the last of them.
        const char* stillOnTheWindowsThread = nullptr;
    } paths[] = {
        {"the browser's tree and grid at the start",
         [](WindowThread& t) {
             EXPECT_TRUE(WaitUntil([&] { return t.Reached("paint-thumb", t.Picture()); })) << "the grid's thumbnail";
             EXPECT_TRUE(WaitUntil([&] { return t.Reached("paint-folders", t.Home() + "/zsub"); }))
                 << "the tree's read of home";
         },
         true},
        {"a folder chosen in the browser's tree",
         [](WindowThread& t) {
             ASSERT_TRUE(WaitUntil([&] { return t.Reached("paint-folders", t.Home() + "/zsub"); }));
             ASSERT_TRUE(Activate(QStringLiteral("^이미지 탐색 상자$")));
             Type(QStringLiteral("zsub")); // the tree's own search by name
             EXPECT_TRUE(WaitUntil([&] { return t.Reached("paint-thumb", t.Home() + "/zsub/pic.bmp"); }));
         },
         true},
        {"the Open dialog's list, selection and preview",
         [](WindowThread& t) {
             SelectInTheOpenDialog(t);
             EXPECT_TRUE(WaitUntil([&] { return t.Reached("paint-preview", t.Picture()); })) << "the preview";
             Activate(kOpenTitle);
             // 미리보기 off and on again previews the picture anew. A mnemonic
             // clicks a moment later and a second one meanwhile is the same
             // click: the information box, clicked after it, shows once it is off.
             Key(QStringLiteral("alt+p"));
             ASSERT_NO_FATAL_FAILURE(TheOpenDialogsInformationBox());
             const qsizetype before = t.Calls().size();
             Key(QStringLiteral("alt+p"));
             EXPECT_TRUE(WaitUntil([&] {
                 const QStringList calls = t.Calls();
                 for (qsizetype i = before; i < calls.size(); ++i)
                     if (calls[i].startsWith(QStringLiteral("worker paint-preview "))
                         && calls[i].endsWith(QLatin1Char(' ') + t.Picture()))
                         return true;
                 return false;
             })) << "the preview made again";
             Key(QStringLiteral("Escape"));
             EXPECT_TRUE(WaitWindowGone(kOpenTitle));
         }},
        {"the Open dialog's information box",
         [](WindowThread& t) {
             SelectInTheOpenDialog(t);
             ASSERT_TRUE(WaitUntil([&] { return t.Reached("paint-preview", t.Picture()); }));
             Activate(kOpenTitle);
             ASSERT_NO_FATAL_FAILURE(TheOpenDialogsInformationBox());
             Key(QStringLiteral("Escape"));
             EXPECT_TRUE(WaitWindowGone(kOpenTitle));
         }},
        {"a subfolder entered in the Open dialog by keys, and left with Backspace",
         [](WindowThread& t) {
             ASSERT_NO_FATAL_FAILURE(OpenDialogOn(t.Home()));
             ASSERT_TRUE(WaitUntil([&] { return t.Reached("paint-filedlg", t.Home()); })) << "home listed";
             Type(QStringLiteral("zsub"));
             Key(QStringLiteral("Return"));
             ASSERT_TRUE(WaitUntil([&] { return t.Reached("paint-filedlg", t.Home() + "/zsub"); }))
                 << "the subfolder listed";
             const qsizetype before = t.Calls().size();
             Key(QStringLiteral("BackSpace"));
             EXPECT_TRUE(WaitUntil([&] { return t.Reached("paint-filedlg", t.Home(), before); })) << "home again";
             Key(QStringLiteral("Escape"));
             EXPECT_TRUE(WaitWindowGone(kOpenTitle));
         }},
        {"File > Open",
         [](WindowThread& t) {
             ASSERT_TRUE(OpenThroughTheDialog(t.Picture()));
             EXPECT_TRUE(WaitForWindow(kMainTitle + QStringLiteral("zphoto")));
         }},
        {"a recent file",
         [](WindowThread& t) {
             ASSERT_TRUE(Activate(kFrameTitle));
             const int windows = WindowCount(t.paint.Pid());
             Key(QStringLiteral("alt+f"));
             ASSERT_TRUE(WaitUntil([&] { return WindowCount(t.paint.Pid()) > windows; })) << "the File menu";
             Key(QStringLiteral("1"));
             EXPECT_TRUE(WaitForWindow(kMainTitle + QStringLiteral("zphoto")));
         }},
        {"Save",
         [](WindowThread& t) {
             OpenAndChange(t.Picture());
             const QDateTime before = QFileInfo(t.Picture()).lastModified();
             Key(QStringLiteral("ctrl+s"));
             EXPECT_TRUE(WaitUntil([&] { return QFileInfo(t.Picture()).lastModified() != before; })) << "saved";
             EXPECT_TRUE(WaitUntil([] { return !Windows(kMainTitle + QStringLiteral("zphoto\\.bmp$")).isEmpty(); }))
                 << "the title says it is saved";
         }},
        {"Save As",
         [](WindowThread& t) {
             OpenAndChange(t.Picture());
             const int windows = WindowCount(t.paint.Pid());
             Key(QStringLiteral("alt+f"));
             ASSERT_TRUE(WaitUntil([&] { return WindowCount(t.paint.Pid()) > windows; })) << "the File menu";
             Key(QStringLiteral("a"));
             ASSERT_TRUE(TypeIntoFileDialog(QStringLiteral("^다른 이름으로 저장$"), t.Copy()));
             EXPECT_TRUE(WaitForWindow(kMainTitle + QStringLiteral("copy\\.bmp$"))) << "saved";
         }},
        {"the Save As dialog's list of the folder",
         [](WindowThread& t) {
             OpenAndChange(t.Picture());
             const int windows = WindowCount(t.paint.Pid());
             const qsizetype before = t.Calls().size();
             Key(QStringLiteral("alt+f"));
             ASSERT_TRUE(WaitUntil([&] { return WindowCount(t.paint.Pid()) > windows; })) << "the File menu";
             Key(QStringLiteral("a"));
             const QString saveAs = QStringLiteral("^다른 이름으로 저장$");
             ASSERT_TRUE(WaitForWindow(saveAs));
             EXPECT_TRUE(WaitUntil([&] { return t.Reached("paint-filedlg", t.Home(), before); })) << "its folder listed";
             Activate(saveAs);
             Key(QStringLiteral("Escape"));
             EXPECT_TRUE(WaitWindowGone(saveAs));
         }},
        // (A captured or scanned picture is such a new one, named by Save.)
        {"a new picture's first Save",
         [](WindowThread& t) {
             QFile::remove(t.Copy());
             ASSERT_TRUE(Activate(kFrameTitle));
             ASSERT_TRUE(NewPictureFromKeys());
             Activate(kMainTitle);
             Key(QStringLiteral("ctrl+s"));
             ASSERT_TRUE(TypeIntoFileDialog(QStringLiteral("^저장$"), t.Copy()));
             EXPECT_TRUE(WaitForWindow(kMainTitle + QStringLiteral("copy\\.bmp$"))) << "saved";
         }},
        {"a drop on the picture",
         [](WindowThread& t) { DropOnANewPicture(t.Picture(), [&] { return t.Reached("paint-open", t.Picture()); }); }},
        {"the composite dialog's second picture",
         [](WindowThread& t) {
             ChooseForComposite(t.paint.Pid(), t.Picture());
             EXPECT_TRUE(WaitUntil([&] { return t.Reached("paint-open", t.Picture()); }));
             Activate(kComposite);
             Key(QStringLiteral("Escape"));
             EXPECT_TRUE(WaitWindowGone(kComposite));
         }},
        {"the gradient editor's 가져오기",
         [](WindowThread& t) {
             ASSERT_TRUE(QFile::copy(QString::fromUtf8(testpaths::kBuildDir) + QStringLiteral("/Gradients/Stripes.gdt"), t.Gradients()));
             const QString editor = QStringLiteral("^그레디언트 편집기$");
             ASSERT_NO_FATAL_FAILURE(OpenTheGradientEditor(t.paint.Pid(), editor));
             Key(QStringLiteral("alt+l"));
             ASSERT_TRUE(TypeIntoFileDialog(QStringLiteral("^그레디언트 파일 열기$"), t.Gradients()));
             EXPECT_TRUE(WaitUntil([&] { return t.Touched(t.Gradients()); })) << "the gradients are read";
             Activate(editor);
             Key(QStringLiteral("Escape"));
             EXPECT_TRUE(WaitWindowGone(editor));
             QFile::remove(t.Gradients());
         }},
        {"the brush box's 불러오기",
         [](WindowThread& t) {
             ASSERT_TRUE(QFile::copy(QString::fromUtf8(testpaths::kBuildDir) + QStringLiteral("/Brushes/Calligraphy.pbr"), t.Brushes()));
             ASSERT_TRUE(Activate(kFrameTitle));
             ASSERT_TRUE(NewPictureFromKeys());
             // The pencil, eighth in the tool box along the frame's left, shows the box's library page;
             // its 불러오기 is the page's 18 x 17 button at (56, 5), under the box's caption.
             const WId frame = Windows(kFrameTitle).value(0).toULongLong();
             const WId box = Windows(QStringLiteral("^브러시 상자$")).value(0).toULongLong();
             ClickAt(ScreenPosition(frame) + QPoint(18, 311));
             ClickAt(ScreenPosition(box) + QPoint(65, 26));
             ASSERT_TRUE(TypeIntoFileDialog(QStringLiteral("^열기$|^Open$"), t.Brushes()));
             EXPECT_TRUE(WaitUntil([&] { return t.Reached("paint-open", t.Brushes()); })) << "the brushes are read";
             QFile::remove(t.Brushes());
         }},
        {"the gradient editor's 저장",
         [](WindowThread& t) {
             const QString editor = QStringLiteral("^그레디언트 편집기$");
             ASSERT_NO_FATAL_FAILURE(OpenTheGradientEditor(t.paint.Pid(), editor));
             Key(QStringLiteral("alt+s"));
             ASSERT_TRUE(TypeIntoFileDialog(QStringLiteral("^그레디언트 파일 저장$"), t.Gradients()));
             EXPECT_TRUE(WaitUntil([&] { return QFileInfo(t.Gradients()).size() > 0; })) << "the gradients are saved";
             Activate(editor);
             Key(QStringLiteral("Escape"));
             EXPECT_TRUE(WaitWindowGone(editor));
             QFile::remove(t.Gradients());
         }},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.what);
        {
            QSettings settings(Settings(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("Recent File List/File1"), Picture());
        }
        ASSERT_TRUE(Start(path.startsThere ? QStringList{} : QStringList{QStringLiteral("HOME=") + Away()}))
            << "the main window appears";
        ClickTheSplashAway();
        path.walk(*this);
        // The window answers a key once it has handled all it was sent before.
        ExpectTheProgramAnswers();
        const QStringList calls = WindowThreadCalls();
        if (path.stillOnTheWindowsThread) {
            EXPECT_FALSE(calls.isEmpty()) << "no call on the window's thread any more: the row's mark ("
                                          << path.stillOnTheWindowsThread << ") goes";
            std::printf("[ figures ] %s: %d calls on the window's thread (%s):\n  %s\n", path.what, int(calls.size()),
                        path.stillOnTheWindowsThread, qPrintable(calls.join(QStringLiteral("\n  "))));
        } else {
            EXPECT_EQ(calls.join(QLatin1Char('\n')).toStdString(), "");
        }
        paint.Kill();
        QFile::remove(Log());
    }
}

// A start folder whose listing takes half a minute (a mount slow to answer):
// the File menu drops at Alt+F while the listing still waits.
TEST_F(WindowThread, AStartFolderSlowToListLeavesTheFileMenuAnswering)
{
    ASSERT_TRUE(Start({QStringLiteral("PAINT_WATCH_SLOW=opendir"), QStringLiteral("PAINT_WATCH_MS=30000")}));
    ClickTheSplashAway();
    const QString listing = QStringLiteral(" opendir ") + Home();
    const auto seen = [&](const QString& end) {
        for (const QString& line : Calls())
            if (line.endsWith(listing + end))
                return true;
        return false;
    };
    ASSERT_TRUE(WaitUntil([&] { return seen(QString()); })) << "the start folder is listed";
    ASSERT_TRUE(Activate(kFrameTitle));
    const int windows = WindowCount(paint.Pid());
    QElapsedTimer clock;
    clock.start();
    Key(QStringLiteral("alt+f"));
    EXPECT_TRUE(WaitUntil([&] { return WindowCount(paint.Pid()) > windows; })) << "the File menu drops";
    std::printf("[ figures ] Alt+F with the start folder's listing waiting: the menu in %lld ms\n",
                static_cast<long long>(clock.elapsed()));
    EXPECT_FALSE(seen(QStringLiteral(" waited"))) << "the menu came while the listing still waited";
    Key(QStringLiteral("Escape"));
}

// The browser lists a metafile once a worker has found its header usable:
// one whose read never answers holds back none of the others.
TEST_F(WindowThread, AMetafileThatNeverAnswersHoldsBackNoOtherFile)
{
    QFile stuck(Home() + QStringLiteral("/slow.wmf"));
    ASSERT_TRUE(stuck.open(QIODevice::WriteOnly));
    stuck.write(PlaceableMetafile());
    stuck.close();
    ASSERT_TRUE(Start({QStringLiteral("PAINT_SLOW_FOLDER=") + Home(), QStringLiteral("PAINT_SLOW_LOG=") + dir.filePath("stuck.log")}));
    ClickTheSplashAway();
    EXPECT_TRUE(WaitUntil([&] { return Reached("paint-thumb", Home() + QStringLiteral("/shape.wmf")); }))
        << "the other metafile's thumbnail";
    EXPECT_TRUE(WaitUntil([&] { return Reached("paint-thumb", Picture()); })) << "the picture's thumbnail";
    EXPECT_TRUE(QFile::exists(dir.filePath("stuck.log"))) << "while the stuck one still waits";
}

// The program's own data (brush sets, textures, picture brushes, swatches,
// gradients) lies in its folder, which may be on a slow mount as well: the
// boxes that read it at the start, and the gradient editor that reads its
// gradients again, read it on a worker. Every call the window's thread makes
// in the program's folder is counted, but Qt's own at its start (the
// program's file, its qt.conf, its plugin folders looked for there).
TEST_F(WindowThread, TheProgramsOwnDataIsReadOffTheWindowsThread)
{
    const QString program = QString::fromUtf8(testpaths::kBuildDir);
    ASSERT_TRUE(Start({QStringLiteral("PAINT_WATCH_FOLDER=") + program}));
    ClickTheSplashAway();
    ASSERT_TRUE(Activate(kFrameTitle));
    ASSERT_TRUE(NewPictureFromKeys());
    const int windows = WindowCount(paint.Pid());
    Key(QStringLiteral("alt+e"));
    ASSERT_TRUE(WaitUntil([&] { return WindowCount(paint.Pid()) > windows; })) << "the Edit menu";
    Key(QStringLiteral("d")); // 그레디언트 편집
    const QString editor = QStringLiteral("^그레디언트 편집기$");
    ASSERT_TRUE(Activate(editor));
    Key(QStringLiteral("Escape"));
    EXPECT_TRUE(WaitWindowGone(editor));
    // 도움말 > 벨루믹스 도움말: the help window, its file and first page
    ASSERT_TRUE(Activate(kFrameTitle));
    const int before = WindowCount(paint.Pid());
    Key(QStringLiteral("alt+h"));
    ASSERT_TRUE(WaitUntil([&] { return WindowCount(paint.Pid()) > before; })) << "the Help menu";
    Key(QStringLiteral("h"));
    EXPECT_TRUE(WaitForWindow(QStringLiteral("^벨루믹스 도움말$"))) << "the help window";
    ExpectTheProgramAnswers();

    const auto readOnAWorker = [&](const QString& worker, const QString& path) {
        for (const QString& line : Calls())
            if (line.startsWith(QStringLiteral("worker ") + worker + QLatin1Char(' ')) && line.contains(QLatin1Char(' ') + path))
                return true;
        return false;
    };
    for (const char* folder : {"Brushes", "BrushTexture", "BrushPicture", "Textures", "Swatch Libraries", "Gradients"})
        EXPECT_TRUE(readOnAWorker(QStringLiteral("paint-open"), program + QLatin1Char('/') + QLatin1String(folder)))
            << folder;
    // the guide box and the help window read their help pages on a worker
    for (const char* file : {"VellumixHints.chm", "FollowUp.chm", "Vellumix.chm"})
        EXPECT_TRUE(WaitUntil(
            [&] { return readOnAWorker(QStringLiteral("paint-help"), program + QLatin1Char('/') + QLatin1String(file)); }))
            << file;

    static const QRegularExpression call(QStringLiteral("^main \\S+ (\\S+) (.*)$"));
    QStringList ours;
    for (const QString& line : WindowThreadCalls()) {
        const QRegularExpressionMatch m = call.match(line);
        const QString path = m.captured(2);
        const QString name = path.mid(program.size() + 1);
        const bool qts = path == program || name == QStringLiteral("Paint") || name == QStringLiteral("qt.conf")
                         || name == QStringLiteral("qt6.conf")
                         || (m.captured(1) == QStringLiteral("opendir") && !QFileInfo::exists(path));
        if (!qts)
            ours << line;
    }
    EXPECT_EQ(ours.join(QLatin1Char('\n')).toStdString(), "");
}
