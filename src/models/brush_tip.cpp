/*
 * Turns brush sets into bytes and back, and holds the blur, curve and preview arithmetic for tips.
 * Reading runs from ReadBrushSet into ParseBrushSet, which builds each tip with FromRecord;
 * writing runs through SerializeBrushSet. The file is a record count, then per tip four
 * little-endian 32-bit numbers (two values, width, height) and width x height coverage bytes. No
 * state is shared, and BrushSetErrorText turns a failed status into a message.
 */
#include "models/brush_tip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/atomic_file.h"
#include "platform/regular_file.h"
#include "platform/user_path.h"
#include "platform/string_table.h"
#include "string_ids.h"

// The axes are worked out from the size: a 5 x 4 tip gets (2.5, 0) and (0, 2). The coverage length
// is not checked here; ParseBrushSet cuts exactly width x height bytes beforehand.
BrushTip BrushTip::FromRecord(std::int32_t valueA, std::int32_t valueB, int width, int height,
                              std::vector<BYTE> coverage)
{
    BrushTip tip;
    tip.nValueA = valueA;
    tip.nValueB = valueB;
    tip.nWidth = width;
    tip.nHeight = height;
    tip.xAxis[0] = width / 2.0;
    tip.yAxis[1] = height / 2.0;
    tip.pCoverage = std::move(coverage);
    return tip;
}

// ------------------------------------------------------------------ file

namespace {

// Each byte is widened to unsigned first, as 128 or more shifted by 24 would not fit a signed int.
// The bytes 44 1 0 0 give 300.
std::int32_t ReadLE32(const BYTE* p)
{
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                     std::uint32_t(p[3]) << 24);
}

void AppendLE32(std::vector<BYTE>& out, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<BYTE>(u >> (8 * i)));
}

} // namespace

// pos never passes size, so size - pos cannot wrap. Bytes after the last counted record are
// ignored, and a count of 0 is a valid, empty set.
BrushSetStatus ParseBrushSet(const std::vector<BYTE>& bytes, std::vector<BrushTip>& tips)
{
    const std::size_t size = bytes.size();
    if (size < 4)
        return BrushSetStatus::Damaged;
    const std::int32_t count = ReadLE32(bytes.data());
    // Each record needs at least its 16-byte head and one coverage byte.
    if (count < 0 || std::int64_t(count) * 17 > std::int64_t(size - 4))
        return BrushSetStatus::Damaged;
    std::vector<BrushTip> read;
    read.reserve(std::size_t(count));
    std::size_t pos = 4;
    for (std::int32_t i = 0; i < count; ++i) {
        if (size - pos < 16)
            return BrushSetStatus::Damaged;
        const BYTE* head = bytes.data() + pos;
        const std::int32_t a = ReadLE32(head), b = ReadLE32(head + 4);
        const std::int32_t w = ReadLE32(head + 8), h = ReadLE32(head + 12);
        pos += 16;
        // A tip without extent has zero axes, which the stroke walk divides by.
        if (w <= 0 || h <= 0 || std::int64_t(w) * h > std::int64_t(size - pos))
            return BrushSetStatus::Damaged;
        // After the check above the product fits the bytes left. A 3 x 2 tip takes 16 + 6 bytes in
        // all.
        const std::size_t n = std::size_t(w) * std::size_t(h);
        std::vector<BYTE> coverage(bytes.begin() + std::ptrdiff_t(pos), bytes.begin() + std::ptrdiff_t(pos + n));
        pos += n;
        read.push_back(BrushTip::FromRecord(a, b, w, h, std::move(coverage)));
    }
    tips = std::move(read);
    return BrushSetStatus::Ok;
}

BrushSetStatus ReadBrushSet(const std::string& path, std::vector<BrushTip>& tips)
{
    if (!IsRegularFile(path)) // a FIFO would block the open
        return BrushSetStatus::CannotOpen;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return BrushSetStatus::CannotOpen;
    std::error_code ec;
    const auto fileSize = std::filesystem::file_size(path, ec);
    // A set holds small tips; a file of hundreds of megabytes is not one.
    if (ec || fileSize > (std::uintmax_t(256) << 20))
        return ec ? BrushSetStatus::CannotOpen : BrushSetStatus::Damaged;
    std::vector<BYTE> bytes(static_cast<std::size_t>(fileSize));
    // An empty file skips the read and is refused by ParseBrushSet as too short for a count; a
    // file that shrank since file_size fails the read.
    if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
        return BrushSetStatus::Damaged;
    return ParseBrushSet(bytes, tips);
}

// Coverage is brought to width x height bytes, cut or filled with zeros, because the reader finds
// the next record by that product. Tips need positive sizes: ParseBrushSet refuses a whole set
// over one side of 0 or less. Axes and editor values are not stored.
std::vector<BYTE> SerializeBrushSet(const std::vector<BrushTip>& tips)
{
    std::vector<BYTE> out;
    AppendLE32(out, static_cast<std::int32_t>(tips.size()));
    for (const BrushTip& t : tips) {
        AppendLE32(out, t.nValueA);
        AppendLE32(out, t.nValueB);
        AppendLE32(out, t.nWidth);
        AppendLE32(out, t.nHeight);
        const std::size_t n = std::size_t(std::max(0, t.nWidth)) * std::size_t(std::max(0, t.nHeight));
        const std::size_t have = std::min(n, t.pCoverage.size());
        out.insert(out.end(), t.pCoverage.begin(), t.pCoverage.begin() + std::ptrdiff_t(have));
        out.insert(out.end(), n - have, BYTE(0));
    }
    return out;
}

BrushSetStatus WriteBrushSet(const std::string& path, const std::vector<BrushTip>& tips)
{
    return WriteWholeFileAtomic(path, SerializeBrushSet(tips)) ? BrushSetStatus::Ok : BrushSetStatus::CannotWrite;
}

std::string BrushSetErrorText(BrushSetStatus status, const std::string& path)
{
    UINT id = 0;
    switch (status) {
    case BrushSetStatus::Ok: return {};
    case BrushSetStatus::CannotOpen: id = IDS_BRUSH_UNREADABLE; break;
    case BrushSetStatus::Damaged: id = IDS_BRUSH_CORRUPT; break;
    case BrushSetStatus::CannotWrite: id = IDS_BRUSH_UNWRITABLE; break;
    }
    std::string text = LoadStringRes(id);
    // The name is put in by plain replacement, not through printf, so per cent signs in it are not
    // read as formats.
    const auto at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, UserPathShown(path));
    return text;
}

// ------------------------------------------------------------------ blur and curve

std::vector<int> BlurKernel(double radius)
{
    // Sigma is chosen so that the curve falls to 1/255 at the radius; l solves back to that
    // distance and L rounds it up. Radius 1.5 gives L = 2 and the weights 0, 21, 255, 21, 0.
    const double sigma = std::sqrt(-(radius * radius) / (2.0 * std::log(1.0 / 255.0)));
    const double q = 2.0 * sigma * sigma;
    const double l = std::sqrt(-q * std::log(1.0 / 255.0));
    int n = 2 * static_cast<int>(std::ceil(l));
    if (n % 2 == 0)
        ++n;
    const int L = n / 2;
    std::vector<int> c(std::size_t(2 * L + 1));
    c[std::size_t(L)] = 255;
    for (int k = 1; k <= L; ++k)
        c[std::size_t(L + k)] = c[std::size_t(L - k)] = static_cast<int>(std::exp(-(k * k) / q) * 255.0);
    return c;
}

void BlurMask(BYTE* mask, int width, int height, double radius)
{
    // Radius 0 would leave no taps and a divisor of 0.
    if (radius <= 0 || width <= 0 || height <= 0 || !mask)
        return;
    const std::vector<int> c = BlurKernel(radius);
    const int L = int(c.size()) / 2;
    // The window runs c[-L] .. c[L - 1]: 2L taps.
    int divisor = 0;
    // Summing the same taps as the passes keeps an evenly covered area at its value and the
    // quotient within 255. For radius 1.5 it is 0 + 21 + 255 + 21 = 297.
    for (int k = -L; k < L; ++k)
        divisor += c[std::size_t(k + L)];
    // The vertical pass fills out and the horizontal one reads it back into mask; working in place
    // would feed blurred samples into their neighbours.
    std::vector<BYTE> out(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        BYTE* dst = out.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            int sum = 0;
            for (int k = -L; k < L; ++k) {
                const int yy = std::clamp(y + k, 0, height - 1);
                sum += c[std::size_t(k + L)] * mask[std::size_t(yy) * std::size_t(width) + std::size_t(x)];
            }
            dst[x] = static_cast<BYTE>(sum / divisor);
        }
    }
    for (int y = 0; y < height; ++y) {
        const BYTE* src = out.data() + std::size_t(y) * std::size_t(width);
        BYTE* dst = mask + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            int sum = 0;
            for (int k = -L; k < L; ++k)
                sum += c[std::size_t(k + L)] * src[std::clamp(x + k, 0, width - 1)];
            dst[x] = static_cast<BYTE>(sum / divisor);
        }
    }
}

// Blends the two entries around t x 255: t = 0.5 gives the mean of curve[127] and curve[128].
// Below 1, k is at most 254, so k + 1 stays in the table; NaN takes the last entry.
double EvaluateCurve(const int* curve, double t)
{
    if (t < 0)
        return curve[0] / 255.0;
    if (t < 1) {
        const double x = t * 255.0;
        const int k = static_cast<int>(std::floor(x));
        const double f = x - k;
        return ((1 - f) * curve[k] + f * curve[k + 1]) / 255.0;
    }
    return curve[255] / 255.0;
}

void CurveByteMap(const int* curve, BYTE map[256])
{
    for (int i = 0; i < 256; ++i) {
        const double v = EvaluateCurve(curve, i / 255.0) * 255.0;
        map[i] = static_cast<BYTE>(std::clamp(static_cast<int>(v), 0, 255));
    }
}

std::vector<BYTE> CoveragePicture(const BYTE* coverage, int width, int height, int box)
{
    std::vector<BYTE> pic(std::size_t(std::max(0, box)) * std::size_t(std::max(0, box)), BYTE(255));
    if (!coverage || width <= 0 || height <= 0 || box <= 0)
        return pic;
    // The sampling step, rounded up so that both sides fit, and at least 1, so small tips are not
    // enlarged. A 100 x 40 tip in a box of 32 gets s = 4 and covers 25 x 10 pixels from (4, 11).
    const int s = std::max((width + box - 1) / box, (height + box - 1) / box);
    const int x0 = box / 2 - width / (2 * s);
    const int y0 = box / 2 - height / (2 * s);
    const int cols = std::min(width / s, box);
    for (int y = y0; y < y0 + height / s; ++y) {
        if (y < 0 || y >= box)
            continue;
        for (int i = 0; i < cols; ++i) {
            const int x = x0 + i;
            if (x < 0 || x >= box)
                continue;
            const std::size_t src = std::size_t(y - y0) * std::size_t(s) * std::size_t(width) + std::size_t(i) * std::size_t(s);
            pic[std::size_t(y) * std::size_t(box) + std::size_t(x)] = static_cast<BYTE>(255 - coverage[src]);
        }
    }
    return pic;
}
