#include "app/main_frame.h"
#include "app/frame_color_pick.h"

#include <new>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStatusBar>
#include <QStyleOption>
#include <QStyleFactory>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstring>

#include "app/app_capture.h"
#include "app/child_frame.h"
#include "app/dialog_keys.h"
#include "app/doc_manager.h"
#include "app/frame_view_hooks.h"
#include "app/hh_ctrl.h"
#include "app/paint_app.h"
#include "app/paint_doc.h"
#include "app/shell_art.h"
#include "controls/gradient_option_panel.h"
#include "controls/tool_box_table.h"
#include "panels/gradient_editor_qt.h"
#include "platform/command_router_qt.h"
#include "platform/file_dialog_qt.h"
#include "platform/shell_commands_qt.h"
#include "platform/user_file_reads_qt.h"
#include "platform/message_sink.h"
#include "platform/profile.h"
#include "platform/profile_qt.h"
#include "platform/string_table.h"
#include "platform/string_table_qt.h"
#include "platform/user_path_qt.h"
#include "res/menus/command_ids.h"
#include "string_ids.h"
#include "view/paint_view.h"
#include "view/zoom_math.h"

namespace {

const char* const kPlacementEntry = "FrameWndPlacement";

// The application's look with one change: Alt pressed and released alone
// puts the menu bar in its keyboard mode, as on the platform the program
// comes from.
class MenuBarKeysStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    // In the keyboard mode (the menu bar has the focus) the current title is
    // highlighted before its menu opens; the base style marks only an open one.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuBarItem && item && widget && widget->hasFocus() && (item->state & State_Selected)
            && !(item->state & State_Sunken)) {
            QStyleOptionMenuItem current(*item);
            current.state |= State_Sunken;
            QProxyStyle::drawControl(element, &current, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

QLabel* MakePane(QStatusBar* bar, int blanks)
{
    auto* l = new QLabel(bar);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setFixedWidth(l->fontMetrics().horizontalAdvance(QString(blanks, QLatin1Char(' '))) + 8);
    bar->addPermanentWidget(l);
    return l;
}

} // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent)
{
    LoadColorValues(AppProfile(), g_crForeground(), g_crBackground());
    m_pClipMask = nullptr;
    m_bClipFull = FALSE;
    m_szStartDir = QCoreApplication::applicationDirPath();
}

CMainFrame::~CMainFrame()
{
    // Document windows go first, while the frame is still whole.
    if (m_pMdiArea) {
        disconnect(m_pMdiArea, nullptr, this, nullptr);
        delete m_pMdiArea;
        m_pMdiArea = nullptr;
    }
    if (m_pViewHooks && &CurrentViewShellHooks() == m_pViewHooks.get())
        SetViewShellHooks(nullptr);
    delete[] m_pClipMask;
    m_pClipMask = nullptr;
}

BOOL CMainFrame::LoadFrame()
{
    setWindowTitle(LoadQString(IDS_WINDOW_TITLE));
    setWindowIcon(shell_art::AppIcon());
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);

    m_pMdiArea = new QMdiArea(this);
    m_pMdiArea->setBackground(QColor(118, 124, 134));
    m_pMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_pMdiArea);

    m_pCommands = new CShellCommands(this, [this] {
        std::vector<CommandTarget*> route;
        CChildFrame* child = MDIGetActive();
        if (child) {
            if (auto* view = dynamic_cast<CommandTarget*>(child->GetActiveView()))
                route.push_back(view);
            if (child->GetDocument())
                route.push_back(child->GetDocument());
            route.push_back(child);
        }
        route.push_back(this);
        route.push_back(&theApp);
        return route;
    });
    m_pCommands->recentFiles = [] {
        return theApp.m_pDocManager ? theApp.m_pDocManager->RecentFiles() : QStringList();
    };
    m_pCommands->openRecent = [](int i) {
        if (!theApp.m_pDocManager || i >= theApp.m_pDocManager->RecentFiles().size())
            return;
        const QString path = theApp.m_pDocManager->RecentFiles()[i];
        theApp.m_pDocManager->OpenDocumentFile(path);
    };

    m_pCommands->onIdle = [this] {
        if (CPaintView* view = GetActiveView())
            view->OnIdleUpdateCmdUI();
        else
            UpdateStatusPanes();
    };
    m_pViewHooks = std::make_unique<CFrameViewHooks>(this);
    m_pColorPick = std::make_unique<CFrameColorPick>(this);
    SetViewShellHooks(m_pViewHooks.get());

    m_menus128 = m_pCommands->BuildMenus(menus::kMenu128, this);
    m_menus129 = m_pCommands->BuildMenus(menus::kMenu129, this);
    // The Window menu lists the document windows after its own items.
    if (m_menus129.size() > 8) {
        QMenu* window = m_menus129[8];
        connect(window, &QMenu::aboutToShow, this, [this, window] { FillWindowList(window); });
    }
    m_pMenu134 = m_pCommands->BuildMenus(menus::kMenu134, this).front();
    m_pMenu197 = m_pCommands->BuildMenus(menus::kMenu197, this).front();
    m_pMenu268 = m_pCommands->BuildMenus(menus::kMenu268, this).front();

    // Main toolbar, then the option bar on a row of its own.
    addToolBar(Qt::TopToolBarArea, &m_wndMainToolBar);
    m_wndMainToolBar.Init(m_pCommands, m_pMenu134, m_pMenu197, m_pMenu268);
    m_wndMainToolBar.LoadState(AppProfile()); // the buttons as the user arranged them
    addToolBarBreak(Qt::TopToolBarArea);
    m_pOptionToolBar = new QToolBar(QStringLiteral("&Option Bar"), this);
    m_pOptionToolBar->setObjectName(QStringLiteral("Bar-59397"));
    if (!m_wndOptionBar.Create(m_pOptionToolBar, 128, 0, 0xE805, m_szStartDir))
        return FALSE;
    m_wndOptionBar.SetHost(m_pViewHooks.get());
    m_wndOptionBar.m_pGradientOpt->SetGradientEditor(&EditGradient);
    m_pOptionToolBar->addWidget(&m_wndOptionBar);
    addToolBar(Qt::TopToolBarArea, m_pOptionToolBar);

    // Status bar: message pane, then position, zoom and file name.
    m_pStatusBar = statusBar();
    m_pStatusBar->setObjectName(QStringLiteral("Bar-59393"));
    m_pPanePosition = MakePane(m_pStatusBar, 33);
    m_pPaneZoom = MakePane(m_pStatusBar, 15);
    m_pPaneFile = MakePane(m_pStatusBar, 166 / 3); // 166 blanks of the classic font are about a third as wide here
    m_pStatusBar->showMessage(LoadQString(IDS_STATUS_READY));
    // A menu that closes (Escape included) clears its prompt: the idle text
    // stands there again.
    connect(m_pStatusBar, &QStatusBar::messageChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            m_pStatusBar->showMessage(LoadQString(IDS_STATUS_READY));
    });

    // Tool box along the left edge; it cannot be docked elsewhere.
    addToolBar(Qt::LeftToolBarArea, &m_wndToolBox);
    if (!m_wndToolBox.LoadToolBar(254))
        return FALSE;
    for (const FlyoutButton& f : kToolBoxFlyouts)
        m_wndToolBox.AddFlyout(f.button, f.resource);
    m_wndToolBox.hasActiveView = [this] { return GetActiveView() != nullptr; };
    m_wndToolBox.sendToView = [this](UINT id) {
        if (CPaintView* view = GetActiveView())
            view->OnCommand(id);
    };
    m_wndToolBox.setWindowTitle(QStringLiteral("그리기 도구 상자"));

    m_pCommands->InstallAccelerators(this);
    InstallDialogReturnKey(*qApp);
    // Alt alone reaches the menu bar only where the style says so.
    auto* menuStyle = new MenuBarKeysStyle(QStyleFactory::create(QApplication::style()->name()));
    menuStyle->setParent(menuBar());
    menuBar()->setStyle(menuStyle);
    auto* menuKey = new QAction(this);
    menuKey->setShortcut(QKeySequence(Qt::Key_F10));
    menuKey->setShortcutContext(Qt::ApplicationShortcut);
    connect(menuKey, &QAction::triggered, this, &CMainFrame::ActivateMenuBar);
    addAction(menuKey);
    qApp->installEventFilter(this);
    // The accelerators are application-wide (panels are windows of their
    // own) but never act where the key belongs to another window.
    auto* gate = new ShortcutGate(this);
    for (QAction* a : actions())
        gate->Watch(a);
    // The image browser shows files: the picture's keys do nothing there.
    gate->SetDocumentCommand([this](const QAction* a) {
        const UINT id = CShellCommands::IdOf(a);
        CChildFrame* child = MDIGetActive();
        if (!id || !child)
            return false;
        const auto* view = dynamic_cast<const CommandTarget*>(child->GetActiveView());
        const CommandTarget* doc = child->GetDocument();
        return (view && view->HasCommandHandler(id)) || (doc && doc->HasCommandHandler(id))
               || child->HasCommandHandler(id);
    });
    gate->AddElsewhere(&m_wndBrowserBox);
    CreateDockingBars();

    // Panels follow the active document (history now; navigator and the like later).
    connect(this, &CMainFrame::activeDocumentChanged, m_wndHistoryBox.Dialog(), &CDlgHistory::SetDocument);
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        UpdateMenuBar();
        OnChildTitleChanged(qobject_cast<CChildFrame*>(w));
        UpdateStatusPanes();
        emit activeDocumentChanged(GetActiveDocument());
    });
    UpdateMenuBar();
    UpdateStatusPanes();
    setAcceptDrops(true);
    // The keyboard starts on the workspace, not in the first field of the
    // option bar, where letters would be typed instead of reaching the menus.
    m_pMdiArea->setFocus(Qt::OtherFocusReason);
    return TRUE;
}

void CMainFrame::DestroyWindow()
{
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    theApp.m_settings.SaveAtShutdown();
    Profile& pr = AppProfile();
    SaveColorValues(pr, g_crForeground(), g_crBackground());
    SaveBarLayout();
    m_wndMainToolBar.SaveState(pr);
    if (theApp.m_pDocManager)
        theApp.m_pDocManager->SaveRecentFileList(pr);
    SaveFileChooserFolders(pr);
}

bool CMainFrame::PlacementUsable(const QRect& normal, const QRect& desktop)
{
    return normal.isValid() && normal.intersects(desktop);
}

void CMainFrame::SaveWindowPlacement()
{
    if (m_strPlacementSection.isEmpty())
        return;
    AppProfile().WriteProfileBinary(m_strPlacementSection.toStdString(), kPlacementEntry, ToByteVector(saveGeometry()));
}

void CMainFrame::RestoreWindowPlacement(const char* section)
{
    m_strPlacementSection = QString::fromLatin1(section);
    std::vector<std::uint8_t> blob;
    bool applied = false;
    if (!m_strPlacementSection.isEmpty() && AppProfile().GetProfileBinary(section, kPlacementEntry, blob)
        && restoreGeometry(ToQByteArray(blob))) {
        QRect desktop;
        for (QScreen* s : QGuiApplication::screens())
            desktop |= s->geometry();
        applied = PlacementUsable(isMaximized() ? normalGeometry() : geometry(), desktop);
    }
    if (applied) {
        show();
    } else {
        // Without a window manager "maximised" means nothing: fill the screen ourselves.
        if (QScreen* s = QGuiApplication::primaryScreen())
            setGeometry(s->availableGeometry());
        showMaximized();
    }
    KeepFloatingPanelsInSight();
}

void CMainFrame::SetClipContent(const Bitmap& bmp, const BYTE* mask, int bits, int mode)
{
    // The new content is made first: short of memory (std::bad_alloc) the
    // old content stays whole.
    Bitmap copy;
    if (copy.Copy(bmp) != BITMAP_SUCCESS)
        throw std::bad_alloc();
    const std::size_t n = static_cast<std::size_t>(std::max(0, bmp.GetWidth())) * std::max(0, bmp.GetHeight());
    BYTE* newMask = new BYTE[n > 0 ? n : 1];
    if (mask)
        std::memcpy(newMask, mask, n);
    else
        std::memset(newMask, 255, n);
    delete[] m_pClipMask;
    m_pClipMask = newMask;
    m_bmpClip = std::move(copy);
    m_nClipBits = bits;
    m_nClipMode = mode;
    m_bClipFull = TRUE;
}

void CMainFrame::ShowControlBar(QWidget* bar, BOOL show, BOOL /*delay*/)
{
    if (bar)
        bar->setVisible(show != FALSE);
}

CChildFrame* CMainFrame::MDIGetActive() const
{
    // The current window stays current while a floating panel has the focus.
    return m_pMdiArea ? qobject_cast<CChildFrame*>(m_pMdiArea->currentSubWindow()) : nullptr;
}

CPaintView* CMainFrame::GetActiveView() const
{
    CChildFrame* c = MDIGetActive();
    return c ? c->GetActiveView() : nullptr;
}

CPaintDoc* CMainFrame::GetActiveDocument() const
{
    CChildFrame* c = MDIGetActive();
    return c ? c->GetDocument() : nullptr;
}

int CMainFrame::FramesOf(const CPaintDoc* doc) const
{
    int n = 0;
    if (m_pMdiArea)
        for (QMdiSubWindow* w : m_pMdiArea->subWindowList())
            if (auto* c = qobject_cast<CChildFrame*>(w); c && c->GetDocument() == doc)
                ++n;
    return n;
}

CChildFrame* CMainFrame::CreateChildFrame(CPaintDoc* doc)
{
    auto* child = new CChildFrame(doc, this);
    m_pMdiArea->addSubWindow(child);
    connect(child, &QObject::destroyed, this, [this] {
        QTimer::singleShot(0, this, [this] {
            UpdateMenuBar();
            UpdateStatusPanes();
            if (!MDIGetActive()) {
                setWindowTitle(LoadQString(IDS_WINDOW_TITLE));
                emit activeDocumentChanged(nullptr);
            }
        });
    });
    if (m_pMdiArea->isVisible())
        child->setGeometry(FitInWorkspace(child->geometry(), FreeWorkspace()));
    child->show();
    m_pMdiArea->setActiveSubWindow(child);
    UpdateMenuBar();
    UpdateStatusPanes();
    return child;
}

void CMainFrame::OnChildTitleChanged(CChildFrame* child)
{
    if (child && child != MDIGetActive())
        return;
    const CPaintDoc* doc = child ? child->GetDocument() : nullptr;
    setWindowTitle(doc ? LoadQString(IDS_WINDOW_TITLE) + QStringLiteral(" - ") + doc->GetTitle()
                       : LoadQString(IDS_WINDOW_TITLE));
    UpdateStatusPanes();
}

void CMainFrame::UpdateMenuBar()
{
    const bool doc = m_pMdiArea && !m_pMdiArea->subWindowList().isEmpty();
    if (doc == m_bDocMenu && !menuBar()->actions().isEmpty())
        return;
    m_bDocMenu = doc;
    menuBar()->clear();
    for (QMenu* m : doc ? m_menus129 : m_menus128)
        menuBar()->addMenu(m);
}

void CMainFrame::ActivateMenuBar()
{
    if (!menuBar()->isVisible() || menuBar()->actions().isEmpty())
        return;
    if (!isActiveWindow()) {
        if (ActiveFloatingPanel()) {
            m_bMenuBarOnActivation = true;
            activateWindow();
        }
        return;
    }
    // The menu bar's own keyboard mode, entered as an Alt press and release
    // reaching the window enter it. The press comes as the X server reports
    // it (without the Alt modifier) and with it, as other servers do.
    for (Qt::KeyboardModifiers held : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::AltModifier)}) {
        QKeyEvent altDown(QEvent::ShortcutOverride, Qt::Key_Alt, held);
        QCoreApplication::sendEvent(this, &altDown);
    }
    QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &altUp);
}

CSizingControlBarG* CMainFrame::ActiveFloatingPanel() const
{
    QWidget* active = QApplication::activeWindow();
    for (CSizingControlBarG* bar : m_panels)
        if (bar && bar == active && bar->isFloating())
            return bar;
    return nullptr;
}

void CMainFrame::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (e->type() != QEvent::ActivationChange || !isActiveWindow() || !m_bMenuBarOnActivation)
        return;
    m_bMenuBarOnActivation = false;
    // After the activation has moved the keyboard focus here: the menu bar
    // hands it back to that widget when it leaves its keyboard mode.
    QTimer::singleShot(0, this, [this] {
        if (isActiveWindow())
            ActivateMenuBar();
    });
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        // Any other key (or a shortcut using Alt) makes the press no lone Alt;
        // typing before the frame is active cancels the menu bar's turn.
        const bool alt = static_cast<QKeyEvent*>(e)->key() == Qt::Key_Alt;
        m_bPanelAltAlone = alt && (m_bPanelAltAlone || ActiveFloatingPanel() != nullptr);
        if (e->type() == QEvent::KeyPress)
            m_bMenuBarOnActivation = false;
        break;
    }
    case QEvent::KeyRelease:
        if (m_bPanelAltAlone && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Alt) {
            m_bPanelAltAlone = false;
            ActivateMenuBar();
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        m_bPanelAltAlone = false;
        m_bMenuBarOnActivation = false;
        break;
    default: break;
    }
    return QMainWindow::eventFilter(watched, e);
}

void CMainFrame::FillWindowList(QMenu* menu)
{
    for (QAction* a : menu->actions()) {
        if (a->property("windowItem").toBool()) {
            menu->removeAction(a);
            a->deleteLater();
        }
    }
    const auto windows = m_pMdiArea ? m_pMdiArea->subWindowList() : QList<QMdiSubWindow*>();
    if (windows.isEmpty())
        return;
    auto* sep = menu->addSeparator();
    sep->setProperty("windowItem", true);
    for (int i = 0; i < windows.size() && i < 9; ++i) {
        QMdiSubWindow* w = windows[i];
        QString title = w->windowTitle();
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* a = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(title));
        a->setProperty("windowItem", true);
        a->setCheckable(true);
        a->setChecked(w == m_pMdiArea->currentSubWindow());
        QPointer<QMdiSubWindow> guard(w);
        connect(a, &QAction::triggered, this, [this, guard] {
            if (guard)
                m_pMdiArea->setActiveSubWindow(guard);
        });
    }
}

void CMainFrame::UpdateStatusPanes()
{
    if (!m_pPaneFile)
        return;
    CPaintView* view = GetActiveView();
    CPaintDoc* doc = GetActiveDocument();
    if (!view || !doc) {
        m_pPaneFile->clear();
        m_pPaneZoom->clear();
        m_pPanePosition->clear();
        return;
    }
    m_pPaneFile->setText(QString::fromStdString(view->GetFileNameText()));
    // The zoom pane always shows the active window's zoom, with the caption's rounding.
    m_pPaneZoom->setText(QString::fromStdString(zoom_math::ZoomText(view->m_fZoom)));
}

QWidget* CMainFrame::BarOfToggle(UINT id) const
{
    if (CSizingControlBarG* panel = PanelOfToggle(id))
        return panel;
    switch (id) {
    case ID_VIEW_TOOL_BOX: return const_cast<CToolBoxBar*>(&m_wndToolBox);
    case ID_VIEW_TOOLBAR: return const_cast<CMainToolBar*>(&m_wndMainToolBar);
    case ID_VIEW_STATUS_BAR: return m_pStatusBar;
    default: return nullptr;
    }
}

bool CMainFrame::HasCommandHandler(UINT id) const
{
    switch (id) {
    case ID_EDIT_PASTE: case ID_HELP: case ID_BROWSER_REFRESH: case ID_APP_EXIT:
        return true;
    case ID_FILE_CLOSE: case ID_WINDOW_NEW:
    case ID_WINDOW_ARRANGE: case ID_WINDOW_CASCADE: case ID_WINDOW_TILE_HORZ:
        return MDIGetActive() != nullptr;
    default:
        return BarOfToggle(id) != nullptr;
    }
}

bool CMainFrame::OnUpdateCommandUI(CCmdUI& ui)
{
    if (QWidget* bar = BarOfToggle(ui.m_nID)) {
        ui.SetCheck(bar->isVisible() ? 1 : 0);
        return true;
    }
    return false;
}

bool CMainFrame::OnCommand(UINT id)
{
    if (QWidget* bar = BarOfToggle(id)) {
        const bool visible = bar->isVisible();
        ShowControlBar(bar, !visible, visible ? FALSE : TRUE);
        return true;
    }
    switch (id) {
    case ID_EDIT_PASTE: return true; // the Paste button only opens its drop-down
    case ID_HELP: OnHelp(); return true;
    case ID_BROWSER_REFRESH: m_wndBrowserBox.RefreshFolders(); return true;
    case ID_APP_EXIT: close(); return true;
    case ID_FILE_CLOSE:
        if (CChildFrame* c = MDIGetActive())
            c->close();
        return true;
    case ID_WINDOW_NEW:
        if (CPaintDoc* d = GetActiveDocument())
            CreateChildFrame(d);
        return true;
    case ID_WINDOW_CASCADE: m_pMdiArea->cascadeSubWindows(); return true;
    case ID_WINDOW_TILE_HORZ: m_pMdiArea->tileSubWindows(); return true;
    case ID_WINDOW_ARRANGE: {
        // Line the minimised windows up along the bottom edge.
        int x = 0;
        for (QMdiSubWindow* w : m_pMdiArea->subWindowList()) {
            if (!w->isMinimized())
                continue;
            w->move(x, m_pMdiArea->viewport()->height() - w->height());
            x += w->width();
        }
        return true;
    }
    default: return false;
    }
}

void CMainFrame::OnHelp()
{
    if (m_pHelpWindow) {
        m_pHelpWindow->show();
        m_pHelpWindow->raise();
        m_pHelpWindow->activateWindow();
        return;
    }
    if (m_pHelpComing)
        return; // asked again while its file is sought
    // Help files lie in the program's folder, never the current directory;
    // that folder may be on a slow mount, so the file is sought off the
    // window's thread and the window comes with it.
    auto* window = new QWidget(this, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QString::fromUtf8("벨루믹스 도움말"));
    auto* viewer = new CHHCtrl(window);
    m_pHelpComing = window;
    viewer->OpenHelpFileThen(QStringLiteral("Vellumix.chm"), [this, window, viewer](bool found) {
        m_pHelpComing = nullptr;
        if (!found) {
            window->deleteLater();
            return;
        }
        const QString topic = viewer->DefaultTopic();
        window->resize(640, 480);
        viewer->Create(window, window->rect(), 0x1F, CHHCtrl::Home{topic}, true);
        viewer->NavigateTopic(topic);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(viewer);
        m_pHelpWindow = window;
        OnHelp();
    });
}

bool CMainFrame::CloseAllDocuments()
{
    CDocManager* mgr = theApp.m_pDocManager;
    if (mgr && !mgr->SaveAllModified())
        return false;
    if (mgr)
        for (CPaintDoc* d : mgr->Documents())
            d->SetModifiedFlag(FALSE); // answered already: the windows close without asking again
    if (m_pMdiArea)
        m_pMdiArea->closeAllSubWindows();
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* e)
{
    // A capture, or a picture's read with its progress window, waiting in its
    // own event loop would return into a destroyed frame: end it, and close
    // once it has returned.
    if (const auto endPending = CapturePending() ? EndPendingCapture
                                : UserFileReadPending() ? EndPendingUserFileRead
                                                        : nullptr) {
        e->ignore();
        QPointer<CMainFrame> self(this);
        endPending([self] {
            if (self)
                self->close();
        });
        return;
    }
    SaveWindowPlacement();
    if (!CloseAllDocuments()) {
        e->ignore();
        return;
    }
    DestroyWindow();
    // Floating panels are windows of their own; they go with the frame.
    for (auto* bar : findChildren<QDockWidget*>())
        bar->close();
    e->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* e)
{
    // Dropped files are opened, never run.
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile() && theApp.m_pDocManager)
            theApp.m_pDocManager->OpenDocumentFile(UserPathFromUrl(url));
    e->acceptProposedAction();
}
