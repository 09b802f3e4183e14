// Filters that move pixels: cubism, glass tile, curtain, channel shift and
// paper pieces; and the empty effects of dialogs that nothing opens.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "filters/filter_call.h"

using filters::FilterCall;

namespace {
using Byte = std::uint8_t;
}

// ---------------------------------------------------------------- cubism

void CPaintImage::ShuffleTileOrder(RandomGenerator& rng, int n, int* pOrder)
{
    // Swapping keeps pOrder a permutation, so Cubism still draws each tile once. This takes 10 * n
    // numbers from the generator before the first tile is placed, and changing that shifts every
    // later draw.
    for (int i = 0; i < 5 * n; ++i) {
        const int a = RandomBelow(rng, n);
        const int b = RandomBelow(rng, n);
        std::swap(pOrder[a], pOrder[b]);
    }
}

double CPaintImage::RandomScaled(RandomGenerator& rng, double v) { return rng.Next() / 32766.0 * v; }

int CPaintImage::RandomBelow(RandomGenerator& rng, int n) { return rng.Next() % n; }

void CPaintImage::ClearTilePolygon(TilePolygon& poly) { poly.nCount = 0; }

void CPaintImage::AddTileVertex(TilePolygon& poly, double x, double y)
{
    if (poly.nCount >= 12)
        return;
    poly.x[poly.nCount] = x;
    poly.y[poly.nCount] = y;
    ++poly.nCount;
}

// Turns about the origin, so Cubism builds each tile around (0, 0), rotates it and only then moves
// it into place.
void CPaintImage::RotateTilePolygon(TilePolygon& poly, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < poly.nCount; ++i) {
        const double x = poly.x[i], y = poly.y[i];
        poly.x[i] = c * x - s * y;
        poly.y[i] = s * x + c * y;
    }
}

void CPaintImage::OffsetTilePolygon(TilePolygon& poly, double dx, double dy)
{
    for (int i = 0; i < poly.nCount; ++i) {
        poly.x[i] += dx;
        poly.y[i] += dy;
    }
}

int CPaintImage::GetTileBounds(const TilePolygon& poly, double& minX, double& minY, double& maxX, double& maxY)
{
    if (poly.nCount <= 0)
        return 0;
    minX = maxX = poly.x[0];
    minY = maxY = poly.y[0];
    for (int i = 1; i < poly.nCount; ++i) {
        minX = std::min(minX, poly.x[i]);
        maxX = std::max(maxX, poly.x[i]);
        minY = std::min(minY, poly.y[i]);
        maxY = std::max(maxY, poly.y[i]);
    }
    return 1;
}

// Widens the span from pLeft to pRight on every scanline the edge crosses; FillTilePolygon calls
// it once per side. The larger y is left out, so a horizontal edge adds nothing. nOffset turns y
// into an index, and the arrays must cover every y reached.
void CPaintImage::TraceTileEdge(int x1, int y1, int x2, int y2, int nOffset, int* pLeft, int* pRight)
{
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (y1 == y2)
        return;
    const double xinc = static_cast<double>(x2 - x1) / (y2 - y1);
    // Samples at the middle of each scanline: from (0, 0) to (6, 3) xinc is 2 and xs runs 1, 3, 5.
    double xs = x1 + 0.5 * xinc;
    for (int y = y1; y < y2; ++y) {
        const int r = y - nOffset;
        if (pLeft[r] > xs)
            pLeft[r] = static_cast<int>(xs);
        if (pRight[r] < xs)
            pRight[r] = static_cast<int>(xs);
        xs += xinc;
    }
}

// Shades a tile along its first edge: the offset is projected on the unit vector dir and divided
// by the edge length. On an edge of length 10, a point 5 along gives 0.5 and the start gives the
// floor of 0.2. An inv of 0 means the edge has no length.
double CPaintImage::TileOpacity(const double* dir, double inv, double dx, double dy)
{
    if (inv == 0)
        return 1.0;
    double r = (dx * dir[0] + dy * dir[1]) * inv;
    if (r < 0.2)
        r = 0.2;
    if (r > 1.0)
        r = 1.0;
    return r;
}

// Draws one tile with 3 x 3 samples per pixel and blends it over pBuffer. Each scanline holds a
// single span, so the polygon must be convex for its shape to come out right.
void CPaintImage::FillTilePolygon(const TilePolygon& poly, const BYTE* color, BYTE* pBuffer, int nW, int nH)
{
    constexpr int S = 3;
    if (poly.nCount < 2)
        return;
    const double sx = poly.x[0], sy = poly.y[0];
    const double ex = poly.x[1], ey = poly.y[1];
    const double len = std::sqrt((ex - sx) * (ex - sx) + (ey - sy) * (ey - sy));
    double dir[2] = {0.0, 0.0};
    double inv = 0.0;
    if (len > 0) {
        inv = 1.0 / len;
        dir[0] = (ex - sx) * inv;
        dir[1] = (ey - sy) * inv;
    }
    double bx0, by0, bx1, by1;
    if (!GetTileBounds(poly, bx0, by0, bx1, by1))
        return;
    // Truncating the bounds matches the truncated vertices passed to TraceTileEdge, so its
    // scanlines stay within the ny entries of left and right.
    const int minX = static_cast<int>(bx0), minY = static_cast<int>(by0);
    const int maxX = static_cast<int>(bx1), maxY = static_cast<int>(by1);
    const int ny = (maxY - minY) * S, nx = (maxX - minX) * S;
    if (ny <= 0 || nx <= 0)
        return; // no height or no width: nothing to draw
    // The spans start inside out, so a scanline no edge crosses yields c0 >= c1 and stays empty.
    std::vector<int> left(static_cast<std::size_t>(ny), maxX * S);
    std::vector<int> right(static_cast<std::size_t>(ny), minX * S);
    std::vector<int> sum(static_cast<std::size_t>(nx));
    auto edge = [&](int a, int b) {
        TraceTileEdge(static_cast<int>(poly.x[a]) * S, static_cast<int>(poly.y[a]) * S,
                      static_cast<int>(poly.x[b]) * S, static_cast<int>(poly.y[b]) * S, minY * S, left.data(),
                      right.data());
    };
    edge(poly.nCount - 1, 0);
    for (int v = 1; v < poly.nCount; ++v)
        edge(v - 1, v);
    for (int r = 0; r < ny; ++r) {
        if (r % S == 0)
            std::fill(sum.begin(), sum.end(), 0);
        const int c0 = std::max(0, left[r] - minX * S), c1 = std::min(nx, right[r] - minX * S);
        for (int c = c0; c < c1; ++c)
            sum[c] += 255;
        if ((r + 1) % S != 0)
            continue;
        const int py = r / S + minY;
        if (py < 0 || py >= nH)
            continue;
        for (int c = 0; c < nx; c += S) {
            const int px = c / S + minX;
            if (px < 0 || px >= nW)
                continue;
            // Nine full samples give 255; 4 of 9 give 1020 / 9 = 113.
            const int v = (sum[c] + sum[c + 1] + sum[c + 2]) / 9;
            if (v <= 0)
                continue;
            // Coverage and shading multiply into one alpha. At 127, colour 200 over 100 becomes
            // (200 * 127 + 100 * 128) / 255 = 149.
            const int a = static_cast<int>(TileOpacity(dir, inv, px - sx, py - sy) * v);
            BYTE* p = pBuffer + (std::size_t(py) * nW + px) * 3;
            for (int ch = 0; ch < 3; ++ch)
                p[ch] = static_cast<BYTE>((color[ch] * a + p[ch] * (255 - a)) / 255);
        }
    }
}

// Paints overlapping, turned rectangles in shuffled order into a buffer of its own, then writes
// that out row by row. Tiles later in the order cover earlier ones, and each takes its colour from
// the input pixel under its centre.
void CPaintImage::Cubism(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                         int nTileSize, BOOL bApply)
{
    FilterCall call(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply);
    if (!call.Valid())
        return;
    const int size = std::max(1, nTileSize); // a size of 0 would divide by zero
    const int gw = call.AreaWidth(), gh = call.AreaHeight();
    // Rounded up, with one more row and column added in count: a width of 100 with size 30 gives 4
    // columns and 5 tiles across.
    const int cols = (gw + size - 1) / size, rows = (gh + size - 1) / size;
    const int count = (rows + 1) * (cols + 1);
    std::vector<int> order(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        order[i] = i;
    filters::CallRandom random(call.Apply());
    RandomGenerator& rng = random.Gen();
    ShuffleTileOrder(rng, count, order.data());
    // Tiles are laid in grid coordinates, so only the grid area is kept.
    std::vector<Byte> result(static_cast<std::size_t>(3) * gw * gh, 0);
    const double t = size;
    TilePolygon poly;
    for (int k = 0; k < count; ++k) {
        const int q = order[k];
        const int i = q / (cols + 1), j = q % (cols + 1);
        // Each tile takes five draws in this order: x, y, width, height, angle. With t = 20 the
        // centre lies within about 5 of the grid point on each axis, and the sides measure about
        // 35 to 45, twice the spacing, so neighbours overlap.
        const double cx = (j * t + t / 4.0) - RandomScaled(rng, t / 2.0);
        const double cy = (i * t + t / 4.0) - RandomScaled(rng, t / 2.0);
        const double tw = 2 * ((RandomScaled(rng, t / 4.0) + t) - t / 8.0);
        const double th = 2 * ((RandomScaled(rng, t / 4.0) + t) - t / 8.0);
        const double angle = RandomScaled(rng, 6.28);
        ClearTilePolygon(poly);
        AddTileVertex(poly, -tw / 2, -th / 2);
        AddTileVertex(poly, tw / 2, -th / 2);
        AddTileVertex(poly, tw / 2, th / 2);
        AddTileVertex(poly, -tw / 2, th / 2);
        RotateTilePolygon(poly, angle);
        OffsetTilePolygon(poly, cx, cy);
        // A centre can fall outside the area, as at -5 for the first tile, so the colour comes
        // from the nearest pixel inside.
        const int ix = std::clamp(static_cast<int>(cx), 0, gw - 1);
        const int iy = std::clamp(static_cast<int>(cy), 0, gh - 1);
        FillTilePolygon(poly, call.AreaRow(iy) + 3 * ix, result.data(), gw, gh);
    }
    for (int r = 0; r < gh; ++r)
        call.WriteRow(r, &result[std::size_t(3) * gw * r]);
}

// ---------------------------------------------------------------- glass tile, curtain

void CPaintImage::GlassTile(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                            int nTileWidth, int nTileHeight, BOOL bApply)
{
    FilterCall call(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply);
    if (!call.Valid())
        return;
    const int tw = std::max(1, nTileWidth), th = std::max(1, nTileHeight);
    const int hx = tw / 2, rx = tw % 2, hy = th / 2, ry = th % 2;
    const int gw = call.AreaWidth(), gh = call.AreaHeight();
    std::vector<Byte> out(static_cast<std::size_t>(3) * gw);
    // The source is the tile middle plus twice the offset, which squeezes two rows or columns into
    // one. With tw = 8 the first four columns read 0, 2, 4, 6; then xmid is 8, xoff restarts at -4
    // and the next eight read 0, 2 and so on up to 14.
    int ymid = 0, yoff = 0;
    for (int r = 0; r < gh; ++r) {
        const int s = std::clamp(ymid + 2 * yoff, 0, gh - 1);
        const Byte* row = call.AreaRow(s);
        if (++yoff == hy) {
            ymid += th;
            yoff = -(hy + ry);
        }
        int xmid = 0, xoff = 0;
        for (int c = 0; c < gw; ++c) {
            const int p = xmid + 2 * xoff;
            const int col = p < gw ? std::max(p, 0) : c;
            std::memcpy(&out[std::size_t(3) * c], row + 3 * col, 3);
            if (++xoff == hx) {
                xmid += tw;
                xoff = -(hx + rx);
            }
        }
        call.WriteRow(r, out.data());
    }
}

void CPaintImage::Curtain(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                          int nDirection, BOOL bApply)
{
    FilterCall call(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply);
    if (!call.Valid())
        return;
    // The mirror spans the whole input; the preview shows its window of it.
    const int W = call.InWidth(), H = call.InHeight();
    const int ax = call.AreaX(), ay = call.AreaY(), aw = call.AreaWidth();
    std::vector<Byte> out(static_cast<std::size_t>(3) * aw);
    for (int r = 0; r < call.AreaHeight(); ++r) {
        const int y = ay + r;
        for (int c = 0; c < aw; ++c) {
            const int x = ax + c;
            int sx = x, sy = y;
            // Parity and mirror use image coordinates, so a preview window keeps the stripes of
            // the whole image. With H = 100, row 10 of an even column comes from row 89. A
            // direction other than 0 or 1 copies the input.
            if (nDirection == 1 && x % 2 == 0)
                sy = H - 1 - y;
            else if (nDirection == 0 && y % 2 == 0)
                sx = W - 1 - x;
            std::memcpy(&out[std::size_t(3) * c], call.InRow(sy) + 3 * sx, 3);
        }
        call.WriteRow(r, out.data());
    }
}

// ---------------------------------------------------------------- channel shift, paper pieces

void CPaintImage::ChannelShift(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                               int nRedX, int nRedY, int nGreenX, int nGreenY, int nBlueX, int nBlueY, BOOL bApply)
{
    FilterCall call(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply);
    if (!call.Valid())
        return;
    const int W = call.InWidth(), H = call.InHeight();
    // Byte order in a row is blue, green, red.
    const long long shiftX[3] = {nBlueX, nGreenX, nRedX};
    const long long shiftY[3] = {nBlueY, nGreenY, nRedY};
    const int aw = call.AreaWidth();
    std::vector<Byte> out(static_cast<std::size_t>(3) * aw);
    for (int r = 0; r < call.AreaHeight(); ++r) {
        for (int c = 0; c < aw; ++c) {
            for (int ch = 0; ch < 3; ++ch) {
                // Subtracting moves a channel right and down for positive shifts: nRedX = 5 puts
                // the red of column 0 in column 5. The 64-bit type keeps extreme shifts from
                // overflowing.
                const long long sx = c + call.AreaX() - shiftX[ch];
                const long long sy = r + call.AreaY() - shiftY[ch];
                out[std::size_t(3) * c + ch] =
                    (sx < 0 || sx >= W || sy < 0 || sy >= H) ? 0 : call.InRow(int(sy))[3 * sx + ch];
            }
        }
        call.WriteRow(r, out.data());
    }
}

namespace {

// x and y are the place in the input, z the random stacking key, and move_x and move_y the shift
// when pasted.
struct PaperPiece {
    int x, y, z, w, h, move_x, move_y;
};

double RandomSigned(RandomGenerator& rng) { return rng.Next() * (2.0 / 32767) - 1.0; }

void RandomMove(RandomGenerator& rng, int& x, int& y, int max)
{
    const double angle = RandomSigned(rng) * 3.14;
    const double radius = RandomSigned(rng) * max;
    x = static_cast<int>(std::cos(angle) * radius);
    y = static_cast<int>(std::sin(angle) * radius);
}

} // namespace

// Cuts the whole input into squares, shifts each at random and pastes them in z order over the
// background. The full image is laid out even for a preview, whose window is cut out at the end.
void CPaintImage::PaperTile(Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth, int nHeight,
                            int nSize, int nSpace, BOOL bApply)
{
    FilterCall call(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply);
    if (!call.Valid())
        return;
    filters::CallRandom random(call.Apply(), 0);
    const int size = std::max(1, nSize); // the area is divided by it
    const int W = call.InWidth(), H = call.InHeight();
    // Rounding down leaves a strip at the right and bottom without pieces of its own: W = 105 and
    // size 20 give 5 columns, and the last 5 pixels start as background.
    const int nx = W / size, ny = H / size;
    const int max = static_cast<int>(size * nSpace / 100.0);
    std::vector<PaperPiece> pieces;
    pieces.reserve(std::size_t(nx) * ny);
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            PaperPiece p{};
            p.x = size * i;
            p.y = size * j;
            p.w = p.x + size < W ? size : W - p.x;
            p.h = p.y + size < H ? size : H - p.y;
            p.z = random.Next();
            RandomMove(random.Gen(), p.move_x, p.move_y, max);
            pieces.push_back(p);
        }
    }
    // Equal z values keep their grid order, so the same draws give the same stacking.
    std::stable_sort(pieces.begin(), pieces.end(), [](const PaperPiece& a, const PaperPiece& b) { return a.z < b.z; });
    const COLORREF bg = g_crBackground();
    const Byte fill[3] = {GetBValue(bg), GetGValue(bg), GetRValue(bg)};
    const std::size_t stride = std::size_t(3) * W;
    std::vector<Byte> result(stride * H);
    for (std::size_t i = 0; i < result.size(); i += 3)
        std::memcpy(&result[i], fill, 3);
    for (const PaperPiece& p : pieces) {
        const int dx = p.x + p.move_x, dy = p.y + p.move_y;
        // c0 and c1 bound the piece's columns that land inside: dx = -3 skips the first three.
        // Without this the copy would run outside the row.
        const int c0 = std::max(0, -dx), c1 = std::min(p.w, W - dx);
        if (c0 >= c1)
            continue;
        for (int r = 0; r < p.h; ++r) {
            const int ty = dy + r;
            if (ty < 0 || ty >= H)
                continue;
            std::memcpy(&result[stride * ty + 3 * std::size_t(dx + c0)], call.InRow(p.y + r) + 3 * (p.x + c0),
                        std::size_t(3) * (c1 - c0));
        }
    }
    for (int r = 0; r < call.AreaHeight(); ++r)
        call.WriteRow(r, &result[stride * (call.AreaY() + r) + 3 * std::size_t(call.AreaX())]);
}

void CPaintImage::ReduceColors(Bitmap*, Bitmap*, int, int, int, int, int, BOOL) {}

void CPaintImage::Oilify(Bitmap*, int, int, int, int, int, BOOL) {}

void CPaintImage::Pixelize(Bitmap*, int, int, int, int, int, int, BOOL) {}

void CPaintImage::Smooth(Bitmap*, int, int, int, int, int, BOOL) {}
