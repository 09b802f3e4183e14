// What an editing tool may ask of the image view it works in. The Qt view
// implements this; core tests use fakes. Coordinates are the view's client
// pixels unless a name says otherwise.
#pragma once

#include <string>
#include <vector>

#include "platform/message_sink.h"
#include "platform/virtual_keys.h"
#include "platform/wintypes.h"
#include "tools/mask_ops.h"

class CPaintImage;
class ViewOverlay;

// Hit-test code of a set-cursor request over the client area.
enum : UINT { HTCLIENT = 1 };
// Scroll bars by their Win32 numbers.
enum : int { SB_HORZ = 0, SB_VERT = 1 };

class ToolHost {
public:
    virtual ~ToolHost() = default;

    // The image of the view's document; null when it has none.
    virtual CPaintImage* GetViewImage() const = 0;

    // Conversions, truncating toward zero, as the view paints.
    virtual CPoint GetImageOrigin() const = 0;
    virtual CPoint ClientToImage(CPoint p) const = 0;
    virtual CPoint ImageToClient(CPoint p) const = 0;
    virtual CRect ClientRectToImage(const CRect& r) const = 0;
    virtual CRect ImageRectToClient(const CRect& r) const = 0;
    virtual float GetZoom() const = 0;
    virtual CRect GetClientRect() const = 0;
    // Scroll position (view logical = client + scroll).
    virtual CPoint GetScrollPosition() const = 0;
    virtual void ScrollToPosition(CPoint p) = 0;
    // Whether the view has a horizontal (SB_HORZ) or vertical (SB_VERT) scroll bar.
    virtual bool HasScrollBar(int bar) const
    {
        (void)bar;
        return true;
    }
    // One zoom step in or out that keeps the image point under the client point.
    virtual void ZoomAtClientPoint(BOOL zoomIn, CPoint client)
    {
        (void)zoomIn;
        (void)client;
    }
    virtual void RefreshViewRulers() {}
    // Whether the pointer lies over the view's client area now.
    virtual bool IsCursorInClient() const { return true; }

    // Mouse capture.
    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
    virtual bool HasCapture() const = 0;

    // Cursor by resource id (0 = the default arrow); the wait cursor.
    virtual void SetToolCursor(int cursorId) = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;

    // Timers of the view: OnTimer of the current tool receives id.
    virtual void SetTimer(UINT id, UINT milliseconds) = 0;
    virtual void KillTimer(UINT id) = 0;

    // Inverted tracking drawing lives here; the view paints it last.
    virtual ViewOverlay& Overlay() = 0;

    // Repaint: Invalidate queues, RepaintNow paints the rectangle before returning.
    virtual void Invalidate() = 0;
    virtual void InvalidateRect(const CRect& r) = 0;
    virtual void RepaintNow(const CRect& r) = 0;

    // Marching ants while a tool draws over the view.
    virtual void SuspendMarquee() = 0;
    virtual void ResumeMarquee() = 0;
    // The marquee's traced outline as it stands (client pixels), which the
    // selection tools drag; empty without a selection.
    virtual std::vector<OutlineSegment> GetMarqueeOutline() const { return {}; }

    // Message box through the message sink.
    virtual int MessageBox(const std::string& text, UINT type) = 0;

    // The effect brushes' effect kind chosen in this view (-1: none yet).
    virtual int GetEffectKind() const { return -1; }
    // A line in the status bar's message pane (why a press did nothing).
    virtual void SetStatusMessage(const std::string& /*text*/) {}

    // The text tool's click (client point): the view asks for the text.
    virtual void InsertText(CPoint /*client*/) {}
};

// A tool refused for want of memory says so in the program's one message,
// through the view it works in (tools undo what they began first).
inline void ReportOutOfMemory(ToolHost& host, bool imageUnchanged)
{
    host.MessageBox(OutOfMemoryText(imageUnchanged), kOutOfMemoryBox);
}

