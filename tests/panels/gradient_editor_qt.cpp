// The gradient editor dialog and its list view, driven with the mouse and
// the keyboard: edits reach the gradient tool through the option panel, the
// opacity field edits only what is shown, files are written and bad ones
// change nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fstream>

#include "controls/gradient_option_panel.h"
#include "controls/num_edit.h"
#include "image/global_colors.h"
#include "panels/color_picker_qt.h"
#include "panels/gradient_editor_qt.h"
#include "models/gradient_file.h"
#include "../models/gradient_fixture.h"
#include "panels/gradient_wnd_qt.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "string_ids.h"
#include "tools/gradient_fill.h"

namespace {

using gradient_test::At;
using gradient_test::kHandleRow;

// The fixture tests work on a temporary folder holding a two-gradient file, send Qt events to the
// dialog at fixed pixel positions, and then check the model, the list's public fields, the drawn
// strip and handle bar, and the gradient object itself. The caller's gradient is held by shared
// pointer and edited in place, so a test can watch its own copy of the pointer. A gradient x is
// the dialog x less 12, and a handle bar picture x is the dialog x less 7. Messages go to a
// recording sink, which lets tests count them. The last test uses the list view alone, with rows
// filled in by hand.
class GradientEditorUi : public ::testing::Test {
protected:
    // The file lies at Gradients/aa.gdt because the option panel in the first test is given only
    // the folder and must end up editing these same two gradients. A failed ASSERT here keeps the
    // test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Gradients")));
        file = dir.filePath(QStringLiteral("Gradients/aa.gdt"));
        ASSERT_TRUE(WriteGradientFile(file.toStdString(),
                                      {Gradient::MakeTwoColor(RGB(255, 0, 0), RGB(0, 0, 255), "first"),
                                       Gradient::MakeTwoColor(RGB(0, 0, 0), RGB(255, 255, 255), "second")}));
    }
    // The picker hook is global state set by one test. Clearing it here, which happens even after
    // a fatal assertion, keeps it from answering for the picker in later tests.
    void TearDown() override { SetColorPickerHook(nullptr); }
    // The editor shown on the file, with the given caller's gradient.
    std::unique_ptr<CDlgGradientEditor> Open(std::shared_ptr<Gradient> caller, const QString& path = QString())
    {
        auto e = std::make_unique<CDlgGradientEditor>();
        e->m_strPath = path.isEmpty() ? file : path;
        // This field works both ways: it takes the caller's gradient in, possibly null, and after
        // accept() it holds the gradient handed back.
        e->m_pGradient = std::move(caller);
        e->show();
        return e;
    }
    void TypeOpacity(CDlgGradientEditor& e, const char* text)
    {
        // Selecting the whole text first makes the typed digits replace the old number together
        // with its percent sign. The digits arrive one at a time, so "25" passes through 2 on its
        // way.
        e.OpacityEdit()->selectAll();
        QTest::keyClicks(e.OpacityEdit(), QString::fromLatin1(text));
    }

    QTemporaryDir dir;
    QString file;
    RecordingMessageSink messages;
    // Declared after messages because it points to it: members are destroyed in reverse order, so
    // the redirection ends before the sink does.
    ScopedMessageSink useMessages{&messages};
};

TEST_F(GradientEditorUi, EditsSavedAndHandedToTheGradientTool)
{
    const QString saved = dir.filePath(QStringLiteral("edited.GDT"));
    // Answers in place of the modal picker: the colour goes back through the reference, and true
    // means it was chosen. The left end being coloured is black, so the white expected here is not
    // that end's own colour.
    SetColorPickerHook([](QWidget*, COLORREF& c) {
        EXPECT_EQ(c, RGB(255, 255, 255)); // the picker starts from white
        c = RGB(0, 255, 0);
        return true;
    });
    CDlgGradientOpt panel(dir.path());
    panel.SetGradientEditor(&EditGradient);
    panel.SetColorMode(3);
    // Weak on purpose: it does not keep the gradient alive, so finding it unexpired after the
    // editor is gone proves that the panel or the tool owns it.
    std::weak_ptr<Gradient> handed;
    bool ran = false;
    // Must be queued before the click on the panel below. That click opens the editor modally and
    // does not return until it closes, so this code runs inside the editor's own event loop.
    QTimer::singleShot(0, [&] {
        auto* e = dynamic_cast<CDlgGradientEditor*>(QApplication::activeModalWidget());
        ASSERT_NE(e, nullptr);
        ran = true;
        // Choose the second row, split it, colour its left end, make the
        // right end half transparent, save, OK.
        QTest::mouseClick(e->GradientWnd()->viewport(), Qt::LeftButton, {}, QPoint(40, 30));
        // Rows are 25 pixels high, so y 30 falls in row 1. The steps below would edit another
        // gradient if this did not hold.
        ASSERT_EQ(e->Model().Index(), 1);
        // Dialog x 110 is gradient x 98, between the left end at 0 and the midpoint at 225. A
        // click on the bar away from the handles splits the segment there.
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(110, kHandleRow));
        EXPECT_EQ(e->Model().CurrentPtr()->Count(), 2);
        QTest::mouseDClick(e, Qt::LeftButton, {}, QPoint(12, kHandleRow));
        // Gradient x 447 is a few pixels short of the right end; the click need only fall near a
        // handle to select it.
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(459, kHandleRow));
        EXPECT_TRUE(e->OpacityEdit()->isEnabled());
        TypeOpacity(*e, "50");
        e->m_chooseFile = [&](bool save) {
            EXPECT_TRUE(save);
            return saved;
        };
        e->OnSave();
        handed = e->Model().CurrentPtr();
        // The button whose object name is "1" accepts the dialog, which lets the click on the
        // panel return.
        QTest::mouseClick(e->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(50, 10));
    ASSERT_TRUE(ran);
    // The editor is gone; what it handed back lives on in the panel and the tool.
    ASSERT_FALSE(handed.expired());
    EXPECT_EQ(panel.m_pGradient, handed.lock());
    EXPECT_EQ(panel.m_nSelected, 1);
    const auto tool = CurrentCustomGradient();
    // Compares pointers, not contents: the panel and the tool must share one object.
    ASSERT_EQ(tool, panel.m_pGradient);
    EXPECT_EQ(tool->Count(), 2);
    EXPECT_DOUBLE_EQ(At(*tool, 0.0).g, 1.0);
    // Only the opacity of the right end was edited, so its alpha is halved while its red stays at
    // 1.
    EXPECT_DOUBLE_EQ(At(*tool, 1.0).a, 0.5);
    EXPECT_DOUBLE_EQ(At(*tool, 1.0).r, 1.0);

    GradientList back;
    ASSERT_TRUE(ReadGradientFile(saved.toStdString(), back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1]->name, "second");
    EXPECT_EQ(back[1]->Count(), 2);
    // After the split the gradient's left end is the start of segment 0 and its right end is the
    // end of segment 1, hence g0 of the first and a1 of the second.
    EXPECT_DOUBLE_EQ(back[1]->segments[0].g0, 1.0);
    EXPECT_DOUBLE_EQ(back[1]->segments[1].a1, 0.5);
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(GradientEditorUi, OpacityFieldEditsOnlyTheShownSelection)
{
    auto caller = Gradient::MakeDefault("caller");
    // 55.5 percent is shown cut to 55. Had showing the value also written it back, the opacity
    // would become 0.55, so an unchanged 0.555 proves that nothing was written.
    caller->segments[0].a0 = 0.555;
    auto e = Open(caller);
    CNumEdit* field = e->OpacityEdit();
    EXPECT_FALSE(field->isEnabled());
    QTest::mouseClick(e.get(), Qt::LeftButton, {}, QPoint(10, kHandleRow)); // left end
    ASSERT_TRUE(field->isEnabled());
    EXPECT_EQ(field->text(), QStringLiteral("   55 %"));
    EXPECT_DOUBLE_EQ(caller->segments[0].a0, 0.555); // showing is not writing
    QTest::mouseClick(e.get(), Qt::LeftButton, {}, QPoint(459, kHandleRow)); // right end
    // The number is padded to five characters, then come a space and the sign: three spaces before
    // 55, two before 100.
    EXPECT_EQ(field->text(), QStringLiteral("  100 %"));
    EXPECT_DOUBLE_EQ(caller->segments[0].a0, 0.555);
    TypeOpacity(*e, "25");
    // The edit reaches the caller's object as it is typed, before the dialog is accepted.
    EXPECT_DOUBLE_EQ(caller->segments[0].a1, 0.25);
    // The strip shows it: the right end is now mostly checkerboard.
    const QRgb right = e->Strip().pixel(449, 0);
    EXPECT_LT(qRed(right), 200);

    // Another gradient: the field no longer edits the caller's.
    QTest::mouseClick(e->GradientWnd()->viewport(), Qt::LeftButton, {}, QPoint(40, 5));
    EXPECT_FALSE(field->isEnabled());
    e->OpacityEdit()->setEnabled(true); // even if something enabled it
    // No boundary is selected in the newly chosen gradient, so the typed 0 must change neither the
    // caller's opacity of 0.25 nor the new gradient's 1.0.
    TypeOpacity(*e, "0");
    EXPECT_DOUBLE_EQ(caller->segments[0].a1, 0.25);
    EXPECT_DOUBLE_EQ(e->Model().CurrentPtr()->segments[0].a1, 1.0);
}

TEST_F(GradientEditorUi, AfterASplitTheOpacityHasNoSpaceBeforeItsSign)
{
    auto caller = Gradient::MakeDefault("caller");
    caller->segments[0].a0 = 0.555;
    auto e = Open(caller);
    CNumEdit* field = e->OpacityEdit();
    // The split selects the left boundary of the split segment.
    QTest::mouseClick(e.get(), Qt::LeftButton, {}, QPoint(110, kHandleRow));
    ASSERT_EQ(e->Model().CurrentPtr()->Count(), 2);
    ASSERT_TRUE(field->isEnabled());
    // The left end keeps its 0.555 through the split and is again cut to 55; only the missing
    // space tells this text from the one written by a click on the boundary.
    EXPECT_EQ(field->text(), QStringLiteral("   55%"));
    // Choosing a boundary writes the space again.
    QTest::mouseClick(e.get(), Qt::LeftButton, {}, QPoint(10, kHandleRow));
    EXPECT_EQ(field->text(), QStringLiteral("   55 %"));
}

TEST_F(GradientEditorUi, ListCommandsAndTheirMessages)
{
    auto caller = Gradient::MakeDefault("caller");
    auto e = Open(caller);
    CGradientWnd* view = e->GradientWnd();
    // The list holds only what the file holds; the caller's gradient is being edited but has no
    // row.
    ASSERT_EQ(view->m_arrNames, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    ASSERT_EQ(view->m_imageList.size(), 2u);
    EXPECT_EQ(view->m_imageList[0].size(), QSize(80, 20));
    // The mask drops the alpha byte, so only the colour is compared.
    EXPECT_EQ(view->m_imageList[0].pixel(0, 0) & 0xFFFFFF, 0u); // the black frame
    // Two pixels into an 80-pixel fade, red is still about 255 * 78 / 80 = 249 and blue about 6,
    // which the limits below allow for.
    const QRgb nearLeft = view->m_imageList[0].pixel(2, 10); // red fading to blue
    EXPECT_GT(qRed(nearLeft), 240);
    EXPECT_LT(qBlue(nearLeft), 15);

    e->OnNew();
    EXPECT_EQ(view->m_arrNames.back(), QString::fromStdString(LoadStringRes(IDS_GRADIENT_NEW_NAME)));
    EXPECT_EQ(view->m_nSelected, 2);
    EXPECT_NE(e->Model().CurrentPtr(), caller);

    // Replaces the name dialog; returning true confirms the name. Text outside ASCII must come
    // back unchanged in the list.
    e->m_askName = [](QString& name) {
        name = QStringLiteral("이름");
        return true;
    };
    e->OnRename();
    EXPECT_EQ(view->m_arrNames[2], QStringLiteral("이름"));
    // Copying row 0 puts the copy right after it and selects the copy, so the other rows move down
    // by one.
    e->OnGradientSelected(0);
    e->OnCopy();
    EXPECT_EQ(view->m_arrNames, (QStringList{"first", "first", "second", QStringLiteral("이름")}));
    EXPECT_EQ(view->m_nSelected, 1);
    // Three of the four rows go without a message. The next call finds no row selected and reports
    // that, although one row is left.
    for (int i = 0; i < 3; ++i)
        e->OnDelete();
    EXPECT_TRUE(messages.entries.empty());
    e->OnDelete();
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, LoadStringRes(IDS_GRADIENT_SELECT_TO_DELETE));
    EXPECT_EQ(view->m_arrNames.size(), 1);

    // A file with no gradient and a file that cannot be read: reported, nothing changed.
    const QString empty = dir.filePath(QStringLiteral("empty.GDT"));
    { std::ofstream(empty.toStdString()) << ""; }
    const auto current = e->Model().CurrentPtr();
    for (const QString& path : {empty, dir.filePath(QStringLiteral("missing.GDT"))}) {
        // The path is captured by value because the hook stays in the dialog after this loop step
        // ends.
        e->m_chooseFile = [path](bool) { return path; };
        e->OnLoad();
        EXPECT_EQ(e->Model().CurrentPtr(), current);
        EXPECT_EQ(view->m_arrNames.size(), 1);
    }
    // One message from the delete and one from each of the two loads.
    EXPECT_EQ(messages.entries.size(), 3u);
    // Saving where no file can be made is reported too.
    e->m_chooseFile = [this](bool) { return dir.filePath(QStringLiteral("no/such/folder/x.GDT")); };
    e->OnSave();
    EXPECT_EQ(messages.entries.size(), 4u);
}

// The list's keys choose a gradient, as in any list, and scroll only as far
// as shows the chosen row.
TEST_F(GradientEditorUi, ListKeysChooseTheGradientAndKeepItInView)
{
    GradientList many;
    // Red reaches 20 * 11 = 220 at most and so fits a byte; each name is its row number.
    for (int i = 0; i < 12; ++i)
        many.push_back(Gradient::MakeTwoColor(RGB(20 * i, 0, 0), RGB(0, 0, 255), std::to_string(i)));
    const QString path = dir.filePath(QStringLiteral("Gradients/many.gdt"));
    ASSERT_TRUE(WriteGradientFile(path.toStdString(), many));
    auto e = Open(Gradient::MakeDefault("caller"), path);
    CGradientWnd* view = e->GradientWnd();
    ASSERT_EQ(view->m_arrNames.size(), 12);
    e->OnGradientSelected(0);
    view->setFocus();
    // Whole rows only. With fewer than 11 in view, End cannot show row 11 without scrolling.
    const int rowsShown = view->viewport()->height() / view->RowHeight();
    ASSERT_LT(rowsShown, 11) << "the list must scroll for this test";
    struct Step {
        Qt::Key key;
        int row; // -1: below the previous row, more than one row on
    };
    // Down on the last row and Up on the first stay where they are, with no wrapping round. How
    // far Page Down goes depends on the view's height, so it has no fixed row.
    const Step steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2},  {Qt::Key_Up, 1},  {Qt::Key_End, 11},
                          {Qt::Key_Down, 11}, {Qt::Key_Home, 0}, {Qt::Key_Up, 0}, {Qt::Key_PageDown, -1}};
    int previous = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(QKeySequence(s.key).toString().toStdString());
        QTest::keyClick(view, s.key);
        if (s.row >= 0)
            EXPECT_EQ(view->m_nSelected, s.row);
        else
            EXPECT_GT(view->m_nSelected, previous + 1);
        EXPECT_EQ(e->Model().Index(), view->m_nSelected) << "the editor shows the chosen gradient";
        // The row's top edge within the viewport. For row 11 of 12 and a viewport of height h,
        // scrolled to its end: 275 - (300 - h) = h - 25, so the row just fits.
        const int top = view->m_nSelected * view->RowHeight() - view->verticalScrollBar()->value();
        EXPECT_GE(top, 0);
        EXPECT_LE(top + view->RowHeight(), view->viewport()->height());
        previous = view->m_nSelected;
    }
}

TEST_F(GradientEditorUi, WithoutAnyGradientTheEditorStillWorks)
{
    const QString empty = dir.filePath(QStringLiteral("empty.GDT"));
    { std::ofstream(empty.toStdString()) << ""; }
    auto e = Open(nullptr, empty);
    // With neither a caller's gradient nor one in the file, the editor supplies its own. It can be
    // split and handed back, but it has no row, so copy and rename below only report that nothing
    // is selected.
    ASSERT_NE(e->Model().CurrentPtr(), nullptr);
    QTest::mouseClick(e.get(), Qt::LeftButton, {}, QPoint(110, kHandleRow));
    EXPECT_EQ(e->Model().CurrentPtr()->Count(), 2);
    e->OnCopy();
    e->OnRename();
    ASSERT_EQ(messages.entries.size(), 2u);
    EXPECT_EQ(messages.entries[0].text, LoadStringRes(IDS_GRADIENT_SELECT_TO_COPY));
    EXPECT_EQ(messages.entries[1].text, LoadStringRes(IDS_GRADIENT_SELECT_TO_RENAME));
    e->accept();
    // Copying the shared pointer keeps the result alive once the dialog is destroyed.
    const auto handed = e->m_pGradient;
    e.reset();
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(handed->Count(), 2);
}

TEST_F(GradientEditorUi, HandleBarDrawsTheHandlesUnderTheStrip)
{
    auto e = Open(Gradient::MakeTwoColor(RGB(255, 0, 0), RGB(0, 0, 255)));
    const QImage bar = e->HandleBar();
    // The handle positions run from picture x 5 to 454, which leaves five pixels at each side for
    // the end handles.
    ASSERT_EQ(bar.size(), QSize(460, 20));
    // Left end at picture x 5: its swatch shows the colour there; the
    // midpoint diamond at 230 has a black tip.
    EXPECT_EQ(bar.pixel(5, 10), qRgb(255, 0, 0));
    EXPECT_EQ(bar.pixel(454, 10), qRgb(0, 0, 255));
    EXPECT_EQ(bar.pixel(230, 0), qRgb(0, 0, 0));
    // Picture x 100 lies between handles, where the bar shows the plain button colour.
    EXPECT_EQ(bar.pixel(100, 10), e->palette().color(QPalette::Button).rgb());
    // A drag moves the midpoint and the handle follows the pointer.
    QTest::mousePress(e.get(), Qt::LeftButton, {}, QPoint(235, kHandleRow));
    QTest::mouseMove(e.get(), QPoint(300, kHandleRow));
    // Sent by hand with the left button among those held, so that it counts as a drag whatever
    // button state the simulated move above carries.
    QMouseEvent move(QEvent::MouseMove, QPointF(300, kHandleRow), QPointF(300, kHandleRow), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(e.get(), &move);
    QTest::mouseRelease(e.get(), Qt::LeftButton, {}, QPoint(300, kHandleRow));
    EXPECT_EQ(12 + GradientPosToX(e->Model().CurrentPtr()->segments[0].middle), 300);
    // The pointer at dialog x 300 is gradient x 288 and picture x 293, where the diamond's black
    // tip must now be.
    EXPECT_EQ(e->HandleBar().pixel(300 - 7, 0), qRgb(0, 0, 0));
}

TEST(GradientWnd, RowsScrollAndHighlight)
{
    CGradientWnd view;
    view.resize(245, 155);
    view.SetCellSize(80, 20);
    // The cell height of 20 plus 5 pixels.
    EXPECT_EQ(view.RowHeight(), 25);
    // Pairs on both sides of each row's edge: y 24 is the last pixel of row 0 and y 25 the first
    // of row 1.
    struct {
        int y, row;
    } rows[] = {{0, 0}, {24, 0}, {25, 1}, {49, 1}, {50, 2}};
    for (const auto& r : rows)
        EXPECT_EQ(CGradientWnd::RowFromY(r.y, view.RowHeight()), r.row);
    for (int i = 0; i < 10; ++i) {
        view.m_arrNames.push_back(QString::number(i));
        QImage img(80, 20, QImage::Format_RGB32);
        img.fill(Qt::green);
        view.m_imageList.push_back(img);
    }
    view.m_nSelected = 42; // names no row: nothing highlighted
    view.show();
    // Called once the rows are filled in, since the scroll range checked below comes from their
    // number: 10 rows of 25 pixels make 250.
    view.UpdateScrollSizes();
    QScrollBar* bar = view.verticalScrollBar();
    EXPECT_EQ(bar->singleStep(), 25);
    EXPECT_EQ(bar->maximum(), 250 - view.viewport()->height());
    QSignalSpy clicked(&view, &CGradientWnd::RowClicked);
    bar->setValue(25);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(40, 3));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(40, view.viewport()->height() - 1));
    ASSERT_EQ(clicked.size(), 2);
    // Scrolled down by 25, a click at y 3 is at content y 28, which is row 1.
    EXPECT_EQ(clicked[0][0].toInt(), 1);
    // A lower bound, because the viewport's exact height depends on the style's frame and scroll
    // bars.
    EXPECT_GE(clicked[1][0].toInt(), 5);
    const QImage shot = view.viewport()->grab().toImage();
    const QColor highlight = view.palette().color(QPalette::Highlight);
    // Column 90 lies to the right of the 80-pixel pictures, so a highlighted row would show here
    // at some y.
    for (int y = 0; y < shot.height(); ++y)
        ASSERT_NE(shot.pixelColor(90, y), highlight) << y;
    view.m_nSelected = 2;
    // grab() paints the view afresh, so setting the field directly is enough for the new row to
    // show.
    const QImage lit = view.viewport()->grab().toImage();
    // Row 2 starts at content y 50; ten pixels into it and scrolled by 25 gives y 35.
    EXPECT_EQ(lit.pixelColor(200, 2 * 25 + 10 - 25), highlight);
}

} // namespace
