// The geometry of a filter dialog's preview box: which window of the image is
// filtered and where it is painted, for a zoom factor stepped in single
// precision (the labels 459, 479 ... come from that float's drift). Per axis:
// D image size, S shown size, V view size (image pixels), O offset of the
// picture in the box, C centre of the view. The render window
// [C - V/2, C - V/2 + V) always lies inside [0, D): filters read the image's
// base bitmap and mask at those coordinates.
#pragma once

#include <string>

#include "platform/wintypes.h"

namespace filters {

class PreviewViewport {
public:
    // box: side of the square preview box; (left, top): its corner in the dialog.
    explicit PreviewViewport(int box = 150, int left = 10, int top = 10);

    // A new image: C at its middle, zoom 1 laid out by the zoom-in rule.
    void SetImageSize(int width, int height);

    // "+" and "-": false (nothing done) at the ends of the range.
    bool ZoomIn();
    bool ZoomOut();
    // A press on the zoom label: back to exactly 1.0 (false when it was already).
    bool ResetZoom();

    void LayoutZoomIn();
    void LayoutZoomOut();

    // Pan by drag, in dialog client coordinates.
    void BeginDrag(int x, int y);
    // False when nothing moved because the whole image is visible.
    bool DragTo(int x, int y);
    bool IsPannable() const { return m_w.S >= m_nBox || m_h.S >= m_nBox; }

    float Zoom() const { return m_fZoom; }
    // trunc(z x 100) and its "%u%%" text.
    unsigned ZoomPercent() const;
    std::string ZoomLabel() const;

    // The painted source (image pixels) and destination (dialog pixels).
    CRect SourceRect() const;
    CRect DestRect() const;
    // The window the filter renders: x, y, width, height.
    CRect RenderWindow() const; // left, top, right, bottom

    struct Axis {
        int D = 0, S = 0, V = 0, O = 0, C = 0;
    };
    const Axis& Width() const { return m_w; }
    const Axis& Height() const { return m_h; }
    int Box() const { return m_nBox; }

private:
    void AxisZoomIn(Axis& a) const;
    void AxisZoomOut(Axis& a) const;
    static void ClampCentre(Axis& a);
    int DragUnits(int v) const;

    int m_nBox;
    int m_nLeft;
    int m_nTop;
    float m_fZoom = 1.0f;
    Axis m_w, m_h;
    int m_nLastX = 0, m_nLastY = 0;
};

} // namespace filters
