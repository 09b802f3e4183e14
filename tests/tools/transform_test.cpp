#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/cpu_features.h"
#include "../vector_sets.h"
#include "platform/parallel_rows.h"
#include "selection_fixture.h"
#include "tools/selection_tools.h"
#include "tools/transform_math.h"
#include "tools/transform_tools.h"

namespace {

void Apply(const TransformMatrix& m, double x, double y, double& ox, double& oy) { MatrixTransformPoint(m, x, y, &ox, &oy); }

// A 6 x 4 floating selection of distinct pixels at (3, 2) of a 30 x 20 image.
void LiftBlock(SelectionFixture& f, int x = 3, int y = 2, int w = 6, int h = 4)
{
    f.SetMask(x, y, x + w, y + h, 255);
    LiftMaskBox(f.image, 0);
}

} // namespace

TEST(TransformMath, MatrixAlgebra)
{
    // Translate(-c), Rotate, Translate(c) turns about c: c stays, a point a quarter turn on.
    TransformMatrix m;
    MatrixTranslate(m, -5, -3);
    MatrixRotate(m, M_PI / 2);
    MatrixTranslate(m, 5, 3);
    double x, y;
    Apply(m, 5, 3, x, y);
    EXPECT_NEAR(x, 5, 1e-12);
    EXPECT_NEAR(y, 3, 1e-12);
    Apply(m, 6, 3, x, y);
    EXPECT_NEAR(x, 5, 1e-12); // clockwise on a y-down screen: right of c goes below it
    EXPECT_NEAR(y, 4, 1e-12);

    TransformMatrix p = m;
    MatrixXShear(p, 0.3);
    MatrixScale(p, 2, 0.5);
    p.m[2][0] = 0.001;
    TransformMatrix inv;
    ASSERT_TRUE(MatrixInvert(p, inv));
    MatrixMultiply(inv, p); // p := inv x p
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(p.m[i][j], i == j ? 1 : 0, 1e-12) << i << j;

    TransformMatrix singular;
    MatrixScale(singular, 0, 1);
    TransformMatrix out;
    out.m[0][0] = 42;
    EXPECT_FALSE(MatrixInvert(singular, out));
    EXPECT_EQ(out.m[0][0], 42); // untouched
    singular.m[1][1] = NAN;
    EXPECT_FALSE(MatrixInvert(singular, out));

    TransformMatrix flat;
    flat.m[2][2] = 0; // w = 0 counts as 1
    Apply(flat, 3, 4, x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);

    EXPECT_EQ(CubicWeight(0, 7, 11, 13, 2), 11);
    EXPECT_EQ(CubicWeight(1, 7, 11, 13, 2), 13);
    EXPECT_EQ(CubicWeight(0.5, 0, 10, 20, 30), 15);
}

TEST(TransformMath, QuadToMatrixMapsTheUnitSquare)
{
    const double x[4] = {10, 50, 5, 70}, y[4] = {10, 20, 40, 60};
    TransformMatrix m;
    ASSERT_TRUE(QuadToMatrix(x, y, m));
    const double ux[4] = {0, 1, 0, 1}, uy[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        double ox, oy;
        Apply(m, ux[i], uy[i], ox, oy);
        EXPECT_NEAR(ox, x[i], 1e-9) << i;
        EXPECT_NEAR(oy, y[i], 1e-9) << i;
    }
    const double px[4] = {0, 10, 3, 13}, py[4] = {0, 2, 8, 10}; // a parallelogram: affine
    ASSERT_TRUE(QuadToMatrix(px, py, m));
    EXPECT_EQ(m.m[2][0], 0);
    EXPECT_EQ(m.m[2][1], 0);
    const double lx[4] = {0, 10, 20, 5}, ly[4] = {0, 10, 20, 40}; // three corners on a line
    EXPECT_FALSE(QuadToMatrix(lx, ly, m));
}

TEST(TransformMath, ResamplingIdentityScaleAndOutside)
{
    Bitmap src;
    src.Create(5, 4, 24);
    std::vector<BYTE> mask(20, 255);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            BYTE* p = src.RowPtr(y) + x * 3;
            p[0] = BYTE(x * 40);
            p[1] = BYTE(y * 50);
            p[2] = BYTE(7 + x + y);
        }
    mask[6] = 0; // (1, 1)
    ResampledSelection r;
    ASSERT_TRUE(ResampleSelection(src, mask.data(), TransformMatrix{}, 1 << 20, r));
    EXPECT_EQ(r.width, 5);
    EXPECT_EQ(r.height, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const std::size_t i = std::size_t(y) * 5 + x;
            EXPECT_EQ(r.alpha[i], mask[i]);
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(r.bgr[i * 3 + c], mask[i] ? src.RowPtr(y)[x * 3 + c] : 0) << x << "," << y;
        }

    TransformMatrix twice;
    MatrixScale(twice, 2, 2);
    ASSERT_TRUE(ResampleSelection(src, mask.data(), twice, 1 << 20, r));
    EXPECT_EQ(r.width, 10);
    EXPECT_EQ(r.height, 8);

    // Bounds truncate toward zero: -0.5 gives 0. Far outside is red with no alpha.
    TransformMatrix shifted;
    MatrixTranslate(shifted, -0.5, 0);
    ASSERT_TRUE(ResampleSelection(src, mask.data(), shifted, 1 << 20, r));
    EXPECT_EQ(r.x1, 0);
    EXPECT_EQ(r.width, 4);
    TransformMatrix big;
    MatrixScale(big, 8, 8);
    ASSERT_TRUE(ResampleSelection(src, mask.data(), big, 1 << 20, r));
    EXPECT_EQ(r.alpha[8 * r.width + 8], 0); // right on the unselected pixel (1, 1): no alpha, colour 0
    EXPECT_EQ(r.bgr[(8 * r.width + 8) * 3 + 2], 0);
    EXPECT_GT(r.alpha[9 * r.width + 9], 0); // beside it the selected neighbours take part

    // Singular, and oversize, matrices are refused.
    TransformMatrix flat;
    MatrixScale(flat, 0, 1);
    EXPECT_FALSE(ResampleSelection(src, mask.data(), flat, 1 << 20, r));
    TransformMatrix huge;
    MatrixScale(huge, 1000, 1000);
    EXPECT_FALSE(ResampleSelection(src, mask.data(), huge, 1 << 20, r));
    TransformMatrix horizon; // w changes sign between the corners
    horizon.m[2][0] = -0.5;
    EXPECT_FALSE(ResampleSelection(src, mask.data(), horizon, 1 << 20, r));
}

// The resampled bytes of turns, scales, a shear and a perspective of a noisy
// picture whose mask fades from 255 to 0 (with holes): the same under every
// vector set and thread count, and the same as the plain formula gave before
// its vector kernels were written (the hashes).
TEST(TransformMath, ResamplingBytesUnderEveryVectorSetAndThreadCount)
{
    const int w = 233, h = 171;
    Bitmap src;
    ASSERT_EQ(src.Create(w, h, 24), BITMAP_SUCCESS);
    std::vector<BYTE> mask(std::size_t(w) * h);
    std::uint32_t seed = 12345;
    const auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 24; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c)
                src.RowPtr(y)[x * 3 + c] = BYTE(next());
            const int fade = std::clamp(300 - (x + y), 0, 255);
            mask[std::size_t(y) * w + x] = BYTE((x * 7 + y * 3) % 29 == 0 ? 0 : x > 150 && y > 100 ? next() : fade);
        }
    const auto turn = [&](double degrees, double scale) {
        TransformMatrix m;
        MatrixTranslate(m, -w / 2.0, -h / 2.0);
        MatrixRotate(m, degrees * M_PI / 180);
        MatrixScale(m, scale, scale);
        MatrixTranslate(m, w / 2.0 + 0.25, h / 2.0);
        return m;
    };
    TransformMatrix shear;
    MatrixXShear(shear, 0.37);
    MatrixTranslate(shear, 3.5, -2.25);
    TransformMatrix squeeze;
    MatrixScale(squeeze, 0.37, 0.61);
    TransformMatrix quad, perspective;
    const double qx[4] = {10, 250, -5, 260}, qy[4] = {0, 30, 190, 160};
    ASSERT_TRUE(QuadToMatrix(qx, qy, quad));
    MatrixScale(perspective, 1.0 / w, 1.0 / h); // pixels to the unit square first
    MatrixMultiply(quad, perspective);
    const struct {
        const char* name;
        TransformMatrix m;
        std::uint64_t hash;
    } cases[] = {{"17 degrees", turn(17, 1), 10521845186140191188ull},
                 {"-73 degrees, 1.7 times", turn(-73, 1.7), 4538036329741368595ull},
                 {"squeezed", squeeze, 8345251858361326867ull},
                 {"sheared", shear, 18366517770745691208ull},
                 {"perspective", perspective, 4777533682465136896ull}};
    const std::vector<VectorSet> sets = VectorSetsOfThisMachine();
    struct Restore {
        ~Restore()
        {
            LimitVectorSet(VectorSet::Avx512);
            SetParallelThreadLimit(0);
        }
    } restore;
    for (const auto& c : cases)
        for (VectorSet set : sets)
            for (int threads : {1, 0}) {
                LimitVectorSet(set);
                SetParallelThreadLimit(threads);
                ResampledSelection r;
                ASSERT_TRUE(ResampleSelection(src, mask.data(), c.m, 1 << 22, r)) << c.name;
                std::uint64_t hash = 1469598103934665603ull;
                const auto add = [&hash](const auto& bytes) {
                    for (BYTE b : bytes)
                        hash = (hash ^ b) * 1099511628211ull;
                };
                add(r.bgr);
                add(r.alpha);
                for (int v : {r.x1, r.y1, r.width, r.height})
                    hash = (hash ^ std::uint64_t(std::uint32_t(v))) * 1099511628211ull;
                EXPECT_EQ(hash, c.hash) << c.name << ", set " << int(set) << ", threads " << threads;
            }
}

TEST(TransformMath, FarOutsideSampleIsRed)
{
    Bitmap src;
    src.Create(10, 10, 24);
    std::vector<BYTE> mask(100, 255);
    TransformMatrix m;
    MatrixRotate(m, M_PI / 4);
    ResampledSelection r;
    ASSERT_TRUE(ResampleSelection(src, mask.data(), m, 1 << 20, r));
    // The box's top-left corner samples about (-5, 5): far outside.
    EXPECT_EQ(r.alpha[0], 0);
    EXPECT_EQ(r.bgr[0], 0);
    EXPECT_EQ(r.bgr[1], 0);
    EXPECT_EQ(r.bgr[2], 255);
    // The middle is the (black) source, fully selected.
    const std::size_t mid = std::size_t(r.height / 2) * r.width + r.width / 2;
    EXPECT_EQ(r.alpha[mid], 255);
}

TEST(TransformTools, FrameSetUpAndIdentityCommit)
{
    SelectionFixture f(30, 20);
    FakeToolHost& host = f.host;
    // Without a floating selection: the message, no frame.
    EXPECT_FALSE(SetUpTransformFrame(host, f.image));
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_FALSE(f.image.m_bTransformFrame);

    f.SetMask(10, 5, 25, 20, 255);
    LiftMaskBox(f.image, 0);
    const Bitmap before = f.image.m_bmpFloat;
    ASSERT_TRUE(SetUpTransformFrame(host, f.image));
    EXPECT_EQ(f.image.m_ptFrame[0], CPoint(10, 5));
    EXPECT_EQ(f.image.m_ptFrame[3], CPoint(25, 20));
    EXPECT_EQ(f.image.m_dFrameCenterX, 17); // odd width 15: the centre halves in whole pixels
    EXPECT_EQ(f.image.m_rcFrameHandle[1], CRect(20, 0, 30, 10));
    EXPECT_TRUE(host.overlay.Has(OverlayKey::kTransform));

    CSelRotateTool rotate;
    const std::size_t steps = f.Steps();
    rotate.OnLButtonDblClk(&host, MK_LBUTTON, {0, 0});
    EXPECT_EQ(f.Steps(), steps + 1);
    EXPECT_EQ(f.NewestCode(), UNDO_SEL_ROTATE);
    EXPECT_FALSE(f.image.m_bTransformFrame);
    EXPECT_FALSE(host.overlay.Has(OverlayKey::kTransform));
    EXPECT_EQ(f.image.m_pFloatMask.Width(), 15);
    EXPECT_TRUE(f.image.m_bmpFloat == before);
    // A second double-click, with no frame shown, commits nothing again.
    rotate.OnLButtonDblClk(&host, MK_LBUTTON, {0, 0});
    EXPECT_EQ(f.Steps(), steps + 1);
}

TEST(TransformTools, ResizeKeepsAPixelAndCommitsTheNewSize)
{
    SelectionFixture f(40, 30);
    f.host.zoom = 2;
    LiftBlock(f, 3, 2, 6, 4);
    ASSERT_TRUE(SetUpTransformFrame(f.host, f.image)); // client frame (6, 4) .. (18, 12)
    CSelResizeTool resize;
    resize.OnLButtonDown(&f.host, MK_LBUTTON, {18, 12}); // bottom-right handle
    EXPECT_EQ(resize.m_nHandle, 4);
    resize.OnMouseMove(&f.host, MK_LBUTTON, {30, 20});
    resize.OnLButtonUp(&f.host, 0, {30, 20});
    EXPECT_EQ(f.image.m_ptFrame[3], CPoint(30, 20));
    EXPECT_EQ(f.image.m_ptFrame[0], CPoint(6, 4));
    // The top-left handle dragged past the bottom-right corner stops a pixel short.
    resize.OnLButtonDown(&f.host, MK_LBUTTON, {6, 4});
    resize.OnMouseMove(&f.host, MK_LBUTTON, {60, 60});
    resize.OnLButtonUp(&f.host, 0, {60, 60});
    EXPECT_EQ(f.image.m_ptFrame[0], CPoint(29, 19));
    // Back to 24 x 16 client pixels: the selection doubles.
    resize.OnLButtonDown(&f.host, MK_LBUTTON, {29, 19});
    resize.OnMouseMove(&f.host, MK_LBUTTON, {6, 4});
    resize.OnLButtonUp(&f.host, 0, {6, 4});
    resize.OnLButtonDblClk(&f.host, MK_LBUTTON, {6, 4});
    EXPECT_EQ(f.NewestCode(), UNDO_SEL_RESIZE);
    EXPECT_EQ(f.image.m_pFloatMask.Width(), 12);
    EXPECT_EQ(f.image.m_pFloatMask.Height(), 8);
    EXPECT_EQ(f.image.m_nFloatX, 3);
    EXPECT_EQ(f.MaskAt(8, 5), 255);
    EXPECT_EQ(f.image.CheckInvariants(), "");
    ASSERT_TRUE(UndoLastStep(&f.image));
    EXPECT_EQ(f.image.m_pFloatMask.Width(), 6);
}

TEST(TransformTools, RotationUnwrapsAndSkewsHalveTheDrag)
{
    SelectionFixture f(60, 60);
    LiftBlock(f, 20, 20, 20, 20);
    ASSERT_TRUE(SetUpTransformFrame(f.host, f.image)); // centre (30, 30)
    CSelRotateTool rotate;
    rotate.OnLButtonDown(&f.host, MK_LBUTTON, {40, 40}); // any handle turns
    EXPECT_EQ(rotate.m_nHandle, 1);
    // Clockwise round the bottom to just above the left horizontal, then across it.
    rotate.OnMouseMove(&f.host, MK_LBUTTON, {0, 29});
    rotate.OnMouseMove(&f.host, MK_LBUTTON, {0, 31});
    const double expected = (std::atan2(-10.0, 10.0) - (std::atan2(1.0, -30.0) - 6.28)) +
                            (std::atan2(1.0, -30.0) - (std::atan2(-1.0, -30.0) + 6.28));
    EXPECT_NEAR(f.image.m_dFrameAngle, expected, 1e-12);
    rotate.OnLButtonUp(&f.host, 0, {0, 31});
    // The frame turned with it: the top-left corner went round to the right.
    const double c = std::cos(expected), s = std::sin(expected);
    EXPECT_NEAR(f.image.m_ptFrame[0].x, 30 + c * -10 - s * -10, 1.0);
    EXPECT_NEAR(f.image.m_ptFrame[0].y, 30 + s * -10 + c * -10, 1.0);
    // Round and round: the angle stays within the turn.
    rotate.OnLButtonDown(&f.host, MK_LBUTTON, {f.image.m_ptFrame[0].x, f.image.m_ptFrame[0].y});
    for (int i = 0; i < 100; ++i) {
        const double a = i * 0.3;
        rotate.OnMouseMove(&f.host, MK_LBUTTON, {int(30 + 25 * std::cos(a)), int(30 + 25 * std::sin(a))});
        ASSERT_GE(f.image.m_dFrameAngle, -3.14);
        ASSERT_LE(f.image.m_dFrameAngle, 3.14);
    }
    rotate.OnLButtonUp(&f.host, 0, {0, 0});

    SelectionFixture g(60, 60);
    LiftBlock(g, 20, 20, 20, 20);
    ASSERT_TRUE(SetUpTransformFrame(g.host, g.image));
    CSelSkewHTool skew;
    skew.OnLButtonDown(&g.host, MK_LBUTTON, {20, 20}); // top-left handle
    skew.OnMouseMove(&g.host, MK_LBUTTON, {40, 20});
    skew.OnLButtonUp(&g.host, 0, {40, 20});
    EXPECT_EQ(g.image.m_ptFrame[0], CPoint(30, 20)); // top edge +10
    EXPECT_EQ(g.image.m_ptFrame[2], CPoint(10, 40)); // bottom edge -10
    EXPECT_EQ(g.image.m_dFrameSkewH, -20);

    SelectionFixture h(60, 60);
    LiftBlock(h, 20, 20, 20, 10);
    ASSERT_TRUE(SetUpTransformFrame(h.host, h.image));
    CSelSkewVTool skewV;
    skewV.OnLButtonDown(&h.host, MK_LBUTTON, {40, 30}); // bottom-right handle
    skewV.OnMouseMove(&h.host, MK_LBUTTON, {40, 40});
    skewV.OnLButtonUp(&h.host, 0, {40, 40});
    // Divided by the height (10), not the width: the right edge moves 10 x 20 / 20.
    EXPECT_EQ(h.image.m_ptFrame[3], CPoint(40, 40));
    EXPECT_EQ(h.image.m_ptFrame[0], CPoint(20, 10));
}

TEST(TransformTools, DistortionRefusesACollinearQuadAndCommitsAtZoom)
{
    SelectionFixture f(60, 60);
    f.host.zoom = 2;
    LiftBlock(f, 5, 5, 10, 10);
    ASSERT_TRUE(SetUpTransformFrame(f.host, f.image)); // client (10, 10) .. (30, 30)
    CSelDistortTool distort;
    // Bottom-right corner onto the diagonal through the other three: refused.
    distort.OnLButtonDown(&f.host, MK_LBUTTON, {30, 30});
    EXPECT_EQ(distort.m_nHandle, 4);
    distort.OnMouseMove(&f.host, MK_LBUTTON, {10, 10});
    EXPECT_EQ(distort.m_ptCorner[3].x, 30); // the last good shape stays
    distort.OnMouseMove(&f.host, MK_LBUTTON, {50, 30});
    distort.OnLButtonUp(&f.host, 0, {50, 30});
    EXPECT_NEAR(distort.m_ptCorner[3].x, 50, 1e-9);
    EXPECT_NEAR(distort.m_ptCorner[3].y, 30, 1e-9);
    distort.OnLButtonDblClk(&f.host, MK_LBUTTON, {50, 30});
    EXPECT_EQ(f.NewestCode(), UNDO_SEL_DISTORT);
    // The quad in image pixels is (5,5) (15,5) (5,15) (25,15): 20 wide, 10 high.
    EXPECT_EQ(f.image.m_nFloatX, 5);
    EXPECT_NEAR(f.image.m_pFloatMask.Width(), 20, 1);
    EXPECT_NEAR(f.image.m_pFloatMask.Height(), 10, 1);
    EXPECT_GT(f.MaskAt(18, 13), 127);
    EXPECT_EQ(f.MaskAt(22, 6), 0);
}
