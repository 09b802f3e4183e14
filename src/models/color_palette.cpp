/*
 * Supplies the swatch colours, loads and saves them as four-byte entries, and converts between
 * swatch indices and grid points. Loading lays the file's entries over the built-in table, so a
 * full array comes back even when the file is short or missing. An index means the same swatch in
 * the table, the array, the file and the grid. The grid functions keep nothing, so the caller
 * passes the same column count to each.
 */
#include "models/color_palette.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/regular_file.h"

// Red, green, blue. The position is the swatch's index, so moving an entry changes which colour a
// short file leaves in that place.
const int kBuiltInSwatches[kSwatchCount][3] = {
    {255, 255, 255}, {0, 0, 0}, {0, 0, 128}, {0, 128, 0},
    {0, 128, 128}, {128, 0, 0}, {128, 0, 128}, {128, 128, 0},
    {192, 192, 192}, {128, 128, 128}, {0, 0, 255}, {0, 255, 0},
    {0, 255, 255}, {255, 0, 0}, {255, 0, 255}, {255, 255, 0},
    {255, 255, 255}, {12, 12, 12}, {24, 24, 24}, {36, 36, 36},
    {48, 48, 48}, {60, 60, 60}, {70, 70, 70}, {96, 96, 96},
    {129, 129, 129}, {144, 144, 144}, {160, 160, 160}, {176, 176, 176},
    {193, 193, 193}, {208, 208, 208}, {224, 224, 224}, {240, 240, 240},
    {253, 253, 253}, {64, 32, 0}, {96, 48, 16}, {128, 64, 32},
    {160, 96, 48}, {192, 128, 64}, {224, 160, 96}, {255, 192, 128},
    {255, 224, 176}, {255, 128, 0}, {255, 160, 64}, {128, 96, 64},
    {16, 32, 64}, {32, 64, 128}, {48, 96, 192}, {64, 128, 256},
    {64, 32, 16}, {128, 64, 32}, {192, 96, 48}, {32, 64, 16},
    {64, 128, 32}, {96, 192, 48}, {16, 64, 32}, {32, 128, 64},
    {48, 192, 96}, {64, 16, 32}, {128, 32, 64}, {128, 4, 254},
    {144, 4, 254}, {160, 4, 254}, {176, 4, 254}, {192, 4, 254},
    {208, 4, 254}, {224, 4, 255}, {254, 128, 4}, {254, 144, 4},
    {254, 160, 4}, {254, 176, 4}, {254, 192, 4}, {254, 208, 4},
    {254, 224, 4}, {1, 128, 191}, {1, 144, 191}, {1, 160, 191},
    {1, 176, 191}, {1, 192, 191}, {1, 208, 191}, {1, 224, 191},
    {7, 128, 127}, {7, 144, 127}, {7, 160, 127}, {7, 176, 127},
    {7, 192, 127}, {7, 208, 127}, {7, 224, 127}, {3, 128, 63},
    {3, 144, 63}, {3, 160, 63}, {3, 176, 63}, {3, 192, 63},
    {3, 208, 63}, {3, 224, 63}, {191, 128, 191}, {191, 144, 191},
    {191, 160, 191}, {191, 176, 191}, {191, 192, 191}, {191, 208, 191},
    {191, 224, 191}, {4, 128, 254}, {4, 144, 254}, {4, 160, 254},
    {4, 176, 254}, {4, 192, 254}, {4, 208, 254}, {4, 224, 254},
    {191, 128, 1}, {191, 144, 1}, {191, 160, 1}, {191, 176, 1},
    {191, 192, 1}, {191, 208, 1}, {191, 224, 1}, {127, 128, 7},
    {127, 144, 7}, {127, 160, 7}, {127, 176, 7}, {127, 192, 7},
    {127, 208, 7}, {127, 224, 7}, {63, 128, 3}, {63, 144, 3},
    {63, 160, 3}, {63, 176, 3}, {63, 192, 3}, {63, 208, 3},
    {63, 224, 3}, {254, 4, 128}, {254, 4, 144}, {254, 4, 160},
    {254, 4, 176}, {254, 4, 192}, {254, 4, 208}, {254, 4, 224},
    {1, 191, 128}, {1, 191, 144}, {1, 191, 160}, {1, 191, 176},
    {1, 191, 192}, {1, 191, 208}, {1, 191, 224}, {7, 127, 128},
    {7, 127, 144}, {7, 127, 160}, {7, 127, 176}, {7, 127, 192},
    {7, 127, 208}, {7, 127, 224}, {3, 63, 128}, {3, 63, 144},
    {3, 63, 160}, {3, 63, 176}, {3, 63, 192}, {3, 63, 208},
    {3, 63, 224}, {191, 191, 128}, {191, 191, 144}, {191, 191, 160},
    {191, 191, 176}, {191, 191, 192}, {191, 191, 208}, {191, 191, 224},
    {4, 254, 128}, {4, 254, 144}, {4, 254, 160}, {4, 254, 176},
    {4, 254, 192}, {4, 254, 208}, {4, 254, 224}, {191, 1, 128},
    {191, 1, 144}, {191, 1, 160}, {191, 1, 176}, {191, 1, 192},
    {191, 1, 208}, {191, 1, 224}, {127, 7, 128}, {127, 7, 144},
    {127, 7, 160}, {127, 7, 176}, {127, 7, 192}, {127, 7, 208},
    {127, 7, 224}, {63, 3, 128}, {63, 3, 144}, {63, 3, 160},
    {63, 3, 176}, {63, 3, 192}, {63, 3, 208}, {63, 3, 224},
    {128, 254, 4}, {144, 254, 4}, {160, 254, 4}, {176, 254, 4},
    {192, 254, 4}, {208, 254, 4}, {224, 254, 4}, {128, 1, 191},
    {144, 1, 191}, {160, 1, 191}, {176, 1, 191}, {192, 1, 191},
    {208, 1, 191}, {224, 1, 191}, {128, 7, 127}, {144, 7, 127},
    {160, 7, 127}, {176, 7, 127}, {192, 7, 127}, {208, 7, 127},
    {224, 7, 127}, {128, 3, 63}, {144, 3, 63}, {160, 3, 63},
    {176, 3, 63}, {192, 3, 63}, {208, 3, 63}, {224, 3, 63},
    {128, 191, 191}, {144, 191, 191}, {160, 191, 191}, {176, 191, 191},
    {192, 191, 191}, {208, 191, 191}, {224, 191, 191}, {128, 191, 1},
    {144, 191, 1}, {160, 191, 1}, {176, 191, 1}, {192, 191, 1},
    {208, 191, 1}, {224, 191, 1}, {128, 127, 7}, {144, 127, 7},
    {160, 127, 7}, {176, 127, 7}, {192, 127, 7}, {208, 127, 7},
    {224, 127, 7}, {57, 18, 92}, {71, 22, 116}, {84, 26, 136},
    {101, 32, 164}, {112, 35, 182}, {132, 40, 215}, {148, 68, 219},
    {160, 91, 223}, {63, 63, 0}, {63, 63, 128}, {63, 63, 144},
    {63, 63, 160}, {63, 63, 176}, {63, 63, 192}, {63, 63, 208},
    {63, 63, 224},
};

SwatchArray BuiltInSwatches()
{
    // The masks keep the low byte, so the entry {64, 128, 256} comes out as (64, 128, 0).
    SwatchArray out{};
    for (int i = 0; i < kSwatchCount; ++i)
        out[i] = RGB(kBuiltInSwatches[i][0] & 0xFF, kBuiltInSwatches[i][1] & 0xFF, kBuiltInSwatches[i][2] & 0xFF);
    return out;
}

SwatchLoadResult ReadSwatchLibrary(const std::string& path, SwatchArray& swatches)
{
    // Whatever swatches held before is lost, even when the file cannot be opened.
    swatches = BuiltInSwatches();
    SwatchLoadResult result;
    // Cleared so that a refusal which sets no errno is not taken for an older ENOENT; 0 ends up as
    // Unreadable.
    errno = 0;
    const int fd = OpenRegularFile(path);
    // On success f takes over fd and fclose closes it; only when fdopen fails does fd need its own
    // close.
    std::FILE* f = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!f) {
        // Saved before close, which may change errno.
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        result.status = err == ENOENT                   ? SwatchLoad::NotFound
                        : (err == EMFILE || err == ENFILE) ? SwatchLoad::NoHandles
                                                         : SwatchLoad::Unreadable;
        return result;
    }
    // The buffer caps the read at kSwatchCount entries, so a longer file's tail is ignored and the
    // index below stays in range.
    unsigned char bytes[kSwatchCount * 4];
    const std::size_t got = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    result.status = SwatchLoad::Ok;
    // Whole entries only: 10 bytes give 2 entries and the last 2 bytes are dropped. An empty file
    // is Ok with 0 entries.
    result.entries = int(got / 4);
    for (int i = 0; i < result.entries; ++i) {
        const unsigned char* e = bytes + 4 * i;
        swatches[i] = RGB(e[0], e[1], e[2]); // the fourth byte is not part of a colour
    }
    return result;
}

// Produces the layout ReadSwatchLibrary takes in. The string contains zero bytes, so go by its
// size, not by a terminator.
std::string SwatchLibraryBytes(const SwatchArray& swatches)
{
    std::string out;
    out.reserve(kSwatchCount * 4);
    for (COLORREF c : swatches) {
        out.push_back(char(GetRValue(c)));
        out.push_back(char(GetGValue(c)));
        out.push_back(char(GetBValue(c)));
        out.push_back(0);
    }
    return out;
}

bool WriteSwatchLibrary(const std::string& path, const SwatchArray& swatches)
{
    const std::string s = SwatchLibraryBytes(swatches);
    return WriteWholeFileAtomic(path, std::vector<std::uint8_t>(s.begin(), s.end()));
}

namespace swatch_grid {

// A window narrower than the scroll bar and margin still gets one column, which keeps later
// divisions by the count valid.
int Columns(int windowWidth, int scrollBarWidth) { return std::max(1, (windowWidth - (scrollBarWidth + 4)) / kCell); }

// Rounds up: 10 swatches in 4 columns would need 2 full rows and a third for the remaining 2.
int Rows(int columns)
{
    columns = std::max(1, columns);
    return kSwatchCount / columns + (kSwatchCount % columns ? 1 : 0);
}

// Negative points are refused first because the division rounds towards zero and would put those
// just outside into cell 0. The upper bounds are left to the caller: the index can pass the last
// swatch, and with 4 columns a point over column 5 of row 0 gives index 5, which is column 1 of
// row 1.
int HitTest(CPoint p, int columns)
{
    if (p.x < 0 || p.y < 0)
        return -1;
    return (p.y / kCell) * std::max(1, columns) + p.x / kCell;
}

// The inverse of HitTest, giving a cell's top left corner: index 5 in 4 columns is column 1, row
// 1, so (kCell, kCell).
CPoint Origin(int index, int columns)
{
    columns = std::max(1, columns);
    return CPoint((index % columns) * kCell, (index / columns) * kCell);
}

} // namespace swatch_grid
