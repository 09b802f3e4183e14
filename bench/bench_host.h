// A view at 100 % with the image at the client origin that repaints nothing:
// what a tool needs to run in a benchmark without a window.
#pragma once

#include <string>

#include "image/paint_image.h"
#include "tools/tool_host.h"
#include "tools/view_overlay.h"

// Origin and scroll position are zero and the zoom is 1, so client and image coordinates are equal
// and the four conversions return their argument. Change one of these and the others must follow.
// Only the capture flag and the overlay keep what a tool does to the view.
class BenchHost : public ToolHost {
public:
    CPaintImage* GetViewImage() const override { return image; }
    CPoint GetImageOrigin() const override { return {0, 0}; }
    CPoint ClientToImage(CPoint p) const override { return p; }
    CPoint ImageToClient(CPoint p) const override { return p; }
    CRect ClientRectToImage(const CRect& r) const override { return r; }
    CRect ImageRectToClient(const CRect& r) const override { return r; }
    float GetZoom() const override { return 1.0f; }
    // As large as the 4000 x 3000 benchmark photo, so all of that photo counts as visible.
    CRect GetClientRect() const override { return {0, 0, 4000, 3000}; }
    CPoint GetScrollPosition() const override { return {0, 0}; }
    void ScrollToPosition(CPoint) override {}
    void SetCapture() override { capture = true; }
    void ReleaseCapture() override { capture = false; }
    bool HasCapture() const override { return capture; }
    void SetToolCursor(int) override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    // Starts nothing, so a tool that waits for timer ticks gets none from this host.
    void SetTimer(UINT, UINT) override {}
    void KillTimer(UINT) override {}
    ViewOverlay& Overlay() override { return overlay; }
    void Invalidate() override {}
    void InvalidateRect(const CRect&) override {}
    void RepaintNow(const CRect&) override {}
    void SuspendMarquee() override {}
    void ResumeMarquee() override {}
    // Answers at once with 1, the value of IDOK, so no run stops for a user.
    int MessageBox(const std::string&, UINT) override { return 1; }
    int GetEffectKind() const override { return effectKind; }

    // Not owned: the benchmark sets it and keeps the image alive while a tool uses this host.
    CPaintImage* image = nullptr;
    bool capture = false;
    int effectKind = -1;
    ViewOverlay overlay;
};
