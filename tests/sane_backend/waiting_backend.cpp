// A SANE backend whose device search never comes back, as a search over a
// hung bus or network can: the program must stay live meanwhile and let the
// user stop it. dll.conf names it "paintwait";
// SANE finds the library on LD_LIBRARY_PATH.
#include <sane/sane.h>

#include <unistd.h>

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT SANE_Status sane_paintwait_init(SANE_Int* version, SANE_Auth_Callback)
{
    if (version)
        *version = SANE_VERSION_CODE(1, 0, 0);
    return SANE_STATUS_GOOD;
}

EXPORT void sane_paintwait_exit() {}

EXPORT SANE_Status sane_paintwait_get_devices(const SANE_Device***, SANE_Bool)
{
    // Until killed: the program ends the search by ending its scanning
    // process, and that process dies with the program.
    for (;;)
        ::pause();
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
