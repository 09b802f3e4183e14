// What the view asks of the windows around it: the main frame's option bar,
// brush box, status bar, rulers and child frame. The shell installs one
// implementation; without one the view works alone (tests, early start-up).
#pragma once

#include <string>

#include "platform/wintypes.h"
#include "view/tool_commands.h"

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
};

void SetViewShellHooks(ViewShellHooks* hooks);
ViewShellHooks& CurrentViewShellHooks();
