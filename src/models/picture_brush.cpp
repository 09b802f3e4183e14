/*
 * Loads, saves and scales picture brushes, whose frames each hold a mask of one byte a pixel and a
 * colour plane of three. File bytes pass a size check and the parser to become a PictureBrush;
 * from that, one function draws a 30 x 30 thumbnail and another a square ScaledPicture.
 * PictureBrushState keeps the chosen brush beside its scaled copy. Choose replaces only the brush,
 * so Rescale must follow before the scaled copy matches it.
 */
#include "models/picture_brush.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "image/app_state.h"
#include "platform/atomic_file.h"
#include "platform/regular_file.h"


namespace {

// The top byte is widened to unsigned first, since shifting 128 or more left by 24 would not fit a
// signed int.
std::uint32_t Le32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }

void PutLe32(std::vector<BYTE>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE(v >> (8 * i)));
}

// Files larger than this are no picture brushes (a frame is at most a few
// hundred pixels a side); it also keeps a stray large file from being read whole.
constexpr std::uintmax_t kMaxPictureFileBytes = 256u << 20;

} // namespace

// Expects four little-endian 32-bit words (frames, width, height, a reserved value), then for each
// frame its whole mask followed by its whole colour plane. out is assigned only on success.
bool ParsePictureBrush(const BYTE* data, std::size_t size, PictureBrush& out)
{
    if (!data || size < 16)
        return false;
    // Read as signed, so a word with its top bit set turns negative and is refused below.
    const std::int32_t f = std::int32_t(Le32(data)), w = std::int32_t(Le32(data + 4)), h = std::int32_t(Le32(data + 8));
    if (f <= 0 || w <= 0 || h <= 0)
        return false;
    // 16 + F x W x H x 4 must be the length; each factor is checked before
    // the product can overflow.
    const std::uint64_t body = size - 16;
    const std::uint64_t pixels = std::uint64_t(w) * std::uint64_t(h); // < 2^62
    // The two divisions bound the factors before the last product is formed. For 2 frames of 3 x
    // 4, pixels is 12 and body must be 96: 12 <= 24, 2 <= 96 / 48, and 2 * 12 * 4 == 96.
    if (pixels > body / 4 || std::uint64_t(f) > body / (pixels * 4) || std::uint64_t(f) * pixels * 4 != body)
        return false;
    PictureBrush p;
    p.nFrames = f;
    p.nWidth = w;
    p.nHeight = h;
    p.nReserved = Le32(data + 12);
    const BYTE* s = data + 16;
    p.ppMask.resize(std::size_t(f));
    p.ppColor.resize(std::size_t(f));
    for (int i = 0; i < f; ++i) {
        p.ppMask[i].assign(s, s + pixels);
        s += pixels;
        p.ppColor[i].assign(s, s + pixels * 3);
        s += pixels * 3;
    }
    // Half the width and half the height, so 30 x 20 gives 15 and 10; the other axis components
    // keep their defaults.
    p.xAxis[0] = w / 2.0;
    p.yAxis[1] = h / 2.0;
    out = std::move(p);
    return true;
}

bool ReadPictureBrush(const std::string& path, PictureBrush& out)
{
    if (!IsRegularFile(path))
        return false;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // Checked before the buffer is allocated; fewer than 16 bytes cannot hold the header.
    if (ec || size < 16 || size > kMaxPictureFileBytes)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<BYTE> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
        return false;
    return ParsePictureBrush(bytes.data(), bytes.size(), out);
}

std::vector<BYTE> SerializePictureBrush(const PictureBrush& p)
{
    std::vector<BYTE> out;
    // Negative sizes count as 0 here, because converting them to size_t would give huge values.
    const std::size_t pixels = std::size_t(std::max(0, p.nWidth)) * std::size_t(std::max(0, p.nHeight));
    out.reserve(16 + std::size_t(std::max(0, p.nFrames)) * pixels * 4);
    PutLe32(out, std::uint32_t(p.nFrames));
    PutLe32(out, std::uint32_t(p.nWidth));
    PutLe32(out, std::uint32_t(p.nHeight));
    PutLe32(out, p.nReserved);
    for (int i = 0; i < p.nFrames; ++i) {
        // Missing or short planes are filled with zeros and long ones cut, so each frame takes
        // exactly pixels * 4 bytes, the length the parser demands.
        std::vector<BYTE> mask = i < int(p.ppMask.size()) ? p.ppMask[i] : std::vector<BYTE>();
        std::vector<BYTE> color = i < int(p.ppColor.size()) ? p.ppColor[i] : std::vector<BYTE>();
        mask.resize(pixels, 0);
        color.resize(pixels * 3, 0);
        out.insert(out.end(), mask.begin(), mask.end());
        out.insert(out.end(), color.begin(), color.end());
    }
    return out;
}

bool WritePictureBrush(const std::string& path, const PictureBrush& picture)
{
    return WriteWholeFileAtomic(path, SerializePictureBrush(picture));
}

std::vector<PictureBrush> LoadPictureFolder(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code forms report a missing folder through ec instead of throwing; the result is
    // then empty.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            names.push_back(it->path().filename().string());
    // Directory order is unspecified, so sorting by name keeps the order repeatable. Files that
    // fail to parse are skipped and take up no index.
    std::sort(names.begin(), names.end());
    std::vector<PictureBrush> pictures;
    for (const std::string& name : names) {
        PictureBrush p;
        if (ReadPictureBrush(folder + "/" + name, p))
            pictures.push_back(std::move(p));
    }
    return pictures;
}

std::vector<BYTE> MakePictureThumbnail(const PictureBrush& p)
{
    // Starts white, which stays as the margin, or as the whole thumbnail when the first frame
    // lacks colour data.
    std::vector<BYTE> thumb(30 * 30 * 3, 255);
    if (p.nFrames <= 0 || p.nWidth <= 0 || p.nHeight <= 0 || p.ppColor.empty() ||
        p.ppColor[0].size() < std::size_t(p.nWidth) * std::size_t(p.nHeight) * 3)
        return thumb;
    // The smallest whole step that fits both sides, then centred. 60 x 45 gives step 2, x0 = 0, y0
    // = 15 - 11 = 4, and 30 columns by 22 rows.
    const int s = std::max(int(std::ceil(p.nWidth / 30.0)), int(std::ceil(p.nHeight / 30.0)));
    const int x0 = 15 - p.nWidth / (2 * s), y0 = 15 - p.nHeight / (2 * s);
    const int n = std::min(p.nWidth / s, 30);
    const BYTE* color = p.ppColor[0].data();
    for (int y = y0; y < y0 + p.nHeight / s; ++y) {
        const int sy = s * (y - y0);
        if (y < 0 || y >= 30 || sy >= p.nHeight)
            continue;
        for (int x = 0; x < n; ++x) {
            const int tx = x0 + x, sx = s * x;
            if (tx < 0 || tx >= 30 || sx >= p.nWidth)
                continue;
            const BYTE* src = color + (std::size_t(sy) * std::size_t(p.nWidth) + std::size_t(sx)) * 3;
            std::copy_n(src, 3, thumb.data() + (std::size_t(y) * 30 + std::size_t(tx)) * 3);
        }
    }
    return thumb;
}

std::shared_ptr<const ScaledPicture> RescalePicture(const PictureBrush& p, int size)
{
    auto out = std::make_shared<ScaledPicture>();
    const int s = std::clamp(size, kPictureSizeMin, kPictureSizeMax);
    // A picture without frames or area gives an unfilled object, not null.
    if (p.nFrames <= 0 || p.nWidth <= 0 || p.nHeight <= 0)
        return out;
    const std::size_t pixels = std::size_t(p.nWidth) * std::size_t(p.nHeight);
    out->nSize = s;
    out->nFrames = p.nFrames;
    std::copy_n(p.xAxis, 2, out->xAxis);
    std::copy_n(p.yAxis, 2, out->yAxis);
    out->ppMask.resize(std::size_t(p.nFrames));
    out->ppColor.resize(std::size_t(p.nFrames));
    // The width sets the step for both axes, which keeps the proportions. 100 x 50 at size 50
    // gives f = 2, so row 25 maps to source row 50 and the rows from there on stay zero.
    const double f = double(p.nWidth) / s;
    for (int i = 0; i < p.nFrames; ++i) {
        std::vector<BYTE>& mask = out->ppMask[i];
        std::vector<BYTE>& color = out->ppColor[i];
        mask.assign(std::size_t(s) * std::size_t(s), 0);
        color.assign(std::size_t(s) * std::size_t(s) * 3, 0);
        // A frame with a missing or short plane stays zero in both planes, while the other frames
        // are still scaled.
        const bool whole = i < int(p.ppMask.size()) && i < int(p.ppColor.size()) && p.ppMask[i].size() >= pixels &&
                           p.ppColor[i].size() >= pixels * 3;
        if (!whole)
            continue;
        for (int y = 0; y < s; ++y) {
            const int sy = int(y * f);
            if (sy >= p.nHeight)
                break; // below a picture wider than tall: transparent
            for (int x = 0; x < s; ++x) {
                const int sx = std::min(int(x * f), p.nWidth - 1);
                const std::size_t src = std::size_t(sy) * std::size_t(p.nWidth) + std::size_t(sx);
                const std::size_t dst = std::size_t(y) * std::size_t(s) + std::size_t(x);
                mask[dst] = p.ppMask[i][src];
                std::copy_n(p.ppColor[i].data() + src * 3, 3, color.data() + dst * 3);
            }
        }
    }
    return out;
}

// Text after the digits is ignored, so the " %" that FormatPictureSize adds does no harm. Without
// digits the value is 0, which is then clamped like any other.
int ParsePictureSize(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long v = 0;
    // The cap at each digit prevents overflow and keeps the later cast to int in range.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        v = std::min<long long>(v * 10 + (text[i] - '0'), 1000000);
    return std::clamp(int(negative ? -v : v), kPictureSizeMin, kPictureSizeMax);
}

std::string FormatPictureSize(int size)
{
    // Padded to four places: 50 becomes two blanks, "50 %".
    char buf[32];
    std::snprintf(buf, sizeof buf, "%4d %%", size);
    return buf;
}

void PictureBrushState::Choose(int index, const PictureBrush& picture)
{
    m_nCurrentPicture = index;
    // The new picture may have fewer frames than the old one, so the shared frame index goes back
    // to the first.
    g_nPictureFrame() = 0;
    m_brush = picture;
}

void PictureBrushState::Rescale()
{
    // The size is clamped even when no picture is chosen; the scaled copy is then left as it was.
    m_nBrushSize = std::clamp(m_nBrushSize, kPictureSizeMin, kPictureSizeMax);
    if (m_brush.nFrames <= 0)
        return;
    // Puts a new object in place rather than altering the old one, so holders of the earlier
    // pointer keep an unchanged picture.
    m_pScaled = RescalePicture(m_brush, m_nBrushSize);
}

// Drops the picture and its scaled copy but keeps the brush size for the next choice.
void PictureBrushState::Reset()
{
    m_nCurrentPicture = -1;
    m_brush = PictureBrush{};
    m_pScaled.reset();
}
