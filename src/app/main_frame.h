// The MDI main window: menus, main toolbar, option bar, status bar, tool
// box and five docking panels; the two paint colours and the internal image
// clipboard; saves the settings and the layout when it goes.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "app/main_tool_bar.h"
#include "controls/tool_box_bar.h"
#include "controls/transparent_dialog_bar.h"
#include "platform/bitmap.h"
#include "platform/command_target.h"

#include "app/browser_bar.h"
#include "app/guide_bar.h"
#include "panels/brush_bar_qt.h"
#include "panels/color_bar_qt.h"
#include "app/history_bar.h"
#include "view/paint_view.h"

class CChildFrame;
class CFrameViewHooks;
class CPaintDoc;
class CPaintView;
class CShellCommands;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

// Process-wide paint colours and which of them the colour panels edit.
#include "image/global_colors.h"

class CMainFrame : public QMainWindow, public CommandTarget {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Builds bars, panels and menus (the frame's creation); FALSE when a bar cannot be made.
    BOOL LoadFrame();
    void CreateDockingBars();

    // One docking panel: all that creation, toggling, the menu checks and the
    // saved layout need to know of it. A new panel is one row of PanelTable().
    struct PanelInfo {
        UINT id;                          // bar id; the saved layout names the panel by it
        UINT title;                       // string table id of its caption
        Qt::DockWidgetAreas areas;        // sides it may dock at
        Qt::DockWidgetArea dock;          // side it docks at when first docked
        QSize size;                       // default size
        QPoint (*floatAt)(QSize screen);  // where it floats at start
        bool shown;                       // visible at start
        UINT toggle;                      // command that shows and hides it, 0 for none
        CSizingControlBarG* (*make)(CMainFrame& frame); // the panel, owned by the frame
    };
    static std::span<const PanelInfo> PanelTable();
    // The panel of a bar id, or of a toggle command; null when there is none.
    CSizingControlBarG* PanelOf(UINT barId) const;
    CSizingControlBarG* PanelOfToggle(UINT command) const;
    // Puts the panels held back at creation on the screen, now that the frame is.
    void ShowHeldPanels();
    // Whether a saved layout names only bars this frame has.
    BOOL VerifyBarState(const QByteArray& state) const;
    // The bar ids a saved layout names.
    static QList<UINT> BarIdsInState(const QByteArray& state);
    // Writes the bar layout to the profile.
    void SaveBarLayout();
    // Saves the settings, the colours and the layout (once).
    void DestroyWindow();

    // Window placement in the profile section ("FrameWndState").
    void SaveWindowPlacement();
    void RestoreWindowPlacement(const char* section);
    // Whether a stored normal rectangle can be used on this desktop.
    static bool PlacementUsable(const QRect& normal, const QRect& desktop);
    // Whether a floating panel may stay where its window lies: on some
    // screen, and clear of the frame's menu bar (screen coordinates).
    static bool FloatingPlaceUsable(const QRect& panel, const QRect& menuBar, const QList<QRect>& screens);
    // Floating panels whose place covers the menu bar or lies off every
    // screen go to their default places; panels pulled onto a smaller
    // screen are spread so that none covers another's title.
    void KeepFloatingPanelsInSight();
    // Places for floating panels, in order, each inside its area: a panel
    // keeps its wanted place unless that covers the menu bar or the title
    // strip (the top `title` pixels) of one placed before it, or one of
    // those covers its title; then it goes to the nearest place that is
    // clear, or stays where it was wanted when none is.
    static std::vector<QRect> SpreadFloatingPanels(const std::vector<QRect>& wanted, const std::vector<QRect>& areas,
                                                   const QRect& menuBar, int title);
    // Under Wayland a floating place can be neither set nor kept: the
    // panels that float are docked on their side instead.
    void DockFloatingPanels();
    // The menu bar's strip across the frame, in screen coordinates.
    QRect MenuStrip() const;
    // Puts the floating panel of PanelTable() row index at wanted, pulled
    // wholly onto its screen's available area, or at its first place when
    // wanted is none or not usable.
    void PlaceFloatingPanel(std::size_t index, std::optional<QPoint> wanted);

    COLORREF GetForegroundColor() const { return g_crForeground(); }
    void SetForegroundColor(COLORREF c) { g_crForeground() = c; }
    COLORREF GetBackgroundColor() const { return g_crBackground(); }
    void SetBackgroundColor(COLORREF c) { g_crBackground() = c; }
    int GetColorTarget() const { return g_nColorTarget(); }

    // Internal image clipboard: replaces the content (frees the old one).
    void SetClipContent(const Bitmap& bmp, const BYTE* mask, int bits, int mode);

    // Shows or hides a bar (panel, toolbar or status bar).
    void ShowControlBar(QWidget* bar, BOOL show, BOOL delay);

    QMdiArea* MdiArea() const { return m_pMdiArea; }
    CChildFrame* MDIGetActive() const;
    CPaintView* GetActiveView() const;
    CPaintDoc* GetActiveDocument() const;
    CShellCommands* Commands() const { return m_pCommands; }
    int FramesOf(const CPaintDoc* doc) const;
    // Asks once about each modified document (save, discard, cancel), then
    // closes every document window. False, closing nothing, when the user
    // cancels or a save fails.
    bool CloseAllDocuments();
    void OnChildTitleChanged(CChildFrame* child);
    // Makes the child frame and view of a new document.
    CChildFrame* CreateChildFrame(CPaintDoc* doc);
    // The part of the document area (viewport coordinates) that no panel
    // covers: docked panels narrow the area itself, a floating panel over its
    // right or bottom half moves that edge in.
    QRect FreeWorkspace() const;
    // A window rectangle moved and, when it must be, shrunk to lie inside free.
    static QRect FitInWorkspace(QRect window, QRect free);
    // Swaps the menu bar between the no-document and the document menus.
    void UpdateMenuBar();
    // The menu bar takes the keyboard with its first title highlighted
    // (F10, or Alt pressed and released alone): arrows move along the
    // titles, Return or Down opens one, a letter opens its menu. From a
    // floating panel the frame is made the active window first.
    void ActivateMenuBar();

    bool OnCommand(UINT id) override;
    bool OnUpdateCommandUI(CCmdUI& cmdUI) override;
    bool HasCommandHandler(UINT id) const override;

signals:
    // Another document window became active (null: none is left).
    void activeDocumentChanged(CPaintDoc* doc);

public:

    // Bars and panels.
    CTransparentDialogBar m_wndOptionBar;
    CMainToolBar m_wndMainToolBar;
    QStatusBar* m_pStatusBar = nullptr;
    CToolBoxBar m_wndToolBox;
    CColorBar m_wndColorBox;
    CBrowserBar m_wndBrowserBox;
    CGuideBar m_wndHelperBox;
    CHistoryBar m_wndHistoryBox;
    CBrushBar m_wndBrushBox;
    QToolBar* m_pOptionToolBar = nullptr;
    QLabel* m_pPanePosition = nullptr; // 201
    QLabel* m_pPaneZoom = nullptr;     // 202
    QLabel* m_pPaneFile = nullptr;     // 205

    // Internal image clipboard.
    Bitmap m_bmpClip;
    BYTE* m_pClipMask = nullptr;
    BOOL m_bClipFull = FALSE;
    int m_nClipBits = 0;
    int m_nClipMode = 0;

    // The program's folder: every data folder and help file lies below it.
    QString m_szStartDir;

protected:
    void changeEvent(QEvent* e) override;
    // Alt pressed and released alone while a floating panel is the active
    // window (the menu bar only hears its own window's keys).
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    QWidget* BarOfToggle(UINT id) const;
    // A docked panel gets a usable extent (its floating size across its
    // area, its own size along it beside other panels), never a strip.
    void GiveDockedExtent(CSizingControlBarG* bar);
    void OnHelp();
    // The help window (made on first use).
    QPointer<QWidget> m_pHelpWindow;
    QPointer<QWidget> m_pHelpComing; // made, its file still sought
    void UpdateStatusPanes();
    void FillWindowList(QMenu* menu);

    QMdiArea* m_pMdiArea = nullptr;
    CShellCommands* m_pCommands = nullptr;
    std::vector<QMenu*> m_menus128;
    std::vector<QMenu*> m_menus129;
    QMenu* m_pMenu134 = nullptr;
    QMenu* m_pMenu197 = nullptr;
    QMenu* m_pMenu268 = nullptr;
    bool m_bDocMenu = false;
    bool m_bDestroyed = false;
    QByteArray m_defaultState;
    std::vector<CSizingControlBarG*> m_panels; // one per row of PanelTable(), null when not made
    bool m_bRestoringLayout = false;
    bool m_bPanelsHeld = false; // until the frame is first shown
    // The docked panels' saved sizes, given back at each new size of the
    // frame until the user first presses a key or a button: the layout is
    // read before the frame has its own size, and Qt spreads a size change
    // over the docked panels in a way that does not undo (a fit to the first,
    // smaller size, then the growth to the saved one, moved the panels'
    // borders at every start).
    std::vector<std::pair<CSizingControlBarG*, QSize>> m_startDockSizes;
    void ReadStartDockSizes();
    void FitStartDockSizes();
    // The floating panel that is the active window, or null.
    CSizingControlBarG* ActiveFloatingPanel() const;
    bool m_bMenuBarOnActivation = false; // F10 or Alt came from a floating panel
    bool m_bPanelAltAlone = false;       // Alt is down in a floating panel, no other key yet
    QString m_strPlacementSection;
    std::unique_ptr<CFrameViewHooks> m_pViewHooks;
    std::unique_ptr<class CFrameColorPick> m_pColorPick;
};
