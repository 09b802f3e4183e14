#include "app/app_scan.h"

#include "app/color_match_setup.h"
#include "app/main_frame.h"
#include "app/paint_app.h"
#include "res/menus/command_ids.h"

namespace {

void OnColorManagement()
{
    // The choices are not kept: every showing starts from the defaults.
    CColorMatchSetup setup;
    setup.DoModal(theApp.m_pMainWnd);
}

} // namespace

bool IsAppScanCommand(UINT id) { return id == ID_FILE_COLOR_MANAGEMENT; }

bool OnAppScanCommand(UINT id)
{
    switch (id) {
    case ID_FILE_COLOR_MANAGEMENT: OnColorManagement(); return true;
    default: return false;
    }
}
