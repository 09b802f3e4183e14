/*
 * Drives the brush library page through its slots, its replaceable hooks and simulated mouse
 * events, then checks the BrushLibrary model that the page writes to. The fixture writes a small
 * data folder, and most page tests load it with Start. Dialogs are answered by lambdas put into
 * members such as m_runTipEditor and m_chooseFile. Rebuilds that the page delays are awaited with
 * ASSERT_SOON, while other results are checked right after the call. The later tests open the tip
 * and curve editors directly and check the heights the brush box takes.
 */
#include <QComboBox>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "controls/image_slider.h"
#include "controls/num_edit.h"
#include "controls/popup_slider.h"
#include "panels/brush_bar_qt.h"
#include "panels/brush_gallery_qt.h"
#include "models/brush_library.h"
#include "models/brush_shapes.h"
#include "panels/dlg_brush_curve_qt.h"
#include "panels/dlg_brush_library_qt.h"
#include "panels/dlg_brush_tip_qt.h"
#include "panels/thumb_fill_wnd_qt.h"
#include "models/thumb_grid.h"
#include "platform/message_sink.h"

#include "../controls/wait_for.h"
#include "../scratch_folder.h"

namespace {

// A data folder with two brush sets (five tips and two tips) and two textures.
class BrushBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = scratch::Folder() / "brushbox";
        // A run that stopped before TearDown leaves its folder behind; leftover sets or textures
        // would change the counts the tests expect.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "Brushes");
        std::filesystem::create_directories(dir / "BrushTexture");
        std::vector<BrushTip> five;
        // Each width differs, so m_nDabWidth alone tells which tip was built: 3 means index 0, 9
        // means index 3.
        for (int d : {3, 5, 7, 9, 11})
            five.push_back(MakeRoundTip(d, 1.0));
        ASSERT_EQ(WriteBrushSet((dir / "Brushes" / "A.pbr").string(), five), BrushSetStatus::Ok);
        ASSERT_EQ(WriteBrushSet((dir / "Brushes" / "B.pbr").string(), {MakeSquareTip(4), MakeSquareTip(6)}),
                  BrushSetStatus::Ok);
        QImage tex(8, 4, QImage::Format_RGB32);
        // The red values 90 and 170 tell the two textures apart, since the tests look at the first
        // byte of m_pTexture.
        tex.fill(qRgb(90, 10, 10));
        ASSERT_TRUE(tex.save(QString::fromStdString((dir / "BrushTexture" / "a.bmp").string())));
        tex.fill(qRgb(170, 10, 10));
        // The upper-case extension is deliberate: the picker is expected to count two textures, so
        // the listing must not depend on letter case.
        ASSERT_TRUE(tex.save(QString::fromStdString((dir / "BrushTexture" / "b.BMP").string())));
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Every page gets the same size before it loads, because the tests click at fixed pixel
    // positions and check fixed gallery offsets.
    void Start(CDlgBrushLibrary& page)
    {
        page.resize(198, 144);
        page.StartUp(QString::fromStdString((dir / "Brushes").string()),
                     QString::fromStdString((dir / "BrushTexture").string()));
    }
    RecordingMessageSink sink;
    // Takes the address of sink, so it must be declared after it; members are destroyed in reverse
    // order, and sink then outlives the scope that uses it.
    ScopedMessageSink useSink{&sink};
    std::filesystem::path dir;
    BrushLibrary lib;
};

} // namespace

TEST_F(BrushBoxTest, StartUpMakesTheFourthTipOfTheFirstSetTheDab)
{
    CDlgBrushLibrary page(lib);
    Start(page);
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_EQ(page.SetCombo()->count(), 2);
    ASSERT_EQ(lib.m_listTips.size(), 5u);
    // Index 3 of the widths 3, 5, 7, 9, 11 is the 9 pixel tip, which is why the dab width below is
    // 9.
    EXPECT_EQ(lib.m_nCurrentTip, 3);
    EXPECT_EQ(lib.m_nDabWidth, 9);
    EXPECT_EQ(page.Gallery()->m_imageList.size(), 5);
    // the first texture's red channel is the brush texture
    ASSERT_TRUE(lib.m_pTexture);
    EXPECT_EQ(lib.m_nTextureWidth, 8);
    EXPECT_EQ(lib.m_pTexture->front(), 90);

    // A two-tip set: the announced selection 3 names no tip and the dab stays.
    page.OnBrushSetChanged(1);
    EXPECT_EQ(lib.m_listTips.size(), 2u);
    EXPECT_EQ(lib.m_nDabWidth, 9);
    // Cells are 34 pixels wide, so x = 40 falls in the second one, the square tip of 6.
    QTest::mouseClick(page.Gallery()->viewport(), Qt::LeftButton, {}, QPoint(40, 10)); // second tip
    EXPECT_EQ(lib.m_nDabWidth, 6);
}

TEST_F(BrushBoxTest, MissingFoldersLeaveABuiltInDabAndSaySoOnce)
{
    CDlgBrushLibrary page(lib);
    // Neither folder exists, so both lists stay empty and each one reports itself once.
    page.StartUp(QString::fromStdString((dir / "none").string()), QString::fromStdString((dir / "none2").string()));
    EXPECT_EQ(sink.entries.size(), 2u); // no brush sets, no textures
    ASSERT_TRUE(lib.m_pDabMask);
    EXPECT_GT(lib.m_nDabWidth, 0);
    EXPECT_FALSE(lib.m_pTexture);
    page.OnDeleteBrush(); // empty set: nothing happens
    // With no set loaded, the call is expected to return and leave the built-in dab in place.
    page.OpenCurveEditor();
    EXPECT_TRUE(lib.m_pDabMask);
}

TEST_F(BrushBoxTest, BlurRebuildsOnceAfterTheLastChange)
{
    CDlgBrushLibrary page(lib);
    Start(page);
    page.BlurEdit()->setText(QStringLiteral("3"));
    EXPECT_TRUE(page.IsRebuildPending());
    // The edit only schedules the rebuild, so the dab still has the width of the unblurred tip.
    EXPECT_EQ(lib.m_nDabWidth, 9); // not yet
    ASSERT_SOON(!page.IsRebuildPending(), 5000);
    EXPECT_EQ(lib.m_nBlur, 3);
    // 15 = 9 + 2 × 3: the blur widens the dab by its radius on both sides.
    EXPECT_EQ(lib.m_nDabWidth, 15);
    page.BlurEdit()->setText(QStringLiteral("40"));
    // Checked without waiting: the blur value reaches the model at once, and only the dab is
    // rebuilt later.
    EXPECT_EQ(lib.m_nBlur, 10); // clamped
    // the slider writes "n px" into the field
    page.BlurSlider()->SetPos(2);
    // The slot is called by hand after SetPos. It has to leave a plain 2 in the model although the
    // field now carries a unit.
    page.OnBlurSliderChanged();
    EXPECT_EQ(page.BlurEdit()->text(), QStringLiteral("2 px"));
    EXPECT_EQ(lib.m_nBlur, 2);
}

TEST_F(BrushBoxTest, CompactModeIgnoresChoicesUntilFullModeAgain)
{
    CDlgBrushLibrary page(lib);
    Start(page);
    // Taken before the switch, because compact mode moves the gallery up from 84 to 28.
    const int fullTop = page.Gallery()->y();
    page.OnCompactMode();
    EXPECT_EQ(page.Gallery()->y(), 28);
    EXPECT_EQ(fullTop, 84);
    // The selection is set as well as announced: compact mode ignores the signal, and the return
    // to full mode builds the dab from the tip selected by then.
    page.Gallery()->m_nSelected = 0;
    emit page.Gallery()->tipChosen(0);
    EXPECT_EQ(lib.m_nDabWidth, 9); // unchanged while compact
    page.OnCompactMode();
    EXPECT_EQ(lib.m_nDabWidth, 3); // the tip chosen meanwhile
}

TEST_F(BrushBoxTest, CurveEditorCancelAndOk)
{
    CDlgBrushLibrary page(lib);
    Start(page);
    int calls = 0;
    // Empty stands for Cancel, a filled array for OK. The hook captures it by reference, so
    // assigning it later changes the answer of the next call.
    std::optional<std::array<int, 256>> answer;
    page.m_runCurveEditor = [&](int w, int h, const std::vector<unsigned char>& dab) {
        ++calls;
        // The 9 pixel dab arrives as 10 by 10, hence 100 bytes.
        EXPECT_EQ(w, 10); // the dab one pixel larger each way
        EXPECT_EQ(h, 10);
        EXPECT_EQ(dab.size(), 100u);
        return answer;
    };
    const QImage thumb = page.CurveThumb();
    page.OpenCurveEditor();
    EXPECT_EQ(calls, 1);
    // Opening the editor has put the larger dab into the library, and Cancel does not rebuild it,
    // so the width stays 10.
    EXPECT_EQ(lib.m_nDabWidth, 10);
    EXPECT_EQ(page.CurveThumb(), thumb);
    // The starting curve maps each level to itself, so entry 200 still holds 200 after Cancel.
    EXPECT_EQ(lib.m_pBrushCurve[200], 200);

    std::array<int, 256> zero{};
    answer = zero;
    page.OpenCurveEditor();
    EXPECT_EQ(lib.m_pBrushCurve[200], 0);
    EXPECT_NE(page.CurveThumb(), thumb);
    // OK stores the curve at once but delays the dab; the rebuild also brings the width back from
    // 10 to 9.
    ASSERT_SOON(!page.IsRebuildPending(), 5000);
    EXPECT_EQ(lib.m_nDabWidth, 9);
    // ASSERT rather than EXPECT stops at the first wrong byte instead of reporting each pixel.
    for (BYTE v : *lib.m_pDabMask)
        ASSERT_EQ(v, 0); // an all-zero curve paints nothing
}

TEST_F(BrushBoxTest, NewDeleteOpenAndSave)
{
    CDlgBrushLibrary page(lib);
    Start(page);
    // a new tip from the editor is appended and becomes the dab
    page.Gallery()->m_runTipEditor = [] { return std::optional<BrushTip>(MakeSquareTip(13)); };
    page.OnNewBrush();
    ASSERT_EQ(lib.m_listTips.size(), 6u);
    // The five tips hold indices 0 to 4, so the appended one is 5 and is selected.
    EXPECT_EQ(page.Gallery()->m_nSelected, 5);
    EXPECT_EQ(lib.m_nDabWidth, 13);
    // An empty optional stands for a cancelled editor: no tip is added.
    page.Gallery()->m_runTipEditor = [] { return std::optional<BrushTip>(); };
    page.OnNewBrush();
    EXPECT_EQ(lib.m_listTips.size(), 6u);

    // Deleting takes out the selected tip, and the selection then falls back to index 0, whose
    // width is 3.
    page.Gallery()->m_nSelected = 2;
    page.OnDeleteBrush();
    EXPECT_EQ(lib.m_listTips.size(), 5u);
    EXPECT_EQ(page.Gallery()->m_imageList.size(), 5);
    EXPECT_EQ(page.Gallery()->m_nSelected, 0);
    EXPECT_EQ(lib.m_nDabWidth, 3);

    // Save writes the set; a damaged file keeps the set in hand and says so.
    const std::string saved = (dir / "mine.pbr").string();
    // The lambda holds saved by reference, so the string has to live as long as the hook can be
    // called.
    page.m_chooseFile = [&](bool) { return QString::fromStdString(saved); };
    page.OnSaveBrushes();
    std::vector<BrushTip> back;
    // Read back with the model's own function and not through the page, so the check covers the
    // file and not the page's state.
    ASSERT_EQ(ReadBrushSet(saved, back), BrushSetStatus::Ok);
    EXPECT_EQ(back.size(), 5u);
    const std::string bad = (dir / "bad.pbr").string();
    // The explicit length 5 is needed because the literal contains zero bytes, at which a plain
    // conversion would stop. The temporary stream closes at the end of the statement, so the file
    // is complete before it is loaded.
    std::ofstream(bad, std::ios::binary) << std::string("\x05\x00\x00\x00\x01", 5);
    page.m_chooseFile = [&](bool) { return QString::fromStdString(bad); };
    page.OnLoadBrushes();
    EXPECT_EQ(lib.m_listTips.size(), 5u);
    EXPECT_EQ(sink.entries.size(), 1u);
    page.m_chooseFile = [&](bool) { return QString::fromStdString((dir / "Brushes" / "B.pbr").string()); };
    page.OnLoadBrushes();
    EXPECT_EQ(lib.m_listTips.size(), 2u);
    EXPECT_EQ(lib.m_nDabWidth, 4); // tip 0 selected and built
    EXPECT_EQ(page.SetCombo()->currentIndex(), 0); // the combo does not change
}

// Names left in CP949 by an old Korean PC: the brush set and the texture are
// listed, the set shown as the user reads it, and both read by their bytes.
TEST_F(BrushBoxTest, NamesThatAreNotUtf8AreListedShownAndRead)
{
    // Not valid UTF-8: the first byte cannot start a character there, so a name forced through
    // UTF-8 would no longer match the file on disk.
    const std::string cp949 = "\xB1\xD7\xB8\xB2"; // 그림
    ASSERT_EQ(WriteBrushSet((dir / "Brushes" / (cp949 + ".pbr")).string(), {MakeSquareTip(7)}), BrushSetStatus::Ok);
    std::filesystem::copy_file(dir / "BrushTexture" / "a.bmp", dir / "BrushTexture" / (cp949 + ".bmp"));
    CDlgBrushLibrary page(lib);
    Start(page);
    ASSERT_EQ(page.SetCombo()->count(), 3);
    // The new set is expected after A.pbr and B.pbr, at index 2.
    EXPECT_EQ(page.SetCombo()->itemText(2), QStringLiteral("그림.pbr"));
    page.OnBrushSetChanged(2);
    EXPECT_TRUE(sink.entries.empty());
    ASSERT_EQ(lib.m_listTips.size(), 1u);
    EXPECT_EQ(lib.m_listTips[0].nWidth, 7);
    EXPECT_EQ(page.TexturePicker()->Grid()->GetCount(), 3) << "a texture that cannot be read is not listed";
}

TEST_F(BrushBoxTest, EditedTipReplacesItsPlace)
{
    CDlgBrushLibrary page(lib);
    Start(page);
    page.Gallery()->m_runTipEditor = [] { return std::optional<BrushTip>(MakeSquareTip(21)); };
    // The centre of the second cell: one cell of 34 pixels plus half a cell, so x = 51.
    const QPoint tip1(34 + 17, 17);
    QTest::mouseDClick(page.Gallery()->viewport(), Qt::LeftButton, {}, tip1);
    ASSERT_EQ(lib.m_listTips.size(), 5u);
    // The edited tip takes over index 1; the count of five above shows that it was not appended.
    EXPECT_EQ(lib.m_listTips[1].nWidth, 21);
    EXPECT_EQ(lib.m_nCurrentTip, 1);
    EXPECT_EQ(lib.m_nDabWidth, 21);
    // a double-click off the tips opens no editor
    int runs = 0;
    page.Gallery()->m_runTipEditor = [&] { ++runs; return std::optional<BrushTip>(); };
    // y = 100 lies in the third row of 34 pixel cells, which the five tips do not reach.
    QTest::mouseDClick(page.Gallery()->viewport(), Qt::LeftButton, {}, QPoint(17, 100));
    EXPECT_EQ(runs, 0);
}

TEST_F(BrushBoxTest, TexturePickerChoosesOnClick)
{
    CDlgBrushLibrary page(lib);
    Start(page);
    CThumbFillWnd* grid = page.TexturePicker()->Grid();
    ASSERT_EQ(grid->GetCount(), 2);
    // A fixed size fixes the layout, so that x = 50 hits item 1 and x = 3 falls beside the
    // thumbnails.
    grid->resize(188, 123);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(50, 10)); // item 1
    EXPECT_EQ(grid->m_nSelected, 1);
    // 170 is the red of b.BMP, the second texture.
    EXPECT_EQ(lib.m_pTexture->front(), 170);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(3, 10)); // a miss keeps the selection
    EXPECT_EQ(grid->m_nSelected, 1);
}

TEST(BrushTipEditor, OkRightAfterASliderMoveReturnsWhatItShows)
{
    CDlgBrushTip dlg;
    EXPECT_EQ(dlg.m_tip.width, 3);
    // The slider counts tenths of a pixel: position 100 is a size of 10.0.
    emit dlg.Slider(CDlgBrushTip::IDC_SIZE)->scrolled(5, 100); // 10 px
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.m_dSize, 10.0);
    EXPECT_EQ(dlg.Field(CDlgBrushTip::IDC_SIZE_EDIT)->text(), QStringLiteral(" 10.00 "));
    EXPECT_TRUE(dlg.IsRenderPending());
    // Accepting while a render is pending has to finish it first. Otherwise the tip would keep its
    // initial width of 3 instead of 21, which is 2 × 10 + 1.
    dlg.accept();
    EXPECT_EQ(dlg.m_tip.width, 21);
    const BrushTip tip = dlg.MakeBrushTip();
    EXPECT_EQ(tip.bFromEditor, 1);
    EXPECT_EQ(tip.nValueA, 20);
    EXPECT_DOUBLE_EQ(tip.xAxis[0], 10.0);
    // a typed value is taken over, held to its range
    dlg.Field(CDlgBrushTip::IDC_ROUNDNESS_EDIT)->setText(QStringLiteral("99"));
    // setText does not emit editingFinished, so the test emits it; the value 99 is then cut to 20,
    // and the slider follows.
    emit dlg.Field(CDlgBrushTip::IDC_ROUNDNESS_EDIT)->editingFinished();
    EXPECT_EQ(dlg.m_nRoundness, 20);
    EXPECT_EQ(dlg.Slider(CDlgBrushTip::IDC_ROUNDNESS)->GetPos(), 20);
}

TEST(BrushCurveEditor, DragsAPointAndRefreshesThePreview)
{
    CDlgBrushCurve dlg;
    // Full coverage everywhere, so the preview pixel at (10, 10) shows the curve's last entry
    // directly.
    std::vector<unsigned char> dab(20 * 20, 255);
    dlg.SetDab(20, 20, dab);
    dlg.RenderPreview();
    EXPECT_EQ(qGray(dlg.PreviewImage().pixel(10, 10)), 0);
    // pull the top-right point down to the middle: full coverage now paints about half
    QTest::mousePress(dlg.Graph(), Qt::LeftButton, {}, QPoint(255, 0));
    QTest::mouseMove(dlg.Graph(), QPoint(255, 128));
    QTest::mouseRelease(dlg.Graph(), Qt::LeftButton, {}, QPoint(255, 128));
    // The graph's y runs downwards: 255 - 128 = 127.
    EXPECT_EQ(dlg.Curve()[255], 127);
    EXPECT_TRUE(dlg.IsRefreshPending());
    // Rendered directly instead of waiting for the pending refresh; the grey is then 255 - 127 =
    // 128.
    dlg.RenderPreview();
    EXPECT_EQ(qGray(dlg.PreviewImage().pixel(10, 10)), 128);
    dlg.OnReset();
    EXPECT_EQ(dlg.Curve()[255], 255);
    // zoom steps in single precision, from 100 % down to 20 % and no further
    for (int i = 0; i < 5; ++i)
        dlg.OnZoomOut();
    EXPECT_EQ(dlg.Viewport().ZoomPercent(), 20u);
}

TEST(BrushBox, CollapseAlternatesWithThePageShown)
{
    bool expanded = false;
    // The box opens unless it already has the open height of its page, 173 for the library and 162
    // for the pictures; from that height it collapses to 24. A height of 200 therefore opens to
    // 173.
    EXPECT_EQ(BrushBoxCollapseHeight(true, 200, &expanded), 173);
    EXPECT_TRUE(expanded);
    EXPECT_EQ(BrushBoxCollapseHeight(true, 173, &expanded), 24);
    EXPECT_FALSE(expanded);
    EXPECT_EQ(BrushBoxCollapseHeight(true, 24, &expanded), 173);
    EXPECT_EQ(BrushBoxCollapseHeight(false, 162, &expanded), 24);
    // The flag alone does not decide: at height 100 the box opens to 162 although it was marked
    // expanded.
    expanded = true;
    EXPECT_EQ(BrushBoxCollapseHeight(false, 100, &expanded), 162);

    BrushLibrary lib;
    CBrushBar bar(lib, nullptr);
    EXPECT_FALSE(bar.IsLibraryShown()); // the picture page first
    bar.ShowLibraryPage(true);
    EXPECT_TRUE(bar.IsLibraryShown());
}

TEST(BrushBox, TheLibraryShowsTwoWholeRowsOfTipsAtItsHeight)
{
    BrushLibrary lib;
    CBrushBar bar(lib, nullptr);
    bar.ShowLibraryPage(true);
    bar.resize(198, BrushBoxNaturalHeight(true));
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    auto* gallery = bar.m_pLibrary->findChild<CBrushWnd*>();
    ASSERT_NE(gallery, nullptr);
    // The layout settles only after the window is shown, so the height is awaited; on a timeout
    // the message gives the height reached.
    ASSERT_SOON(gallery->viewport()->height() == 2 * brush_gallery::kCell, 10000) << gallery->viewport()->height();
}
