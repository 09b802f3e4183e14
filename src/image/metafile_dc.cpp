#include "image/metafile_dc.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "platform/regular_file.h"

namespace {
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::int16_t S16(const std::uint8_t* p) { return static_cast<std::int16_t>(U16(p)); }
} // namespace

BOOL CEnhMetaFileDC::ReadHeader(const std::string& path)
{
    m_nBoxWidth = m_nBoxHeight = m_nUnitsPerInch = 0;
    m_bFileError = false;
    std::memset(m_header, 0, sizeof m_header);

    // (A folder, a FIFO or a device is no file to read: an error, as one that cannot be opened.)
    const int fd = OpenRegularFile(path);
    if (fd < 0) {
        m_bFileError = true;
        return FALSE;
    }
    std::uint8_t head[kHeaderSize] = {};
    std::size_t got = 0;
    bool failed = false;
    while (got < sizeof head) {
        const ssize_t n = ::read(fd, head + got, sizeof head - got);
        if (n < 0 && errno == EINTR)
            continue;
        failed = n < 0;
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    ::close(fd);
    if (failed) {
        m_bFileError = true; // a read error, not a short file
        return FALSE;
    }
    if (got < 4)
        return FALSE;
    const std::uint32_t magic = static_cast<std::uint32_t>(head[0]) | (static_cast<std::uint32_t>(head[1]) << 8) |
                                (static_cast<std::uint32_t>(head[2]) << 16) |
                                (static_cast<std::uint32_t>(head[3]) << 24);
    if (magic != kPlaceableMagic)
        return TRUE; // not a placeable metafile: the zeros say so
    if (got < std::size_t(kHeaderSize))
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
