#include "image/metafile_dc.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::int16_t S16(const std::uint8_t* p) { return static_cast<std::int16_t>(U16(p)); }
} // namespace

BOOL CEnhMetaFileDC::ReadHeader(const std::string& path)
{
    m_nBoxWidth = m_nBoxHeight = m_nUnitsPerInch = 0;
    m_bFileError = false;
    std::memset(m_header, 0, sizeof m_header);

    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    if (!in) {
        m_bFileError = true;
        return FALSE;
    }
    std::uint8_t head[kHeaderSize] = {};
    in.read(reinterpret_cast<char*>(head), kHeaderSize);
    const std::streamsize got = in.gcount();
    if (in.bad()) {
        m_bFileError = true; // a read error, not a short file (a folder lands here)
        return FALSE;
    }
    if (got < 4)
        return FALSE;
    const std::uint32_t magic = static_cast<std::uint32_t>(head[0]) | (static_cast<std::uint32_t>(head[1]) << 8) |
                                (static_cast<std::uint32_t>(head[2]) << 16) |
                                (static_cast<std::uint32_t>(head[3]) << 24);
    if (magic != kPlaceableMagic)
        return TRUE; // not a placeable metafile: the zeros say so
    if (got < kHeaderSize)
        return FALSE;

    std::memcpy(m_header, head, kHeaderSize);
    const int left = S16(head + 6);
    const int top = S16(head + 8);
    const int right = S16(head + 10);
    const int bottom = S16(head + 12);
    m_nBoxWidth = right - left;
    m_nBoxHeight = bottom - top;
    m_nUnitsPerInch = U16(head + 14);
    return TRUE;
}
