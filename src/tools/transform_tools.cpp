/*
 * Five selection tools share one drag cycle here and differ mainly in the matrix each step builds.
 * A set-up call first records the floating selection's rectangle, corners and handles in the
 * image, in client pixels; a press copies those corners into the tool, each move rebuilds a matrix
 * from the unchanged start rectangle and redraws the outline, and the release writes the corners
 * back to the image. Pixels change only on a double-click, which records an undo step, resamples
 * the selection and takes the frame down. The frame state lives in the image, so it outlasts a
 * change of tool.
 */
#include "tools/transform_tools.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "image/global_colors.h"
#include "image/paint_image.h"
#include "image/undo.h"
#include "platform/message_sink.h"
#include "tools/tool_options.h"
#include "tools/view_overlay.h"

namespace {

const char kNoSelectionForTool[] = "영역 선택 도구를 이용하여 적용할 이미지 영역을 \n먼저 선택하십시오.";
const char kCannotTransform[] = "선택영역을 이 모양으로 변형할 수 없습니다.";

// A null image counts as having no floating selection, so callers can pass GetViewImage() results
// straight in.
bool HasFloating(const CPaintImage* image)
{
    return image && image->HasFloatingSelection() && image->m_bmpFloat.IsAllocated();
}

void FrameItems(std::vector<OverlayItem>& items, const CPoint c[4], const CRect handles[4])
{
    // Corners are stored top-left, top-right, bottom-left, bottom-right. Swapping the last two
    // walks the perimeter; in index order the outline would cross itself like a bow tie.
    items.push_back(OverlayItem::MakePolygon({c[0], c[1], c[3], c[2]}));
    for (int i = 0; i < 4; ++i)
        items.push_back(OverlayItem::MakeRect(handles[i]));
}

} // namespace

CRect FrameHandleRect(double x, double y)
{
    // The casts truncate toward zero, so squares are 10 pixels wide at positive positions (100.7
    // gives 95 to 105) but can lose a pixel across zero: 2.5 gives -2 to 7.
    return CRect(static_cast<int>(x - 5.0), static_cast<int>(y - 5.0), static_cast<int>(x + 5.0),
                 static_cast<int>(y + 5.0));
}

// A range test: it relies on the tool ids from resize to distortion being consecutive, with no
// other tool's id among them.
bool IsTransformTool(ToolId id) { return id >= TOOL_SEL_RESIZE && id <= TOOL_SEL_DISTORT; }

bool SetUpTransformFrame(ToolHost& view, CPaintImage& image)
{
    if (!HasFloating(&image)) {
        view.MessageBox(kNoSelectionMessage, MB_OK);
        return false;
    }
    // Client pixels depend on the zoom and scroll position at this moment; the stored frame is
    // fixed to them until the next set-up.
    const CRect r = view.ImageRectToClient(CRect(image.m_nFloatX, image.m_nFloatY, image.m_nFloatX + image.m_nFloatWidth,
                                                 image.m_nFloatY + image.m_nFloatHeight));
    image.m_rcFrameStart = r;
    const CPoint corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.left, r.bottom}, {r.right, r.bottom}};
    for (int i = 0; i < 4; ++i) {
        image.m_ptFrame[i] = corners[i];
        image.m_ptFrameStart[i] = corners[i];
        image.m_rcFrameHandle[i] = FrameHandleRect(corners[i].x, corners[i].y);
    }
    // Integer division drops the half pixel: 10 to 21 gives 11 / 2 + 10 = 15. The rotate tool
    // rounds its centre the same way.
    image.m_dFrameCenterX = (r.right - r.left) / 2 + r.left;
    image.m_dFrameCenterY = (r.bottom - r.top) / 2 + r.top;
    image.m_dFrameAngle = 0;
    image.m_dFrameSkewH = 0;
    image.m_dFrameSkewV = 0;
    image.m_bTransformFrame = TRUE;
    // A new number makes a matrix dragged on an earlier frame stale; the tools compare it with
    // m_nMatrixSetUp before committing.
    ++image.m_nFrameSetUps;
    ShowTransformFrame(view, image);
    return true;
}

void ShowTransformFrame(ToolHost& view, const CPaintImage& image)
{
    if (!image.m_bTransformFrame) {
        view.Overlay().Clear(OverlayKey::kTransform);
        return;
    }
    std::vector<OverlayItem> items;
    FrameItems(items, image.m_ptFrame, image.m_rcFrameHandle);
    view.Overlay().Set(OverlayKey::kTransform, std::move(items));
}

// ------------------------------------------------------------------ common

CRect CSelTransformTool::FrameRect() const { return m_pImage ? m_pImage->m_rcFrameStart : CRect(); }

// Starts from the start rectangle each time, not from the last corners, so rounding does not build
// up over a long drag.
void CSelTransformTool::CornersFrom(const TransformMatrix& m)
{
    const CRect f = FrameRect();
    const double xs[4] = {double(f.left), double(f.right), double(f.left), double(f.right)};
    const double ys[4] = {double(f.top), double(f.top), double(f.bottom), double(f.bottom)};
    for (int i = 0; i < 4; ++i)
        MatrixTransformPoint(m, xs[i], ys[i], &m_ptCorner[i].x, &m_ptCorner[i].y);
}

void CSelTransformTool::ShowFrame(ToolHost* view)
{
    CPoint c[4];
    CRect h[4];
    for (int i = 0; i < 4; ++i) {
        c[i] = {static_cast<int>(m_ptCorner[i].x), static_cast<int>(m_ptCorner[i].y)};
        h[i] = FrameHandleRect(m_ptCorner[i].x, m_ptCorner[i].y);
    }
    std::vector<OverlayItem> items;
    FrameItems(items, c, h);
    view->Overlay().Set(OverlayKey::kTransform, std::move(items));
}

void CSelTransformTool::OnLButtonDown(ToolHost* view, UINT nFlags, CPoint point)
{
    CPaintTool::OnLButtonDown(view, nFlags, point);
    CPaintImage* image = view ? view->GetViewImage() : nullptr;
    if (!image) {
        m_bButtonDown = 0;
        return;
    }
    // Set before LoadSkew, which reads the skew through this pointer.
    m_pImage = image;
    m_nImageWidth = image->m_nWidth;
    m_nImageHeight = image->m_nHeight;
    if (!HasFloating(image)) {
        view->MessageBox(kNoSelectionForTool, MB_OK);
        return;
    }
    m_bButtonDown = 1;
    m_pView = view;
    m_ptPrevious = point;
    for (int i = 0; i < 4; ++i) {
        // The image keeps whole pixels, so each press resumes from the truncated corners of the
        // last release.
        m_ptCorner[i] = {double(image->m_ptFrame[i].x), double(image->m_ptFrame[i].y)};
        m_ptDrag[i] = m_ptCorner[i];
    }
    LoadSkew();
    m_nHandle = 0;
    for (int i = 0; i < 4; ++i) {
        if (image->m_rcFrameHandle[i].PtInRect(point)) {
            // The first handle containing the point wins when small frames make them overlap. For
            // rotation, where the corner makes no difference, every handle becomes 1, the only
            // value OnMouseMove then accepts.
            m_nHandle = AnyHandleRotates() ? 1 : i + 1;
            break;
        }
    }
}

void CSelTransformTool::OnMouseMove(ToolHost* view, UINT nFlags, CPoint point)
{
    // Back from another tool (the hand while Space is held): show the frame again.
    if (!m_bButtonDown && view) {
        const CPaintImage* image = view->GetViewImage();
        if (image && image->m_bTransformFrame && !view->Overlay().Has(OverlayKey::kTransform))
            ShowTransformFrame(*view, *image);
    }
    // A drag belongs to the view that took the press; moves reported by another view would carry
    // coordinates of a different client area.
    if (!m_bButtonDown || !(nFlags & MK_LBUTTON) || view != m_pView)
        return;
    m_ptCurrent = point;
    if (m_nHandle == 0 || (AnyHandleRotates() && m_nHandle != 1))
        return;
    const int dx = m_ptCurrent.x - m_ptPrevious.x, dy = m_ptCurrent.y - m_ptPrevious.y;
    if (!DragStep(view, dx, dy))
        return; // refused: the frame stays as it was
    // Stamps the matrix with the frame it was dragged on, so CommitMatrix can tell it from one
    // left over from an earlier set-up.
    m_nMatrixSetUp = m_pImage->m_nFrameSetUps;
    ShowFrame(view);
    // Reached only after an accepted step. When a step of 10 is refused and the pointer moves 5
    // more, the next step gets 15, so the corner catches up with the pointer.
    m_ptPrevious = m_ptCurrent;
}

void CSelTransformTool::OnLButtonUp(ToolHost* view, UINT nFlags, CPoint point)
{
    CPaintTool::OnLButtonUp(view, nFlags, point);
    if (!m_bButtonDown)
        return;
    m_bButtonDown = 0;
    m_pView = nullptr;
    if (!m_pImage)
        return;
    // Must run while m_pImage still points to the dragged image; only the skew tools store
    // anything.
    StoreSkew();
    for (int i = 0; i < 4; ++i) {
        m_pImage->m_ptFrame[i] = {static_cast<int>(m_ptCorner[i].x), static_cast<int>(m_ptCorner[i].y)};
        m_pImage->m_rcFrameHandle[i] = FrameHandleRect(m_ptCorner[i].x, m_ptCorner[i].y);
    }
}

// Used by all the tools but distortion, and never refuses. The matrix was built in client pixels,
// but its scale, angle or shear ratio does not depend on the zoom, and the position is passed
// separately by the double-click.
bool CSelTransformTool::CommitMatrix(ToolHost*, TransformMatrix& out) const
{
    // A matrix dragged on an earlier frame does not apply to this one.
    if (m_pImage && m_pImage->m_nFrameSetUps == m_nMatrixSetUp)
        out = m_mxTransform;
    else
        MatrixIdentity(out);
    return true;
}

void CSelTransformTool::OnLButtonDblClk(ToolHost* view, UINT, CPoint)
{
    CPaintImage* image = view ? view->GetViewImage() : nullptr;
    // Only a frame that is shown commits: a second double-click would
    // otherwise commit the identity again.
    if (!image || !HasFloating(image) || !image->m_bTransformFrame)
        return;
    // Set again here because the distortion tool's CommitMatrix reads the image through this
    // pointer without a null check.
    m_pImage = image;
    m_nImageWidth = image->m_nWidth;
    m_nImageHeight = image->m_nHeight;
    view->Overlay().Clear(OverlayKey::kTransform);
    TransformMatrix m;
    // Both lambdas report failure by throwing, and the same exception stands for a refused shape
    // as for exhausted memory.
    const auto record = [&] {
        if (!SaveUndoBitmap(image, m_nUndoCode))
            throw std::bad_alloc();
    };
    const auto transform = [&] {
        // After a rotation or skew any corner can be the leftmost or topmost. Corners (50,10),
        // (90,50), (10,50), (50,90) give (10,10), the top-left of their bounding box, which is
        // where the result is placed.
        int minX = image->m_ptFrame[0].x, minY = image->m_ptFrame[0].y;
        for (const CPoint& c : image->m_ptFrame) {
            minX = std::min(minX, c.x);
            minY = std::min(minY, c.y);
        }
        const CPoint at = view->ClientToImage({minX, minY});
        const ToolOptionValues& options = CurrentToolOptions();
        if (!TransformFloatingSelection(*image, m, at.x, at.y, g_crBackground(),
                                        options.GetValue({"Move", "Keep"}) != 0,
                                        options.GetValue({"Move", "Opacity"})))
            throw std::bad_alloc(); // refused, nothing changed: the step goes too
    };
    // CommitMatrix must come first: it fills m, which the transform lambda holds by reference. If
    // it refuses, RunRecorded is not called and no undo step is started.
    const bool done = CommitMatrix(view, m) && RunRecorded(*image, record, transform);
    if (!done)
        view->MessageBox(kCannotTransform, MB_OK | MB_ICONWARNING);
    // The frame goes away whether or not the commit succeeded, and the angle and skews return to 0
    // with it; another double-click does nothing until a new set-up.
    m_nHandle = 0;
    MatrixIdentity(m_mxTransform);
    image->m_dFrameAngle = 0;
    image->m_dFrameSkewH = 0;
    image->m_dFrameSkewV = 0;
    image->m_bTransformFrame = FALSE;
    view->Invalidate();
}

void CSelTransformTool::Deactivate()
{
    // Ends an open drag as if the button were released at the last point, so the corners and skew
    // shown so far are kept in the image.
    if (m_bButtonDown && m_pView)
        OnLButtonUp(m_pView, 0, m_ptCurrent);
    m_bButtonDown = 0;
    m_pView = nullptr;
}

// ------------------------------------------------------------------ resize

bool CSelResizeTool::DragStep(ToolHost*, int dx, int dy)
{
    // Two opposite corners describe the whole box; the other two handles each move one coordinate
    // of both, so handle 2 changes br.x and tl.y.
    PointD& tl = m_ptDrag[0];
    PointD& br = m_ptDrag[3];
    switch (m_nHandle) {
    case 1:
        tl.x += dx;
        tl.y += dy;
        // The dragged side stops one pixel short of the opposite one: tl.x at 205 with br.x at 200
        // becomes 199. The box cannot flip or reach zero size, which would leave the matrix
        // without an inverse.
        if (tl.x >= br.x)
            tl.x = br.x - 1;
        if (tl.y >= br.y)
            tl.y = br.y - 1;
        break;
    case 2:
        br.x += dx;
        tl.y += dy;
        if (br.x <= tl.x)
            br.x = tl.x + 1;
        if (tl.y >= br.y)
            tl.y = br.y - 1;
        break;
    case 3:
        tl.x += dx;
        br.y += dy;
        if (tl.x >= br.x)
            tl.x = br.x - 1;
        if (br.y <= tl.y)
            br.y = tl.y + 1;
        break;
    default:
        br.x += dx;
        br.y += dy;
        if (br.x <= tl.x)
            br.x = tl.x + 1;
        if (br.y <= tl.y)
            br.y = tl.y + 1;
        break;
    }
    const CRect f = FrameRect();
    // The scale is measured against the start rectangle, not the previous step; an empty side uses
    // 1 to avoid dividing by zero.
    const double sx = f.right != f.left ? (br.x - tl.x) / (f.right - f.left) : 1.0;
    const double sy = f.bottom != f.top ? (br.y - tl.y) / (f.bottom - f.top) : 1.0;
    // The corner opposite the handle stays put: fp is its place in the start rectangle, a its
    // place in the current box. With a frame from 100 to 200 and handle 4 pulled 50 to the right,
    // sx is 1.5 and x = 200 maps to (200 - 100) * 1.5 + 100 = 250.
    PointD a, fp;
    switch (m_nHandle) {
    case 1: a = br, fp = {double(f.right), double(f.bottom)}; break;
    case 2: a = {tl.x, br.y}, fp = {double(f.left), double(f.bottom)}; break;
    case 3: a = {br.x, tl.y}, fp = {double(f.right), double(f.top)}; break;
    default: a = tl, fp = {double(f.left), double(f.top)}; break;
    }
    TransformMatrix m;
    MatrixTranslate(m, -fp.x, -fp.y);
    MatrixScale(m, sx, sy);
    MatrixTranslate(m, a.x, a.y);
    m_mxTransform = m;
    CornersFrom(m);
    return true;
}

// ------------------------------------------------------------------ rotate

bool CSelRotateTool::DragStep(ToolHost*, int, int)
{
    const CRect f = FrameRect();
    const double cx = f.left + (f.right - f.left) / 2, cy = f.top + (f.bottom - f.top) / 2;
    // Subtracting y from cy turns the y-down screen into the y-up plane atan2 expects. Previous
    // minus current then makes clockwise positive, as MatrixRotate wants: from right of the centre
    // to straight below it gives 0 - (-1.57) = 1.57.
    double a1 = std::atan2(cy - m_ptCurrent.y, m_ptCurrent.x - cx);
    const double a2 = std::atan2(cy - m_ptPrevious.y, m_ptPrevious.x - cx);
    double delta = a2 - a1;
    // The angle jumps between 3.14 and -3.14 left of the centre. With a2 = 3.1 and a1 = -3.1 the
    // raw difference is 6.2; moving a1 to 3.18 gives the real small step of -0.08.
    if (delta > 3.14 || delta < -3.14) {
        a1 = a1 < 0 ? a1 + 6.28 : a1 - 6.28;
        delta = a2 - a1;
    }
    // A reference into the image: the angle accumulates there at every step, so a later press
    // continues the turn without any load or store.
    double& angle = m_pImage->m_dFrameAngle;
    angle += delta;
    if (angle < -3.14)
        angle += 6.28;
    else if (angle > 3.14)
        angle -= 6.28;
    TransformMatrix m;
    MatrixTranslate(m, -cx, -cy);
    MatrixRotate(m, angle);
    MatrixTranslate(m, cx, cy);
    m_mxTransform = m;
    CornersFrom(m);
    return true;
}

// ------------------------------------------------------------------ skews

void CSelSkewHTool::LoadSkew() { m_dSkew = m_pImage->m_dFrameSkewH; }
// Called at the end of a drag; the next press loads the value again and continues the same skew.
void CSelSkewHTool::StoreSkew() { m_pImage->m_dFrameSkewH = m_dSkew; }
void CSelSkewVTool::LoadSkew() { m_dSkew = m_pImage->m_dFrameSkewV; }
void CSelSkewVTool::StoreSkew() { m_pImage->m_dFrameSkewV = m_dSkew; }

bool CSelSkewHTool::DragStep(ToolHost*, int dx, int)
{
    // The shear is taken about the centre, so the top and bottom edges move in opposite
    // directions. Flipping the sign for the top handles makes the grabbed edge follow the pointer.
    if (m_nHandle == 1 || m_nHandle == 2)
        m_dSkew -= dx;
    else
        m_dSkew += dx;
    const CRect f = FrameRect();
    const double cx = (f.left + f.right) / 2.0, cy = (f.top + f.bottom) / 2.0;
    const double h = f.bottom - f.top != 0 ? double(f.bottom - f.top) : 1.0;
    TransformMatrix m;
    MatrixTranslate(m, -cx, -cy);
    // With a height of 100 and a skew of 20 the amount is 0.2: the edges, 50 from the centre,
    // shift 10 each way, 20 relative to each other.
    MatrixXShear(m, m_dSkew / h);
    MatrixTranslate(m, cx, cy);
    m_mxTransform = m;
    CornersFrom(m);
    return true;
}

bool CSelSkewVTool::DragStep(ToolHost*, int, int dy)
{
    // Handles 1 and 3 are the left corners, which move opposite to the right ones in a vertical
    // shear.
    if (m_nHandle == 1 || m_nHandle == 3)
        m_dSkew -= dy;
    else
        m_dSkew += dy;
    const CRect f = FrameRect();
    const double cx = (f.left + f.right) / 2.0, cy = (f.top + f.bottom) / 2.0;
    const double h = f.bottom - f.top != 0 ? double(f.bottom - f.top) : 1.0;
    TransformMatrix m;
    MatrixTranslate(m, -cx, -cy);
    MatrixYShear(m, m_dSkew / h);
    MatrixTranslate(m, cx, cy);
    m_mxTransform = m;
    CornersFrom(m);
    return true;
}

// ------------------------------------------------------------------ distortion

bool CSelDistortTool::FindTransform(TransformMatrix& out) const
{
    const double x[4] = {m_ptDrag[0].x, m_ptDrag[1].x, m_ptDrag[2].x, m_ptDrag[3].x};
    const double y[4] = {m_ptDrag[0].y, m_ptDrag[1].y, m_ptDrag[2].y, m_ptDrag[3].y};
    return QuadToMatrix(x, y, out);
}

bool CSelDistortTool::DragStep(ToolHost*, int dx, int dy)
{
    // OnMouseMove has already turned away handle 0, so the index is 0 to 3.
    const int i = m_nHandle - 1;
    const PointD before = m_ptDrag[i];
    m_ptDrag[i].x += dx;
    m_ptDrag[i].y += dy;
    TransformMatrix a;
    if (!FindTransform(a)) {
        // Three corners on a line: no shape to show; keep the last one.
        m_ptDrag[i] = before;
        return false;
    }
    // The image's copy of the corner moves only with an accepted step, because CommitMatrix builds
    // the final shape from these points.
    m_pImage->m_ptFrameStart[i].x += dx;
    m_pImage->m_ptFrameStart[i].y += dy;
    const CRect f = FrameRect();
    const double sx = f.right != f.left ? 1.0 / (f.right - f.left) : 1.0;
    const double sy = f.bottom != f.top ? 1.0 / (f.bottom - f.top) : 1.0;
    TransformMatrix m;
    // The frame is first reduced to the unit square, then a spreads that over the quadrilateral.
    // For a frame from 100 to 300, x = 300 becomes 200 and then 1, the square's right edge.
    MatrixTranslate(m, -f.left, -f.top);
    MatrixScale(m, sx, sy);
    MatrixMultiply(a, m);
    m_mxPreview = m;
    CornersFrom(m);
    return true;
}

bool CSelDistortTool::CommitMatrix(ToolHost* view, TransformMatrix& out) const
{
    // In the selection's own pixels onto the quadrilateral in image pixels,
    // so that the committed shape is the one shown at any zoom.
    const CPaintImage* image = m_pImage;
    const int fw = image->m_bmpFloat.GetWidth(), fh = image->m_bmpFloat.GetHeight();
    double x[4], y[4];
    for (int i = 0; i < 4; ++i) {
        // Corners are converted to whole image pixels, so a shape accepted on screen can still be
        // refused here if three of them fall on one line.
        const CPoint p = view->ClientToImage(image->m_ptFrameStart[i]);
        x[i] = p.x;
        y[i] = p.y;
    }
    TransformMatrix quad;
    if (fw <= 0 || fh <= 0 || !QuadToMatrix(x, y, quad))
        return false;
    TransformMatrix m;
    // Pixel coordinates are divided by the bitmap's size to reach the unit square: x = 200 in a
    // 200 pixel wide selection becomes 1.
    MatrixScale(m, 1.0 / fw, 1.0 / fh);
    MatrixMultiply(quad, m);
    out = m;
    return true;
}
