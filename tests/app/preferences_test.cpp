// The preferences sheet run from the application: what each page changes at
// once, what OK stores, and that the stored values survive a restart.
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include "app/browser_bar.h"
#include "app/child_frame.h"
#include "app/dlg_preferences.h"
#include "platform/shell_commands_qt.h"
#include "app/thumb_view_wnd.h"
#include "controls/bitmap_slider.h"
#include "controls/image_slider.h"
#include "panels/color_combo_qt.h"
#include "res/menus/command_ids.h"
#include "shell_fixture.h"
#include "view/ruler_bar.h"

namespace {

// Replaces two static hooks of CDlgPreference: s_run, which decides how the sheet is run, and
// s_pickColor, which answers for the colour picker. The tests can so act on a real sheet and end
// it themselves. Run takes the page number, with 0 general, 1 browser and 3 guides.
class PreferencesTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The hooks are static and outlive the test. Without the saved values put back in
        // TearDown, a later test would call a lambda holding this fixture's dead pointer.
        savedRun = CDlgPreference::s_run;
        savedPick = CDlgPreference::s_pickColor;
        // An empty pickAnswer plays a cancelled picker: it returns false and leaves c alone. The
        // answer is read at each call, so a test may change it between two clicks while the sheet
        // is open.
        CDlgPreference::s_pickColor = [this](QWidget*, COLORREF& c) {
            ++picks;
            if (!pickAnswer)
                return false;
            c = *pickAnswer;
            return true;
        };
    }
    void TearDown() override
    {
        CDlgPreference::s_run = savedRun;
        CDlgPreference::s_pickColor = savedPick;
        ShellTest::TearDown();
    }

    // Runs the sheet on page; drive acts on it, then OK (or Cancel).
    int Run(int page, const std::function<void(CDlgPreference&)>& drive, bool ok = true)
    {
        // Stays -1 if the hook is never reached, which no test can take for Accepted (1) or
        // Rejected (0).
        int result = -1;
        // Captures this call's locals by reference, so it serves only the ShowPreferences call
        // below; a test that opens the sheet another way installs its own hook.
        CDlgPreference::s_run = [&](CDlgPreference& sheet) {
            sheet.show();
            drive(sheet);
            if (ok)
                sheet.accept();
            else
                sheet.reject();
            result = sheet.isVisible() ? -1 : sheet.result(); // -1: the sheet refused to close
            // A sheet that refused OK is closed here so that ShowPreferences gets a finished one
            // back; result keeps the -1 for the test.
            if (result == -1)
                sheet.reject();
            return sheet.result();
        };
        theApp.ShowPreferences(page);
        return result;
    }

    // Selecting everything first makes the keys replace the old text. They arrive one by one, so
    // the edit's handlers also see the values on the way: "200" passes through 2 and 20.
    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // Null without an active child frame or when it has no such ruler, so callers assert on it
    // before reading its colour.
    CRulerBar* ActiveTopRuler()
    {
        CChildFrame* child = frame->MDIGetActive();
        return child ? qobject_cast<CRulerBar*>(child->m_pRulerTop) : nullptr;
    }

    std::function<int(CDlgPreference&)> savedRun;
    std::function<bool(QWidget*, COLORREF&)> savedPick;
    std::optional<COLORREF> pickAnswer;
    // Counts cancelled picks too.
    int picks = 0;
};

TEST_F(PreferencesTest, HistoryDepthIsCappedOnOkAndRejectedWhenNegative)
{
    struct Case {
        const char* typed;
        int notices; // limit notices while typing
        int result;
        int stored;
    };
    // For "50" the first key gives 5, within the limit; the second gives 50, above it, and brings
    // the single notice, after which OK stores 20. "-3" and "abc" bring nothing while typing and
    // are refused only at OK.
    const Case cases[] = {
        {"50", 1, QDialog::Accepted, 20},
        {"0", 0, QDialog::Accepted, 0},
        {"7", 0, QDialog::Accepted, 7},
        {"-3", 0, -1, 13}, // kept open with a message; nothing stored
        {"abc", 0, -1, 13},
    };
    for (const Case& c : cases) {
        // 13 differs from the limit and from every typed value, so finding it afterwards proves
        // that nothing was stored.
        theApp.m_settings.m_nHistory = 13;
        sink.entries.clear();
        int noticesWhileTyping = -1;
        const int result = Run(0, [&](CDlgPreference& sheet) {
            Type(sheet.m_pGeneral->m_editHistory, QString::fromUtf8(c.typed));
            noticesWhileTyping = static_cast<int>(sink.entries.size());
        });
        EXPECT_EQ(noticesWhileTyping, c.notices) << c.typed;
        EXPECT_EQ(result, c.result) << c.typed;
        EXPECT_EQ(theApp.m_settings.m_nHistory, c.stored) << c.typed;
        // No entry came while typing in these cases, so the one found is the message from the
        // refused OK.
        if (c.result == -1) {
            EXPECT_EQ(sink.entries.size(), 1u) << c.typed;
        }
    }
}

TEST_F(PreferencesTest, ThumbnailSizeClampsFollowsTheSliderAndResizesTheBrowserAtOnce)
{
    MakeFrame();
    CThumbViewWnd* grid = frame->m_wndBrowserBox.Pane()->Grid();
    theApp.m_settings.m_nThumbWidth = 120;
    theApp.m_settings.m_nThumbHeight = 110;
    QSize liveCell;
    int finalHeight = 0;
    const int result = Run(1, [&](CDlgPreference& sheet) {
        EXPECT_EQ(sheet.ActivePage(), 1);
        CDlgBrowser* b = sheet.m_pBrowser;
        EXPECT_EQ(b->m_sliderWidth->GetPos(), 120);
        EXPECT_EQ(b->m_sliderHeight->value(), 110);
        // Below the lower bound of 50: the value and the slider both stop there, and 200 below
        // stops at 150 likewise.
        Type(b->m_editWidth, QStringLiteral("30"));
        EXPECT_EQ(b->m_nWidth, 50);
        EXPECT_EQ(b->m_sliderWidth->GetPos(), 50);
        Type(b->m_editWidth, QStringLiteral("200"));
        EXPECT_EQ(b->m_nWidth, 150);
        EXPECT_EQ(b->m_sliderWidth->GetPos(), 150);
        // Leading blanks and the unit are accepted, as the edit's own text has the same form.
        Type(b->m_editHeight, QStringLiteral("  77 px"));
        EXPECT_EQ(b->m_nHeight, 77);
        EXPECT_EQ(b->m_sliderHeight->value(), 77);
        // The sample is centred on (90, 100): half of 150 is 75, and half of 77 is 38 in whole
        // numbers.
        EXPECT_EQ(b->SampleRect(), QRect(90 - 75, 100 - 38, 150, 77));
        // Taken before OK and compared after the run, to show that the browser was resized while
        // the sheet was open.
        liveCell = grid->m_layout.cell;
        // Moving a slider writes "%5d px" into its edit.
        b->m_sliderHeight->SetPos(60);
        QTest::keyClick(b->m_sliderHeight, Qt::Key_Up);
        QCoreApplication::processEvents();
        const int h = b->m_sliderHeight->GetPos();
        // Either direction of the key will do; later checks use the height read back, 59 or 61.
        EXPECT_EQ(std::abs(h - 60), 1);
        EXPECT_EQ(b->m_editHeight->text(), QString::asprintf("%5d px", h));
        EXPECT_EQ(b->m_nHeight, h);
        QTest::keyClick(b->m_sliderWidth, Qt::Key_Left);
        QCoreApplication::processEvents();
        EXPECT_EQ(b->m_sliderWidth->GetPos(), 149);
        // "%5d" pads 149 to five places, hence two leading blanks.
        EXPECT_EQ(b->m_editWidth->text(), QStringLiteral("  149 px"));
        EXPECT_EQ(b->m_nWidth, 149);
        finalHeight = h;
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(liveCell, QSize(150, 77));
    EXPECT_EQ(grid->m_layout.cell, QSize(149, finalHeight));
    EXPECT_EQ(theApp.m_settings.m_nThumbWidth, 149);
    EXPECT_EQ(theApp.m_settings.m_nThumbHeight, finalHeight);
}

TEST_F(PreferencesTest, CancelKeepsTheLiveThumbnailSizeButNotTheSettings)
{
    MakeFrame();
    CThumbViewWnd* grid = frame->m_wndBrowserBox.Pane()->Grid();
    theApp.m_settings.m_nThumbWidth = 150;
    theApp.m_settings.m_crThumbColor = RGB(1, 2, 3);
    pickAnswer = RGB(200, 100, 0);
    Run(
        1,
        [&](CDlgPreference& sheet) {
            Type(sheet.m_pBrowser->m_editWidth, QStringLiteral("90"));
            QTest::mouseClick(sheet.m_pBrowser->m_swatch, Qt::LeftButton);
            EXPECT_EQ(sheet.m_pBrowser->m_swatch->Color(), RGB(200, 100, 0));
        },
        false);
    // The resize done while typing is not taken back by Cancel; only the stored width and colour
    // keep their old values.
    EXPECT_EQ(grid->m_layout.cell.width(), 90);
    EXPECT_EQ(theApp.m_settings.m_nThumbWidth, 150);
    EXPECT_EQ(theApp.m_settings.m_crThumbColor, RGB(1, 2, 3));
    EXPECT_EQ(picks, 1);
}

TEST_F(PreferencesTest, GuideSampleRecoloursTheRulersAtOnceTheComboOnlyAfterOk)
{
    MakeFrame();
    // The rulers belong to a child frame, so a document has to be open before the ruler command
    // and ActiveTopRuler can find one.
    ASSERT_NE(NewBlankDocument(), nullptr);
    frame->Commands()->Execute(ID_VIEW_RULER);
    CRulerBar* ruler = ActiveTopRuler();
    ASSERT_NE(ruler, nullptr);
    const COLORREF before = ruler->m_crGuide;

    // The combo: rulers unchanged until OK.
    Run(3, [&](CDlgPreference& sheet) {
        CDlgGuide* g = sheet.m_pGuide;
        g->m_comboGuide->setCurrentIndex(4);
        // setCurrentIndex alone does not emit activated, which Qt keeps for the user's choice, so
        // the test emits it after setting the index.
        emit g->m_comboGuide->activated(4);
        EXPECT_EQ(g->m_crGuide, RGB(255, 255, 74));
        EXPECT_EQ(g->m_sampleGuide->Color(), RGB(255, 255, 74));
        EXPECT_EQ(ruler->m_crGuide, before);
    });
    EXPECT_EQ(ruler->m_crGuide, RGB(255, 255, 74));
    EXPECT_EQ(theApp.m_settings.m_nGuideNo, 4);
    EXPECT_EQ(theApp.m_settings.m_crGuideColor, RGB(255, 255, 74));

    // The sample: rulers recoloured while the sheet is open, even on Cancel.
    pickAnswer = RGB(9, 8, 7);
    Run(
        3,
        [&](CDlgPreference& sheet) {
            CDlgGuide* g = sheet.m_pGuide;
            EXPECT_EQ(g->m_comboGuide->currentIndex(), 4);
            QTest::mouseClick(g->m_sampleGuide, Qt::LeftButton);
            EXPECT_EQ(ruler->m_crGuide, RGB(9, 8, 7));
            // Entry 9 is the custom one: a colour picked through the sample moves the combo there.
            EXPECT_EQ(g->m_comboGuide->currentIndex(), 9);
            EXPECT_EQ(g->m_comboGuide->GetSelectedColor(), RGB(9, 8, 7));
            // The grid sample changes only the grid colour.
            pickAnswer = RGB(1, 1, 1);
            QTest::mouseClick(g->m_sampleGrid, Qt::LeftButton);
            EXPECT_EQ(ruler->m_crGuide, RGB(9, 8, 7));
        },
        false);
    EXPECT_EQ(ruler->m_crGuide, RGB(9, 8, 7));
    // The setting still holds the colour of entry 4 from the first run's OK, while the ruler keeps
    // the cancelled pick.
    EXPECT_EQ(theApp.m_settings.m_crGuideColor, RGB(255, 255, 74));

    // The custom entry asks for a colour; a cancelled picker keeps the old one.
    pickAnswer.reset();
    Run(3, [&](CDlgPreference& sheet) {
        CDlgGuide* g = sheet.m_pGuide;
        g->m_comboGrid->setCurrentIndex(9);
        emit g->m_comboGrid->activated(9);
    });
    EXPECT_EQ(theApp.m_settings.m_nGridNo, 9);
    // The index moves to the custom entry though no colour was picked. White also shows that the
    // (1, 1, 1) picked for the grid above went with the cancelled sheet.
    EXPECT_EQ(theApp.m_settings.m_crGridColor, RGB(255, 255, 255));
}

TEST_F(PreferencesTest, ValuesWrittenThroughTheSheetSurviveARestart)
{
    MakeFrame();
    pickAnswer = RGB(10, 20, 30);
    // Opened on page 0, yet controls of three pages are changed: a single OK has to store them
    // all, whichever page shows.
    Run(0, [&](CDlgPreference& sheet) {
        Type(sheet.m_pGeneral->m_editHistory, QStringLiteral("12"));
        sheet.m_pGeneral->m_listUnit->setCurrentIndex(2);
        emit sheet.m_pGeneral->m_listUnit->activated(2);
        sheet.m_pGeneral->m_listTextUnit->setCurrentIndex(1);
        emit sheet.m_pGeneral->m_listTextUnit->activated(1);
        Type(sheet.m_pBrowser->m_editWidth, QStringLiteral("80"));
        Type(sheet.m_pBrowser->m_editHeight, QStringLiteral("140"));
        QTest::mouseClick(sheet.m_pBrowser->m_swatch, Qt::LeftButton);
        CDlgGuide* g = sheet.m_pGuide;
        g->m_comboGrid->setCurrentIndex(6);
        emit g->m_comboGrid->activated(6);
        QTest::mouseClick(g->m_sampleGuide, Qt::LeftButton);
    });
    CloseFrame();

    // A restart: the profile file opened again and read by a fresh record.
    OpenProfile();
    // A new record, not theApp's, so the values can't simply be those left in memory by the sheet.
    CPaintSettings fresh;
    fresh.LoadAll();
    EXPECT_EQ(fresh.m_nHistory, 12);
    EXPECT_EQ(fresh.m_nUnit, 2);
    EXPECT_EQ(fresh.m_nTextUnit, 1);
    EXPECT_EQ(fresh.m_nThumbWidth, 80);
    EXPECT_EQ(fresh.m_nThumbHeight, 140);
    EXPECT_EQ(fresh.m_crThumbColor, RGB(10, 20, 30));
    EXPECT_EQ(fresh.m_crGuideColor, RGB(10, 20, 30));
    // The guide colour came from the sample, so its number is the custom entry 9; the grid's 6 was
    // chosen in the combo.
    EXPECT_EQ(fresh.m_nGuideNo, 9);
    EXPECT_EQ(fresh.m_crGridColor, RGB(74, 255, 255));
    EXPECT_EQ(fresh.m_nGridNo, 6);

    // Windows opened after OK take the new guide colour.
    theApp.m_settings.LoadAll();
    MakeFrame();
    ASSERT_NE(NewBlankDocument(), nullptr);
    frame->Commands()->Execute(ID_VIEW_RULER);
    ASSERT_NE(ActiveTopRuler(), nullptr);
    EXPECT_EQ(ActiveTopRuler()->m_crGuide, RGB(10, 20, 30));
}

TEST_F(PreferencesTest, CommandsOpenTheSheetOnTheirPage)
{
    MakeFrame();
    struct Case {
        UINT id;
        int page;
    };
    for (const Case c : {Case{ID_FILE_PREFERENCES, 0}, Case{ID_FILE_PREFERENCES_NODOC, 0},
                         Case{ID_FILE_PREFERENCES_BROWSER, 1}}) {
        // Remains -1 if the command never opens the sheet, so the page check below fails then.
        int page = -1;
        // Only looks at the sheet without showing it, and answers as if it had been cancelled.
        CDlgPreference::s_run = [&](CDlgPreference& sheet) {
            page = sheet.ActivePage();
            EXPECT_EQ(sheet.windowTitle(), QString::fromUtf8("환경설정"));
            EXPECT_EQ(sheet.m_pTabs->count(), 4);
            return int(QDialog::Rejected);
        };
        // No document is opened in this test, so all three commands must be enabled with the bare
        // frame.
        EXPECT_TRUE(frame->Commands()->Evaluate(c.id).enabled) << c.id;
        EXPECT_TRUE(frame->Commands()->Execute(c.id)) << c.id;
        EXPECT_EQ(page, c.page) << c.id;
    }
}

} // namespace
