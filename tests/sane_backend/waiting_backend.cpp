// A SANE backend whose device search does not come back for a long while,
// as a search over slow buses and the network can: the program must stay
// live meanwhile and let the user stop it. dll.conf names it "paintwait";
// SANE finds the library on LD_LIBRARY_PATH.
#include <sane/sane.h>

#include <chrono>
#include <thread>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
const SANE_Device* kNoDevices[] = {nullptr};
}

EXPORT SANE_Status sane_paintwait_init(SANE_Int* version, SANE_Auth_Callback)
{
    if (version)
        *version = SANE_VERSION_CODE(1, 0, 0);
    return SANE_STATUS_GOOD;
}

EXPORT void sane_paintwait_exit() {}

EXPORT SANE_Status sane_paintwait_get_devices(const SANE_Device*** list, SANE_Bool)
{
    // Long past any test's ceiling; a process that stops the search kills us.
    std::this_thread::sleep_for(std::chrono::minutes(3));
    *list = kNoDevices;
    return SANE_STATUS_GOOD;
}

EXPORT SANE_Status sane_paintwait_open(SANE_String_Const, SANE_Handle*) { return SANE_STATUS_INVAL; }
EXPORT void sane_paintwait_close(SANE_Handle) {}
EXPORT const SANE_Option_Descriptor* sane_paintwait_get_option_descriptor(SANE_Handle, SANE_Int) { return nullptr; }
EXPORT SANE_Status sane_paintwait_control_option(SANE_Handle, SANE_Int, SANE_Action, void*, SANE_Int*)
{
    return SANE_STATUS_INVAL;
}
EXPORT SANE_Status sane_paintwait_get_parameters(SANE_Handle, SANE_Parameters*) { return SANE_STATUS_INVAL; }
EXPORT SANE_Status sane_paintwait_start(SANE_Handle) { return SANE_STATUS_INVAL; }
EXPORT SANE_Status sane_paintwait_read(SANE_Handle, SANE_Byte*, SANE_Int, SANE_Int*) { return SANE_STATUS_INVAL; }
EXPORT void sane_paintwait_cancel(SANE_Handle) {}
EXPORT SANE_Status sane_paintwait_set_io_mode(SANE_Handle, SANE_Bool) { return SANE_STATUS_UNSUPPORTED; }
EXPORT SANE_Status sane_paintwait_get_select_fd(SANE_Handle, SANE_Int*) { return SANE_STATUS_UNSUPPORTED; }
