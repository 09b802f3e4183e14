#include "controls/mouse_grab.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>

namespace {

std::vector<CMouseGrab*>& AllGrabs()
{
    static std::vector<CMouseGrab*> all;
    return all;
}

} // namespace

CMouseGrab::CMouseGrab(QWidget* owner, int hold, std::function<void()> lost)
    : m_owner(owner), m_hold(hold), m_lost(std::move(lost))
{
    AllGrabs().push_back(this);
}

CMouseGrab::~CMouseGrab()
{
    // The owner is going: its grab goes with it, and no call back to a
    // control half destroyed.
    m_lost = nullptr;
    if (m_active)
        Let();
    auto& all = AllGrabs();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

CMouseGrab* CMouseGrab::Of(const QWidget* widget)
{
    for (CMouseGrab* g : AllGrabs())
        if (g->m_owner == widget)
            return g;
    return nullptr;
}

CMouseGrab* CMouseGrab::Current()
{
    for (CMouseGrab* g : AllGrabs())
        if (g->m_active)
            return g;
    return nullptr;
}

void CMouseGrab::Begin()
{
    if (!m_active) {
        m_active = true;
        qApp->installEventFilter(this);
    }
    m_hadFocus = m_owner->hasFocus();
    if (m_hold & Mouse)
        m_owner->grabMouse();
    if (m_hold & Keyboard)
        m_owner->grabKeyboard();
}

void CMouseGrab::End()
{
    if (m_active)
        Let();
}

void CMouseGrab::Let()
{
    m_active = false;
    qApp->removeEventFilter(this);
    if (m_hold & Keyboard)
        m_owner->releaseKeyboard();
    if (m_hold & Mouse)
        m_owner->releaseMouse();
}

void CMouseGrab::Lose()
{
    if (!m_active)
        return;
    Let();
    // The call back may delete the owner and with it this hold.
    if (const std::function<void()> lost = m_lost)
        lost();
}

bool CMouseGrab::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_active)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            Lose();
            return true; // the drag's: no dialog or picture hears it
        }
        break;
    case QEvent::MouseButtonRelease:
        // Routed on by the pop-ups and the owner's parents: whether the
        // owner heard it shows once it has been delivered.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !m_checkQueued) {
            m_checkQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_checkQueued = false;
                if (m_active && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
                    Lose();
            });
        }
        break;
    case QEvent::FocusOut:
        if (watched == m_owner && m_hadFocus)
            Lose();
        break;
    case QEvent::Hide:
        if (watched == m_owner)
            Lose();
        break;
    case QEvent::WindowDeactivate:
        if (watched == m_owner->window())
            Lose();
        break;
    case QEvent::ApplicationStateChange:
        if (QGuiApplication::applicationState() != Qt::ApplicationActive)
            Lose();
        break;
    default:
        break;
    }
    return false;
}
