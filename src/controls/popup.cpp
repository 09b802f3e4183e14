#include "controls/popup.h"

#include <functional>

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include "platform/input_qt.h"
#include "platform/wintypes_qt.h"

CRect PlacePopup(const CRect& anchor, CSize size, const CRect& screen)
{
    const int w = size.cx, h = size.cy;
    int x = anchor.left, y = anchor.bottom;
    if (x + w > screen.right) x = anchor.right - w;
    if (y + h > screen.bottom) y = anchor.top - h;
    if (x + w > screen.right) x = screen.right - w;
    if (y + h > screen.bottom) y = screen.bottom - h;
    if (x < screen.left) x = screen.left;
    if (y < screen.top) y = screen.top;
    return CRect(x, y, x + w, y + h);
}

namespace {

CRect ScreenRectFor(const CRect& anchor)
{
    QScreen* screen = QGuiApplication::screenAt(QPoint(anchor.CenterPoint().x, anchor.CenterPoint().y));
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return CRect(0, 0, 1 << 20, 1 << 20);
    const QRect g = screen->geometry();
    return ToCRect(g);
}

} // namespace

CPopup::CPopup() : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_NoSystemBackground);
}

CPopup::~CPopup()
{
    // The content belongs to its caller: it must never die with the pop-up.
    GiveBackContent();
}

bool CPopup::ShowAt(QWidget* content, QWidget* owner, const CRect& anchor, CPopupClient* client)
{
    if (!content) {
        m_bClosed = true;
        deleteLater();
        return false;
    }
    m_pContent = content;
    m_pOwner = owner;
    m_pClient = client;
    if (client && !client->OnInit()) {
        m_pContent = nullptr;
        m_bClosed = true;
        deleteLater();
        return false;
    }
    const QSize size = content->size();
    const CRect r = PlacePopup(anchor, ToCSize(size), ScreenRectFor(anchor));

    m_pOldParent = content->parentWidget();
    m_ptOldPos = content->pos();
    setGeometry(r.left, r.top, r.Width(), r.Height());
    content->setParent(this);
    content->move(0, 0);
    content->show();
    Watch(this);
    connect(content, &QObject::destroyed, this, [this] { Close(true, false); });
    show();
    if (m_pClient) m_pClient->OnShow();
    return true;
}

void CPopup::Watch(QObject* object)
{
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType()) Watch(child);
}

void CPopup::GiveBackContent()
{
    QWidget* content = m_pContent;
    if (!content || content->parentWidget() != this) return;
    content->hide();
    content->setParent(m_pOldParent);
    content->move(m_ptOldPos);
    std::function<void(QObject*)> unwatch = [&](QObject* o) {
        o->removeEventFilter(this);
        for (QObject* c : o->children()) unwatch(c);
    };
    unwatch(content);
}

void CPopup::Close(bool abort, bool focusOwner)
{
    if (m_bClosed) return;
    m_bClosed = true;
    if (m_pClient && m_pContent) m_pClient->OnHide(abort);
    GiveBackContent();
    const QPointer<QWidget> owner = m_pOwner;
    emit closed(abort);
    const bool fromCloseEvent = m_bInCloseEvent;
    close(); // deletes the pop-up later (WA_DeleteOnClose)
    if (focusOwner && owner) {
        owner->setFocus(Qt::PopupFocusReason);
        // Closed by Qt itself: its own focus restoring runs after this, so
        // the owner takes the focus once that is done.
        if (fromCloseEvent)
            QMetaObject::invokeMethod(owner, [owner] { if (owner) owner->setFocus(Qt::PopupFocusReason); },
                                      Qt::QueuedConnection);
    }
}

void CPopup::closeEvent(QCloseEvent* event)
{
    if (!m_bClosed) {
        // Closed from outside (a click elsewhere, loss of activation): an
        // abort. The focus goes back only when the click went to the owner's
        // own window.
        bool focus = false;
        if (m_pOwner) {
            QWidget* other = QApplication::widgetAt(m_ptOutsidePress);
            focus = other && other != this && other->window() == m_pOwner->window();
        }
        m_bInCloseEvent = true;
        Close(true, focus);
        m_bInCloseEvent = false;
    }
    event->accept();
}

void CPopup::mousePressEvent(QMouseEvent* event)
{
    if (!rect().contains(event->position().toPoint()))
        m_ptOutsidePress = event->globalPosition().toPoint();
    QWidget::mousePressEvent(event);
}

bool CPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ChildAdded) {
        auto* ce = static_cast<QChildEvent*>(event);
        if (ce->child()->isWidgetType()) Watch(ce->child());
        return false;
    }
    // Qt hands mouse events outside the content to the pop-up itself; while
    // the content holds the mouse capture they belong to it.
    if (watched == this && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease)) {
        QWidget* grabber = QWidget::mouseGrabber();
        if (grabber && grabber != this && isAncestorOf(grabber)) {
            auto* me = static_cast<QMouseEvent*>(event);
            QMouseEvent forwarded(me->type(), grabber->mapFromGlobal(me->globalPosition()), me->scenePosition(),
                                  me->globalPosition(), me->button(), me->buttons(), me->modifiers(),
                                  me->pointingDevice());
            QCoreApplication::sendEvent(grabber, &forwarded);
            return true;
        }
    }
    return PreTranslate(watched, event);
}

bool CPopup::HoldsCapture(const QWidget* w) const
{
    const QWidget* grabber = QWidget::mouseGrabber();
    return grabber && w && (grabber == w || w->isAncestorOf(grabber));
}

bool CPopup::PreTranslate(QObject* target, QEvent* event)
{
    if (m_bClosed) return false;
    auto* w = qobject_cast<QWidget*>(target);
    auto targetClient = [&]() -> CPopupClient* {
        if (!m_pClient) return nullptr;
        if (w && w == m_pContent) return m_pClient;
        return m_pClient->GetClientForWindow(w);
    };
    bool handled = false, closeIt = false, abort = false;
    int action = POPUP_CONTINUE;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() == Qt::Key_Escape) {
            handled = closeIt = abort = true;
        } else if (CPopupClient* t = targetClient()) {
            VirtualKeyEvent vk;
            TranslateKeyEvent(ke, vk);
            action = t->OnKeyDown(vk.vk, vk.repeatCount, vk.repeat ? 0x4000u : 0u);
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton) return false;
        if (w != this) m_bPressInside = true;
        if (CPopupClient* t = targetClient()) action = t->OnLButtonDown(MouseKeyFlags(me), me->position().toPoint());
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton || !m_pClient) return false;
        // A release reaches the pop-up itself only over no window of its own
        // (the end of the click that opened it: not ours to act on), or
        // passed on from a window inside that left it unaccepted, which has
        // been routed already.
        if (!w || w == this) return false;
        if (!m_bPressInside && !HoldsCapture(w)) {
            // The click that opened the pop-up ends on one of its windows: a
            // press-drag-release onto a cell is a click on that cell.
            m_bPressInside = true;
            QMouseEvent press(QEvent::MouseButtonPress, me->position(), me->scenePosition(), me->globalPosition(),
                              Qt::LeftButton, Qt::LeftButton, me->modifiers(), me->pointingDevice());
            const QPointer<QWidget> guard(w);
            QCoreApplication::sendEvent(w, &press);
            if (m_bClosed || !guard) return true;
        }
        action = POPUP_CLOSE;
        if (CPopupClient* t = targetClient()) action = t->OnLButtonUp(MouseKeyFlags(me), me->position().toPoint());
        // Puts the drop button back into its up look.
        if (m_pOwner) m_pOwner->repaint();
        break;
    }
    default:
        return false;
    }
    switch (action) {
    case POPUP_HANDLED: handled = true; break;
    case POPUP_CLOSE: handled = closeIt = true; break;
    case POPUP_ABORT: handled = closeIt = abort = true; break;
    default: break;
    }
    if (closeIt) Close(abort, true);
    return handled;
}
