// The scanner commands against SANE's virtual "test" device, configured by a
// folder of the test's own: a scanned page opens as a new RGB document with one
// history step; a cancel or a failure opens nothing.
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "next_dialog.h"
#include "app/app_scan.h"
#include "app/dlg_select_scanner.h"
#include "image/history_code.h"
#include "image/paint_image.h"
#include "res/menus/command_ids.h"
#include "shell_fixture.h"
#include "../scratch_folder.h"
#include "../shot_path.h"

namespace fs = std::filesystem;

namespace {

// One configuration folder for the run: SANE reads its location once.
void UseSane(const std::string& testConf, const char* backends = "test\n")
{
    // The initializer runs on the first call only, so the folder and SANE_CONFIG_DIR stay fixed
    // while later calls just rewrite the files inside.
    static const fs::path dir = [] {
        fs::path d = scratch::Folder() / "scan_ui";
        fs::create_directories(d);
        ::setenv("SANE_CONFIG_DIR", d.c_str(), 1);
        return d;
    }();
    // Opening for output truncates, so each call replaces the earlier configuration whole; the
    // temporary streams close at the end of their statements, before a command can read the files.
    std::ofstream(dir / "dll.conf") << backends;
    std::ofstream(dir / "test.conf") << "number_of_devices 2\n" << testConf;
}

// Call this before the scan command: the tests check the outcome as soon as the command returns,
// so the chooser must be answered while it runs.
void OnChooser(std::function<void(CDlgSelectScanner&)> act) { OnNextDialog<CDlgSelectScanner>(std::move(act)); }

void ChooseAndScan(CDlgSelectScanner& dlg, int dpi)
{
    // Two rows match the "number_of_devices 2" that UseSane writes.
    EXPECT_EQ(dlg.m_pList->count(), 2);
    dlg.m_pList->setCurrentRow(1);
    // findData gives -1 for a resolution the device does not list, which would leave the combo box
    // with nothing selected.
    dlg.m_pResolution->setCurrentIndex(dlg.m_pResolution->findData(dpi));
    dlg.findChild<QPushButton*>("ok")->click();
}

class ScanCommandTest : public ShellTest {};

} // namespace

TEST_F(ScanCommandTest, ScannedPageOpensAsDocumentWithOneStep)
{
    MakeFrame();
    UseSane("test-picture \"Color pattern\"\n");
    OnChooser([](CDlgSelectScanner& dlg) { ChooseAndScan(dlg, 75); });
    ASSERT_TRUE(OnAppScanCommand(ID_FILE_SCAN_SELECT));
    ASSERT_EQ(theApp.m_pDocManager->Documents().size(), 1u);
    CPaintDoc* doc = frame->GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    CPaintImage* image = doc->GetImage();
    EXPECT_EQ(image->CheckInvariants(), "");
    EXPECT_EQ(image->m_bmpDisplay.GetBitsPerPixel(), 24);
    // 80 / 25.4 * 75 = 236.2 and 100 / 25.4 * 75 = 295.3, both cut to whole pixels.
    EXPECT_EQ(image->m_nWidth, 236);    // 80 x 100 mm at 75 DPI
    EXPECT_EQ(image->m_nHeight, 295);
    EXPECT_EQ(image->m_bmpDisplay.GetXResolution(), 75);
    EXPECT_EQ(image->m_nColorMode, 4);
    EXPECT_EQ(image->GetHistoryCodes(), std::vector<int>{UNDO_NEW_IMAGE});
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(sink.entries.empty());

    // Scan takes the device and settings chosen before, without asking.
    ASSERT_TRUE(OnAppScanCommand(ID_FILE_SCAN_ACQUIRE));
    ASSERT_EQ(theApp.m_pDocManager->Documents().size(), 2u);
    // The same width shows that 75 DPI was carried over; at 150 DPI it would be about 472.
    EXPECT_EQ(frame->GetActiveDocument()->GetImage()->m_nWidth, 236);
}

TEST_F(ScanCommandTest, CancelAndFailuresOpenNothing)
{
    MakeFrame();
    // The empty text also drops any test-picture line a previous test wrote.
    UseSane("");
    OnChooser([](CDlgSelectScanner& dlg) { dlg.findChild<QPushButton*>("cancel")->click(); });
    OnAppScanCommand(ID_FILE_SCAN_SELECT);
    EXPECT_TRUE(theApp.m_pDocManager->Documents().empty());
    EXPECT_TRUE(sink.entries.empty());

    // The status applies to reading, so the chooser still lists both devices and the failure comes
    // after OK.
    UseSane("read-status-code \"SANE_STATUS_JAMMED\"\n");
    OnChooser([](CDlgSelectScanner& dlg) { ChooseAndScan(dlg, 75); });
    OnAppScanCommand(ID_FILE_SCAN_SELECT);
    EXPECT_TRUE(theApp.m_pDocManager->Documents().empty());
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, ScanErrorText(SCAN_ERROR_JAMMED));

    // With only a comment in dll.conf no backend is named, so no chooser is expected and no
    // handler is set.
    UseSane("", "# no backend\n");
    OnAppScanCommand(ID_FILE_SCAN_SELECT);
    EXPECT_TRUE(theApp.m_pDocManager->Documents().empty());
    // The sink is not cleared between the steps, so this count includes the jam message.
    ASSERT_EQ(sink.entries.size(), 2u);
    EXPECT_NE(sink.entries[1].text.find("찾을 수 없습니다"), std::string::npos);
}

TEST(ScanChooser, Screenshot)
{
    // The devices are made by hand, so this test needs neither SANE nor the shell fixture.
    std::vector<ScanDevice> devices{{"test:0", "Noname", "frontend-tester", "virtual device"},
                                    {"test:1", "Noname", "frontend-tester", "virtual device"}};
    CDlgSelectScanner dlg(devices, "test:1", {}, nullptr);
    EXPECT_EQ(dlg.Device(), "test:1");
    // No resolution was passed in, so 150 is the chooser's own starting value.
    EXPECT_EQ(dlg.Settings().dpi, 150);
    dlg.resize(dlg.sizeHint());
    dlg.grab().save(ShotPath(QStringLiteral("scan_chooser.png")));
}
