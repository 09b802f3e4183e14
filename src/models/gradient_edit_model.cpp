/*
 * Turns presses, moves and commands into changes of one gradient and of the list it may belong to.
 * Mouse methods shift the dialog x to the bar, ask HitTest what lies there, then select, drag,
 * split or merge, and return a mask of what changed. m_nDragMode, m_nSegment and m_nBoundary carry
 * a gesture and the selection from call to call. StartUp has to run first, because the other
 * methods use m_pGradient without a null test. Gradients are shared pointers, so an edit shows in
 * the list and to any other holder.
 */
#include "models/gradient_edit_model.h"

#include <algorithm>
#include <cmath>

#include "models/gradient_file.h"
#include "string_ids.h"

namespace {

// The same limit below which ColorAt treats a segment as having no width.
constexpr double kMinGap = 0.00001;

// Mouse areas of the handle bar, left and top inside, right and bottom outside.
bool In(int x, int y, int l, int t, int r, int b) { return x >= l && x < r && y >= t && y < b; }

// The pointer held between two bar x values, the lower bound tested first.
int HoldX(int x, int lo, int hi) { return x < lo ? lo : x > hi ? hi : x; }

// Keeps a handle strictly between its neighbours. If they lie closer than two gaps the lower bound
// wins.
double ClampGap(double p, double lo, double hi)
{
    if (p < lo + kMinGap)
        return lo + kMinGap;
    if (p > hi - kMinGap)
        return hi - kMinGap;
    return p;
}

} // namespace

// The bar has 450 columns, 0 to 449, and the position is rounded to the nearest: 0.5 gives 225.
// Column to position and back returns the same column, but a position loses its fraction on the
// way.
int GradientPosToX(double p) { return static_cast<int>(std::floor(449.0 * p + 0.5)); }

double GradientXToPos(int x) { return x / 449.0; }

void GradientEditModel::StartUp(const std::string& path, std::shared_ptr<Gradient> callerGradient, int index)
{
    GradientList gradients;
    // The result is not tested: after a failed read the editor starts with whatever the list
    // holds, and the overload below still supplies a gradient.
    if (!path.empty())
        ReadGradientFile(path, gradients);
    StartUp(std::move(gradients), std::move(callerGradient), index);
}

void GradientEditModel::StartUp(GradientList gradients, std::shared_ptr<Gradient> callerGradient, int index)
{
    m_listGradients = std::move(gradients);
    // A caller without a gradient (its file was unreadable) still gets one to edit.
    if (!callerGradient)
        callerGradient = m_listGradients.empty() ? Gradient::MakeDefault() : m_listGradients.front();
    // Gives an empty gradient one default segment, in the caller's own object, since later code
    // takes the last segment without asking.
    if (callerGradient->segments.empty())
        callerGradient->segments.emplace_back();
    m_pGradient = std::move(callerGradient);
    m_nIndex = index;
    m_nDragMode = kIdle;
    m_nBoundary = -1;
}

// A boundary index runs from 0 to Count, where Count stands for the right end. That end has no
// segment to its right, so its position comes from the last segment's right.
int GradientEditModel::HandleX(const GradientHit& hit) const
{
    const Gradient& g = *m_pGradient;
    if (hit.kind == GradientHit::Midpoint)
        return GradientPosToX(g.segments[hit.index].middle);
    if (hit.index >= g.Count())
        return GradientPosToX(g.segments.back().right);
    return GradientPosToX(g.segments[hit.index].left);
}

// Takes x relative to the bar, already shifted by the caller, but y in dialog coordinates. The
// nearest handle is found first, then its triangular zone is tested: at y = 288 half is 7, so 15
// columns count as a hit.
GradientHit GradientEditModel::HitTest(int x, int y) const
{
    const Gradient& g = *m_pGradient;
    const double p = GradientXToPos(x);
    int seg, kind;
    g.NearestHandle(p, &seg, &kind);
    GradientHit handle;
    if (g.Count() > 0) {
        handle.kind = kind == 2 ? GradientHit::Midpoint : GradientHit::Boundary;
        handle.index = seg < 0 ? g.Count() : seg;
        // The zone widens downward from the tip: nothing on the top row.
        const int hx = HandleX(handle), half = (y - 274) / 2;
        if (hx - half <= x && x <= hx + half)
            return handle;
    }
    // A miss still carries the segment under the pointer, or -1; LeftPress uses it to know what to
    // split.
    return {GradientHit::None, g.SegmentAt(p)};
}

// Picks the handle nearest the last pointer x, at whatever distance, with the same index rules as
// HitTest.
GradientHit GradientEditModel::TopHandle() const
{
    const Gradient& g = *m_pGradient;
    const double p = std::clamp(GradientXToPos(m_nLastX - 5), 0.0, 1.0);
    int seg, kind;
    g.NearestHandle(p, &seg, &kind);
    if (g.Count() == 0)
        return {};
    if (kind == 2)
        return {GradientHit::Midpoint, seg};
    return {GradientHit::Boundary, seg < 0 ? g.Count() : seg};
}

unsigned GradientEditModel::LeftPress(int mx, int my)
{
    // A press is ignored until the previous gesture is over, a missed one included.
    if (m_nDragMode != kIdle || !In(mx, my, 5, 272, 460, 289))
        return kNothing;
    m_nLastX = mx;
    const GradientHit hit = HitTest(mx - 10, my);
    const int n = m_pGradient->Count();
    switch (hit.kind) {
    case GradientHit::Boundary:
        // The two ends are selected but never dragged. An inner boundary pressed at x 10 to 20 is
        // also only selected, and from x 450 on the right end is selected whichever boundary was
        // hit.
        if (hit.index == 0 || (hit.index < n && mx >= 10 && mx <= 20)) {
            Select(hit.index);
        } else if (hit.index == n || mx >= 450) {
            Select(n);
        } else {
            Select(hit.index);
            m_nSegment = hit.index;
            m_nDragMode = kDragBoundary;
        }
        return kSelection | kHandles | kCapture;
    case GradientHit::Midpoint:
        m_nSegment = hit.index;
        m_nDragMode = kDragMidpoint;
        ClearSelection();
        return kSelection | kHandles | kCapture;
    case GradientHit::None: break;
    }
    // Off the handles: split, unless too near a handle.
    m_nDragMode = kMissed;
    ClearSelection();
    const int s = hit.index;
    if (s < 0 || s >= n)
        return kSelection;
    const GradientSegment& seg = m_pGradient->segments[s];
    const int xl = GradientPosToX(seg.left), xm = GradientPosToX(seg.middle), xr = GradientPosToX(seg.right);
    // The press must lie more than 15 pixels right of the left end and before the midpoint, or
    // more than 15 right of the midpoint and before the right end. For the default segment, with
    // handles at 0, 225 and 449, that is x 16 to 224 or 241 to 448.
    const bool split = (mx <= xm + 5 && xl + 15 < mx && mx < xm) || (mx > xm + 5 && xm + 15 < mx && mx < xr);
    if (!split)
        return kSelection; // mode 3 lasts until the next release
    // Taking 13 off after a margin of 15 leaves the cut about 3 pixels right of the left end or
    // midpoint, so neither part is created without width.
    Split(s, GradientXToPos(mx - 13));
    m_nDragMode = kIdle;
    return kGradient | kSelection | kCapture;
}

unsigned GradientEditModel::MouseMove(int mx, int my)
{
    // The area reaches far above and below the bar, so a drag goes on when the pointer strays
    // vertically.
    if (mx == m_nLastX || !In(mx, my, 20, -728, 460, 1289))
        return kNothing;
    m_nLastX = mx;
    if (m_nDragMode == kDragBoundary || m_nDragMode == kDragMidpoint) {
        // Together with the 5 that DragHandle takes off, the handle sits 12 pixels left of the
        // dialog x.
        DragHandle(mx - 7);
        return kGradient;
    }
    return kHandles;
}

unsigned GradientEditModel::SelectNextBoundary(int dir)
{
    if (m_nDragMode != kIdle || m_pGradient->Count() == 0)
        return kNothing;
    // With nothing selected the first step goes to boundary 0 in either direction; after that it
    // stops at the ends.
    const int b = HasSelection() ? std::clamp(m_nBoundary + dir, 0, m_pGradient->Count()) : 0;
    if (b == m_nBoundary)
        return kNothing;
    Select(b);
    return kSelection | kHandles;
}

unsigned GradientEditModel::MoveSelectedBoundary(int d)
{
    if (m_nDragMode != kIdle || !HasSelection() || m_nBoundary == 0 || m_nBoundary >= m_pGradient->Count())
        return kNothing;
    // A reference, so that seg.left can be compared after the move; DragHandle does not resize the
    // list.
    const GradientSegment& seg = m_pGradient->segments[static_cast<std::size_t>(m_nBoundary)];
    const double before = seg.left;
    m_nSegment = m_nBoundary;
    // Borrows the drag mode so that a key step obeys the same limits as the mouse. A handle at
    // column 100 with d = 1 passes 106, and DragHandle stores column 101.
    m_nDragMode = kDragBoundary;
    // A drag reads its x five pixels right of the handle's.
    DragHandle(GradientPosToX(seg.left) + 5 + d);
    m_nDragMode = kIdle;
    return seg.left != before ? kGradient | kHandles : kNothing;
}

void GradientEditModel::DragHandle(int x)
{
    Gradient& g = *m_pGradient;
    const int s = m_nSegment;
    if (s < 0 || s >= g.Count())
        return;
    GradientSegment& seg = g.segments[s];
    if (m_nDragMode == kDragBoundary) {
        if (s == 0)
            return; // the ends do not move
        GradientSegment& q = g.segments[s - 1];
        // The limits are in pointer columns, 5 to the right of the handle's. With midpoints at 100
        // and 300 the pointer is held to 110..300 and the boundary to 105..295. When the midpoints
        // are crowded these limits can cross, and ClampGap then keeps the order.
        const int lo = GradientPosToX(q.middle) + 10, hi = GradientPosToX(seg.middle);
        const int xx = HoldX(x, lo, hi);
        const double v = ClampGap(GradientXToPos(xx - 5), q.middle, seg.middle);
        // One boundary is stored twice, as this segment's left and its neighbour's right; both
        // must move or a gap or overlap opens.
        seg.left = q.right = v;
    } else if (m_nDragMode == kDragMidpoint) {
        const int lo = GradientPosToX(seg.left) + 10, hi = GradientPosToX(seg.right);
        const int xx = HoldX(x, lo, hi);
        seg.middle = ClampGap(GradientXToPos(xx - 5), seg.left, seg.right);
    }
}

bool GradientEditModel::Split(int s, double p)
{
    Gradient& g = *m_pGradient;
    if (s < 0 || s >= g.Count())
        return false;
    double r, gr, b, a;
    // Read before any segment changes, so that the cut takes the colour shown there until now.
    g.ColorAt(p, &r, &gr, &b, &a);
    GradientSegment& seg = g.segments[s];
    GradientSegment n = seg;
    n.left = p;
    n.right = seg.right;
    // The part holding the old midpoint keeps it and the other is centred. Cutting 0, 0.5, 1 at
    // 0.3 gives 0, 0.15, 0.3 and 0.3, 0.5, 1; cutting at 0.8 gives 0, 0.5, 0.8 and 0.8, 0.9, 1.
    if (p <= seg.middle) {
        n.middle = seg.middle;
        seg.right = p;
        seg.middle = (seg.left + seg.right) / 2;
    } else {
        // Needs the old right end, so it comes before seg.right is overwritten.
        n.middle = (seg.right + p) / 2;
        seg.right = p;
    }
    // The new right part keeps the old right end; both meet at the colour p had.
    n.r0 = seg.r1 = r;
    n.g0 = seg.g1 = gr;
    n.b0 = seg.b1 = b;
    n.a0 = seg.a1 = a;
    // The insertion may move the storage, so seg must not be used after it.
    g.segments.insert(g.segments.begin() + s + 1, n);
    // Selects the left boundary of the segment that was cut, not the new boundary s + 1.
    Select(s);
    return true;
}

unsigned GradientEditModel::RightPress(int mx, int my)
{
    if (m_nDragMode != kIdle || !In(mx, my, 20, 272, 460, 289) || mx >= 450)
        return kNothing;
    m_nLastX = mx;
    const GradientHit hit = HitTest(mx - 7, my);
    // Merge refuses the two ends, so a right press there changes nothing in the gradient.
    if (hit.kind != GradientHit::Boundary || !Merge(hit.index))
        return kHandles;
    return kGradient | kSelection;
}

// Removes the segment right of the boundary and stretches the left one over it. With segments
// 0..0.3, 0.3..0.6 and 0.6..1, merging at 1 leaves 0..0.6 with its midpoint at 0.3, and 0.6..1.
bool GradientEditModel::Merge(int boundary)
{
    Gradient& g = *m_pGradient;
    const int n = g.Count();
    if (boundary <= 0 || boundary >= n)
        return false;
    GradientSegment& q = g.segments[boundary - 1];
    const GradientSegment& s = g.segments[boundary];
    // The merged segment ends where the removed one ended, in the colour
    // that lies there.
    const GradientSegment* from = &s;
    bool fromLeft = false;
    if (boundary + 1 < n) {
        from = &g.segments[boundary + 1];
        fromLeft = true;
    }
    q.right = fromLeft ? from->left : from->right;
    q.r1 = fromLeft ? from->r0 : from->r1;
    q.g1 = fromLeft ? from->g0 : from->g1;
    q.b1 = fromLeft ? from->b0 : from->b1;
    q.a1 = fromLeft ? from->a0 : from->a1;
    q.middle = (q.left + q.right) / 2;
    // Everything is copied out before this point because q, s and from refer into the list being
    // shortened.
    g.segments.erase(g.segments.begin() + boundary);
    // The boundaries to the right have moved down by one, so a kept number could mean another
    // handle.
    ClearSelection();
    m_nDragMode = kIdle;
    return true;
}

// Returns 0 to Count, the range SetBoundaryColor accepts, or -1 off the boundaries; midpoints have
// no colour of their own.
int GradientEditModel::BoundaryAtDoubleClick(int mx, int my) const
{
    if (!In(mx, my, 10, 272, 470, 290))
        return -1;
    const GradientHit hit = HitTest(mx - 12, my);
    return hit.kind == GradientHit::Boundary ? hit.index : -1;
}

// Writes the colour on both sides of the boundary so that no step appears there; an end has only
// one side. Opacity is left as it is.
bool GradientEditModel::SetBoundaryColor(int boundary, COLORREF color)
{
    Gradient& g = *m_pGradient;
    const int n = g.Count();
    if (boundary < 0 || boundary > n || n == 0)
        return false;
    const double r = GetRValue(color) / 255.0, gr = GetGValue(color) / 255.0, b = GetBValue(color) / 255.0;
    if (boundary < n) {
        GradientSegment& s = g.segments[boundary];
        s.r0 = r;
        s.g0 = gr;
        s.b0 = b;
    }
    if (boundary > 0) {
        GradientSegment& q = g.segments[boundary - 1];
        q.r1 = r;
        q.g1 = gr;
        q.b1 = b;
    }
    return true;
}

int GradientEditModel::SelectedOpacityPercent() const
{
    if (!HasSelection())
        return 0;
    const Gradient& g = *m_pGradient;
    // A boundary's opacity is read from the segment to its right; only the right end has to use
    // the last segment's a1.
    const double a = m_nBoundary == g.Count() ? g.segments.back().a1 : g.segments[m_nBoundary].a0;
    // Truncated, but 0.29 must not read back as 28.
    return static_cast<int>(std::floor(a * 100.0 + 1e-9));
}

// Like the colour, the opacity goes to both sides of the selected boundary, after being held to
// 0..100.
bool GradientEditModel::ApplyOpacityPercent(int percent)
{
    if (!HasSelection())
        return false;
    Gradient& g = *m_pGradient;
    const double o = std::clamp(percent, 0, 100) / 100.0;
    const int n = g.Count();
    if (m_nBoundary < n)
        g.segments[m_nBoundary].a0 = o;
    if (m_nBoundary > 0)
        g.segments[m_nBoundary - 1].a1 = o;
    return true;
}

// Setting the gradient that is already current keeps its selection and any drag. The pointer must
// not be null.
void GradientEditModel::SetCurrent(std::shared_ptr<Gradient> g)
{
    // The opacity field must not go on editing a gradient no longer shown.
    if (g != m_pGradient) {
        ClearSelection();
        m_nDragMode = kIdle;
    }
    m_pGradient = std::move(g);
}

bool GradientEditModel::SelectGradient(int i)
{
    if (!IsEntry(i))
        return false;
    m_nIndex = i;
    SetCurrent(m_listGradients[i]);
    return true;
}

GradientEditModel::LoadResult GradientEditModel::Load(const std::string& path)
{
    // Reads into a separate list, so a failed load leaves the present gradients and selection
    // untouched.
    GradientList read;
    if (!ReadGradientFile(path, read))
        return kUnreadable;
    return Adopt(std::move(read));
}

GradientEditModel::LoadResult GradientEditModel::Adopt(GradientList read)
{
    if (read.empty())
        return kNoGradient;
    // The old gradients stay alive for whoever holds them.
    m_listGradients = std::move(read);
    m_nIndex = 0;
    SetCurrent(m_listGradients.front());
    return kLoaded;
}

// Writes the list only; the current gradient is saved just when the list holds it.
bool GradientEditModel::Save(const std::string& path) const { return WriteGradientFile(path, m_listGradients); }

std::string GradientEditModel::FileText() const { return FormatGradients(m_listGradients); }

void GradientEditModel::New(const std::string& nameUtf8)
{
    // Starts from a full copy of the current gradient, segments included, so editing the new one
    // leaves the old one alone. The list and m_pGradient then share the new object.
    auto g = std::make_shared<Gradient>(*m_pGradient);
    g->SetDisplayName(nameUtf8);
    m_listGradients.push_back(g);
    SetCurrent(std::move(g));
    m_nIndex = Count() - 1;
}

UINT GradientEditModel::Copy()
{
    // Copy, Delete and CanRename return 0 when they succeed, otherwise the string id of a message.
    if (!IsEntry(m_nIndex))
        return IDS_GRADIENT_SELECT_TO_COPY;
    auto copy = std::make_shared<Gradient>(*m_listGradients[m_nIndex]);
    m_listGradients.insert(m_listGradients.begin() + m_nIndex + 1, std::move(copy));
    ++m_nIndex;
    return 0;
}

UINT GradientEditModel::Delete()
{
    // The last remaining gradient cannot be deleted, so there is one left to make current below.
    if (Count() <= 1 || !IsEntry(m_nIndex))
        return IDS_GRADIENT_SELECT_TO_DELETE;
    m_listGradients.erase(m_listGradients.begin() + m_nIndex);
    // Only deleting the last entry needs a step back: with three entries and index 2 two remain,
    // and the index becomes 1. Otherwise the next entry has moved into the place.
    if (m_nIndex == Count())
        --m_nIndex;
    SetCurrent(m_listGradients[m_nIndex]);
    return 0;
}

UINT GradientEditModel::CanRename() const { return IsEntry(m_nIndex) ? 0 : IDS_GRADIENT_SELECT_TO_RENAME; }

void GradientEditModel::Rename(const std::string& nameUtf8)
{
    if (IsEntry(m_nIndex))
        m_listGradients[m_nIndex]->SetDisplayName(nameUtf8);
}
