/*
 * Keeps tracking figures grouped by owner key and works out which area must be repainted when a
 * group changes. Each change updates the map first and then reports the affected bounds through
 * the callback, so a repaint started from there already sees the new figures.
 */
#include "tools/view_overlay.h"

#include <algorithm>

CRect OverlayItem::Bounds() const
{
    CRect r;
    if (kind == Rect || kind == Ellipse || kind == FillRect) {
        r.SetRect(std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
                  std::max(rect.top, rect.bottom));
    } else if (!points.empty()) {
        // A point covers one pixel and right/bottom are exclusive: (5,5) gives 5 to 6, and 4 to 7
        // after the margin.
        r.SetRect(points[0].x, points[0].y, points[0].x + 1, points[0].y + 1);
        for (const CPoint& p : points) {
            r.left = std::min(r.left, p.x);
            r.top = std::min(r.top, p.y);
            r.right = std::max(r.right, p.x + 1);
            r.bottom = std::max(r.bottom, p.y + 1);
        }
    } else {
        return {};
    }
    r.InflateRect(1, 1);
    return r;
}

static CRect BoundsOf(const std::vector<OverlayItem>& items)
{
    CRect all;
    for (const OverlayItem& item : items)
        all.UnionRect(all, item.Bounds());
    return all;
}

void ViewOverlay::Notify(const CRect& r)
{
    if (onChanged && !r.IsRectEmpty())
        onChanged(r);
}

void ViewOverlay::Set(const std::string& key, std::vector<OverlayItem> items)
{
    CRect dirty;
    auto it = m_items.find(key);
    // The old figures' area has to be repainted too, or they would stay on screen after moving.
    if (it != m_items.end())
        dirty = BoundsOf(it->second);
    dirty.UnionRect(dirty, BoundsOf(items));
    // An empty group is erased rather than stored, so Has and IsEmpty do not count it.
    if (items.empty())
        m_items.erase(key);
    else
        m_items[key] = std::move(items);
    Notify(dirty);
}

void ViewOverlay::Add(const std::string& key, OverlayItem item)
{
    CRect dirty = item.Bounds();
    m_items[key].push_back(std::move(item));
    Notify(dirty);
}

void ViewOverlay::Clear(const std::string& key)
{
    auto it = m_items.find(key);
    if (it == m_items.end())
        return;
    CRect dirty = BoundsOf(it->second);
    m_items.erase(it);
    Notify(dirty);
}

const std::vector<OverlayItem>* ViewOverlay::Get(const std::string& key) const
{
    auto it = m_items.find(key);
    return it == m_items.end() ? nullptr : &it->second;
}

CRect ViewOverlay::Bounds() const
{
    CRect all;
    for (const auto& [key, items] : m_items)
        all.UnionRect(all, BoundsOf(items));
    return all;
}
