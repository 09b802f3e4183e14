// The gradient editor's model: the handle bar's mouse work (split, merge,
// drags and their limits, selection and opacity) and the list commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "models/gradient_edit_model.h"
#include "models/gradient_file.h"
#include "../scratch_folder.h"
#include "gradient_fixture.h"

namespace {

using gradient_test::kHandleRow;

// Builds a segment from its geometry and its two end opacities, opaque unless given. Colours stay
// at the struct's defaults, so a test that looks at colour sets them afterwards, as Two() does.
GradientSegment Seg(double l, double m, double r, double a0 = 1, double a1 = 1)
{
    GradientSegment s;
    s.left = l;
    s.middle = m;
    s.right = r;
    s.a0 = a0;
    s.a1 = a1;
    return s;
}

// Takes the segments by value and moves them in, so each call yields a fresh gradient. Nothing
// here checks that they are in order or cover 0 to 1; the caller must pass them so.
std::shared_ptr<Gradient> Make(std::vector<GradientSegment> segs, const std::string& name = "g")
{
    auto g = std::make_shared<Gradient>();
    g->name = name;
    g->segments = std::move(segs);
    return g;
}

// Two segments meeting at 0.5: midpoints 0.25 and 0.75 (bar x 112, 225, 337).
std::shared_ptr<Gradient> Two()
{
    // The opacities differ across the shared boundary, 0.4 on its left and 0.6 on its right, which
    // lets a test see which side is read and whether both are written.
    auto g = Make({Seg(0, 0.25, 0.5, 0.555, 0.4), Seg(0.5, 0.75, 1, 0.6, 0.8)});
    g->segments[0].r0 = 1; // red to green, then green to blue
    g->segments[0].g0 = 0;
    g->segments[0].b0 = 0;
    g->segments[0].r1 = 0;
    g->segments[0].g1 = 1;
    g->segments[0].b1 = 0;
    g->segments[1].r0 = 0;
    g->segments[1].g0 = 1;
    g->segments[1].b0 = 0;
    g->segments[1].r1 = 0;
    g->segments[1].g1 = 0;
    g->segments[1].b1 = 1;
    return g;
}

// Starts a model with no file named and row 0 highlighted. The model edits the very gradient
// passed in, not a copy of it.
GradientEditModel Editing(std::shared_ptr<Gradient> g)
{
    GradientEditModel m;
    m.StartUp(std::string(), std::move(g), 0);
    return m;
}

// A left press on the handle whose tip is at bar x hx.
unsigned PressHandle(GradientEditModel& m, int hx) { return m.LeftPress(hx + 10, kHandleRow); }

// A position maps to 449 times itself, rounded: 0.5 gives 224.5 and is drawn at 225. HitTest takes
// bar x directly, whereas the mouse calls in the later tests take client x.
TEST(GradientEditModel, BarMappingAndHitZone)
{
    EXPECT_EQ(GradientPosToX(0.0), 0);
    EXPECT_EQ(GradientPosToX(0.5), 225);
    EXPECT_EQ(GradientPosToX(1.0), 449);
    auto m = Editing(Gradient::MakeDefault());
    // The zone widens downward: nothing on the top row, the tip column
    // from 273, seven columns each side at 288.
    struct {
        // The zone's half-width is 0 at row 275, 3 at row 280 (446 hits, 445 misses) and 7 at row
        // 288 (232 hits, 233 misses).
        int x, y;
        GradientHit::Kind kind;
    } cases[] = {
        {225, 272, GradientHit::None},     {225, 273, GradientHit::Midpoint}, {226, 275, GradientHit::None},
        {232, 288, GradientHit::Midpoint}, {233, 288, GradientHit::None},     {0, 274, GradientHit::Boundary},
        {449, 280, GradientHit::Boundary}, {446, 280, GradientHit::Boundary}, {445, 280, GradientHit::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.HitTest(c.x, c.y).kind, c.kind) << c.x << "," << c.y;
    // A boundary has the number of the segment to its right, so the right end gets one past the
    // last segment: 1 when there is a single segment.
    EXPECT_EQ(m.HitTest(449, 280).index, 1); // the right end
    EXPECT_EQ(m.HitTest(100, 280).index, 0); // no hit: the segment under the point
}

// The part that contains the old midpoint keeps it; the other part gets a new one at its centre.
// With mx 110 the split is near 97 / 449 = 0.216, so the left part is re-centred near 0.108. With
// mx 350 it is near 0.75, so the right part is re-centred near 0.875.
TEST(GradientEditModel, SplitKeepsTheColourAtThePointAndSelectsTheLeftBoundary)
{
    struct {
        int mx;
        bool leftOfMiddle;
    } cases[] = {{110, true}, {350, false}};
    for (const auto& c : cases) {
        auto m = Editing(Gradient::MakeDefault());
        // A press that splits does so at client x minus 13. The same conversion is needed here, or
        // the exact comparisons with p below would fail.
        const double p = GradientXToPos(c.mx - 13);
        double before[4];
        // Read before the press, because the press changes this gradient in place.
        m.Current().ColorAt(p, &before[0], &before[1], &before[2], &before[3]);
        const unsigned r = m.LeftPress(c.mx, kHandleRow);
        EXPECT_TRUE(r & GradientEditModel::kGradient);
        EXPECT_TRUE(r & GradientEditModel::kCapture);
        const Gradient& g = m.Current();
        ASSERT_EQ(g.Count(), 2);
        const GradientSegment &s = g.segments[0], &n = g.segments[1];
        EXPECT_DOUBLE_EQ(s.right, p);
        EXPECT_DOUBLE_EQ(n.left, p);
        EXPECT_DOUBLE_EQ(n.right, 1.0);
        if (c.leftOfMiddle) {
            EXPECT_DOUBLE_EQ(s.middle, p / 2);   // re-centred
            EXPECT_DOUBLE_EQ(n.middle, 0.5);     // the old midpoint
        } else {
            EXPECT_DOUBLE_EQ(s.middle, 0.5);     // kept
            EXPECT_DOUBLE_EQ(n.middle, (1 + p) / 2);
        }
        double after[4];
        g.ColorAt(p, &after[0], &after[1], &after[2], &after[3]);
        // ColorAt gives a shared boundary to the left segment, so this checks the colour stored at
        // the left part's right end.
        for (int k = 0; k < 4; ++k)
            EXPECT_DOUBLE_EQ(after[k], before[k]);
        EXPECT_DOUBLE_EQ(n.r1, 1.0); // the right part keeps the old right end
        EXPECT_EQ(m.SelectedBoundary(), 0);
        // The split selects the boundary but starts no drag, even though the press asks for the
        // mouse capture.
        EXPECT_EQ(m.DragMode(), GradientEditModel::kIdle);
    }
}

// Each handle blocks splits from its own bar x to 15 further in client x: 225 to 240 for the
// midpoint, with 224 and 241 splitting again. That is wider than the spot where row 276 grabs a
// handle, so the presses marked false neither split nor drag.
TEST(GradientEditModel, PressesNearHandlesSplitNothing)
{
    // Default gradient: left end 0, midpoint 225, right end 449 (bar x).
    struct {
        int mx;
        bool splits;
    } cases[] = {{15, false}, {16, true}, {224, true}, {225, false}, {233, false},
                 {240, false}, {241, true}, {448, true}, {449, false}};
    for (const auto& c : cases) {
        // A fresh model for each case, since a split would add handles and shift the blocked
        // ranges of the next one.
        auto m = Editing(Gradient::MakeDefault());
        m.LeftPress(c.mx, kHandleRow);
        EXPECT_EQ(m.Current().Count(), c.splits ? 2 : 1) << c.mx;
        if (!c.splits) {
            // The missed press blocks further presses until the release.
            EXPECT_EQ(m.DragMode(), GradientEditModel::kMissed);
            EXPECT_EQ(m.LeftPress(110, kHandleRow), GradientEditModel::kNothing);
            // Only the release ends the missed state; the same press at 110 is ignored before it
            // and splits after it.
            m.LeftRelease();
            m.LeftPress(110, kHandleRow);
            EXPECT_EQ(m.Current().Count(), 2);
        }
    }
}

// A merge removes the segment to the right of the boundary, stretches the left one over its place
// and re-centres the midpoint. An end has no two segments to join, so a right press there must do
// nothing.
TEST(GradientEditModel, RightPressMergesOnlyInnerBoundaries)
{
    {
        auto m = Editing(Two());
        m.RightPress(225 + 7, kHandleRow);
        const Gradient& g = m.Current();
        ASSERT_EQ(g.Count(), 1);
        const GradientSegment& s = g.segments[0];
        EXPECT_DOUBLE_EQ(s.left, 0.0);
        EXPECT_DOUBLE_EQ(s.right, 1.0);
        EXPECT_DOUBLE_EQ(s.middle, 0.5);
        EXPECT_DOUBLE_EQ(s.b1, 1.0); // the old right end's colour and opacity
        EXPECT_DOUBLE_EQ(s.a1, 0.8);
        EXPECT_DOUBLE_EQ(s.r0, 1.0);
    }
    {
        // Three segments: the middle one goes, the first reaches to the third.
        auto m = Editing(Make({Seg(0, 0.1, 0.2), Seg(0.2, 0.4, 0.6), Seg(0.6, 0.8, 1, 0.3, 1)}));
        // 0.2 lies at bar x 90, so this presses at client x 97.
        m.RightPress(GradientPosToX(0.2) + 7, kHandleRow);
        const Gradient& g = m.Current();
        ASSERT_EQ(g.Count(), 2);
        EXPECT_DOUBLE_EQ(g.segments[0].right, 0.6);
        // (0 + 0.6) / 2: the centre of the joined segment. Neither old midpoint, 0.1 or 0.4,
        // survives.
        EXPECT_DOUBLE_EQ(g.segments[0].middle, 0.3);
        EXPECT_DOUBLE_EQ(g.segments[0].a1, 0.3); // the third's left opacity
    }
    // Ends, midpoints and off the handles: nothing, and no drag follows.
    for (int mx : {7, 19, 112 + 7, 337 + 7, 449 + 7, 60}) {
        auto m = Editing(Two());
        // A copy, not a reference, so it still holds the old values after the mouse calls.
        const auto before = m.Current().segments;
        m.RightPress(mx, kHandleRow);
        // These moves would shift a handle if the right press had begun a drag.
        m.MouseMove(300, kHandleRow);
        m.MouseMove(40, kHandleRow);
        EXPECT_EQ(m.Current().Count(), 2) << mx;
        EXPECT_DOUBLE_EQ(m.Current().segments[0].right, before[0].right) << mx;
        EXPECT_DOUBLE_EQ(m.Current().segments[1].middle, before[1].middle) << mx;
    }
}

// A drag turns client x into bar x by taking off 12, then holds the result five pixels inside the
// handles on either side. The boundary at 225 can go from 117 to 332, the second midpoint from 230
// to 444.
TEST(GradientEditModel, DragsStopFivePixelsFromTheNeighbours)
{
    {
        auto m = Editing(Two());
        PressHandle(m, 225);
        ASSERT_EQ(m.DragMode(), GradientEditModel::kDragBoundary);
        m.MouseMove(21, kHandleRow); // far left
        const Gradient& g = m.Current();
        EXPECT_EQ(GradientPosToX(g.segments[1].left), 112 + 5);
        // Both segments store the shared boundary, so a drag has to write both copies or a gap or
        // overlap appears between them.
        EXPECT_DOUBLE_EQ(g.segments[0].right, g.segments[1].left);
        m.MouseMove(459, kHandleRow); // far right
        EXPECT_EQ(GradientPosToX(g.segments[1].left), 337 - 5);
        // Drawn under the pointer in between (client x 12 + bar x).
        m.MouseMove(250, kHandleRow);
        EXPECT_EQ(12 + GradientPosToX(g.segments[1].left), 250);
        m.LeftRelease();
        m.MouseMove(300, kHandleRow);
        EXPECT_EQ(12 + GradientPosToX(g.segments[1].left), 250);
    }
    {
        auto m = Editing(Two());
        PressHandle(m, 337);
        ASSERT_EQ(m.DragMode(), GradientEditModel::kDragMidpoint);
        // Only boundaries carry an opacity to edit, so pressing a midpoint leaves nothing
        // selected.
        EXPECT_FALSE(m.HasSelection());
        m.MouseMove(21, kHandleRow);
        EXPECT_EQ(GradientPosToX(m.Current().segments[1].middle), 225 + 5);
        m.MouseMove(459, kHandleRow);
        EXPECT_EQ(GradientPosToX(m.Current().segments[1].middle), 449 - 5);
    }
    // Crowded handles: whatever the pointer does, the order holds.
    auto m = Editing(Make({Seg(0, 0.49, 0.5), Seg(0.5, 0.51, 1)}));
    PressHandle(m, 225);
    ASSERT_EQ(m.DragMode(), GradientEditModel::kDragBoundary);
    for (int mx = 20; mx < 460; mx += 3) {
        m.MouseMove(mx, kHandleRow);
        const Gradient& g = m.Current();
        ASSERT_LT(g.segments[0].middle, g.segments[1].left) << mx;
        ASSERT_LT(g.segments[1].left, g.segments[1].middle) << mx;
    }
}

// By keys: the choice walks the boundaries and stops at the ends; a move
// goes pixel by pixel, stops where a drag stops and leaves the ends alone.
TEST(GradientEditModel, KeysChooseABoundaryAndMoveItAsADragWould)
{
    auto m = Editing(Two());
    EXPECT_EQ(m.MoveSelectedBoundary(1), GradientEditModel::kNothing); // none chosen
    // Each pair is a step and the boundary expected after it. The first step forward from no
    // choice lands on 0, and another step at 2 stays on 2.
    const int choices[][2] = {{1, 0}, {1, 1}, {1, 2}, {1, 2}, {-1, 1}};
    for (const auto& c : choices) {
        m.SelectNextBoundary(c[0]);
        EXPECT_EQ(m.SelectedBoundary(), c[1]);
    }
    const Gradient& g = m.Current();
    EXPECT_EQ(m.MoveSelectedBoundary(1) & GradientEditModel::kGradient, GradientEditModel::kGradient);
    EXPECT_EQ(GradientPosToX(g.segments[1].left), 226);
    m.MoveSelectedBoundary(-8);
    EXPECT_EQ(GradientPosToX(g.segments[1].left), 218);
    EXPECT_DOUBLE_EQ(g.segments[0].right, g.segments[1].left);
    // Forty steps of 8 make 320 pixels, well over the 114 between 218 and the limit at 332, so the
    // loop runs into the stop.
    for (int i = 0; i < 40; ++i)
        m.MoveSelectedBoundary(8);
    EXPECT_EQ(GradientPosToX(g.segments[1].left), 337 - 5);
    EXPECT_EQ(m.DragMode(), GradientEditModel::kIdle);
    for (int end : {2, 0}) {
        // Two steps cross the whole bar, so three reach the end from any boundary; the surplus one
        // is absorbed there.
        for (int i = 0; i < 3; ++i)
            m.SelectNextBoundary(end ? 1 : -1);
        ASSERT_EQ(m.SelectedBoundary(), end);
        const double before[] = {g.segments[0].left, g.segments[1].right};
        // At the right end a step of -8 points into the bar, so the refusal shows that the end is
        // fixed and not just limited outwards.
        EXPECT_EQ(m.MoveSelectedBoundary(-8), GradientEditModel::kNothing);
        EXPECT_EQ(g.segments[0].left, before[0]);
        EXPECT_EQ(g.segments[1].right, before[1]);
    }
}

TEST(GradientEditModel, SelectingChangesNoOpacityAndTypingSetsTheSelectedBoundary)
{
    auto m = Editing(Two());
    const auto before = m.Current().segments;
    // Left end, inner boundary (both the end zone and a drag), right end, midpoint.
    struct {
        // 0.555 reads as 55, not 56. The inner boundary reads as 60, the right segment's left
        // opacity, and not as the 40 stored on its other side.
        int mx, boundary, percent;
    } picks[] = {{10, 0, 55}, {235, 1, 60}, {459, 2, 80}};
    for (const auto& p : picks) {
        m.LeftPress(p.mx, kHandleRow);
        m.LeftRelease();
        EXPECT_EQ(m.SelectedBoundary(), p.boundary) << p.mx;
        EXPECT_EQ(m.SelectedOpacityPercent(), p.percent) << p.mx;
    }
    for (int i = 0; i < 2; ++i) { // nothing stored changed (0.555 stays, sides stay apart)
        EXPECT_DOUBLE_EQ(m.Current().segments[i].a0, before[i].a0);
        EXPECT_DOUBLE_EQ(m.Current().segments[i].a1, before[i].a1);
    }

    EXPECT_TRUE(m.ApplyOpacityPercent(50)); // right end selected
    EXPECT_DOUBLE_EQ(m.Current().segments[1].a1, 0.5);
    PressHandle(m, 225);
    m.LeftRelease();
    // An inner boundary has an opacity on each side, and typing sets both: the stored 0.4 and 0.6
    // both become 0.3.
    EXPECT_TRUE(m.ApplyOpacityPercent(30));
    EXPECT_DOUBLE_EQ(m.Current().segments[0].a1, 0.3);
    EXPECT_DOUBLE_EQ(m.Current().segments[1].a0, 0.3);
    EXPECT_EQ(m.SelectedOpacityPercent(), 30);
    // Values over 100 are held at 100, so 250 stores 1.0.
    EXPECT_TRUE(m.ApplyOpacityPercent(250)); // pasted past the range
    EXPECT_DOUBLE_EQ(m.Current().segments[1].a0, 1.0);
    m.LeftPress(10, kHandleRow);
    m.LeftRelease();
    EXPECT_TRUE(m.ApplyOpacityPercent(20));
    EXPECT_DOUBLE_EQ(m.Current().segments[0].a0, 0.2);

    // A midpoint press leaves nothing to edit.
    PressHandle(m, 112);
    m.LeftRelease();
    EXPECT_FALSE(m.HasSelection());
    const auto now = m.Current().segments;
    EXPECT_FALSE(m.ApplyOpacityPercent(90));
    EXPECT_DOUBLE_EQ(m.Current().segments[0].a0, now[0].a0);
}

// The double click only reports the boundary under the pointer, or -1; the colour is set by a
// second call with that number. The handle's tip is at client x 12 + bar x.
TEST(GradientEditModel, DoubleClickColoursOnlyTheBoundary)
{
    auto m = Editing(Two());
    EXPECT_EQ(m.BoundaryAtDoubleClick(12 + 112, kHandleRow), -1); // midpoint
    const int left = m.BoundaryAtDoubleClick(12, kHandleRow);
    ASSERT_EQ(left, 0);
    // Channel bytes become values from 0 to 1, so 255 is stored as 1.0. A colour brings no opacity
    // with it, which is why a0 keeps 0.555.
    m.SetBoundaryColor(left, RGB(0, 0, 255));
    const GradientSegment& s0 = m.Current().segments[0];
    EXPECT_DOUBLE_EQ(s0.b0, 1.0);
    EXPECT_DOUBLE_EQ(s0.r0, 0.0);
    EXPECT_DOUBLE_EQ(s0.a0, 0.555);
    EXPECT_DOUBLE_EQ(s0.g1, 1.0); // the right end of the segment is untouched
    const int inner = m.BoundaryAtDoubleClick(12 + 225, kHandleRow);
    ASSERT_EQ(inner, 1);
    // Both sides of an inner boundary take the colour, while the far ends of the two segments keep
    // theirs.
    m.SetBoundaryColor(inner, RGB(255, 0, 0));
    EXPECT_DOUBLE_EQ(m.Current().segments[0].r1, 1.0);
    EXPECT_DOUBLE_EQ(m.Current().segments[1].r0, 1.0);
    EXPECT_DOUBLE_EQ(m.Current().segments[1].b1, 1.0);
    EXPECT_EQ(m.BoundaryAtDoubleClick(12 + 449, kHandleRow), 2);
}

// Each test gets a file named after itself with the rows A, g and C, and a model started on it at
// row 0. The caller's gradient has its midpoint at 0.3 where A and C have 0.5, which tells them
// apart.
class GradientEditList : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = scratch::Path(::testing::UnitTest::GetInstance()->current_test_info()->name() + std::string(".GDT"));
        // If this fails, gtest skips the test body but still runs TearDown.
        ASSERT_TRUE(WriteGradientFile(path, {Make({Seg(0, 0.5, 1)}, "A"), Two(), Make({Seg(0, 0.5, 1)}, "C")}));
        caller = Make({Seg(0, 0.3, 1)}, "caller");
        m.StartUp(path, caller, 0);
    }
    void TearDown() override { std::filesystem::remove(path); }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (const auto& g : m.List())
            out.push_back(g->name);
        return out;
    }

    std::string path;
    std::shared_ptr<Gradient> caller;
    GradientEditModel m;
};

TEST_F(GradientEditList, StartUpShowsTheCallersGradientOverTheFile)
{
    EXPECT_EQ(m.CurrentPtr(), caller);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "g", "C"}));
    // Saving right away writes the file's gradients, not the caller's.
    m.LeftPress(10, kHandleRow);
    // This sets the caller's left opacity to 0.1. Row A must still be saved with 1.0, because the
    // shown gradient is not a list row until one is selected or made.
    m.ApplyOpacityPercent(10);
    const std::string out = scratch::Path("saved.GDT");
    ASSERT_TRUE(m.Save(out));
    GradientList back;
    ASSERT_TRUE(ReadGradientFile(out, back));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0]->name, "A");
    EXPECT_DOUBLE_EQ(back[0]->segments[0].a0, 1.0);
    std::filesystem::remove(out);
}

TEST_F(GradientEditList, NewCopiesTheCurrentGradient)
{
    m.New("새로운 이름");
    ASSERT_EQ(m.Count(), 4);
    EXPECT_EQ(m.Index(), 3);
    EXPECT_EQ(m.CurrentPtr(), m.List()[3]);
    EXPECT_EQ(m.Current().DisplayName(), "새로운 이름");
    EXPECT_DOUBLE_EQ(m.Current().segments[0].middle, 0.3);
    m.LeftPress(10, kHandleRow);
    m.ApplyOpacityPercent(0);
    EXPECT_DOUBLE_EQ(caller->segments[0].a0, 1.0); // the caller's is its own
}

// The highlight moves to the copy while the current gradient stays the original, so the two can
// differ until a row is selected. A result of 0 means success; a refusal returns a non-zero
// number.
TEST_F(GradientEditList, CopyInsertsAfterTheHighlightedRow)
{
    ASSERT_TRUE(m.SelectGradient(1));
    ASSERT_EQ(m.Copy(), 0u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "g", "g", "C"}));
    EXPECT_EQ(m.Index(), 2);
    EXPECT_EQ(m.CurrentPtr(), m.List()[1]); // the current gradient stays
    ASSERT_TRUE(m.SelectGradient(2));
    // Changing the copy must leave row 1 at its red of 1.0, so the segments are copied and not
    // shared.
    m.Current().segments[0].r0 = 0.5;
    EXPECT_DOUBLE_EQ(m.List()[1]->segments[0].r0, 1.0);
}

TEST_F(GradientEditList, DeleteRenameAndTheirGuards)
{
    ASSERT_TRUE(m.SelectGradient(2));
    // A second owner, so the gradient can still be read once its row is gone.
    auto deleted = m.List()[2];
    ASSERT_EQ(m.Delete(), 0u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "g"}));
    EXPECT_EQ(m.Index(), 1); // the new last row
    EXPECT_EQ(m.CurrentPtr(), m.List()[1]);
    EXPECT_EQ(deleted->name, "C"); // still alive for its holders
    ASSERT_EQ(m.Delete(), 0u);
    EXPECT_EQ(m.Delete(), 10254u); // one row left
    EXPECT_EQ(m.Count(), 1);

    m.Rename("");
    EXPECT_EQ(m.List()[0]->name, "");
    GradientEditModel far;
    // Row 7 does not exist, yet StartUp accepts it; the commands then refuse, each with its own
    // number. The list has three rows again because the deletions in m were not saved to the file.
    far.StartUp(path, caller, 7);
    EXPECT_EQ(far.Copy(), 10253u);
    EXPECT_EQ(far.Delete(), 10254u);
    EXPECT_EQ(far.CanRename(), 10255u);
    EXPECT_EQ(far.Count(), 3);
    EXPECT_FALSE(far.SelectGradient(3)); // a click below the last row
    EXPECT_EQ(far.CurrentPtr(), caller);
}

// A boundary number means something only for the gradient it was chosen in. If it outlived the
// change of row, typing would alter a boundary of the new gradient that nobody picked.
TEST_F(GradientEditList, ChangingTheCurrentGradientClearsTheSelection)
{
    m.LeftPress(459, kHandleRow);
    ASSERT_TRUE(m.HasSelection());
    ASSERT_TRUE(m.SelectGradient(0));
    EXPECT_FALSE(m.HasSelection());
    EXPECT_FALSE(m.ApplyOpacityPercent(0));
    EXPECT_DOUBLE_EQ(caller->segments[0].a1, 1.0);
}

TEST_F(GradientEditList, FilesWithoutGradientsChangeNothing)
{
    // A file that opens but holds no gradient and a file that is missing give different results;
    // both leave the list, the highlight and the current gradient alone.
    const std::string empty = scratch::Path("empty.GDT");
    { std::ofstream(empty) << ""; }
    m.SelectGradient(1);
    EXPECT_EQ(m.Load(empty), GradientEditModel::kNoGradient);
    EXPECT_EQ(m.Load(scratch::Path("missing.GDT")), GradientEditModel::kUnreadable);
    EXPECT_EQ(m.Count(), 3);
    EXPECT_EQ(m.Index(), 1);
    EXPECT_EQ(m.CurrentPtr(), m.List()[1]);
    std::filesystem::remove(empty);

    // A caller without a gradient: the file's first, or a default one.
    GradientEditModel a;
    a.StartUp(path, nullptr, 0);
    EXPECT_EQ(a.CurrentPtr(), a.List()[0]);
    GradientEditModel b;
    // With neither a file nor a caller's gradient, the model still has a default gradient to edit,
    // while its list stays empty.
    b.StartUp(scratch::Path("missing.GDT"), nullptr, 0);
    ASSERT_TRUE(b.CurrentPtr());
    EXPECT_EQ(b.Current().Count(), 1);
    EXPECT_EQ(b.Count(), 0);
    // New needs no existing row, since it copies the current gradient.
    b.New("n");
    EXPECT_EQ(b.Count(), 1);

    // Loading a file replaces the list and shows its first gradient.
    EXPECT_EQ(b.Load(path), GradientEditModel::kLoaded);
    EXPECT_EQ(b.Count(), 3);
    EXPECT_EQ(b.Index(), 0);
    EXPECT_EQ(b.CurrentPtr(), b.List()[0]);
}

} // namespace
