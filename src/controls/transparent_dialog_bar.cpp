/*
 * Hosts the option panels of all tools in one strip and shows the current tool's. Create builds
 * the panels, indexes which panel owns which option, and installs m_values as the program's
 * current tool options, so tools read their settings straight from the panels. Each tool's Show
 * method then goes through Show, which swaps panels and looks after the keyboard focus. The bar
 * owns the panels; m_values holds plain pointers to them, so it must be uninstalled before they
 * are deleted.
 */
#include "controls/transparent_dialog_bar.h"

#include <QApplication>
#include <QResizeEvent>

#include "controls/gradient_option_panel.h"
#include "controls/option_bar_host.h"
#include "controls/paint_option_panels.h"
#include "controls/tool_option_panels.h"
#include "controls/view_option_panels.h"

CTransparentDialogBar::CTransparentDialogBar(QWidget* parent) : QWidget(parent)
{
    // No background of its own: the toolbar's shows through.
    setAutoFillBackground(false);
    // The band may be narrower than the bar; the bar itself stays 800 x 23.
    setFixedHeight(23);
    // A layout may squeeze the bar to 200 without an error; resizeEvent then restores the full
    // width.
    setMinimumWidth(200);
    resize(800, 23);
}

// Looks in order of precedence: the move and color mode special cases, the panel that owns the
// option, then the base class's value. The special cases must come first, since the move panel's
// stored opacity can lag behind what was typed in its edit.
int COptionBarValues::GetValue(ToolOptionId option) const
{
    static constexpr ToolOptionId kMoveOpacity{"Move", "Opacity"}, kMoveKeep{"Move", "Keep"},
        kColorMode{"Gradient", "Color Mode"};
    if ((option == kMoveOpacity || option == kMoveKeep) && m_pBar->m_pMoveOpt)
        return option == kMoveOpacity ? m_pBar->m_pMoveOpt->Opacity() : m_pBar->m_pMoveOpt->KeepPixels();
    if (option == kColorMode && m_pBar->m_pGradientOpt)
        return m_pBar->m_pGradientOpt->ColorMode(); // kept in no profile
    if (const COptionPanel* p = m_owners[option.Index()])
        return p->GetClampedValue(option);
    return ToolOptionValues::GetValue(option);
}

// Rebuilds the index from nothing, so no pointer to an earlier panel survives. If two panels
// listed the same option, the later one in the list would answer for it.
void COptionBarValues::TakePanels(const std::vector<COptionPanel*>& panels)
{
    m_owners.fill(nullptr);
    for (const COptionPanel* p : panels)
        for (ToolOptionId option : p->Options())
            m_owners[option.Index()] = p;
}

// Goes through the panel when there is one, so its buttons follow the new mode; before Create the
// base class takes the value.
void COptionBarValues::SetSelectionMode(int mode)
{
    if (m_pBar->m_pFloaterOpt)
        m_pBar->m_pFloaterOpt->SetMode(mode);
    else
        ToolOptionValues::SetSelectionMode(mode);
}

void COptionBarValues::ShowSelectionMode(int mode)
{
    if (m_pBar->m_pFloaterOpt)
        m_pBar->m_pFloaterOpt->ShowMode(mode);
}

// The options are uninstalled first, because m_values reads from panels that are about to go. The
// comparison leaves another object's options in place if they have been installed since. Deleting
// the panels here also takes them out of Qt's child list, so the QWidget destructor does not
// delete them again.
CTransparentDialogBar::~CTransparentDialogBar()
{
    if (&CurrentToolOptions() == &m_values)
        SetToolOptions(nullptr);
    for (COptionPanel* p : m_created)
        delete p;
    m_created.clear();
}

// Succeeds once: without a parent, or when panels already exist, it returns FALSE and changes
// nothing. The two unnamed parameters are ignored.
BOOL CTransparentDialogBar::Create(QWidget* parent, UINT, DWORD, UINT id, const QString& programDir)
{
    if (!parent || !m_created.empty())
        return FALSE;
    setParent(parent);
    setObjectName(QStringLiteral("OptionBar-%1").arg(id));
    // Records each panel for ownership and for hiding, and returns it with its concrete type so
    // the typed member can be set. A panel created without it would be neither hidden by Show nor
    // found by TakePanels.
    auto add = [this](auto* panel) {
        panel->setGeometry(0, 0, 800, panel->sizeHint().height());
        m_created.push_back(panel);
        return panel;
    };
    m_pFloaterOpt = add(new CDlgFloaterOpt(this));
    m_pMoveOpt = add(new CDlgMoveOpt(this));
    m_pEffectBrushOpt = add(new CDlgEffectBrushOpt(this));
    m_pPaintBrushOpt = add(new CDlgPaintBrushOpt(this));
    m_pAirBrushOpt = add(new CDlgAirBrushOpt(this));
    m_pBucketOpt = add(new CDlgBucketOpt(this));
    m_pGradientOpt = add(new CDlgGradientOpt(programDir, this));
    m_pSmudgeOpt = add(new CDlgSmudgeOpt(this));
    m_pConvolveOpt = add(new CDlgConvolveOpt(this));
    m_pStampOpt = add(new CDlgStampOpt(this));
    m_pEraserOpt = add(new CDlgEraserOpt(this));
    m_pPencilOpt = add(new CDlgPencilOpt(this));
    m_pDodgeOpt = add(new CDlgDodgeOpt(this));
    m_pZoomOpt = add(new CDlgZoomOpt(this));
    m_pArtBrushOpt = add(new CDlgArtBrushOpt(this));
    m_pCropOpt = add(new CDlgCropOpt(this));
    m_pViewOpt = add(new CDlgViewOpt(this));
    m_pTubeOpt = add(new CDlgTubeOpt(this));
    m_pEmptyOpt = add(new CDlgEmptyOpt(this));
    // The list must be complete by now, as options of panels added later would not be indexed.
    // Installing m_values afterwards means that no reader meets a half-filled index.
    m_values.TakePanels(m_created);
    SetToolOptions(&m_values);
    HideAllPanels();
    m_pFloaterOpt->show();
    m_pFloaterOpt->ShowMarqueeLayout();
    return TRUE;
}

// Call this after Create. Before it, the bar keeps the host for its own focus handling, but there
// are no panels to hand it to and Create does not pass it on.
void CTransparentDialogBar::SetHost(OptionBarHost* host)
{
    m_pHost = host;
    if (m_created.empty())
        return;
    m_pMoveOpt->SetHost(host);
    m_pCropOpt->SetHost(host);
    m_pZoomOpt->SetHost(host);
    m_pViewOpt->SetHost(host);
}

std::vector<COptionPanel*> CTransparentDialogBar::Panels() const { return m_created; }

COptionPanel* CTransparentDialogBar::VisiblePanel() const
{
    for (COptionPanel* p : m_created)
        if (!p->isHidden())
            return p;
    return nullptr;
}

void CTransparentDialogBar::HideAllPanels() { Show(nullptr); }

void CTransparentDialogBar::Show(COptionPanel* panel)
{
    // Noted before any panel is hidden, because Qt moves the focus away from a widget that
    // disappears.
    QWidget* focus = QApplication::focusWidget();
    const bool focusInBar = focus && isAncestorOf(focus);
    // The old panel goes before the new one appears, so two panels never show on top of each
    // other. Null hides them all.
    for (COptionPanel* p : m_created)
        if (p != panel)
            p->hide();
    if (panel)
        panel->show();
    // Keys typed next would go to a field nobody sees: the previous tool's
    // value would change and Ctrl+Z would undo in the field, not the picture.
    if (focusInBar && !(panel && panel->isAncestorOf(focus))) {
        // With a host, the focus goes to the picture. Without one it is cleared, but only if the
        // same widget still holds it, as hiding the panel may already have moved it elsewhere.
        if (m_pHost)
            m_pHost->FocusActiveView();
        else if (focus == QApplication::focusWidget())
            focus->clearFocus();
    }
}

// The selection tools share one panel, so the layout is set on every call: the panel may still
// carry the lasso's or the wand's. Create must have run, as the panel is used directly.
void CTransparentDialogBar::ShowRectSelectOptions()
{
    Show(m_pFloaterOpt);
    m_pFloaterOpt->ShowMarqueeLayout();
}
void CTransparentDialogBar::ShowEllipseSelectOptions() { ShowRectSelectOptions(); }
void CTransparentDialogBar::ShowLassoOptions()
{
    Show(m_pFloaterOpt);
    m_pFloaterOpt->ShowLassoLayout();
}
void CTransparentDialogBar::ShowPolygonSelectOptions() { ShowLassoOptions(); }
void CTransparentDialogBar::ShowMagicWandOptions()
{
    Show(m_pFloaterOpt);
    m_pFloaterOpt->ShowWandLayout();
}
void CTransparentDialogBar::ShowMoveOptions() { Show(m_pMoveOpt); }
void CTransparentDialogBar::ShowCropOptions() { Show(m_pCropOpt); }
void CTransparentDialogBar::ShowPencilOptions() { Show(m_pPencilOpt); }
void CTransparentDialogBar::ShowPaintBrushOptions() { Show(m_pPaintBrushOpt); }
void CTransparentDialogBar::ShowEraserOptions() { Show(m_pEraserOpt); }
void CTransparentDialogBar::ShowAirBrushOptions() { Show(m_pAirBrushOpt); }
void CTransparentDialogBar::ShowStampOptions() { Show(m_pStampOpt); }
void CTransparentDialogBar::ShowTubeOptions() { Show(m_pTubeOpt); }
void CTransparentDialogBar::ShowGradientOptions() { Show(m_pGradientOpt); }
void CTransparentDialogBar::ShowBucketOptions() { Show(m_pBucketOpt); }
void CTransparentDialogBar::ShowConvolveOptions() { Show(m_pConvolveOpt); }
void CTransparentDialogBar::ShowSmudgeOptions() { Show(m_pSmudgeOpt); }
void CTransparentDialogBar::ShowDodgeOptions() { Show(m_pDodgeOpt); }
void CTransparentDialogBar::ShowArtBrushOptions() { Show(m_pArtBrushOpt); }
void CTransparentDialogBar::ShowZoomOptions() { Show(m_pZoomOpt); }
void CTransparentDialogBar::ShowViewOptions() { Show(m_pViewOpt); }
void CTransparentDialogBar::ShowEmptyOptions() { Show(m_pEmptyOpt); }

// Both panels get the text even while hidden, so whichever is shown next is up to date. Before
// Create the text is dropped.
void CTransparentDialogBar::SetZoomListText(const QString& text)
{
    if (m_pZoomOpt)
        m_pZoomOpt->SetZoomText(text);
    if (m_pViewOpt)
        m_pViewOpt->SetZoomText(text);
}

void CTransparentDialogBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The nested resize sends another resize event, which finds the size at 800 x 23 and stops
    // there.
    if (size() != QSize(800, 23))
        resize(800, 23);
}

bool CTransparentDialogBar::focusNextPrevChild(bool next)
{
    // The window's focus chain goes on from the bar into the document
    // windows, and a document window that takes the focus becomes the
    // active one: the next shortcut would act on another picture. So Tab
    // stays among the fields of the panel shown.
    std::vector<QWidget*> stops;
    if (COptionPanel* panel = VisiblePanel()) {
        // Qt's focus chain is a ring, so the walk ends when it is back at the panel. A stop must
        // belong to the panel, accept Tab, be enabled and not be hidden by the current layout;
        // width and height, for instance, are passed over while the style is free. Widgets with a
        // focus proxy are left out, as focus given to them would land on another widget.
        for (QWidget* w = panel->nextInFocusChain(); w && w != panel; w = w->nextInFocusChain()) {
            if (panel->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled()
                && w->isVisibleTo(panel) && !w->focusProxy())
                stops.push_back(w);
        }
    }
    // True tells Qt that the key was dealt with, so the focus stays put even when there is nowhere
    // to go.
    if (stops.empty())
        return true;
    QWidget* focus = QApplication::focusWidget();
    // stops.size() stands for not found. A stop also matches when the focus is in one of its child
    // widgets.
    std::size_t at = stops.size();
    for (std::size_t i = 0; i < stops.size(); ++i)
        if (focus && (stops[i] == focus || stops[i]->isAncestorOf(focus)))
            at = i;
    std::size_t to;
    if (at == stops.size())
        to = next ? 0 : stops.size() - 1; // from a field that Tab does not visit
    else
        to = next ? (at + 1) % stops.size() : (at + stops.size() - 1) % stops.size();
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
