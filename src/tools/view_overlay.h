// Tracking drawing over a view: rubber bands, crop and transform frames,
// ruler markers, crosshairs, guide previews, dragged outlines. Each owner
// keeps its figures under its own key and sets or clears them; the view
// paints them last with an inverting look. Where the old drawing inverted a
// figure twice to remove it, an owner here clears its key.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/wintypes.h"

struct OverlayItem {
    enum Kind {
        Line,      // points[0] to points[1], both ends drawn
        Polyline,  // open path through points
        Polygon,   // closed path through points
        Rect,      // outline of rect (right/bottom exclusive)
        Ellipse,   // outline of the ellipse inside rect
        FillRect,  // solid inverted rect (handles)
    };
    Kind kind = Line;
    std::vector<CPoint> points;
    CRect rect;
    // Drawn with the marching-ants pattern instead of a plain inversion.
    bool patterned = false;

    static OverlayItem MakeLine(CPoint a, CPoint b) { return {Line, {a, b}, {}, false}; }
    static OverlayItem MakeRect(const CRect& r) { return {Rect, {}, r, false}; }
    static OverlayItem MakeEllipse(const CRect& r) { return {Ellipse, {}, r, false}; }
    static OverlayItem MakeFillRect(const CRect& r) { return {FillRect, {}, r, false}; }
    static OverlayItem MakePolyline(std::vector<CPoint> pts) { return {Polyline, std::move(pts), {}, false}; }
    static OverlayItem MakePolygon(std::vector<CPoint> pts) { return {Polygon, std::move(pts), {}, false}; }

    // Pixels the item may touch (one pixel of margin for pens).
    CRect Bounds() const;
};

// Well-known owner keys; other owners may use their own strings.
namespace OverlayKey {
inline const std::string kTool = "tool";           // the current tool's feedback
inline const std::string kCrop = "crop";           // the crop frame
inline const std::string kTransform = "transform"; // the transform frame
inline const std::string kGuide = "guide";         // a guide being dragged
inline const std::string kRulerMarker = "ruler";   // cursor markers on a ruler
}

class ViewOverlay {
public:
    // Replaces the figures of one owner.
    void Set(const std::string& key, std::vector<OverlayItem> items);
    void Set(const std::string& key, OverlayItem item) { Set(key, std::vector<OverlayItem>{std::move(item)}); }
    // Adds one figure to an owner's figures.
    void Add(const std::string& key, OverlayItem item);
    void Clear(const std::string& key);

    bool Has(const std::string& key) const { return m_items.count(key) != 0; }
    bool IsEmpty() const { return m_items.empty(); }
    const std::vector<OverlayItem>* Get(const std::string& key) const;
    // Every owner's figures, in key order.
    const std::map<std::string, std::vector<OverlayItem>>& Items() const { return m_items; }
    // Union of the bounds of all figures (empty when none).
    CRect Bounds() const;

    // Called with the area that needs repainting after each change.
    std::function<void(const CRect&)> onChanged;

private:
    void Notify(const CRect& r);
    std::map<std::string, std::vector<OverlayItem>> m_items;
};
