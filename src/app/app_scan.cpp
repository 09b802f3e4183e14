#include "app/app_scan.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <thread>

#include "app/app_image_sources.h"
#include "app/color_match_setup.h"
#include "app/dlg_select_scanner.h"
#include "app/main_frame.h"
#include "app/paint_app.h"
#include "platform/message_sink.h"
#include "platform/scanner.h"
#include "platform/thread_entry.h"
#include "res/menus/command_ids.h"

namespace {

// The device and settings chosen last, for the next scan.
std::string s_scanDevice;
ScanSettings s_scanSettings;

void OnColorManagement()
{
    // The choices are not kept: every showing starts from the defaults.
    CColorMatchSetup setup;
    setup.DoModal(theApp.m_pMainWnd);
}

// The devices, searched for on a thread of its own (the search itself runs
// in the scanning process): the window stays live meanwhile, with the busy
// cursor and a box whose Cancel or Esc ends the search.
int FindScanDevices(std::vector<ScanDevice>& devices)
{
    QProgressDialog box(QStringLiteral("스캐너와 디지털 카메라를 찾고 있습니다..."), QStringLiteral("취소"), 0, 0,
                        theApp.m_pMainWnd);
    box.setWindowTitle(QStringLiteral("스캐너"));
    box.setWindowModality(Qt::WindowModal);
    box.setAutoClose(false);
    box.setAutoReset(false);
    // A fixed frame: a resizable one gets the window manager's resize handle,
    // a strip of frame lines along the bottom edge.
    box.setFixedSize(box.sizeHint());
    std::atomic<bool> stop{false};
    QEventLoop loop;
    QObject::connect(&box, &QProgressDialog::canceled, &loop, [&stop] { stop = true; });
    QObject::connect(&box, &QDialog::rejected, &loop, [&stop] { stop = true; });
    int result = SCAN_ERROR_INIT;
    std::vector<ScanDevice> found;
    std::atomic<bool> finished{false};
    std::thread search;
    try {
        search = std::thread([&] {
            if (!RunThreadBody("paint-find", [&] { result = ListScanDevices(found, [&stop] { return !stop.load(); }); })) {
                found.clear();
                result = SCAN_ERROR_NO_MEMORY;
            }
            finished = true;
        });
    } catch (...) {
        return SCAN_ERROR_NO_MEMORY; // no thread to search on
    }
    // The search's end is looked for rather than posted: a search short of
    // memory could not post it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (finished)
            loop.quit();
    });
    poll.start(20);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    box.show();
    loop.exec();
    search.join();
    QApplication::restoreOverrideCursor();
    box.hide();
    devices = std::move(found);
    return result;
}

// Lets the user pick the device; false when there is none or the user cancels.
bool ChooseScanner()
{
    std::vector<ScanDevice> devices;
    const int listed = FindScanDevices(devices);
    if (listed == SCAN_CANCELLED)
        return false;
    if (listed != SCAN_SUCCESS || devices.empty()) {
        AfxMessageBox(ScanErrorText(listed != SCAN_SUCCESS ? listed : SCAN_ERROR_NO_DEVICE), MB_OK | MB_ICONWARNING);
        return false;
    }
    CDlgSelectScanner dlg(devices, s_scanDevice, s_scanSettings, theApp.m_pMainWnd);
    if (dlg.exec() != QDialog::Accepted || dlg.Device().empty())
        return false;
    s_scanDevice = dlg.Device();
    s_scanSettings = dlg.Settings();
    return true;
}

// One page from the chosen device as a new document; a cancel opens nothing,
// a failure says why and opens nothing.
void Acquire()
{
    QProgressDialog progress(QStringLiteral("스캔하고 있습니다..."), QStringLiteral("취소"), 0, 100, theApp.m_pMainWnd);
    progress.setWindowTitle(QStringLiteral("스캐너"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setFixedSize(progress.sizeHint());
    Bitmap page;
    const int code = ScanPage(s_scanDevice, s_scanSettings, page, [&progress](int percent) {
        progress.setMaximum(percent < 0 ? 0 : 100);
        progress.setValue(percent < 0 ? 0 : percent);
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
    progress.reset();
    if (code == SCAN_CANCELLED)
        return;
    if (code != SCAN_SUCCESS) {
        AfxMessageBox(ScanErrorText(code), MB_OK | MB_ICONWARNING);
        return;
    }
    OpenBitmapAsDocument(std::move(page), UNDO_NEW_IMAGE);
}

} // namespace

bool IsAppScanCommand(UINT id)
{
    return id == ID_FILE_COLOR_MANAGEMENT || id == ID_FILE_COLOR_MANAGEMENT_NODOC || id == ID_FILE_SCAN_SELECT
        || id == ID_FILE_SCAN_ACQUIRE;
}

bool OnAppScanCommand(UINT id)
{
    switch (id) {
    case ID_FILE_COLOR_MANAGEMENT: case ID_FILE_COLOR_MANAGEMENT_NODOC: OnColorManagement(); return true;
    case ID_FILE_SCAN_SELECT:
        if (ChooseScanner())
            Acquire();
        return true;
    case ID_FILE_SCAN_ACQUIRE:
        // Scans from the device chosen before; the first time it asks which.
        if (!s_scanDevice.empty() || ChooseScanner())
            Acquire();
        return true;
    default: return false;
    }
}
