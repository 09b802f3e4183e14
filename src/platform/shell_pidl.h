// Folder item-id lists: a path kept as a list of elements, each a 16-bit byte
// count (the count field included) followed by one path component in UTF-8,
// the list ended by a count of 0. Every walk is bounded by the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

using ItemIdBytes = std::span<const std::uint8_t>;

// Bytes of all elements without the closing 0; 0 for an empty list.
std::size_t PidlSize(ItemIdBytes list);
// Offset of the element after the one at offset, or npos at the end (or on a damaged count).
std::size_t PidlNext(ItemIdBytes list, std::size_t offset);
// Offset of the last element (0 for a list with one element or none).
std::size_t PidlLast(ItemIdBytes list);
// a's elements, then b's, then the terminator; empty when both are empty.
std::vector<std::uint8_t> PidlConcat(ItemIdBytes a, ItemIdBytes b);

// An owned item-id list.
class CShellPidl {
public:
    CShellPidl() = default;
    virtual ~CShellPidl() = default;
    CShellPidl(const CShellPidl&) = default;
    CShellPidl& operator=(const CShellPidl&) = default;
    explicit CShellPidl(ItemIdBytes list) { Set(list, {}); }

    // An absolute path ("/home/a") as one element per component; "/" is the empty list.
    static CShellPidl FromPath(const std::string& path);
    // One element naming a child.
    static CShellPidl Element(const std::string& name);

    void Set(ItemIdBytes a, ItemIdBytes b) { m_bytes = PidlConcat(a, b); }
    bool IsEmpty() const { return PidlSize(Bytes()) == 0; }
    ItemIdBytes Bytes() const { return m_bytes; }
    // The last element as a list of its own.
    CShellPidl GetLastItem() const;
    // The components joined below "/": the file-system path.
    std::string GetPath() const;
    // The last component ("" for the empty list).
    std::string GetName() const;

private:
    std::vector<std::uint8_t> m_bytes;
};

// The shared root folder: one per process while anyone holds a reference;
// the last release drops it, the next acquisition makes it again.
class CDesktopFolderRef {
public:
    struct Folder {
        std::string path = "/";
    };
    CDesktopFolderRef();
    ~CDesktopFolderRef();
    CDesktopFolderRef(const CDesktopFolderRef&) = delete;
    CDesktopFolderRef& operator=(const CDesktopFolderRef&) = delete;
    Folder* operator->() const { return s_folder; }
    Folder* Get() const { return s_folder; }
    static int RefCount() { return s_refs; }
    static Folder* Shared() { return s_folder; }

private:
    static inline Folder* s_folder = nullptr;
    static inline int s_refs = 0;
};
