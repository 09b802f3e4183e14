/*
 * Turns mouse presses on a column of tool buttons into tool commands, with a pop-up of related
 * tools when a press is held. The strip widget paints the buttons and passes left presses, moves
 * and left releases to CToolBoxBar, which holds the button state. A press on a button with a group
 * starts a timer; if it fires before the release, a fly-out opens and is fed the moves that the
 * strip still receives. The release either swaps the chosen tool onto the button or sends the
 * button's own command. LoadToolBar has to run before AddFlyout, since groups attach to existing
 * buttons.
 */
#include "controls/tool_box_bar.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStatusTipEvent>
#include <QToolTip>
#include <QWindow>
#include <qdrawutil.h>

#include "controls/tool_art.h"
#include "controls/tool_box_table.h"
#include "platform/input_qt.h"
#include "platform/string_table_qt.h"

namespace {

// The halves of a command's string: the status prompt and the tool tip.
QString CommandPart(UINT command, bool tip)
{
    const QString s = LoadQString(command);
    const int nl = s.indexOf(QLatin1Char('\n'));
    // Without a line break the whole string is the prompt and the tip is empty. A string such as
    // "Draws lines\nPencil" would give "Draws lines" and "Pencil".
    if (nl < 0)
        return tip ? QString() : s;
    return tip ? s.mid(nl + 1) : s.left(nl);
}

// Down wins over hot, and a button that is neither gets no face, so the background shows through.
void DrawButtonFace(QPainter& p, const QRect& r, const QPalette& pal, bool down, bool hot)
{
    if (down) {
        p.fillRect(r, pal.color(QPalette::Midlight));
        qDrawShadePanel(&p, r, pal, true, 1);
    } else if (hot) {
        qDrawShadePanel(&p, r, pal, false, 1);
    }
}

// The tool box's buttons, painted in one column; the tool box does the mouse work.
class ToolBoxStrip : public QWidget {
public:
    explicit ToolBoxStrip(CToolBoxBar* bar) : QWidget(bar), m_pBar(bar)
    {
        // Without tracking, Qt reports moves just while a button is held, and neither the hover
        // frame nor the status prompt would follow the pointer.
        setMouseTracking(true);
        setObjectName(QStringLiteral("ToolBoxButtons"));
    }
    QSize sizeHint() const override
    {
        const int n = m_pBar->ButtonCount();
        // QRect::bottom() is the last row inside the rectangle, hence the + 1: fourteen buttons of
        // 29 give 406. An empty box asks for the size of one button.
        return n ? QSize(m_pBar->ButtonRect(0).width(), m_pBar->ButtonRect(n - 1).bottom() + 1) : QSize(31, 29);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        for (int i = 0; i < m_pBar->ButtonCount(); ++i) {
            const QRect r = m_pBar->ButtonRect(i);
            // A held button looks pressed just while the pointer is over it; a checked one stays
            // down regardless.
            const bool down = m_pBar->IsButtonChecked(i) || (i == m_pBar->m_nPressedButton && m_bInside);
            DrawButtonFace(p, r, palette(), down, i == m_nHover);
            const QImage img = m_pBar->ButtonImage(i);
            // Centres the picture: 24 x 23 in a 31 x 29 button starts at (3, 3), or (4, 4) when
            // down.
            const QPoint at = r.topLeft() + QPoint((r.width() - img.width()) / 2, (r.height() - img.height()) / 2) +
                              (down ? QPoint(1, 1) : QPoint());
            p.drawImage(at, img);
        }
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton) return;
        m_bInside = true;
        m_pBar->OnLButtonDown(MouseKeyFlags(e), e->position().toPoint());
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton) return;
        m_pBar->OnLButtonUp(MouseKeyFlags(e), e->position().toPoint());
        update();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        const QPoint pt = e->position().toPoint();
        const int hover = m_pBar->HitTest(pt);
        // Dragging off the pressed button lets it pop up, and coming back pushes it in again. The
        // press itself stays in force until the release.
        const bool inside = m_pBar->m_nPressedButton >= 0 && hover == m_pBar->m_nPressedButton;
        if (hover != m_nHover || inside != m_bInside) {
            m_nHover = hover;
            m_bInside = inside;
            if (hover >= 0) {
                QStatusTipEvent tip(CommandPart(m_pBar->ButtonCommand(hover), false));
                QCoreApplication::sendEvent(this, &tip);
            }
            update();
        }
        // Forwarded even when the hover has not changed, because an open fly-out tracks the
        // pointer outside the strip as well.
        m_pBar->OnMouseMove(MouseKeyFlags(e), pt);
    }
    void leaveEvent(QEvent*) override
    {
        m_nHover = -1;
        // An empty status tip clears the prompt left by the last hovered button.
        QStatusTipEvent tip{QString()};
        QCoreApplication::sendEvent(this, &tip);
        update();
    }
    bool event(QEvent* e) override
    {
        // One widget draws the whole column, so the tip is looked up by position here instead of
        // using a single widget-wide text.
        if (e->type() == QEvent::ToolTip) {
            auto* he = static_cast<QHelpEvent*>(e);
            const int i = m_pBar->HitTest(he->pos());
            if (i >= 0)
                QToolTip::showText(he->globalPos(), CommandPart(m_pBar->ButtonCommand(i), true), this);
            else
                QToolTip::hideText();
            return true;
        }
        return QWidget::event(e);
    }

private:
    CToolBoxBar* m_pBar;
    int m_nHover = -1;
    bool m_bInside = false;
};

} // namespace

// ------------------------------------------------------------------ fly-out

CToolFlyoutBar::CToolFlyoutBar(CToolBoxBar* owner)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), m_pOwner(owner)
{
    // Together with the window flags this keeps the activation with the frame while the fly-out is
    // open.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("ToolFlyout"));
}

BOOL CToolFlyoutBar::LoadGroup(UINT resource)
{
    const std::vector<UINT>& group = FlyoutGroupCommands(resource);
    // Leaves before any member changes, so a failed load keeps the previous contents.
    if (group.empty())
        return FALSE;
    m_commands = group;
    m_images.clear();
    m_texts.clear();
    const QFontMetrics fm(font());
    // The widest text sets the width of the whole column: 60 pixels of text give 24 + 7 + 70 =
    // 101, and no text gives 31.
    int textWidth = 0;
    for (UINT cmd : m_commands) {
        m_images.push_back(ToolPicture(cmd));
        m_texts.push_back(CommandPart(cmd, true));
        textWidth = std::max(textWidth, fm.horizontalAdvance(m_texts.back()));
    }
    // One column; every button as wide as the widest.
    m_sizeButton = QSize(24 + 7 + (textWidth ? textWidth + 10 : 0), std::max(29, fm.height() + 8));
    resize(m_sizeButton.width() + 4, m_sizeButton.height() * ButtonCount() + 4);
    return TRUE;
}

QRect CToolFlyoutBar::ButtonRect(int index) const
{
    // The 2 pixel border matches the 4 extra pixels that LoadGroup adds to both dimensions.
    return QRect(2, 2 + index * m_sizeButton.height(), m_sizeButton.width(), m_sizeButton.height());
}

int CToolFlyoutBar::HitTest(QPoint point) const
{
    for (int i = 0; i < ButtonCount(); ++i)
        if (ButtonRect(i).contains(point))
            return i;
    return -1;
}

CToolFlyoutBar::Selection CToolFlyoutBar::GetSelection() const
{
    // Covers both no hot button and an index left over from a longer list.
    if (m_nHot < 0 || m_nHot >= ButtonCount())
        return {-1, -1};
    return {m_nHot, int(m_commands[m_nHot])};
}

void CToolFlyoutBar::OnMouseMove(UINT, QPoint point)
{
    int h = HitTest(point);
    // The point may lie outside the window; HitTest then gives -1, which clears the hot button, so
    // a release elsewhere chooses nothing.
    if (h == m_nHot)
        return;
    if (h >= ButtonCount())
        h = -1;
    m_nHot = h;
    update();
}

void CToolFlyoutBar::OnLButtonUp(UINT flags, QPoint point)
{
    // The owner finishes the gesture and may destroy this fly-out during the call, so nothing here
    // may touch a member afterwards.
    if (m_pOwner && m_pOwner->Strip())
        m_pOwner->OnLButtonUp(flags, m_pOwner->Strip()->mapFromGlobal(mapToGlobal(point)));
}

void CToolFlyoutBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    qDrawShadePanel(&p, rect(), palette(), false, 1);
    for (int i = 0; i < ButtonCount(); ++i) {
        const QRect r = ButtonRect(i);
        const bool down = IsButtonPressed(i);
        DrawButtonFace(p, r, palette(), down, false);
        const QPoint d = down ? QPoint(1, 1) : QPoint();
        p.drawImage(r.topLeft() + QPoint(4, (r.height() - 23) / 2) + d, m_images[i]);
        p.setPen(palette().color(QPalette::ButtonText));
        // Text starts 34 pixels in: 4 of margin, 24 of picture and a gap of 6. A change here must
        // agree with the width computed in LoadGroup.
        p.drawText(r.adjusted(24 + 10, 0, 0, 0).translated(d), Qt::AlignVCenter | Qt::AlignLeft, m_texts[i]);
    }
}

// ------------------------------------------------------------------ tool box

CToolBoxBar::CToolBoxBar(QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("ToolBox"));
    setOrientation(Qt::Vertical);
    setMovable(false);
    setFloatable(false);
    setAllowedAreas(Qt::LeftToolBarArea);
    m_pStrip = new ToolBoxStrip(this);
    addWidget(m_pStrip);
    m_timer.setSingleShot(true);
    m_timer.setInterval(400);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(1); });
    connect(&m_updateTimer, &QTimer::timeout, this, &CToolBoxBar::UpdateCheckMarks);
    // Polling every 200 ms picks up tool changes that did not come through this tool box.
    m_updateTimer.start(200);
}

CToolBoxBar::~CToolBoxBar() = default;

BOOL CToolBoxBar::LoadToolBar(UINT resourceId)
{
    if (resourceId != 254)
        return FALSE;
    // A copy, not a reference to the table, because choosing from a fly-out overwrites entries.
    // Commands, images and check marks share one index and must keep equal lengths.
    m_commands.assign(std::begin(kToolBoxCommands), std::end(kToolBoxCommands));
    m_images.clear();
    for (std::size_t i = 0; i < m_commands.size(); ++i)
        m_images.push_back(ToolPicture(m_commands[i]));
    m_checked.assign(m_commands.size(), false);
    m_pStrip->updateGeometry();
    m_pStrip->adjustSize();
    return TRUE;
}

CToolBoxBar* CToolBoxBar::AddFlyout(int buttonIndex, UINT groupResource)
{
    if (buttonIndex < 0 || buttonIndex >= ButtonCount())
        return nullptr;
    // The group is keyed by the button's command, not its index, so whoever changes that command
    // has to change this entry too.
    m_flyouts.push_back({m_commands[buttonIndex], groupResource});
    // The button shows that it has a group.
    MarkFlyoutTriangle(m_images[buttonIndex]);
    m_pStrip->update();
    return this;
}

QRect CToolBoxBar::ButtonRect(int index) const
{
    return QRect(0, index * m_sizeButton.height(), m_sizeButton.width(), m_sizeButton.height());
}

int CToolBoxBar::HitTest(QPoint point) const
{
    for (int i = 0; i < ButtonCount(); ++i)
        if (ButtonRect(i).contains(point))
            return i;
    return -1;
}

// The pointer leads into m_flyouts and becomes invalid once the vector grows; null means a button
// without a group.
CToolBoxBar::Flyout* CToolBoxBar::FindFlyout(UINT command)
{
    for (Flyout& f : m_flyouts)
        if (f.command == command)
            return &f;
    return nullptr;
}

void CToolBoxBar::SendToView(UINT command)
{
    if (sendToView)
        sendToView(command);
    UpdateCheckMarks();
}

void CToolBoxBar::OnLButtonDown(UINT, QPoint point)
{
    // Without an open image the tool box ignores presses.
    if (!hasActiveView || !hasActiveView())
        return;
    // A press between buttons stores -1, which also makes the timer and the release do nothing.
    m_nPressedButton = HitTest(point);
    if (m_nPressedButton < 0)
        return;
    if (const Flyout* f = FindFlyout(m_commands[m_nPressedButton])) {
        m_nFlyoutResource = f->resource;
        m_timer.start();
    }
}

void CToolBoxBar::OnTimer(UINT id)
{
    if (id != 1 || m_nPressedButton < 0)
        return;
    m_pFlyout.reset();
    m_timer.stop();
    auto flyout = std::make_unique<CToolFlyoutBar>(this);
    // With an unknown group m_pFlyout stays null, and the release then counts as a plain click.
    if (!flyout->LoadGroup(m_nFlyoutResource))
        return;
    const QRect r = ButtonRect(m_nPressedButton);
    const QPoint tl = m_pStrip->mapToGlobal(r.topLeft());
    // Right and bottom are built from the size, since QRect::right() would be one pixel short of
    // the far edge.
    const CRect screenRect(tl.x(), tl.y(), tl.x() + r.width(), tl.y() + r.height());
    const QScreen* screen = m_pStrip->screen();
    // For a screen covering 0 to 1919 this gives 1920. Without a screen, 1 << 20 serves as a width
    // too large to matter.
    const int screenWidth = screen ? screen->geometry().right() + 1 : 1 << 20;
    const CPoint at = FlyoutPosition(m_nPressedButton, screenRect, isFloating(), false, screenWidth);
    flyout->move(at.x, at.y);
    // A tool window of the frame: the window manager keeps it above the frame.
    flyout->winId();
    // The winId() call above creates the native window; before it, windowHandle() could still be
    // null.
    if (QWindow* owner = window()->windowHandle())
        flyout->windowHandle()->setTransientParent(owner);
    flyout->show();
    // Stored last, so moves and releases see a fly-out that is loaded, placed and shown.
    m_pFlyout = std::move(flyout);
}

void CToolBoxBar::OnMouseMove(UINT flags, QPoint point)
{
    // The strip and the fly-out are separate windows, so the point travels through global
    // coordinates.
    if (m_pFlyout)
        m_pFlyout->OnMouseMove(flags, m_pFlyout->mapFromGlobal(m_pStrip->mapToGlobal(point)));
}

void CToolBoxBar::OnLButtonUp(UINT, QPoint point)
{
    // A release within 400 ms stops the fly-out from opening.
    m_timer.stop();
    const int pressed = m_nPressedButton;
    // Cleared before any command goes out, so the callback already finds the tool box idle.
    m_nPressedButton = -1;
    if (pressed < 0)
        return;
    bool chose = false;
    if (m_pFlyout) {
        const CToolFlyoutBar::Selection sel = m_pFlyout->GetSelection();
        if (sel.index != -1) {
            const UINT c = UINT(sel.command);
            // The lookup needs the old command, so it must precede the assignments below. Updating
            // entry->command as well lets the next press find the same group under the new tool.
            if (Flyout* entry = FindFlyout(m_commands[pressed])) {
                QImage img = m_pFlyout->ButtonImage(sel.index);
                // The fly-out's pictures carry no triangle, so the copy needs its own mark before
                // it goes on the button.
                MarkFlyoutTriangle(img);
                m_images[pressed] = img;
                m_commands[pressed] = c;
                entry->command = c;
                m_pStrip->update();
                // Prevents a second command from the click test below, even when no view is left
                // to receive the first.
                chose = true;
                if (hasActiveView && hasActiveView())
                    SendToView(c);
            }
        }
        // Closes the fly-out whether or not a tool was chosen.
        m_pFlyout.reset();
    }
    // A release over the pressed button is an ordinary click.
    if (!chose && HitTest(point) == pressed && hasActiveView && hasActiveView())
        SendToView(m_commands[pressed]);
    m_pStrip->update();
}

void CToolBoxBar::UpdateCheckMarks()
{
    // With no view the marks keep their last state instead of being cleared.
    if (!hasActiveView || !hasActiveView())
        return;
    bool changed = false;
    for (int i = 0; i < ButtonCount(); ++i) {
        const bool on = ToolIdOfCommand(m_commands[i]) == g_nCurrentTool();
        // Runs on every timer tick, so the strip is repainted just when a mark really changes.
        if (m_checked[i] != on) {
            m_checked[i] = on;
            changed = true;
        }
    }
    if (changed)
        m_pStrip->update();
}
