#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QStringList>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#ifdef PAINT_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include "app/doc_image_io.h"
#include "platform/user_file_reads_qt.h"
#include "app/doc_manager.h"
#include "app/main_frame.h"
#include "app/paint_doc.h"
#include "app/paint_app.h"
#include "app/quit_policy.h"
#include "app/shell_art.h"
#include "view/paint_view.h"
#include "platform/codecs.h"
#include "platform/data_paths_qt.h"
#include "platform/kept_blocks.h"
#include "platform/message_box_qt.h"
#include "platform/profile_qt.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "platform/string_table_qt.h"
#include "platform/message_sink.h"
#include "platform/thread_memory.h"
#include "platform/translations_qt.h"
#include "string_ids.h"

namespace {

// Writes the settings; says so when their file could not be written (the
// window is gone by now: the box stands on its own).
void SaveSettings(QSettingsProfile& profile)
{
    if (profile.Sync())
        return;
    const QString path = QDir::toNativeSeparators(profile.Settings().fileName());
    AfxMessageBox(LoadQString(IDS_SETTINGS_NOT_SAVED).arg(path).toStdString(),
                  MB_OK | MB_ICONWARNING);
}

// Decodes still running (a cancelled open winding down, a preview, the
// browser's thumbnails) are told to stop, and the program ends after them,
// not under them. One that does not stop within moments (a library that
// asks whether to go on only now and then) is left behind: the settings are
// saved by now, and ending without the static destructors keeps the quit
// prompt and leaves that worker the codecs' statics it may still use. The
// application itself is taken down first even then: that hands a picture
// the program put on the system clipboard to the clipboard manager.
int EndAfterDecodes(std::unique_ptr<CPaintApplication>& app, int rc)
{
    CancelUserFileReads();
    if (!WaitForUserFileReads(std::chrono::milliseconds(1000))) {
        app.reset();
        std::fflush(nullptr);
        std::_Exit(rc);
    }
    return rc;
}

bool NonEmptyEnv(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v;
}

// Whether an X server answers at $DISPLAY: a value naming no server (a
// stale one from a remote login) is as good as none.
bool XServerAnswers()
{
    if (!NonEmptyEnv("DISPLAY"))
        return false;
#ifdef PAINT_HAVE_XCB
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
#else
    return true;
#endif
}

// The path of the Wayland socket the client library would connect to
// ($WAYLAND_DISPLAY, "wayland-0" when empty, under $XDG_RUNTIME_DIR unless
// absolute); empty when there is none to try.
std::string WaylandSocketPath()
{
    const std::string name = NonEmptyEnv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "wayland-0";
    if (name.front() == '/')
        return name;
    if (!NonEmptyEnv("XDG_RUNTIME_DIR"))
        return {};
    return std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + name;
}

// Whether a Wayland compositor listens where the client library would look.
// A socket handed over in $WAYLAND_SOCKET is taken as is.
bool WaylandAnswers()
{
    if (NonEmptyEnv("WAYLAND_SOCKET"))
        return true;
    const std::string path = WaylandSocketPath();
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answers;
}

// Whether Qt's Wayland platform plugin lies where Qt looks for platform
// plugins; without it Qt aborts on a compositor that answers.
bool WaylandPluginInstalled()
{
    QStringList dirs;
    if (NonEmptyEnv("QT_QPA_PLATFORM_PLUGIN_PATH"))
        dirs << QString::fromLocal8Bit(std::getenv("QT_QPA_PLATFORM_PLUGIN_PATH"));
    if (NonEmptyEnv("QT_PLUGIN_PATH"))
        for (const QString& d : QString::fromLocal8Bit(std::getenv("QT_PLUGIN_PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts))
            dirs << d + QStringLiteral("/platforms");
    dirs << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    for (const QString& d : dirs)
        if (!QDir(d).entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty())
            return true;
    return false;
}

// What failed of the window systems Qt tries: a text for X11 and one for
// Wayland, each empty when that one was not tried or has nothing to name.
struct NoDisplay {
    QString x11, wayland;
};

// Why Qt cannot connect to a window system; nullopt when one answers.
// Without one Qt aborts, advising to reinstall the program. Platforms other
// than X11 and Wayland (offscreen, vnc, ...) are left to Qt.
std::optional<NoDisplay> WhyNoDisplay(int argc, char** argv)
{
    NoDisplay why;
    const auto x11 = [&why] {
        if (XServerAnswers())
            return true;
        if (NonEmptyEnv("DISPLAY"))
            why.x11 = QStringLiteral("DISPLAY=") + QString::fromLocal8Bit(std::getenv("DISPLAY"));
        return false;
    };
    const auto wayland = [&why] {
        if (WaylandAnswers()) {
            if (WaylandPluginInstalled())
                return true;
            why.wayland = LoadQString(IDS_NO_WAYLAND_PLUGIN);
        } else if (NonEmptyEnv("WAYLAND_DISPLAY")) {
            why.wayland = QStringLiteral("WAYLAND_DISPLAY=") + QString::fromLocal8Bit(std::getenv("WAYLAND_DISPLAY"));
        } else {
            const std::string path = WaylandSocketPath();
            why.wayland = LoadQString(IDS_WAYLAND_SOCKET_NOT_ANSWERING)
                              .arg(path.empty() ? QStringLiteral("wayland-0") : QString::fromLocal8Bit(path.c_str()));
        }
        return false;
    };
    std::string platforms = NonEmptyEnv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            platforms = argv[i + 1];
    if (platforms.empty()) {
        // Qt tries Wayland first in a Wayland session, then X11.
        const char* session = std::getenv("XDG_SESSION_TYPE");
        const bool waylandSession = NonEmptyEnv("WAYLAND_DISPLAY") || (session && std::strcmp(session, "wayland") == 0);
        if ((waylandSession && wayland()) || x11())
            return std::nullopt;
        return why;
    }
    // A list "a;b" is tried in order; a name may carry ":options".
    std::size_t start = 0;
    while (start <= platforms.size()) {
        const std::size_t end = std::min(platforms.find(';', start), platforms.size());
        const std::string entry = platforms.substr(start, end - start);
        const std::string name = entry.substr(0, entry.find(':'));
        if (name == "xcb") {
            if (x11())
                return std::nullopt;
        } else if (name.rfind("wayland", 0) == 0) {
            if (wayland())
                return std::nullopt;
        } else if (!name.empty()) {
            return std::nullopt;
        }
        start = end + 1;
    }
    return why;
}

// The line said when no window system answers: it names what failed of
// those tried; with no display variable set there is no display to name.
std::string NoDisplayLine(const NoDisplay& why)
{
    QStringList named;
    if (NonEmptyEnv("DISPLAY") || NonEmptyEnv("WAYLAND_DISPLAY"))
        for (const QString& part : {why.x11, why.wayland})
            if (!part.isEmpty())
                named << part;
    if (named.isEmpty())
        return LoadStringRes(IDS_NO_GRAPHICAL_SESSION);
    return LoadQString(IDS_DISPLAY_NOT_ANSWERING).arg(named.join(QStringLiteral(", "))).toStdString();
}

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<NoDisplay> why = WhyNoDisplay(argc, argv)) {
        std::fprintf(stderr, "%s\n", NoDisplayLine(*why).c_str());
        return 1;
    }
    ShareOneAllocationArena(); // before any thread starts
    SizeThreadStacks();
    GiveBackKeptBlocksWhenRefused();
    InitImageCodecs();
    auto app = std::make_unique<CPaintApplication>(argc, argv);
    app->setWindowIcon(shell_art::AppIcon());
    InstallQuitDuringReads();
    InstallQtKoreanTranslation(*app);
    InitDataRootDir(); // Brushes and the other data folders lie beside the program

    // The profile: organisation = the product name, application = the title.
    QSettingsProfile profile;
    SetAppProfile(&profile);
    InstallQMessageBoxSink();

    int exitCode = 0;
    if (!theApp.InitInstance(app->arguments(), &exitCode)) {
        theApp.ExitInstance();
        SetAppProfile(nullptr);
        return EndAfterDecodes(app, exitCode);
    }

    // For tests and screenshots: PAINT_SCREENSHOT=<file.png> saves the screen
    // once the editor is up (PAINT_SCREENSHOT_DELAY ms, default 1500), then
    // quits; PAINT_SCREENSHOT_NEW=1 first makes a new image.
    const QString shot = qEnvironmentVariable("PAINT_SCREENSHOT");
    if (!shot.isEmpty()) {
        if (qEnvironmentVariableIntValue("PAINT_SCREENSHOT_NEW") == 1)
            QTimer::singleShot(300, app.get(), [] {
                theApp.OnFileNew();
                if (theApp.m_pDocManager)
                    for (CPaintDoc* d : theApp.m_pDocManager->Documents())
                        d->SetModifiedFlag(FALSE); // nothing to ask about when the shot quits
            });
        const int delay = qEnvironmentVariableIntValue("PAINT_SCREENSHOT_DELAY");
        QTimer::singleShot(delay > 0 ? delay : 1500, app.get(), [shot] {
            if (QScreen* s = QGuiApplication::primaryScreen())
                s->grabWindow(0).save(shot, "PNG");
            if (theApp.m_pMainWnd)
                theApp.m_pMainWnd->close();
            QCoreApplication::quit();
        });
    }

    const int rc = app->exec();
    SaveSettings(profile);
    theApp.ExitInstance();
    SetAppProfile(nullptr);
    return EndAfterDecodes(app, rc);
}
