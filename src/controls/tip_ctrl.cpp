#include "controls/tip_ctrl.h"

#include <algorithm>

#include <QApplication>
#include <QChildEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "platform/string_table.h"
#include "platform/string_table_qt.h"
#include "platform/wintypes_qt.h"

namespace {

constexpr int kTextFlags = Qt::TextWordWrap | Qt::TextExpandTabs;

QFont SystemTipFont() { return QApplication::font("QStatusBar"); }

} // namespace

QString TipPageText(const QString& text, bool secondPage, bool* hasPages)
{
    const qsizetype cr = text.indexOf(QLatin1Char('\r'));
    if (cr < 0) {
        if (hasPages) *hasPages = false;
        return text;
    }
    if (hasPages) *hasPages = true;
    if (!secondPage) return text.left(cr) + QStringLiteral("  ");
    const qsizetype next = text.indexOf(QLatin1Char('\r'), cr + 1);
    return QStringLiteral("  ") + text.mid(cr + 1, next < 0 ? -1 : next - cr - 1);
}

CRect PlaceTipRectIn(CPoint point, CSize size, const CRect& screen, int toolTop)
{
    CRect r(point, size);
    if (r.right > screen.right) r.OffsetRect(screen.right - r.right, 0);
    if (r.left < screen.left) r.OffsetRect(screen.left - r.left, 0);
    if (r.bottom > screen.bottom) {
        r.top = toolTop - size.cy;
        r.bottom = toolTop;
    }
    return r;
}

CTipCtrl::CTipCtrl() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    m_font = SystemTipFont();
    m_timer1.setSingleShot(true);
    connect(&m_timer1, &QTimer::timeout, this, &CTipCtrl::OnTimer1);
    connect(&m_timer2, &QTimer::timeout, this, &CTipCtrl::OnTimer2);
}

CTipCtrl::~CTipCtrl()
{
    m_timer1.stop();
    m_timer2.stop();
}

BOOL CTipCtrl::Create(QWidget* owner)
{
    if (!owner) return FALSE;
    m_pOwner = owner;
    setParent(owner, windowFlags());
    setGeometry(0, 0, 10, 10);
    m_font = SystemTipFont();
    Watch(owner);
    return TRUE;
}

void CTipCtrl::Watch(QObject* object)
{
    if (object == this) return;
    object->installEventFilter(this);
    // Without tracking a widget gets no moves while no button is down, and
    // the tips need every move over the owner.
    if (object->isWidgetType()) static_cast<QWidget*>(object)->setMouseTracking(true);
    for (QObject* child : object->children())
        if (child->isWidgetType()) Watch(child);
}

BOOL CTipCtrl::AddTool(QWidget* window, const QString& text, const QRect* rect, UINT id)
{
    if (!window) return FALSE;
    auto tool = std::make_unique<TipTool>();
    tool->window = window;
    tool->id = id;
    tool->text = text;
    if (rect) tool->rect = *rect;
    m_tools.push_back(std::move(tool));
    return TRUE;
}

BOOL CTipCtrl::AddTool(QWidget* window, UINT stringId, const QRect* rect, UINT id)
{
    return AddTool(window, LoadQString(stringId), rect, id);
}

QString CTipCtrl::ToolText(const QWidget* window) const
{
    for (const auto& tool : m_tools)
        if (tool->window == window)
            return tool->text;
    return QString();
}

void CTipCtrl::SetDelayTimes(UINT initialDelay, UINT checkPeriod, UINT displayTime)
{
    m_nInitialDelay = initialDelay;
    m_nCheckPeriod = std::max(1u, checkPeriod);
    m_nDisplayTime = displayTime;
}

QString CTipCtrl::CurrentText() const
{
    return m_pCurrent ? TipPageText(m_pCurrent->text, m_bSecondPage, nullptr) : QString();
}

QRect CTipCtrl::ToolRect(const TipTool& tool) const
{
    // Taken from the window's current place, so layouts that move controls
    // after registration keep their tips.
    const QRect local = tool.rect.isEmpty() ? tool.window->rect() : tool.rect;
    return local.translated(tool.window->mapTo(m_pOwner, QPoint(0, 0)));
}

const TipTool* CTipCtrl::HitTestTool(QPoint ownerPoint) const
{
    if (!m_pOwner || !m_pOwner->rect().contains(ownerPoint)) return nullptr;
    const QPoint global = m_pOwner->mapToGlobal(ownerPoint);
    // The tip itself covers what lies under it.
    if (isVisible() && geometry().contains(global)) return nullptr;
    // So does any other window over the owner, such as a control's list
    // dropped down over it: its items are not the control.
    if (QWidget* top = QApplication::widgetAt(global); top && top->window() != m_pOwner->window()) return nullptr;
    // childAt also finds disabled controls, so they show their tips too.
    QWidget* w = m_pOwner->childAt(ownerPoint);
    if (!w) return nullptr;
    const TipTool* first = nullptr;
    for (const auto& t : m_tools)
        if (t->window && (t->window == w || t->window->isAncestorOf(w))) {
            first = t.get();
            break;
        }
    if (!first || !ToolRect(*first).contains(ownerPoint)) return nullptr;
    return first;
}

bool CTipCtrl::IsCursorInTip() const
{
    return !m_bHidden && isVisible() && geometry().contains(QCursor::pos());
}

void CTipCtrl::StartTool(const TipTool* tool)
{
    m_timer1.stop();
    m_timer2.stop();
    HideTip();
    m_bHidden = false;
    m_pCurrent = tool;
    m_timer1.start(static_cast<int>(m_nInitialDelay));
}

void CTipCtrl::HideTip()
{
    hide();
    m_bHidden = true;
}

void CTipCtrl::RelayEvent(QObject*, QEvent* event)
{
    if (!m_pOwner) return;
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto* me = static_cast<QMouseEvent*>(event);
        const TipTool* tool = HitTestTool(m_pOwner->mapFromGlobal(me->globalPosition().toPoint()));
        if (!tool) {
            if (m_bHidden) m_pCurrent = nullptr; // coming back restarts the delay
        } else if (tool == m_pCurrent) {
        } else if (m_pCurrent) {
            if (!IsCursorInTip()) StartTool(tool);
        } else {
            StartTool(tool);
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        const auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton || !IsCursorInTip()) HideTip();
        break;
    }
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        HideTip();
        break;
    default:
        break;
    }
}

bool CTipCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ChildAdded) {
        auto* ce = static_cast<QChildEvent*>(event);
        if (ce->child()->isWidgetType()) Watch(ce->child());
    } else {
        RelayEvent(watched, event);
    }
    return false;
}

void CTipCtrl::OnTimer1()
{
    m_timer1.stop();
    if (!m_pCurrent || !m_pOwner) return;
    const QPoint cursor = QCursor::pos();
    if (HitTestTool(m_pOwner->mapFromGlobal(cursor)) != m_pCurrent) return;
    ShowTip(cursor + m_ptOffset, false);
    m_nShownTime = 0;
    m_timer2.start(static_cast<int>(m_nCheckPeriod));
}

void CTipCtrl::OnTimer2()
{
    if (!m_pCurrent || m_bHidden || !m_pOwner) {
        m_timer2.stop();
        HideTip();
        return;
    }
    m_nShownTime += m_nCheckPeriod;
    const TipTool* tool = HitTestTool(m_pOwner->mapFromGlobal(QCursor::pos()));
    if (tool && tool != m_pCurrent) {
        m_timer2.stop();
        HideTip();
        return;
    }
    if (tool == m_pCurrent && m_nShownTime < m_nDisplayTime) return;
    if (IsCursorInTip()) return;
    m_timer2.stop();
    HideTip();
}

QRect CTipCtrl::CalcTipRect(const QString& text)
{
    const QFontMetrics fm(m_font);
    int width = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        width = std::max(width, fm.horizontalAdvance(line + QStringLiteral("  ")));
    const int height = fm.boundingRect(QRect(0, 0, std::max(width, 1), 1 << 20), kTextFlags, text).height();
    return QRect(0, 0, width + m_margins.left() + m_margins.right(), height + m_margins.top() + m_margins.bottom());
}

QRect CTipCtrl::PlaceTipRect(QPoint cursor, const TipTool* tool, const QRect& tip)
{
    QScreen* screen = QGuiApplication::screenAt(cursor);
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect g = screen ? screen->geometry() : QRect(0, 0, 1 << 20, 1 << 20);
    int toolTop = cursor.y();
    if (tool && tool->window) toolTop = tool->window->mapToGlobal(QPoint(0, 0)).y();
    const CRect r = PlaceTipRectIn(ToCPoint(cursor), ToCSize(tip.size()), ToCRect(g), toolTop);
    return ToQRect(r);
}

void CTipCtrl::ShowTip(QPoint point, bool secondPage)
{
    if (!m_pCurrent) return;
    m_bSecondPage = secondPage;
    const QString text = TipPageText(m_pCurrent->text, secondPage, &m_bHasPages);
    if (text.isEmpty()) return;
    const QRect size = CalcTipRect(text);
    const QRect r = PlaceTipRect(point, m_pCurrent, size);
    hide();
    setGeometry(r);
    show();
    update();
}

void CTipCtrl::paintEvent(QPaintEvent*)
{
    const QString text = CurrentText();
    if (!m_pCurrent || text.isEmpty()) return;
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect area = rect().marginsRemoved(m_margins);
    p.setFont(m_font);
    p.setPen(palette().color(QPalette::ToolTipText));
    p.drawText(area, kTextFlags, text);
    if (!m_bHasPages) return;
    const QFontMetrics fm(m_font);
    const int w = fm.horizontalAdvance(QStringLiteral("  "));
    int h = fm.height();
    if (h % 2) --h;
    const int a = fm.averageCharWidth() / 2;
    const int internalLeading = m_font.pixelSize() > 0 ? std::max(0, fm.height() - m_font.pixelSize()) : 0;
    const int v = std::max(internalLeading + fm.leading(), fm.descent());
    QPolygon tri;
    if (!m_bSecondPage)
        tri << QPoint(area.right() + 1 - w + a, area.top() + v) << QPoint(area.right() + 1, area.top() + h / 2)
            << QPoint(area.right() + 1 - w + a, area.top() + h - v);
    else
        tri << QPoint(area.left() + w - a, area.top() + v) << QPoint(area.left(), area.top() + h / 2)
            << QPoint(area.left() + w - a, area.top() + h - v);
    p.setBrush(Qt::black);
    p.setPen(Qt::black);
    p.drawPolygon(tri);
}

void CTipCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_pCurrent && !m_bHidden && m_bHasPages)
        ShowTip(geometry().topLeft(), !m_bSecondPage);
    event->accept();
}

bool CTipCtrl::event(QEvent* event)
{
    if (event->type() == QEvent::ApplicationFontChange) {
        m_font = SystemTipFont();
        update();
    }
    return QWidget::event(event);
}
