/*
 * Tests how brush tips are stored in set files, turned into a dab, and held by the library. The
 * file tests write tips to a scratch folder or assemble raw bytes in memory, then check both the
 * status and what the caller's list holds afterwards. The dab tests fill the library's public
 * fields, call BuildCurrentDab, and read the mask and sizes from the same object, so later checks
 * depend on settings left by earlier steps. Two tests change process-wide state, the file size
 * limit and the program's own library, and put it back before they end.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "image/app_state.h"
#include "models/brush_library.h"
#include "models/brush_shapes.h"
#include "models/brush_tip.h"
#include "../scratch_folder.h"
#include "models/model_state.h"

namespace {

// Creates the folder on each call, because the disk tests delete it when they finish and the next
// one must find it again.
std::filesystem::path ScratchDir()
{
    auto dir = scratch::Folder() / "brush";
    std::filesystem::create_directories(dir);
    return dir;
}

// Appends v low byte first, whatever the host's byte order. The cast to unsigned makes the shifts
// well defined for negative values: -1 gives four bytes of 255.
void PutLE32(std::vector<BYTE>& out, std::int32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE(std::uint32_t(v) >> (8 * i)));
}

// Gives every field that a set file drops a value unlike the one a loaded tip gets, so a field
// stored by mistake shows up. The first coverage byte differs from the rest to reveal shifted
// data; w and h must therefore be at least 1.
BrushTip EditorTip(int w, int h, BYTE fill)
{
    BrushTip t;
    t.nValueA = 20;
    t.nValueB = 100;
    t.nWidth = w;
    t.nHeight = h;
    t.pCoverage.assign(std::size_t(w * h), fill);
    t.pCoverage[0] = 7;
    t.xAxis[0] = 3.3; // an editor tip's own axes are not stored
    t.yAxis[1] = 9.9;
    t.bFromEditor = 1;
    t.dSize = 25;
    t.dHardness = 0.5;
    return t;
}

} // namespace

TEST(BrushSetFile, RoundTripKeepsTipsAndTurnsEditorTipsIntoFileTips)
{
    const auto dir = ScratchDir();
    // The second tip carries a negative value, which has to survive the signed 32-bit field, and
    // is the smallest size a record can have.
    std::vector<BrushTip> tips = {EditorTip(5, 3, 200), BrushTip::FromRecord(-4, 77, 1, 1, {255})};
    tips[1].nValueA = -4;
    const std::string path = (dir / "set.pbr").string();
    ASSERT_EQ(WriteBrushSet(path, tips), BrushSetStatus::Ok);
    // The count takes 4 bytes, and each record has a head of four 32-bit numbers followed by one
    // byte per pixel: 5 * 3 = 15 and 1 * 1 = 1, so 52 in all.
    EXPECT_EQ(std::filesystem::file_size(path), 4u + 16 + 15 + 16 + 1);

    std::vector<BrushTip> back;
    ASSERT_EQ(ReadBrushSet(path, back), BrushSetStatus::Ok);
    ASSERT_EQ(back.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back[i].nValueA, tips[i].nValueA);
        EXPECT_EQ(back[i].nValueB, tips[i].nValueB);
        EXPECT_EQ(back[i].nWidth, tips[i].nWidth);
        EXPECT_EQ(back[i].nHeight, tips[i].nHeight);
        EXPECT_EQ(back[i].pCoverage, tips[i].pCoverage);
        // From here on the expected values are those of a tip loaded from a file, not the 25 and
        // 0.5 that EditorTip set.
        EXPECT_EQ(back[i].bFromEditor, 0);
        EXPECT_EQ(back[i].dSize, 1.0);
        EXPECT_EQ(back[i].dHardness, 1.0);
        EXPECT_EQ(back[i].dAngle, 1.0);
        EXPECT_EQ(back[i].dRoundness, 1.0);
    }
    // The axes are rebuilt as half the stored size, 5 / 2 and 3 / 2, so the 3.3 and 9.9 of the
    // editor tip are gone.
    EXPECT_EQ(back[0].xAxis[0], 2.5);
    EXPECT_EQ(back[0].xAxis[1], 0.0);
    EXPECT_EQ(back[0].yAxis[0], 0.0);
    EXPECT_EQ(back[0].yAxis[1], 1.5);

    // An empty set is four zero bytes and reads back empty.
    ASSERT_EQ(WriteBrushSet(path, {}), BrushSetStatus::Ok);
    EXPECT_EQ(std::filesystem::file_size(path), 4u);
    // The list still holds the two tips read earlier, so this also shows that a successful read
    // replaces the contents instead of appending.
    ASSERT_EQ(ReadBrushSet(path, back), BrushSetStatus::Ok);
    EXPECT_TRUE(back.empty());
    std::filesystem::remove_all(dir);
}

TEST(BrushSetFile, DamagedFilesAreRefusedAndLeaveTheSetAlone)
{
    // Takes the number of coverage bytes apart from w and h, so that a head can promise more
    // pixels than really follow.
    auto record = [](std::vector<BYTE>& f, int a, int b, int w, int h, std::size_t bytes) {
        PutLE32(f, a);
        PutLE32(f, b);
        PutLE32(f, w);
        PutLE32(f, h);
        f.insert(f.end(), bytes, BYTE(128));
    };
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty file", {}});
    cases.push_back({"count cut short", {1, 0}});
    {
        std::vector<BYTE> f;
        PutLE32(f, 1);
        // Six of the head's 16 bytes: the first number is whole and the second is cut in half.
        f.insert(f.end(), {20, 0, 0, 0, 100, 0}); // head cut short
        cases.push_back({"truncated record head", f});
    }
    {
        std::vector<BYTE> f;
        PutLE32(f, 1);
        record(f, 20, 100, 4, 4, 15); // one coverage byte missing
        cases.push_back({"truncated coverage", f});
    }
    {
        std::vector<BYTE> f;
        PutLE32(f, 3);
        // The first record is sound and parsing fails only at the second, so a reader that filled
        // the caller's list as it went would leave a partial set there.
        record(f, 20, 100, 2, 2, 4);
        cases.push_back({"count above the records present", f});
    }
    {
        std::vector<BYTE> f;
        // Storage must not be reserved from the count alone, since this one asks for over two
        // billion tips while a single record follows.
        PutLE32(f, 0x7FFFFFFF);
        record(f, 20, 100, 1, 1, 1);
        cases.push_back({"huge count", f});
    }
    {
        std::vector<BYTE> f;
        PutLE32(f, -1);
        cases.push_back({"negative count", f});
    }
    for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-3, 5}, {5, -3}}) {
        std::vector<BYTE> f;
        PutLE32(f, 1);
        // Twenty bytes follow each head, more than the sizes multiply to even without their signs,
        // so missing data cannot be the reason for the refusal.
        record(f, 20, 100, w, h, 20);
        cases.push_back({"width or height not positive", f});
    }
    {
        std::vector<BYTE> f;
        PutLE32(f, 1);
        // 0x10000 * 0x10000 is 2^32, which wraps to 0 in 32 bits; a size check done in that width
        // would find the 8 bytes present sufficient.
        record(f, 20, 100, 0x10000, 0x10000, 8); // 4 G coverage bytes promised
        cases.push_back({"size beyond the file", f});
    }
    {
        std::vector<BYTE> f;
        PutLE32(f, 1);
        record(f, 20, 100, -65536, -65536, 8); // product positive, sizes not
        cases.push_back({"two negative sizes", f});
    }
    for (const Case& c : cases) {
        // A fresh one-pixel set with the marker value 9 for each case; a refused parse must leave
        // both its length and its content as they were.
        std::vector<BrushTip> tips = {BrushTip::FromRecord(1, 2, 1, 1, {9})};
        EXPECT_EQ(ParseBrushSet(c.bytes, tips), BrushSetStatus::Damaged) << c.name;
        ASSERT_EQ(tips.size(), 1u) << c.name;
        EXPECT_EQ(tips[0].pCoverage[0], 9) << c.name;
    }
    // Matches only the Korean word for damage, so the rest of the message can be reworded without
    // breaking the test.
    EXPECT_NE(BrushSetErrorText(BrushSetStatus::Damaged, "x.pbr").find("손상"), std::string::npos);
}

TEST(BrushSetFile, SavingReplacesOnlyTheSetAndAFailedWriteLeavesItWhole)
{
    namespace fs = std::filesystem;
    const fs::path dir = ScratchDir() / "replace";
    fs::create_directories(dir);
    // The neighbour has the name a save would get by simply adding .tmp to the target. A temporary
    // file under that fixed name would overwrite it.
    const fs::path set = dir / "set.pbr", neighbour = dir / "set.pbr.tmp";
    ASSERT_EQ(WriteBrushSet(set.string(), {BrushTip::FromRecord(20, 100, 2, 2, {1, 2, 3, 4})}), BrushSetStatus::Ok);
    ::chmod(set.c_str(), 0640);
    { std::ofstream(neighbour) << "the user's own file"; }
    // Lists the folder afresh at each call. The names are sorted because directory iteration has
    // no defined order.
    const auto folder = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> expected = {"set.pbr", "set.pbr.tmp"};

    const std::vector<BrushTip> bigger = {BrushTip::FromRecord(20, 100, 8, 8, std::vector<BYTE>(64, 200))};
    ASSERT_EQ(WriteBrushSet(set.string(), bigger), BrushSetStatus::Ok);
    EXPECT_EQ(fs::file_size(set), 4u + 16 + 64);
    // The mode was set to 0640 on the old file. A save that swaps in a new file has to carry the
    // mode over, or the set would get the default permissions.
    EXPECT_EQ(fs::status(set).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::ifstream kept(neighbour);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the user's own file");
    EXPECT_EQ(folder(), expected);

    // The disk fills up half-way through the next save (a file size limit
    // stands in for it; kept only around the write, since it binds every file).
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error that WriteBrushSet can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered; an unprivileged process could not raise the hard one again.
    // The new set needs 4 + 16 + 81 = 101 bytes, so 10 stops it early.
    small.rlim_cur = 10;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The status is kept and checked later, so that no assertion can leave the test while the
    // limit is still in force.
    const BrushSetStatus status = WriteBrushSet(set.string(), {EditorTip(9, 9, 50)});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(status, BrushSetStatus::CannotWrite);
    std::vector<BrushTip> back;
    ASSERT_EQ(ReadBrushSet(set.string(), back), BrushSetStatus::Ok);
    ASSERT_EQ(back.size(), 1u);
    // The 8 x 8 set from the last successful save must be intact, not the 9 x 9 one that failed.
    EXPECT_EQ(back[0].pCoverage, bigger[0].pCoverage);
    EXPECT_EQ(folder(), expected); // no temporary file left behind
    fs::remove_all(ScratchDir());
}

TEST(BrushSetFile, MissingFileAndUnwritableFolderAreReported)
{
    std::vector<BrushTip> tips;
    EXPECT_EQ(ReadBrushSet("/nonexistent/dir/none.pbr", tips), BrushSetStatus::CannotOpen);
    // An empty set is valid to write, so the refusal comes from the folder and not from the
    // contents.
    EXPECT_EQ(WriteBrushSet("/nonexistent/dir/none.pbr", tips), BrushSetStatus::CannotWrite);
}

TEST(BrushDab, BlurKernelsOfTheWorkedRadii)
{
    EXPECT_EQ(BlurKernel(1), (std::vector<int>{1, 255, 1}));
    EXPECT_EQ(BlurKernel(3), (std::vector<int>{1, 21, 137, 255, 137, 21, 1}));
    EXPECT_EQ(BlurKernel(7).size(), 17u); // L = 8
    // Radius 7 is left out because its 17 entries break the rule of 2 * r + 1, which would give
    // 15.
    for (int r : {1, 2, 3, 4, 5, 6, 8, 9, 10})
        EXPECT_EQ(int(BlurKernel(r).size()), 2 * r + 1) << r;
}

TEST(BrushDab, BlurKeepsConstantsAndClampsEdges)
{
    // With radius 10 the window reaches past both sides of a 9 x 7 mask, so edge clamping and
    // division by the sum of the weights are both needed to keep 173.
    for (int r : {1, 3, 7, 10}) {
        std::vector<BYTE> flat(9 * 7, 173);
        BlurMask(flat.data(), 9, 7, r);
        EXPECT_EQ(flat, std::vector<BYTE>(9 * 7, 173)) << r;
    }
    // One row: every vertical tap reads the same row, so only the horizontal pass acts.
    std::vector<BYTE> row = {0, 0, 255, 0, 0};
    BlurMask(row.data(), 5, 1, 1);
    // Window c[-1], c[0] = 1, 255, D = 256: out(x) = (in(x - 1) + 255 in(x)) / 256 per pass.
    EXPECT_EQ(row, (std::vector<BYTE>{0, 0, 254, 0, 0}));
    std::vector<BYTE> edge = {255, 0, 0};
    BlurMask(edge.data(), 1, 3, 1); // one column: the top row repeats above
    // The top pixel is (255 + 255 * 255) / 256 = 255 because its missing neighbour repeats it; a
    // zero border would give 254. The next one is 255 / 256, truncated to 0.
    EXPECT_EQ(edge, (std::vector<BYTE>{255, 0, 0}));
    std::vector<BYTE> untouched = {1, 2, 3};
    BlurMask(untouched.data(), 3, 1, 0);
    EXPECT_EQ(untouched, (std::vector<BYTE>{1, 2, 3}));
}

TEST(BrushDab, BuildsFromTipBlurAndCurve)
{
    BrushLibrary lib;
    EXPECT_EQ(lib.m_pDabMask, nullptr); // before any set: no dab
    EXPECT_EQ(lib.m_nDabWidth, 0);
    lib.m_listTips = {BrushTip::FromRecord(20, 100, 1, 1, {255})};
    lib.m_nCurrentTip = 0;
    // Blur and curve are still at their starting values, so the one full pixel passes through
    // unchanged and the axes are half of its size.
    ASSERT_TRUE(lib.BuildCurrentDab());
    EXPECT_EQ(*lib.m_pDabMask, std::vector<BYTE>{255});
    EXPECT_EQ(lib.m_xAxis[0], 0.5);
    EXPECT_EQ(lib.m_yAxis[1], 0.5);
    EXPECT_EQ(lib.m_dDabValueA, 20.0);

    // Identity curve, no blur: exactly the tip.
    BrushTip round = MakeRoundTip(13, 0.0);
    lib.m_listTips = {round};
    ASSERT_TRUE(lib.BuildCurrentDab());
    EXPECT_EQ(*lib.m_pDabMask, round.pCoverage);

    // Blur b: (w + 2b) x (h + 2b), and the blurred frame started at zero.
    lib.m_nBlur = 3;
    // Holds on to the old mask across the rebuild. BuildCurrentDab must put a new buffer in place,
    // as writing into this one would change a mask already in use.
    const auto before = lib.m_pDabMask;
    ASSERT_TRUE(lib.BuildCurrentDab());
    EXPECT_EQ(lib.m_nDabWidth, 19);
    EXPECT_EQ(lib.m_nDabHeight, 19);
    // Builds the expected input by hand: 13 + 2 * 3 = 19 pixels a side with the tip moved in by 3,
    // so its first pixel lands at 3 * 19 + 3 = 60.
    std::vector<BYTE> framed(19 * 19, 0);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x)
            framed[std::size_t((y + 3) * 19 + x + 3)] = round.pCoverage[std::size_t(y * 13 + x)];
    BlurMask(framed.data(), 19, 19, 3);
    EXPECT_EQ(*lib.m_pDabMask, framed);
    // The mask a stroke took stays readable after the rebuild.
    EXPECT_EQ(*before, round.pCoverage);

    // A curve to zero gives an all-zero dab.
    for (int& c : lib.m_pBrushCurve)
        c = 0;
    // The blur of 3 is still set, which is why the dab stays 19 x 19.
    ASSERT_TRUE(lib.BuildCurrentDab());
    EXPECT_EQ(*lib.m_pDabMask, std::vector<BYTE>(19 * 19, 0));

    // An index that names no tip keeps the dab.
    const auto kept = lib.m_pDabMask;
    lib.m_nCurrentTip = 5;
    EXPECT_FALSE(lib.BuildCurrentDab());
    EXPECT_EQ(lib.m_pDabMask, kept);
}

TEST(BrushDab, CurveByteMapIsExactForEveryIdentityTable)
{
    int identity[256];
    for (int i = 0; i < 256; ++i)
        identity[i] = i;
    BYTE map[256];
    CurveByteMap(identity, map);
    // Taking an index to the 0 to 1 range and back must lose nothing; a result falling just short
    // and cut off would show as i - 1.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(map[i], i);
    // Inputs outside 0 to 1 are held to the ends of the table.
    EXPECT_DOUBLE_EQ(EvaluateCurve(identity, -1), 0.0);
    EXPECT_DOUBLE_EQ(EvaluateCurve(identity, 2), 1.0);
    int steps[256];
    for (int i = 0; i < 256; ++i)
        steps[i] = i < 128 ? 0 : 255;
    // Position 127.5 lies midway between entry 127, which is 0, and entry 128, which is 255, so
    // linear interpolation gives one half.
    EXPECT_DOUBLE_EQ(EvaluateCurve(steps, 127.5 / 255.0), 0.5);
}

TEST(BrushDab, CoveragePictureCentresANearestSampleReduction)
{
    std::vector<BYTE> cov(96 * 48);
    for (std::size_t i = 0; i < cov.size(); ++i)
        cov[i] = BYTE(i % 96); // column index as coverage
    const auto pic = CoveragePicture(cov.data(), 96, 48, 48);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            // 96 x 48 is halved to fit 48, giving 24 rows with (48 - 24) / 2 = 12 blank ones
            // above, hence rows 12 to 35. Column x samples column 2x, and coverage is shown as
            // darkness: x = 10 gives 255 - 20 = 235.
            const BYTE want = (y >= 12 && y <= 35) ? BYTE(255 - 2 * x) : 255;
            ASSERT_EQ(pic[std::size_t(y * 48 + x)], want) << x << "," << y;
        }
    }
    // An empty tip stays a white picture.
    EXPECT_EQ(CoveragePicture(nullptr, 0, 0, 30), std::vector<BYTE>(900, 255));
}

TEST(BrushLibrary, StartUpLoadsTheFirstSetAndTakesItsFourthTip)
{
    const auto dir = ScratchDir() / "Brushes";
    std::filesystem::create_directories(dir);
    BrushLibrary lib;
    EXPECT_TRUE(lib.StartUp(dir.string()).empty()); // no sets: no dab
    EXPECT_EQ(lib.m_pDabMask, nullptr);
    for (const BrushSetFile& set : DefaultBrushSets())
        ASSERT_EQ(WriteBrushSet((dir / set.name).string(), set.tips), BrushSetStatus::Ok);
    const auto names = lib.StartUp(dir.string());
    ASSERT_GE(names.size(), 1u);
    EXPECT_EQ(names.front(), DefaultBrushSets().front().name);
    ASSERT_GE(lib.m_listTips.size(), 4u);
    // The index counts from zero, so 3 is the fourth tip.
    EXPECT_EQ(lib.m_nCurrentTip, 3);
    ASSERT_NE(lib.m_pDabMask, nullptr);
    EXPECT_EQ(lib.m_nDabWidth, lib.m_listTips[3].nWidth);

    // A damaged first set is reported; a damaged set leaves the loaded one in place.
    const std::string bad = (dir / "zz_bad.pbr").string();
    {
        // A folder of its own makes the damaged file the first and only set that StartUp can find.
        const auto alone = dir.parent_path() / "Damaged";
        std::filesystem::create_directories(alone);
        std::ofstream(alone / "only.pbr", std::ios::binary) << "\x05\x00\x00\x00garbage";
        BrushLibrary other;
        BrushSetStatus status = BrushSetStatus::Ok;
        // The set is listed although it could not be loaded; the failure is told through the
        // status pointer alone.
        EXPECT_EQ(other.StartUp(alone.string(), &status).size(), 1u);
        EXPECT_EQ(status, BrushSetStatus::Damaged);
        EXPECT_EQ(other.m_pDabMask, nullptr);
    }
    std::ofstream(bad, std::ios::binary) << "\x05\x00\x00\x00garbage";
    const auto tipsBefore = lib.m_listTips.size();
    EXPECT_EQ(lib.LoadBrushSet(bad), BrushSetStatus::Damaged);
    EXPECT_EQ(lib.m_listTips.size(), tipsBefore);
    // Removes the whole scratch folder, which covers both Brushes and Damaged.
    std::filesystem::remove_all(dir.parent_path());
}

TEST(BrushLibrary, TheProgramsLibraryStartsEmptyInAScopedStateAndComesBackAfterIt)
{
    BrushLibrary& lib = TheBrushLibrary();
    // Shields the program's library, so the tips set below do not stay behind for later tests.
    ScopedModelState outer;
    lib.m_listTips = {MakeSquareTip(3)};
    ASSERT_TRUE(lib.BuildCurrentDab());
    // Set after the build on purpose: the saved dab does not match this blur, so a restore that
    // rebuilt the dab instead of bringing back the same mask would be noticed.
    lib.m_nBlur = 2;
    const auto dab = lib.m_pDabMask;
    {
        ScopedModelState inner;
        EXPECT_EQ(&TheBrushLibrary(), &lib); // what the panels hold stays valid
        EXPECT_TRUE(lib.m_listTips.empty());
        EXPECT_EQ(lib.m_pDabMask, nullptr);
        EXPECT_EQ(lib.m_nBlur, 0);
        lib.m_listTips = {MakeSquareTip(5), MakeSquareTip(7)};
        lib.m_nBlur = 4;
    }
    EXPECT_EQ(lib.m_listTips.size(), 1u);
    EXPECT_EQ(lib.m_pDabMask, dab);
    EXPECT_EQ(lib.m_nBlur, 2);
}

TEST(BrushShapes, DefaultSetsHoldUsableTips)
{
    const auto sets = DefaultBrushSets();
    ASSERT_GE(sets.size(), 1u);
    // StartUp selects the fourth tip of the first set, so that set needs at least four.
    ASSERT_GE(sets.front().tips.size(), 4u);
    for (const auto& set : sets) {
        std::vector<BrushTip> back;
        // Passes each set through the file format in memory, so a built-in tip that the reader
        // would refuse is caught here.
        ASSERT_EQ(ParseBrushSet(SerializeBrushSet(set.tips), back), BrushSetStatus::Ok) << set.name;
        for (const BrushTip& t : set.tips) {
            ASSERT_GT(t.nWidth, 0);
            ASSERT_EQ(t.pCoverage.size(), std::size_t(t.nWidth * t.nHeight));
            int peak = 0;
            for (BYTE v : t.pCoverage)
                peak = std::max<int>(peak, v);
            EXPECT_EQ(peak, 255) << set.name << " " << t.nWidth; // every tip paints full somewhere
        }
    }
    // Hard rounds are full at the centre and empty in the corners.
    const BrushTip r = MakeRoundTip(9, 1.0);
    EXPECT_EQ(r.pCoverage[4 * 9 + 4], 255);
    EXPECT_EQ(r.pCoverage[0], 0);
}
