// Scanners and cameras through SANE: list the devices, scan one page from the
// chosen one into a Bitmap in the 24-bit working form. Every call opens and
// closes its own SANE session, so the backends see the configuration
// (SANE_CONFIG_DIR) that is current when the call starts.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/bitmap.h"

enum ScanResult : int {
    SCAN_SUCCESS = 1,
    SCAN_CANCELLED = 0,
    SCAN_ERROR_INIT = -1,
    SCAN_ERROR_NO_DEVICE = -2,
    SCAN_ERROR_OPEN = -3,
    SCAN_ERROR_BUSY = -4,
    SCAN_ERROR_JAMMED = -5,
    SCAN_ERROR_NO_DOCS = -6,
    SCAN_ERROR_COVER_OPEN = -7,
    SCAN_ERROR_IO = -8,
    SCAN_ERROR_ACCESS_DENIED = -9,
    SCAN_ERROR_NO_MEMORY = -10,
    SCAN_ERROR_FORMAT = -11,   // a frame layout we cannot read
    SCAN_ERROR_EMPTY = -12,    // the device ended the page before a whole row
};

// Korean text for a result (empty for success and for a cancel).
std::string ScanErrorText(int code);

struct ScanDevice {
    std::string name;    // what sane_open takes, e.g. "test:0"
    std::string vendor;
    std::string model;
    std::string type;
};

struct ScanSettings {
    int dpi = 150;      // snapped to what the device offers
    bool color = true;  // colour, else grey (both arrive as 24 bits)
};

// The devices SANE finds now: SCAN_SUCCESS (maybe with an empty list),
// SCAN_ERROR_INIT, or SCAN_CANCELLED when keepWaiting, asked every 50 ms while
// the search runs (from the calling thread), returned false. Backends probe
// buses and the network and can take seconds: the search runs in a process
// of its own, which a cancel ends.
int ListScanDevices(std::vector<ScanDevice>& devices, const std::function<bool()>& keepWaiting = {});

// Scans one page from device into page (24 bits, blue-green-red, resolution
// set). progress gets the percentage done (-1 while the length is unknown)
// after every read and cancels the scan by returning false. SCAN_SUCCESS,
// SCAN_CANCELLED or an error; page is left empty unless the scan succeeded.
int ScanPage(const std::string& device, const ScanSettings& settings, Bitmap& page,
             const std::function<bool(int)>& progress = {});
