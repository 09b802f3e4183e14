// What the view and the option panels ask of the windows around them,
// answered by the main frame.
#pragma once

#include "controls/option_bar_host.h"
#include "view/view_shell_hooks.h"

class CMainFrame;
class CChildFrame;

// One object serves two interfaces. Where a call of the first concerns a single document window it
// is given the view, while the zoom, crop and selection calls of the second work on whichever view
// is active at the time. The only state it adds is the frame pointer, so each answer reflects the
// windows as they are when asked.
class CFrameViewHooks : public ViewShellHooks, public OptionBarHost {
public:
    // The frame must not be null and must outlive this object, since the methods use the pointer
    // without a test.
    explicit CFrameViewHooks(CMainFrame* frame) : m_pFrame(frame) {}

    // ViewShellHooks
    void ShowOptionPanel(OptionPanel panel) override;
    void SetPanelPicture(OptionPanel panel, int bitmapId) override;
    void SetArtPanelTexts(const std::string& name, const std::string* caption, bool captionShown) override;
    void SetZoomListText(const std::string& text) override;
    bool IsBrushBoxVisible() const override;
    void ShowBrushBox(bool show) override;
    void ShowBrushPage(BrushPage page) override;
    void EditGradient() override;
    // Pane 1 is the position and 2 the zoom; a number other than 0, 1 or 2 reaches the file pane.
    void SetStatusText(int pane, const std::string& text) override;
    void RedrawTopRuler(CPaintView* view) override;
    void RedrawLeftRuler(CPaintView* view) override;
    void UpdateFrameTitle(CPaintView* view) override;
    bool IsResizeFrameChecked() const override;
    void EnableResizeFrameBox(bool enable) override;
    bool IsChildFrameMaximized(CPaintView* view) const override;
    // The view is not used, as the area is the same for all of them. The outputs are written only
    // when the result is true.
    bool GetFreeArea(CPaintView* view, int* right, int* bottom) const override;
    CSize FitChildFrame(CPaintView* view, CSize zoomedSize) override;
    CSize PlaceFrameForFit(CPaintView* view) override;
    void TrackRulerCursor(CPaintView* view, CPoint client) override;
    bool GetGuideColor(CPaintView* view, COLORREF* color) const override;
    void StartImageDrag(CPaintView* view) override;
    void SetInternalClip(const Bitmap& bmp, const BYTE* mask, int bits, int mode) override;
    bool GetInternalClip(const Bitmap** bmp, const BYTE** mask) const override;
    void SetNewImageProposal(int width, int height, int kind) override;

    // OptionBarHost
    bool HasActiveView() const override;
    void ZoomActualSize() override;
    void ZoomToFit() override;
    void SetZoom(float zoom, bool refreshRulers) override;
    void CropImage() override;
    void RecompositeSelection(int opacityPercent) override;
    void FocusActiveView() override;

private:
    CChildFrame* FrameOf(CPaintView* view) const;
    CMainFrame* m_pFrame;
};
