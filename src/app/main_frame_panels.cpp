// The main frame's docking panels: the table that names them, their creation,
// toggling and the saved layout.
#include "app/main_frame.h"

#include <algorithm>
#include <functional>
#include <optional>

#include <QApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include "platform/profile.h"
#include "platform/profile_qt.h"
#include "platform/string_table.h"
#include "platform/string_table_qt.h"
#include "res/menus/command_ids.h"
#include "string_ids.h"

namespace {

constexpr int kLayoutVersion = 1;
const char* const kBarSection = "BarState";
const char* const kBarEntry = "Layout";
const char* const kDockedEntry = "DockedSizes";
// Below this the free part of the document area is not worth keeping to.
constexpr QSize kMinChild(240, 180);

// The floating positions hang off the right and bottom screen edges.
QPoint RightColumn(QSize screen, int y) { return {screen.width() - 210, y}; }

template <auto Member>
CSizingControlBarG* MemberPanel(CMainFrame& frame)
{
    return &(frame.*Member);
}

constexpr Qt::DockWidgetAreas kLeftRight = Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea;

// A panel the frame does not hold as a member is made by its row, parented
// to the frame: [](CMainFrame& f) -> CSizingControlBarG* { return new CSomeBar(&f); }
const CMainFrame::PanelInfo kPanels[] = {
    // id, title, docking sides, first dock, size, float position, shown, toggle, panel
    {5001, IDS_COLOR_BOX_TITLE, kLeftRight, Qt::RightDockWidgetArea, {198, 144},
     [](QSize s) { return RightColumn(s, 140); }, true, ID_VIEW_COLOR_BOX, &MemberPanel<&CMainFrame::m_wndColorBox>},
    {5006, IDS_GUIDE_BOX_TITLE, Qt::RightDockWidgetArea, Qt::RightDockWidgetArea, {198, 144},
     // Under the brush box, which is taller than the other panels of the column.
     [](QSize s) { return RightColumn(s, 426 + BrushBoxNaturalHeight(true) + 2); }, false, ID_VIEW_HELPER_BOX,
     &MemberPanel<&CMainFrame::m_wndHelperBox>},
    {5002, IDS_BROWSER_BOX_TITLE, Qt::AllDockWidgetAreas, Qt::BottomDockWidgetArea, {720, 150},
     [](QSize s) { return QPoint(35, s.height() - 200); }, true, ID_VIEW_BROWSER_BOX, &MemberPanel<&CMainFrame::m_wndBrowserBox>},
    {5004, IDS_HISTORY_BOX_TITLE, Qt::RightDockWidgetArea, Qt::RightDockWidgetArea, {198, 138},
     [](QSize s) { return RightColumn(s, 286); }, true, ID_VIEW_HISTORY_BOX, &MemberPanel<&CMainFrame::m_wndHistoryBox>},
    // The brush box has no command of its own: the tools show and hide it.
    {5003, IDS_BRUSH_BOX_TITLE, Qt::RightDockWidgetArea, Qt::RightDockWidgetArea, {198, BrushBoxNaturalHeight(true)},
     [](QSize s) { return RightColumn(s, 426); }, true, 0, &MemberPanel<&CMainFrame::m_wndBrushBox>},
};

// The screen the panels' first places are measured on.
QRect PanelScreen()
{
    return QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1280, 1024);
}

// The available area of the screen that holds most of a window's rectangle
// (none of it: the primary screen's).
QRect AvailableAreaUnder(const QRect& window)
{
    QScreen* best = QGuiApplication::primaryScreen();
    qint64 most = 0;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect common = s->geometry().intersected(window);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > most) {
            most = area;
            best = s;
        }
    }
    return best ? best->availableGeometry() : QRect();
}

// Calls back once, at the user's first key, button or wheel anywhere in the program.
class FirstInputWatch : public QObject {
public:
    FirstInputWatch(QObject* parent, std::function<void()> seen) : QObject(parent), m_seen(std::move(seen))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
            if (m_seen) {
                const std::function<void()> seen = std::move(m_seen);
                m_seen = nullptr;
                seen();
                deleteLater();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::function<void()> m_seen;
};

} // namespace

std::span<const CMainFrame::PanelInfo> CMainFrame::PanelTable() { return kPanels; }

CSizingControlBarG* CMainFrame::PanelOf(UINT barId) const
{
    for (std::size_t i = 0; i < m_panels.size(); ++i)
        if (kPanels[i].id == barId)
            return m_panels[i];
    return nullptr;
}

CSizingControlBarG* CMainFrame::PanelOfToggle(UINT command) const
{
    if (command == 0)
        return nullptr;
    for (std::size_t i = 0; i < m_panels.size(); ++i)
        if (kPanels[i].toggle == command)
            return m_panels[i];
    return nullptr;
}

void CMainFrame::CreateDockingBars()
{
    const QRect screen = PanelScreen();
    // The panels' windows are made as tool windows of this one: with a native
    // frame window first, the window manager keeps them above it.
    winId();
    m_panels.assign(std::size(kPanels), nullptr);
    for (std::size_t i = 0; i < std::size(kPanels); ++i) {
        const PanelInfo& p = kPanels[i];
        CSizingControlBarG* bar = p.make(*this);
        if (!bar || !bar->Create(LoadQString(p.title), this, p.size, FALSE, p.id))
            continue; // a panel that cannot be made is left out
        // A window manager takes a tool window for its owner's only when the
        // owner is on the screen first; mapped before it, the panel is a
        // window of nobody and goes under the frame at its first raise. So
        // the panels stay off the screen until the frame is shown.
        bar->setAttribute(Qt::WA_DontShowOnScreen);
        m_bPanelsHeld = true;
        m_panels[i] = bar;
        bar->setAllowedAreas(p.areas);
        addDockWidget(p.dock, bar);
        if (CSizingControlBarG::CanPlaceFloatingWindows()) {
            bar->setFloating(true);
            bar->resize(p.size);
            bar->move(screen.topLeft() + p.floatAt(screen.size()));
        }
        bar->setVisible(p.shown);
        connect(bar, &CSizingControlBarG::floatedByDoubleClick, this, [this, i](bool hadPlace, QPoint lastPlace) {
            PlaceFloatingPanel(i, hadPlace ? std::optional<QPoint>(lastPlace) : std::nullopt);
        });
        connect(bar, &QDockWidget::dockLocationChanged, this, [this, bar](Qt::DockWidgetArea area) {
            if (area != Qt::NoDockWidgetArea && !m_bRestoringLayout)
                QTimer::singleShot(0, this, [this, guard = QPointer<CSizingControlBarG>(bar)] {
                    if (guard)
                        GiveDockedExtent(guard);
                });
        });
    }
    m_defaultState = saveState(kLayoutVersion);

    std::vector<std::uint8_t> saved;
    if (AppProfile().GetProfileBinary(kBarSection, kBarEntry, saved)) {
        const QByteArray state = ToQByteArray(saved);
        // A layout naming a bar this build lacks is not applied.
        m_bRestoringLayout = true;
        if (VerifyBarState(state)) {
            if (restoreState(state, kLayoutVersion)) {
                ReadStartDockSizes();
            } else {
                restoreState(m_defaultState, kLayoutVersion);
            }
        }
        m_bRestoringLayout = false;
    }
    if (!CSizingControlBarG::CanPlaceFloatingWindows())
        DockFloatingPanels();
    // A layout saved with a panel docked as a strip, or panels docked from
    // the start, get their usable sizes.
    QTimer::singleShot(0, this, [this] {
        for (CSizingControlBarG* bar : m_panels)
            GiveDockedExtent(bar);
    });
}

bool CMainFrame::FloatingPlaceUsable(const QRect& panel, const QRect& menuBar, const QList<QRect>& screens)
{
    if (panel.intersects(menuBar))
        return false;
    return std::any_of(screens.begin(), screens.end(), [&](const QRect& s) { return s.intersects(panel); });
}

void CMainFrame::DockFloatingPanels()
{
    // The compositor places a floating window where it likes, over the
    // frame's bars as readily as anywhere, and forgets it at the next start;
    // a docked place is the frame's own and comes back exactly.
    for (CSizingControlBarG* bar : m_panels)
        if (bar && bar->isFloating())
            bar->setFloating(false);
}

std::vector<QRect> CMainFrame::SpreadFloatingPanels(const std::vector<QRect>& wanted, const std::vector<QRect>& areas,
                                                    const QRect& menuBar, int title)
{
    constexpr int kGap = 2;
    std::vector<QRect> placed;
    const auto titleOf = [title](const QRect& r) { return QRect(r.topLeft(), QSize(r.width(), std::min(title, r.height()))); };
    const auto clear = [&](const QRect& r) {
        if (r.intersects(menuBar))
            return false;
        return std::none_of(placed.begin(), placed.end(),
                            [&](const QRect& p) { return r.intersects(titleOf(p)) || p.intersects(titleOf(r)); });
    };
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const QRect w = wanted[i];
        if (clear(w)) {
            placed.push_back(w);
            continue;
        }
        // Where the panel can go lines up with its area's edges, the menu
        // bar's foot or a side of a panel placed before it.
        const QRect area = i < areas.size() ? areas[i] : QRect();
        std::vector<int> xs{w.x(), area.left(), area.left() + area.width() - w.width()};
        std::vector<int> ys{w.y(), area.top(), area.top() + area.height() - w.height(), menuBar.bottom() + 1};
        for (const QRect& p : placed) {
            xs.insert(xs.end(), {p.left() - w.width() - kGap, p.left() + p.width() + kGap, p.left()});
            ys.insert(ys.end(), {p.top() - w.height() - kGap, p.top() + p.height() + kGap, p.top()});
        }
        std::optional<QRect> best;
        long bestDistance = 0;
        for (int x : xs)
            for (int y : ys) {
                const QRect c(QPoint(x, y), w.size());
                if (!area.contains(c) || !clear(c))
                    continue;
                const long distance = std::abs(long(x) - w.x()) + std::abs(long(y) - w.y());
                if (!best || distance < bestDistance) {
                    best = c;
                    bestDistance = distance;
                }
            }
        placed.push_back(best.value_or(w));
    }
    return placed;
}

void CMainFrame::KeepFloatingPanelsInSight()
{
    if (!CSizingControlBarG::CanPlaceFloatingWindows())
        return;
    // A panel left partly off the screen's top or left edge is saved there;
    // the layout's restore pulls it into the screen's corner, over the menu
    // bar, and the next quit saves that corner.
    for (std::size_t i = 0; i < m_panels.size(); ++i)
        if (m_panels[i] && m_panels[i]->isFloating())
            PlaceFloatingPanel(i, m_panels[i]->pos());
    // Panels saved on a wider screen come back pulled onto this one's edge,
    // all in one column, each covering the one before.
    std::vector<std::size_t> shown;
    std::vector<QRect> wanted, areas;
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        CSizingControlBarG* bar = m_panels[i];
        if (!bar || !bar->isFloating() || bar->isHidden())
            continue;
        shown.push_back(i);
        wanted.emplace_back(bar->pos(), bar->size());
        areas.push_back(AvailableAreaUnder(wanted.back()));
    }
    const std::vector<QRect> places = SpreadFloatingPanels(wanted, areas, MenuStrip(), CSizingControlBarG::kCaptionSize + 1);
    for (std::size_t k = 0; k < shown.size(); ++k)
        if (places[k].topLeft() != m_panels[shown[k]]->pos())
            m_panels[shown[k]]->move(places[k].topLeft());
}

QRect CMainFrame::MenuStrip() const
{
    const QRect client = geometry();
    return QRect(client.topLeft(), QSize(client.width(), menuBar()->sizeHint().height()));
}

void CMainFrame::PlaceFloatingPanel(std::size_t index, std::optional<QPoint> wanted)
{
    if (!CSizingControlBarG::CanPlaceFloatingWindows())
        return; // the compositor's choice
    CSizingControlBarG* bar = m_panels[index];
    // A place that covers the menu bar or lies on no screen gives the panel
    // its first place again.
    QList<QRect> screens;
    for (QScreen* s : QGuiApplication::screens())
        screens << s->geometry();
    const QRect menuStrip = MenuStrip();
    const QRect screen = PanelScreen();
    const QPoint first = screen.topLeft() + kPanels[index].floatAt(screen.size());
    QPoint to = first;
    // Just floated, the window can still have its docked size: the
    // floating size is the one it is getting.
    const QSize size = bar->FloatingSize().isValid() ? bar->FloatingSize() : bar->frameGeometry().size();
    const QRect place = wanted ? QRect(*wanted, size) : QRect();
    if (wanted && FloatingPlaceUsable(place, menuStrip, screens)) {
        // A place partly off the screen's edge is pulled wholly onto it.
        const QRect onScreen = FitInWorkspace(place, AvailableAreaUnder(place));
        if (FloatingPlaceUsable(onScreen, menuStrip, screens))
            to = onScreen.topLeft();
    }
    if (bar->pos() != to)
        bar->move(to);
}

void CMainFrame::ReadStartDockSizes()
{
    // "id:widthxheight;..." for each docked, shown panel.
    const QString text = QString::fromStdString(AppProfile().GetProfileString(kBarSection, kDockedEntry, ""));
    for (const QString& entry : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(QRegularExpression(QStringLiteral("[:x]")));
        if (parts.size() != 3)
            continue;
        CSizingControlBarG* bar = PanelOf(parts[0].toUInt());
        const QSize size(parts[1].toInt(), parts[2].toInt());
        if (bar && !bar->isFloating() && size.isValid())
            m_startDockSizes.emplace_back(bar, size);
    }
    if (!m_startDockSizes.empty())
        new FirstInputWatch(this, [this] { m_startDockSizes.clear(); });
}

void CMainFrame::FitStartDockSizes()
{
    // Always the saved sizes: the frame's sizes on the way to its own leave no trace.
    for (Qt::DockWidgetArea area :
         {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea, Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea}) {
        QList<QDockWidget*> docks;
        QList<int> across, along;
        const bool side = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
        for (const auto& [bar, size] : m_startDockSizes)
            if (!bar->isFloating() && !bar->isHidden() && dockWidgetArea(bar) == area) {
                docks << bar;
                across << (side ? size.width() : size.height());
                along << (side ? size.height() : size.width());
            }
        if (docks.isEmpty())
            continue;
        resizeDocks(docks, across, side ? Qt::Horizontal : Qt::Vertical);
        resizeDocks(docks, along, side ? Qt::Vertical : Qt::Horizontal);
    }
}

void CMainFrame::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    if (!m_startDockSizes.empty() && isVisible())
        FitStartDockSizes();
}

void CMainFrame::SaveBarLayout()
{
    const QByteArray state = saveState(kLayoutVersion);
    AppProfile().WriteProfileBinary(kBarSection, kBarEntry, std::vector<std::uint8_t>(state.begin(), state.end()));
    QStringList docked;
    for (std::size_t i = 0; i < m_panels.size(); ++i)
        if (m_panels[i] && !m_panels[i]->isFloating() && !m_panels[i]->isHidden())
            docked << QStringLiteral("%1:%2x%3").arg(kPanels[i].id).arg(m_panels[i]->width()).arg(m_panels[i]->height());
    AppProfile().WriteProfileString(kBarSection, kDockedEntry, docked.join(QLatin1Char(';')).toStdString());
}

void CMainFrame::GiveDockedExtent(CSizingControlBarG* bar)
{
    if (!bar || bar->isFloating())
        return;
    const Qt::DockWidgetArea area = dockWidgetArea(bar);
    if (area == Qt::NoDockWidgetArea)
        return;
    const bool side = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
    const Qt::Orientation across = side ? Qt::Horizontal : Qt::Vertical;
    const Qt::Orientation along = side ? Qt::Vertical : Qt::Horizontal;
    const auto extent = [](QSize size, Qt::Orientation o) { return o == Qt::Horizontal ? size.width() : size.height(); };
    const QSize want = bar->FloatingSize().isValid() ? bar->FloatingSize() : bar->GetDefaultSize();
    if (extent(want, across) > 0 && extent(bar->size(), across) < extent(want, across))
        resizeDocks({bar}, {extent(want, across)}, across);
    // Along the area it shares the line with the panels docked there before
    // it, which would leave it its caption only: each gets its own size, in
    // proportion when the line is too short for all.
    if (extent(bar->size(), along) >= extent(bar->GetDefaultSize(), along))
        return;
    const QRect line = bar->geometry();
    QList<QDockWidget*> docks;
    QList<int> sizes;
    for (CSizingControlBarG* other : m_panels) {
        if (!other || other->isFloating() || other->isHidden() || dockWidgetArea(other) != area)
            continue;
        const QRect g = other->geometry();
        const bool sameLine = side ? g.left() < line.right() && line.left() < g.right()
                                   : g.top() < line.bottom() && line.top() < g.bottom();
        if (sameLine) {
            docks << other;
            sizes << extent(other->GetDefaultSize(), along);
        }
    }
    resizeDocks(docks, sizes, along);
}

void CMainFrame::ShowHeldPanels()
{
    if (!m_bPanelsHeld)
        return;
    m_bPanelsHeld = false;
    for (CSizingControlBarG* bar : m_panels) {
        if (!bar)
            continue;
        bar->setAttribute(Qt::WA_DontShowOnScreen, false);
        if (bar->isHidden())
            continue;
        // Shown while held, the panel is visible to Qt but not mapped.
        bar->hide();
        bar->show();
    }
}

void CMainFrame::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // The frame asks to be mapped once this event has been handled; the
    // panels' requests then reach the window manager after its own.
    if (m_bPanelsHeld)
        QTimer::singleShot(0, this, &CMainFrame::ShowHeldPanels);
}

QRect CMainFrame::FreeWorkspace() const
{
    if (!m_pMdiArea)
        return {};
    QWidget* area = m_pMdiArea->viewport();
    const QRect whole = area->rect();
    QRect free = whole;
    for (CSizingControlBarG* bar : m_panels) {
        if (!bar || !bar->isFloating() || !bar->isVisible())
            continue;
        const QRect r(area->mapFromGlobal(bar->frameGeometry().topLeft()), bar->frameGeometry().size());
        if (!r.intersects(free))
            continue;
        if (r.left() > whole.center().x())
            free.setRight(std::min(free.right(), r.left() - 1));
        else if (r.top() > whole.center().y())
            free.setBottom(std::min(free.bottom(), r.top() - 1));
    }
    // Panels crowding a small window leave too little; then the whole area is used.
    if (free.width() < kMinChild.width() || free.height() < kMinChild.height())
        return whole;
    return free;
}

QRect CMainFrame::FitInWorkspace(QRect window, QRect free)
{
    if (free.isEmpty())
        return window;
    const QSize size = window.size().boundedTo(free.size());
    const int x = std::clamp(window.x(), free.left(), free.left() + free.width() - size.width());
    const int y = std::clamp(window.y(), free.top(), free.top() + free.height() - size.height());
    return {QPoint(x, y), size};
}

QList<UINT> CMainFrame::BarIdsInState(const QByteArray& state)
{
    // Bars are saved under their object names ("Bar-<id>"), as UTF-16 text.
    QList<UINT> ids;
    static const char16_t prefix[] = u"Bar-";
    const int n = static_cast<int>(state.size());
    for (int i = 0; i + 8 <= n; ++i) {
        bool match = true;
        for (int k = 0; k < 4 && match; ++k)
            match = state[i + 2 * k] == 0 && static_cast<char16_t>(static_cast<uchar>(state[i + 2 * k + 1])) == prefix[k];
        if (!match)
            continue;
        int j = i + 8;
        quint64 id = 0;
        int digits = 0;
        while (j + 1 < n && state[j] == 0 && state[j + 1] >= '0' && state[j + 1] <= '9' && digits < 10) {
            id = id * 10 + static_cast<quint64>(state[j + 1] - '0');
            j += 2;
            ++digits;
        }
        if (digits)
            ids << static_cast<UINT>(id % 65536);
        i = j - 1;
    }
    return ids;
}

BOOL CMainFrame::VerifyBarState(const QByteArray& state) const
{
    if (state.isEmpty())
        return FALSE;
    for (UINT id : BarIdsInState(state))
        if (!findChild<QWidget*>(QStringLiteral("Bar-%1").arg(id)))
            return FALSE;
    return TRUE;
}
