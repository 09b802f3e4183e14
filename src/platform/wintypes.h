// Small value types with the layout and meaning of the classic Windows ones,
// for code whose rules are stated in their terms. Rectangles exclude their
// right and bottom edges: Width() == right - left.
#pragma once

#include <algorithm>
#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using COLORREF = std::uint32_t;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Red sits in the low byte: RGB(255, 128, 0) is 0x0080FF. Each channel is masked to 8 bits, so 256
// wraps to 0 instead of spilling into the next one.
constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// One colour-table entry, in the byte order of a device-independent bitmap.
struct RGBQUAD {
    // Blue comes first here, the reverse of COLORREF, so the two cannot be copied into each other
    // as raw bytes.
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
    // rgbReserved takes part too: entries of the same colour differ if that byte differs.
    friend bool operator==(const RGBQUAD&, const RGBQUAD&) = default;
};

struct CSize {
    int cx = 0;
    int cy = 0;
    constexpr CSize() = default;
    constexpr CSize(int x, int y) : cx(x), cy(y) {}
    friend constexpr bool operator==(const CSize&, const CSize&) = default;
};

struct CPoint {
    int x = 0;
    int y = 0;
    constexpr CPoint() = default;
    constexpr CPoint(int px, int py) : x(px), y(py) {}
    constexpr CPoint operator+(const CSize& s) const { return {x + s.cx, y + s.cy}; }
    constexpr CPoint operator-(const CSize& s) const { return {x - s.cx, y - s.cy}; }
    // The distance between two points is a size, which the operators above can add back: q + (p -
    // q) gives p.
    constexpr CSize operator-(const CPoint& p) const { return {x - p.x, y - p.y}; }
    friend constexpr bool operator==(const CPoint&, const CPoint&) = default;
};

struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    constexpr CRect(CPoint tl, CPoint br) : left(tl.x), top(tl.y), right(br.x), bottom(br.y) {}
    // The far edges are the corner plus the size: (10, 20) with size (30, 40) gives right 40 and
    // bottom 60, neither of them inside.
    constexpr CRect(CPoint tl, CSize s) : left(tl.x), top(tl.y), right(tl.x + s.cx), bottom(tl.y + s.cy) {}

    // Negative when the rectangle is reversed; NormalizeRect first if a length is needed.
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr CSize Size() const { return {Width(), Height()}; }
    constexpr CPoint TopLeft() const { return {left, top}; }
    constexpr CPoint BottomRight() const { return {right, bottom}; }
    // Integer division rounds toward zero, so edges 0 and 5 give 2, while -5 and 0 give -2.
    constexpr CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }

    // Empty when it has no area (a reversed rectangle is empty too).
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // Stricter than empty: (5, 5, 5, 5) has no area but is not null.
    constexpr bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // The left and top edges count as inside, the right and bottom do not, so rectangles sharing
    // an edge never both hold a point. A reversed rectangle holds none.
    constexpr bool PtInRect(CPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

    constexpr void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    constexpr void SetRectEmpty() { left = top = right = bottom = 0; }
    constexpr void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    constexpr void OffsetRect(CPoint p) { OffsetRect(p.x, p.y); }
    // Each edge moves, so the width grows by 2 * dx and the height by 2 * dy. Negative amounts
    // shrink, and too large a shrink leaves the rectangle reversed.
    constexpr void InflateRect(int dx, int dy) { left -= dx; right += dx; top -= dy; bottom += dy; }
    constexpr void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    constexpr void NormalizeRect()
    {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }
    // Returns false and leaves an empty (0,0,0,0) rectangle when they do not overlap.
    constexpr bool IntersectRect(const CRect& a, const CRect& b)
    {
        // Built apart from *this, so a or b may be the rectangle being written. Edges that only
        // touch do not overlap: (0, 0, 10, 10) and (10, 0, 20, 10) give left 10, right 10, which
        // is empty.
        CRect r(std::max(a.left, b.left), std::max(a.top, b.top),
                std::min(a.right, b.right), std::min(a.bottom, b.bottom));
        if (r.IsRectEmpty()) { SetRectEmpty(); return false; }
        *this = r;
        return true;
    }
    // An empty operand does not contribute.
    constexpr bool UnionRect(const CRect& a, const CRect& b)
    {
        // The union is the bounding box, gaps included: (0, 0, 10, 10) and (20, 20, 30, 30) give
        // (0, 0, 30, 30).
        if (a.IsRectEmpty()) { *this = b; }
        else if (b.IsRectEmpty()) { *this = a; }
        else {
            *this = CRect(std::min(a.left, b.left), std::min(a.top, b.top),
                          std::max(a.right, b.right), std::max(a.bottom, b.bottom));
        }
        // Reached with no area only when both operands are empty; the copied edges are then
        // cleared to zero.
        if (IsRectEmpty()) { SetRectEmpty(); return false; }
        return true;
    }
    friend constexpr bool operator==(const CRect&, const CRect&) = default;
};
