/*
 * Registers a factory with the user file reads that makes a QuitWatch, handing it the callback to
 * tell about a quit. While the watch lives it sees the application's events at two levels: Qt key
 * presses for the quit key, and native X11 messages for the close request. It closes nothing
 * itself but passes CloseMainWindow to the callback, which decides when to run it.
 */
#include "app/quit_policy.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <utility>

#include "platform/user_file_reads_qt.h"
#include "res/menus/menus.h"

#ifdef PAINT_HAVE_XFIXES
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
// From Xlib, whose macros would clash with Qt's names here.
extern "C" unsigned long XInternAtom(Display* display, const char* name, int onlyIfExists);
#endif

namespace {

// The key the program quits with, from the one accelerator table.
QKeySequence QuitKey()
{
    for (const auto& acc : menus::kAccel128)
        if (acc.id == ID_APP_EXIT)
            return QKeySequence(QString::fromLatin1(acc.key));
    // Used only when the table has no exit entry. The platform's standard key may be empty, which
    // is why eventFilter checks for that.
    return QKeySequence(QKeySequence::Quit);
}

QMainWindow* MainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(w); main && main->isVisible())
            return main;
    return nullptr;
}

void CloseMainWindow()
{
    // The window is looked up when the close runs, not when the quit was asked, so one that has
    // gone by then is simply skipped.
    if (QMainWindow* main = MainWindow())
        main->close();
}

// While it lives, the quit key and the window manager's close request for
// the main window are each a quit asked.
class QuitWatch : public QObject, public QAbstractNativeEventFilter {
public:
    explicit QuitWatch(std::function<void(std::function<void()>)> asked) : m_asked(std::move(asked)), m_key(QuitKey())
    {
        qApp->installEventFilter(this);
        qApp->installNativeEventFilter(this);
#ifdef PAINT_HAVE_XFIXES
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        if (Display* display = x11 ? x11->display() : nullptr) {
            // With 1 as last argument the atom is looked up, not created, and 0 means it does not
            // exist. A zero m_delete, also left when the platform is not X11, turns the native
            // filter off.
            m_protocols = quint32(XInternAtom(display, "WM_PROTOCOLS", 1));
            m_delete = quint32(XInternAtom(display, "WM_DELETE_WINDOW", 1));
        }
#endif
    }
    ~QuitWatch() override
    {
        qApp->removeNativeEventFilter(this);
        qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && !m_key.isEmpty()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (QKeySequence(key->keyCombination()) == m_key) {
                m_asked(CloseMainWindow);
                // Consumes the key press, so it does not travel on to the focused widget.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
#ifdef PAINT_HAVE_XFIXES
        if (type != "xcb_generic_event_t" || m_delete == 0)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event sent by another client, as close requests are; unmasked, a
        // client message would read 161 instead of 33.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->format != 32 || client->type != m_protocols || client->data.data32[0] != m_delete)
            return false;
        const QMainWindow* main = MainWindow();
        // internalWinId reads the handle without creating a native window, as winId could.
        if (main && main->internalWinId() == WId(client->window))
            m_asked(CloseMainWindow);
#else
        (void)type;
        (void)message;
#endif
        return false;
    }

private:
    const std::function<void(std::function<void()>)> m_asked;
    const QKeySequence m_key;
    quint32 m_protocols = 0;
    quint32 m_delete = 0;
};

} // namespace

void InstallQuitDuringReads()
{
    SetUserFileReadQuitWatch([](std::function<void(std::function<void()>)> asked) -> std::shared_ptr<void> {
        // The shared_ptr<void> still destroys a QuitWatch, so dropping the last reference removes
        // both filters.
        return std::make_shared<QuitWatch>(std::move(asked));
    });
}
