// Quitting the real program: settings that cannot be written are said, and
// a picture the program put on the system clipboard is handed to the
// clipboard manager, also when a decode still winding down makes the program
// end without waiting for it.
#include <QBuffer>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/codecs.h"
#include "../crafted_files.h"
#include "../real_paint.h"

// (After Qt's headers: Xlib's macros would rename their names.)
#include <X11/Xlib.h>
#include <poll.h>

using namespace realpaint;

namespace {

// A clipboard manager of the test's own on the X server: it owns
// CLIPBOARD_MANAGER and, asked to keep the clipboard (SAVE_TARGETS) by an
// owner about to end, fetches the picture from it as PNG, as a real manager
// does, then tells the owner it may go.
class TestClipboardManager {
public:
    ~TestClipboardManager()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // Owns the selection; false when the X server cannot be reached.
    bool Start()
    {
        m_thread = std::thread([this] { Loop(); });
        return WaitUntil([this] { return m_state.load() != 0; }, 10000) && m_state.load() == 1;
    }
    QByteArray SavedPng()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_png;
    }

private:
    void Loop()
    {
        Display* d = XOpenDisplay(nullptr);
        if (!d) {
            m_state = -1;
            return;
        }
        const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        const Atom manager = XInternAtom(d, "CLIPBOARD_MANAGER", 0);
        const Atom save = XInternAtom(d, "SAVE_TARGETS", 0);
        XSetSelectionOwner(d, manager, w, CurrentTime);
        m_state = XGetSelectionOwner(d, manager) == w ? 1 : -1;
        while (!m_stop) {
            while (XPending(d)) {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type != SelectionRequest || e.xselectionrequest.target != save)
                    continue;
                const XSelectionRequestEvent request = e.xselectionrequest;
                const QByteArray png = Fetch(d, w);
                {
                    std::lock_guard<std::mutex> hold(m_lock);
                    m_png = png;
                }
                XSelectionEvent reply{};
                reply.type = SelectionNotify;
                reply.display = d;
                reply.requestor = request.requestor;
                reply.selection = request.selection;
                reply.target = request.target;
                reply.property = request.property;
                reply.time = request.time;
                XSendEvent(d, request.requestor, 0, NoEventMask, reinterpret_cast<XEvent*>(&reply));
                XFlush(d);
            }
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            ::poll(&p, 1, 50);
        }
        XCloseDisplay(d);
    }

    // The clipboard's picture as PNG (empty when its owner gives none).
    static QByteArray Fetch(Display* d, Window w)
    {
        const Atom property = XInternAtom(d, "PAINT_TEST_KEPT", 0);
        XConvertSelection(d, XInternAtom(d, "CLIPBOARD", 0), XInternAtom(d, "image/png", 0), property, w,
                          CurrentTime);
        XFlush(d);
        // Until the owner answers or is gone (a clipboard with no owner is
        // never answered for), within a ceiling that only a wedged owner meets.
        QDeadlineTimer ceiling(60000);
        XEvent e;
        while (!XCheckTypedWindowEvent(d, w, SelectionNotify, &e)) {
            const bool ownerGone = XGetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", 0)) == None;
            if (XCheckTypedWindowEvent(d, w, SelectionNotify, &e)) // (came in with the owner's answer)
                break;
            if (ceiling.hasExpired() || ownerGone)
                return {};
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            ::poll(&p, 1, 20);
        }
        if (e.xselection.property == None)
            return {};
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        QByteArray bytes;
        if (XGetWindowProperty(d, w, property, 0, 1 << 24, 1, AnyPropertyType, &type, &format, &items, &after,
                               &data) == Success &&
            data && format == 8)
            bytes = QByteArray(reinterpret_cast<const char*>(data), qsizetype(items));
        if (data)
            XFree(data);
        return bytes;
    }

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_state{0}; // 1 owns the selection, -1 cannot
    std::mutex m_lock;
    QByteArray m_png;
};

class Quit : public WindowManagerTest {};

} // namespace

// The settings file cannot be written (its folder's place is taken by a
// file): Ctrl+Q says so in a box, and the program ends once it is read.
TEST_F(Quit, SettingsThatCannotBeWrittenAreSaid)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString blocked = dir.filePath(QStringLiteral("not-a-folder"));
    {
        QFile f(blocked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Program paint(&dir);
    ASSERT_TRUE(paint.Start({}, {QStringLiteral("XDG_CONFIG_HOME=") + blocked}));
    ASSERT_TRUE(WaitWindowGone(kSplashTitle, 30000));
    // (With a picture open the main window's title tells it from the box's.)
    ASSERT_TRUE(NewPictureFromKeys());
    Key(QStringLiteral("ctrl+q"));
    ASSERT_TRUE(WaitWindowGone(kMainTitle));
    ASSERT_TRUE(WaitForWindow(kQuestionTitle)) << "a box says the settings were not saved";
    EXPECT_TRUE(paint.Running());
    ASSERT_TRUE(Activate(kQuestionTitle));
    Key(QStringLiteral("Return"));
    ASSERT_TRUE(paint.Ends(30000));
    EXPECT_EQ(paint.ExitStatus(), QProcess::NormalExit);
    EXPECT_EQ(paint.ExitCode(), 0);
}

// A picture copied to the system clipboard (Ctrl+Shift+C) reaches the
// clipboard manager when the program quits while the browser still decodes
// thumbnails of large pictures (a decode may outlast the program's wait).
TEST_F(Quit, TheClipboardIsHandedToTheManagerWhileDecodesWindDown)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString home = dir.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("home")));
    constexpr std::uint32_t kSide = 4000;
    const crafted::Bytes picture = crafted::PsdPackedRows(kSide, kSide, crafted::PackedZeroRow(kSide));
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(crafted::WriteBytes(QStringLiteral("%1/p%2.psd").arg(home).arg(i, 2, 10, QLatin1Char('0')).toStdString(),
                                        picture));
    TestClipboardManager manager;
    ASSERT_TRUE(manager.Start()) << "the test owns the clipboard manager's selection";
    Program paint(&dir);
    ASSERT_TRUE(paint.Start({}, {QStringLiteral("HOME=") + home}));
    ASSERT_TRUE(WaitWindowGone(kSplashTitle, 30000));
    ASSERT_TRUE(NewPictureFromKeys());
    Key(QStringLiteral("ctrl+shift+c"));
    ASSERT_TRUE(WaitUntil([&] { return DecodeThreadRunning(paint.Pid(), "paint-thumb"); }, 30000));
    ASSERT_TRUE(Activate(kMainTitle));
    Key(QStringLiteral("ctrl+q"));
    ASSERT_TRUE(paint.Ends(60000));
    EXPECT_EQ(paint.ExitStatus(), QProcess::NormalExit);
    const QImage kept = QImage::fromData(manager.SavedPng(), "PNG");
    EXPECT_FALSE(kept.isNull()) << "the manager was handed the picture";
}
