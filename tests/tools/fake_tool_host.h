// A view for tool tests: identity client <-> image mapping shifted by the
// origin and scaled by the zoom, and a record of everything a tool asked of
// it (capture, timers, cursors, repaints, messages).
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "image/paint_image.h"
#include "tools/tool_host.h"
#include "tools/view_overlay.h"

// A test sets the inputs (image, origin, zoom, scroll limits, answers) directly, drives a tool and
// then reads the records. The image is only pointed to and must outlive the tool calls. No method
// clears the counters and lists, so over several strokes they keep adding up.
class FakeToolHost : public ToolHost {
public:
    CPaintImage* GetViewImage() const override { return image; }
    CPoint GetImageOrigin() const override { return origin; }
    // Client = origin + image x zoom, truncated toward zero as the view does.
    CPoint ClientToImage(CPoint p) const override
    {
        // At zoom 2 and origin 10, client 13 gives 1.5 and so column 1. Client 9 gives -0.5 and so
        // column 0: a point just outside the left edge still maps to the first column.
        return {static_cast<int>((p.x - origin.x) / zoom), static_cast<int>((p.y - origin.y) / zoom)};
    }
    CPoint ImageToClient(CPoint p) const override
    {
        // The product is truncated before the origin is added. Below zoom 1 the way back is not
        // exact: at 0.5, image 3 goes to 1, which returns as 2.
        return {static_cast<int>(p.x * zoom) + origin.x, static_cast<int>(p.y * zoom) + origin.y};
    }
    CRect ClientRectToImage(const CRect& r) const override
    {
        CPoint a = ClientToImage(r.TopLeft()), b = ClientToImage(r.BottomRight());
        return {a.x, a.y, b.x, b.y};
    }
    CRect ImageRectToClient(const CRect& r) const override
    {
        // Both corners are truncated on their own, so a small rectangle can become empty: at zoom
        // 0.5 and origin 0, columns 2 to 3 turn into 1 to 1.
        CPoint a = ImageToClient(r.TopLeft()), b = ImageToClient(r.BottomRight());
        return {a.x, a.y, b.x, b.y};
    }
    float GetZoom() const override { return zoom; }
    CRect GetClientRect() const override { return clientRect; }
    CPoint GetScrollPosition() const override { return scroll; }
    // Held to 0 .. scrollMax as scroll bars hold their values.
    void ScrollToPosition(CPoint p) override
    {
        // scrollMax must not be negative, since std::clamp needs its lower bound to be no greater
        // than the upper.
        scroll = {std::clamp(p.x, 0, scrollMax.x), std::clamp(p.y, 0, scrollMax.y)};
    }
    bool HasScrollBar(int bar) const override { return bar == SB_VERT ? vertBar : horzBar; }
    // Only recorded: zoom keeps its value until the test changes it.
    void ZoomAtClientPoint(BOOL zoomIn, CPoint client) override { zooms.push_back({zoomIn, client}); }
    void RefreshViewRulers() override { ++rulerRefreshes; }
    bool IsCursorInClient() const override { return cursorInClient; }
    void InsertText(CPoint client) override { textPoints.push_back(client); }

    void SetCapture() override { capture = true; }
    void ReleaseCapture() override
    {
        // A release is counted even when no capture was held, so releases can exceed the number of
        // captures.
        capture = false;
        ++releases;
    }
    bool HasCapture() const override { return capture; }

    void SetToolCursor(int cursorId) override { cursors.push_back(cursorId); }
    // Balanced calls bring waitDepth back to 0; a negative value means an end without a begin.
    void BeginWaitCursor() override { ++waitDepth; }
    void EndWaitCursor() override { --waitDepth; }

    // Setting an id again replaces its period. No timer ever fires here, so a test has to call the
    // tool's timer handler itself.
    void SetTimer(UINT id, UINT milliseconds) override { timers[id] = milliseconds; }
    void KillTimer(UINT id) override { timers.erase(id); }

    ViewOverlay& Overlay() override { return overlay; }

    void Invalidate() override { ++invalidates; }
    void InvalidateRect(const CRect& r) override { invalidRects.push_back(r); }
    void RepaintNow(const CRect& r) override { repaints.push_back(r); }

    void SuspendMarquee() override { ++marqueeSuspends; }
    void ResumeMarquee() override { ++marqueeResumes; }

    std::vector<OutlineSegment> GetMarqueeOutline() const override { return outline; }

    int MessageBox(const std::string& text, UINT type) override
    {
        // Text and type are stored at the same index, and the preset answer is returned at once
        // without a dialog.
        messages.push_back(text);
        messageTypes.push_back(type);
        return messageAnswer;
    }

    CPaintImage* image = nullptr;
    CPoint origin, scroll;
    float zoom = 1.0f;
    CRect clientRect{0, 0, 800, 600};
    bool capture = false;
    int releases = 0;
    std::vector<int> cursors;
    int waitDepth = 0;
    std::map<UINT, UINT> timers;
    ViewOverlay overlay;
    int invalidates = 0;
    std::vector<CRect> invalidRects;
    std::vector<CRect> repaints;
    int marqueeSuspends = 0, marqueeResumes = 0;
    std::vector<std::string> messages;
    std::vector<UINT> messageTypes;
    int messageAnswer = 1;
    std::vector<OutlineSegment> outline;
    CPoint scrollMax{100000, 100000};
    bool horzBar = true, vertBar = true;
    std::vector<std::pair<BOOL, CPoint>> zooms;
    int rulerRefreshes = 0;
    bool cursorInClient = true;
    std::vector<CPoint> textPoints;
};
