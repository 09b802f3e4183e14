// Scans through SANE's own virtual "test" backend, chosen by a configuration
// folder of the test's own (its dll.conf names only that backend).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <filesystem>
#include <unistd.h>

#include "platform/scanner.h"
#include "../test_bitmaps.h"
#include "../scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// One configuration folder for the whole run: SANE reads its location once.
const fs::path& SaneFolder()
{
    struct Folder {
        fs::path path = scratch::Folder() / "sane";
        Folder()
        {
            fs::create_directories(path);
            ::setenv("SANE_CONFIG_DIR", path.c_str(), 1);
        }
        ~Folder()
        {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

// The test backend alone, configured by testConf.
void UseTestBackend(const std::string& testConf, const char* backends = "test\n")
{
    const fs::path& dir = SaneFolder();
    std::ofstream(dir / "dll.conf") << backends;
    std::ofstream(dir / "test.conf") << "number_of_devices 2\n" << testConf;
}

using test_bitmaps::PixelAt;

} // namespace

TEST(Scanner, ListsTheTestDevices)
{
    UseTestBackend("");
    std::vector<ScanDevice> devices;
    ASSERT_EQ(ListScanDevices(devices), SCAN_SUCCESS);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].name, "test:0");
    EXPECT_EQ(devices[1].name, "test:1");
}

// Every frame layout a device can send ends as the same 24-bit page: 80 x 100 mm.
TEST(Scanner, ScansEveryFrameLayoutInto24Bits)
{
    struct Case {
        const char* what;
        std::string conf;
        ScanSettings settings;
        int width, height;
        COLORREF pixel;
    };
    const Case cases[] = {
        {"colour, 8 bits, white", "test-picture \"Solid white\"\n", {50, true}, 157, 196, RGB(255, 255, 255)},
        {"grey, 8 bits, black", "test-picture \"Solid black\"\n", {50, false}, 157, 196, RGB(0, 0, 0)},
        {"colour, 16 bits", "depth 16\ntest-picture \"Solid white\"\n", {50, true}, 157, 196, RGB(255, 255, 255)},
        {"grey, 1 bit (1 is black)", "depth 1\ntest-picture \"Solid black\"\n", {50, false}, 157, 196, RGB(0, 0, 0)},
        {"grey, 1 bit white", "depth 1\ntest-picture \"Solid white\"\n", {50, false}, 157, 196,
         RGB(255, 255, 255)},
        {"three frames", "three-pass true\ntest-picture \"Solid white\"\n", {50, true}, 157, 196,
         RGB(255, 255, 255)},
        {"resolution snapped to the device's range", "br_x 10.0\nbr_y 20.0\ntest-picture \"Solid white\"\n",
         {5000, true}, 472, 944, RGB(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseTestBackend(c.conf);
        Bitmap page;
        ASSERT_EQ(ScanPage("test:0", c.settings, page), SCAN_SUCCESS);
        EXPECT_EQ(page.GetBitsPerPixel(), 24);
        EXPECT_EQ(page.GetWidth(), c.width);
        EXPECT_EQ(page.GetHeight(), c.height);
        EXPECT_EQ(PixelAt(page, 0, 0), c.pixel);
        EXPECT_EQ(PixelAt(page, c.width - 1, c.height - 1), c.pixel);
    }
}

TEST(Scanner, ColourPatternKeepsChannelOrderAndResolution)
{
    UseTestBackend("test-picture \"Color pattern\"\n");
    Bitmap rgb;
    ASSERT_EQ(ScanPage("test:0", {50, true}, rgb), SCAN_SUCCESS);
    EXPECT_EQ(rgb.GetXResolution(), 50);
    EXPECT_EQ(rgb.GetYResolution(), 50);
    // The same pattern sent as three frames must give the same bytes.
    UseTestBackend("test-picture \"Color pattern\"\nthree-pass true\nthree-pass-order BGR\n");
    Bitmap planes;
    ASSERT_EQ(ScanPage("test:0", {50, true}, planes), SCAN_SUCCESS);
    EXPECT_TRUE(rgb == planes);
    // The pattern is not one colour: a mix-up of channels or rows would show.
    EXPECT_GT(rgb.GetColorCount(), 4);
}

TEST(Scanner, HandScannerOfUnknownLength)
{
    UseTestBackend("hand-scanner true\ntest-picture \"Solid white\"\n");
    Bitmap page;
    ASSERT_EQ(ScanPage("test:0", {50, true}, page), SCAN_SUCCESS);
    EXPECT_GT(page.GetWidth(), 0);
    EXPECT_GT(page.GetHeight(), 0);
}

// A failed acquisition is reported as what it is and leaves no page.
TEST(Scanner, FailuresAndCancelLeaveNoPage)
{
    struct Case {
        const char* status;
        int expected;
    };
    const Case cases[] = {
        {"SANE_STATUS_IO_ERROR", SCAN_ERROR_IO},     {"SANE_STATUS_JAMMED", SCAN_ERROR_JAMMED},
        {"SANE_STATUS_NO_DOCS", SCAN_ERROR_NO_DOCS}, {"SANE_STATUS_COVER_OPEN", SCAN_ERROR_COVER_OPEN},
        {"SANE_STATUS_NO_MEM", SCAN_ERROR_NO_MEMORY}, {"SANE_STATUS_CANCELLED", SCAN_CANCELLED},
        {"SANE_STATUS_EOF", SCAN_ERROR_EMPTY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        UseTestBackend(std::string("read-status-code \"") + c.status + "\"\n");
        Bitmap page;
        page.Create(4, 4, 24);
        EXPECT_EQ(ScanPage("test:0", {50, true}, page), c.expected);
        EXPECT_FALSE(page.IsAllocated());
        EXPECT_EQ(ScanErrorText(c.expected).empty(), c.expected == SCAN_CANCELLED);
    }

    // Cancelled from the progress report, on the second read.
    UseTestBackend("read-limit true\nread-limit-size 1000\n");
    Bitmap page;
    int calls = 0;
    EXPECT_EQ(ScanPage("test:0", {50, true}, page, [&](int) { return ++calls < 2; }), SCAN_CANCELLED);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(page.IsAllocated());
}

TEST(Scanner, UnknownDeviceIsAnError)
{
    UseTestBackend("");
    Bitmap page;
    EXPECT_EQ(ScanPage("nosuch:0", {50, true}, page), SCAN_ERROR_OPEN);
    EXPECT_EQ(ScanPage("", {50, true}, page), SCAN_ERROR_NO_DEVICE);
    EXPECT_FALSE(page.IsAllocated());
}

TEST(Scanner, NoBackendMeansNoDevice)
{
    UseTestBackend("", "# no backend\n");
    std::vector<ScanDevice> devices{{"stale", "", "", ""}};
    EXPECT_EQ(ListScanDevices(devices), SCAN_SUCCESS);
    EXPECT_TRUE(devices.empty());
}
