// What the view asks of the windows around it: the main frame's option bar,
// brush box, status bar, rulers and child frame. The shell installs one
// implementation; without one the view works alone (tests, early start-up).
#pragma once

#include <string>

#include "platform/bitmap.h"
#include "platform/wintypes.h"
#include "tools/tool_commands.h"

class CPaintView;

enum class BrushPage { Library, Picture };

class ViewShellHooks {
public:
    virtual ~ViewShellHooks() = default;

    // Option bar: show one panel (hides the others), set its tool button picture.
    virtual void ShowOptionPanel(OptionPanel) {}
    virtual void SetPanelPicture(OptionPanel, int /*bitmapId*/) {}
    // Art-brush panel texts; the second caption and its value box shown together.
    virtual void SetArtPanelTexts(const std::string& /*name*/, const std::string* /*caption*/, bool /*captionShown*/) {}

    // Brush box.
    virtual bool IsBrushBoxVisible() const { return false; }
    virtual void ShowBrushBox(bool /*show*/) {}
    virtual void ShowBrushPage(BrushPage) {}
    // The gradient tool's panel opens the gradient editor on its gradient.
    virtual void EditGradient() {}

    // Status-bar panes 1 (position), 2 (zoom), 3 (file name); 0 is the message pane.
    virtual void SetStatusText(int /*pane*/, const std::string& /*text*/) {}
    // Both magnification lists show text as their current entry.
    virtual void SetZoomListText(const std::string& /*text*/) {}

    // Rulers of the view's child frame.
    virtual void RedrawTopRuler(CPaintView*) {}
    virtual void RedrawLeftRuler(CPaintView*) {}
    virtual void TrackRulerCursor(CPaintView*, CPoint /*client*/) {}
    virtual void DrawGuides(CPaintView*) {}

    // Child frame: its title shows the zoom.
    virtual void UpdateFrameTitle(CPaintView*) {}
    // Zoom panel's resize-frame box: the child frame follows the zoomed image.
    virtual bool IsResizeFrameChecked() const { return false; }
    virtual void EnableResizeFrameBox(bool) {}
    virtual bool IsChildFrameMaximized(CPaintView*) const { return false; }
    // The free part of the main window (its right and bottom limits) that a
    // document window may grow into; false when unknown.
    virtual bool GetFreeArea(CPaintView*, int* /*right*/, int* /*bottom*/) const { return false; }
    // Sizes the (not maximized, not minimized) child frame to show zoomedSize
    // within the free part of the main window; returns its new outer size.
    virtual CSize FitChildFrame(CPaintView*, CSize zoomedSize) { return zoomedSize; }
    // Fit on screen: moves the child frame to the free area's top-left and
    // returns the frame size W x H it got; an empty size when unknown.
    virtual CSize PlaceFrameForFit(CPaintView*) { return {}; }

    // Whole-image drag out of the view (move tool); the drag runs modally.
    virtual void StartImageDrag(CPaintView*) {}

    // The main frame's internal image clipboard of cut, copy and paste into
    // the window. Without a frame the view keeps one of its own.
    virtual void SetInternalClip(const Bitmap& bmp, const BYTE* mask, int bits, int mode);
    // False while nothing was copied; otherwise the bitmap and its mask
    // (width x height bytes), valid until the next copy.
    virtual bool GetInternalClip(const Bitmap** bmp, const BYTE** mask) const;
    // The settings record's new-image proposal (width, height, kind).
    virtual void SetNewImageProposal(int /*width*/, int /*height*/, int /*kind*/) {}
    // The guide colour while the view's frame has rulers; false without rulers.
    virtual bool GetGuideColor(CPaintView*, COLORREF* /*color*/) const { return false; }
};

void SetViewShellHooks(ViewShellHooks* hooks);
ViewShellHooks& CurrentViewShellHooks();
