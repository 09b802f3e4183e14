/*
 * Walks, joins and builds item-id lists, and turns them to and from paths. The free functions
 * check each count against the buffer before stepping over it, and the class methods rely on them
 * for offsets they may read. New lists are joined by PidlConcat, which adds the terminator. The
 * desktop folder is separate: one shared object counted by its references.
 */
#include "platform/shell_pidl.h"

#include <algorithm>

namespace {

// The count is stored low byte first. Too few bytes left reads as 0, so a list cut short ends like
// a terminated one.
std::uint16_t CountAt(ItemIdBytes list, std::size_t offset)
{
    if (offset + 2 > list.size())
        return 0;
    return std::uint16_t(list[offset] | (list[offset + 1] << 8));
}

} // namespace

std::size_t PidlSize(ItemIdBytes list)
{
    std::size_t size = 0;
    for (std::size_t off = 0; off < list.size();) {
        const std::uint16_t cb = CountAt(list, off);
        // A count below 2 could not even cover its own field, and 0 would keep the walk in place
        // forever.
        if (cb < 2 || off + cb > list.size())
            break; // the terminator, or a count that runs past the buffer
        size += cb;
        off += cb;
    }
    return size;
}

std::size_t PidlNext(ItemIdBytes list, std::size_t offset)
{
    const std::uint16_t cb = CountAt(list, offset);
    if (cb < 2 || offset + cb > list.size())
        return std::size_t(-1);
    // The following element is checked as well, so a returned offset can be read without another
    // test; the terminator's 0 fails it and ends the walk.
    const std::size_t next = offset + cb;
    const std::uint16_t nextCb = CountAt(list, next);
    if (nextCb < 2 || next + nextCb > list.size())
        return std::size_t(-1);
    return next;
}

std::size_t PidlLast(ItemIdBytes list)
{
    std::size_t last = 0;
    for (std::size_t next = PidlNext(list, 0); next != std::size_t(-1); next = PidlNext(list, next))
        last = next;
    return last;
}

std::vector<std::uint8_t> PidlConcat(ItemIdBytes a, ItemIdBytes b)
{
    const std::size_t sa = PidlSize(a), sb = PidlSize(b);
    if (a.empty() && b.empty())
        return {};
    std::vector<std::uint8_t> out;
    out.reserve(sa + sb + 2);
    // Only whole elements are copied, leaving a's own terminator out of the middle.
    out.insert(out.end(), a.begin(), a.begin() + std::ptrdiff_t(sa));
    out.insert(out.end(), b.begin(), b.begin() + std::ptrdiff_t(sb));
    out.push_back(0);
    out.push_back(0);
    return out;
}

CShellPidl CShellPidl::Element(const std::string& name)
{
    CShellPidl pidl;
    // The count includes its two bytes, so a name of 65533 bytes gives 65535, the most 16 bits
    // hold.
    if (name.empty() || name.size() > 0xFFFF - 2)
        return pidl;
    const std::size_t cb = name.size() + 2;
    pidl.m_bytes.assign(cb + 2, 0); // the element, then the terminator
    pidl.m_bytes[0] = std::uint8_t(cb & 0xFF);
    pidl.m_bytes[1] = std::uint8_t(cb >> 8);
    std::copy(name.begin(), name.end(), pidl.m_bytes.begin() + 2);
    return pidl;
}

// "/home/a" becomes counts 6 and 3 with their names, then two zero bytes: 11 bytes, the last
// element at offset 6.
CShellPidl CShellPidl::FromPath(const std::string& path)
{
    CShellPidl out;
    out.m_bytes = {0, 0};
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        // Leading, doubled and trailing slashes give empty components, which are skipped.
        if (end > start) {
            const CShellPidl element = Element(path.substr(start, end - start));
            // The span views out's own bytes; this works because PidlConcat fills a new vector
            // before the old one is replaced.
            out.Set(out.Bytes(), element.Bytes());
        }
        start = end + 1;
    }
    return out;
}

CShellPidl CShellPidl::GetLastItem() const
{
    if (IsEmpty())
        return {};
    const std::size_t last = PidlLast(Bytes());
    const std::uint16_t cb = CountAt(Bytes(), last);
    return CShellPidl(Bytes().subspan(last, cb));
}

std::string CShellPidl::GetName() const
{
    if (IsEmpty())
        return {};
    const std::size_t last = PidlLast(Bytes());
    const std::uint16_t cb = CountAt(Bytes(), last);
    return std::string(reinterpret_cast<const char*>(m_bytes.data()) + last + 2, cb - 2);
}

std::string CShellPidl::GetPath() const
{
    std::string path;
    const ItemIdBytes list = Bytes();
    if (PidlSize(list) == 0)
        return "/";
    // The size check above vouches for the first element, PidlNext for each later one, so cb - 2
    // cannot go below 0.
    for (std::size_t off = 0; off != std::size_t(-1); off = PidlNext(list, off)) {
        const std::uint16_t cb = CountAt(list, off);
        path += '/';
        path.append(reinterpret_cast<const char*>(list.data()) + off + 2, cb - 2);
    }
    return path;
}

CDesktopFolderRef::CDesktopFolderRef()
{
    if (!s_folder)
        s_folder = new Folder;
    ++s_refs;
}

CDesktopFolderRef::~CDesktopFolderRef()
{
    // Pointers taken from Get() or Shared() end with the last reference.
    if (s_folder && --s_refs == 0) {
        delete s_folder;
        s_folder = nullptr;
    }
}
