// The tool option bar under the main toolbar: it owns the nineteen option
// panels, all at its top-left corner, and shows exactly one of them, the
// current tool's. It is always 800 x 23 and lets the bar's background show
// through its labels.
#pragma once

#include <QWidget>

#include <array>
#include <vector>

#include "platform/wintypes.h"
#include "tools/tool_options.h"

class COptionPanel;
class CDlgFloaterOpt;
class CDlgEffectBrushOpt;
class CDlgPaintBrushOpt;
class CDlgAirBrushOpt;
class CDlgGradientOpt;
class CDlgBucketOpt;
class CDlgMoveOpt;
class CDlgSmudgeOpt;
class CDlgConvolveOpt;
class CDlgStampOpt;
class CDlgEraserOpt;
class CDlgPencilOpt;
class CDlgDodgeOpt;
class CDlgArtBrushOpt;
class CDlgZoomOpt;
class CDlgCropOpt;
class CDlgViewOpt;
class CDlgTubeOpt;
class CDlgEmptyOpt;
class OptionBarHost;
class CTransparentDialogBar;

// The panels' values as the tools read them: installed by the bar while it
// has panels. Values a tool reads from an edit come as the edit's number; all
// are held to their ranges.
class COptionBarValues : public ToolOptionValues {
public:
    explicit COptionBarValues(const CTransparentDialogBar* bar) : m_pBar(bar) {}
    int GetValue(ToolOptionId option) const override;
    // Notes which panel holds each option (once the panels exist).
    void TakePanels(const std::vector<COptionPanel*>& panels);
    void SetSelectionMode(int mode) override;
    void ShowSelectionMode(int mode) override;

private:
    const CTransparentDialogBar* m_pBar;
    std::array<const COptionPanel*, kToolOptionCount> m_owners{};
};

class CTransparentDialogBar : public QWidget {
    Q_OBJECT
public:
    explicit CTransparentDialogBar(QWidget* parent = nullptr);
    // Deletes the panels in creation order; each writes its settings.
    ~CTransparentDialogBar() override;

    // Creates the panels (once) and shows the selection panel. programDir is
    // the folder that holds "Gradients".
    BOOL Create(QWidget* parent, UINT templateId, DWORD style, UINT id, const QString& programDir = QString());
    void SetHost(OptionBarHost* host);

    void HideAllPanels();
    void ShowRectSelectOptions();
    void ShowEllipseSelectOptions();
    void ShowLassoOptions();
    void ShowPolygonSelectOptions();
    void ShowMagicWandOptions();
    void ShowMoveOptions();
    void ShowCropOptions();
    void ShowPencilOptions();
    void ShowPaintBrushOptions();
    void ShowEraserOptions();
    void ShowAirBrushOptions();
    void ShowStampOptions();
    void ShowTubeOptions();
    void ShowGradientOptions();
    void ShowBucketOptions();
    void ShowConvolveOptions();
    void ShowSmudgeOptions();
    void ShowDodgeOptions();
    void ShowArtBrushOptions();
    void ShowZoomOptions();
    void ShowViewOptions();
    void ShowEmptyOptions();

    // The panel shown now (null before Create).
    COptionPanel* VisiblePanel() const;
    // Every panel in creation order.
    std::vector<COptionPanel*> Panels() const;
    // Both magnification lists show text as their current entry.
    void SetZoomListText(const QString& text);

    QSize sizeHint() const override { return QSize(800, 23); }
    QSize minimumSizeHint() const override { return QSize(200, 23); }

    CDlgFloaterOpt* m_pFloaterOpt = nullptr;
    CDlgEffectBrushOpt* m_pEffectBrushOpt = nullptr;
    CDlgPaintBrushOpt* m_pPaintBrushOpt = nullptr;
    CDlgAirBrushOpt* m_pAirBrushOpt = nullptr;
    CDlgGradientOpt* m_pGradientOpt = nullptr;
    CDlgBucketOpt* m_pBucketOpt = nullptr;
    CDlgMoveOpt* m_pMoveOpt = nullptr;
    CDlgSmudgeOpt* m_pSmudgeOpt = nullptr;
    CDlgConvolveOpt* m_pConvolveOpt = nullptr;
    CDlgStampOpt* m_pStampOpt = nullptr;
    CDlgEraserOpt* m_pEraserOpt = nullptr;
    CDlgPencilOpt* m_pPencilOpt = nullptr;
    CDlgDodgeOpt* m_pDodgeOpt = nullptr;
    CDlgArtBrushOpt* m_pArtBrushOpt = nullptr;
    CDlgZoomOpt* m_pZoomOpt = nullptr;
    CDlgCropOpt* m_pCropOpt = nullptr;
    CDlgViewOpt* m_pViewOpt = nullptr;
    CDlgTubeOpt* m_pTubeOpt = nullptr;
    CDlgEmptyOpt* m_pEmptyOpt = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Tab and Shift+Tab walk the fields of the panel shown and wrap around.
    bool focusNextPrevChild(bool next) override;

private:
    // Shows one panel and hides the others; a focus left inside a panel
    // that is hidden now goes back to the active view.
    void Show(COptionPanel* panel);
    std::vector<COptionPanel*> m_created;
    OptionBarHost* m_pHost = nullptr;
    COptionBarValues m_values{this};
};
