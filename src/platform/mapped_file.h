// A file's bytes mapped read-only, so that what a decoder reads of a file is
// all it costs in memory: a large file holding a small picture costs the
// pages its picture lies in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/uninit_bytes.h"

// Reads up to size bytes of fd from its current offset into to, in pieces
// so that a cancelled open stops soon: how many were read before the file's
// end, or a negative BitmapResult (cancelled, or the read failed).
std::int64_t ReadFilePieces(int fd, std::uint8_t* to, std::size_t size);
// Reads size bytes of fd at offset into to; false when the file holds fewer.
bool ReadFileAt(int fd, std::uint64_t offset, std::uint8_t* to, std::size_t size);

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps path. A file larger than maxBytes is mapped only as far as its
    // first headBytes, and then BITMAP_ERROR_TOO_LARGE (nothing mapped when
    // headBytes is 0). Anything but a regular file is refused, without
    // waiting on it (a FIFO). A file its file system will not map (sysfs, a
    // FUSE mount without caching) is read into memory instead; only a
    // mapping refused for memory is BITMAP_ERROR_NO_MEMORY.
    int Open(const std::string& path, std::int64_t maxBytes, std::size_t headBytes = 0);
    void Close();

    const std::uint8_t* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }
    // The open file, for readers that want one of their own (dup it).
    int Descriptor() const { return m_fd; }
    // The file was cut short while mapped: the bytes past its new end read
    // as zeros (rather than ending the program), and what was made of them
    // is not to be trusted.
    bool Damaged() const;

    // The descriptor of the mapped file whose bytes are exactly these, or -1.
    static int DescriptorOf(const std::uint8_t* data, std::size_t size);
    // A reader is done with the bytes [from, to) for now: when they lie in
    // a mapped file, its whole pages there leave this process's memory (a
    // later read maps them in again from the file). Nothing for other bytes.
    static void DoneWith(const std::uint8_t* from, const std::uint8_t* to);

    // Test seam: told of mapped bytes about to leave this process's memory
    // (a reader done with them, the mapping closed) while they are still
    // mapped, so that a test can count what was read through mappings.
    static void (*s_leaving)(const std::uint8_t* from, std::size_t size);

private:
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_mapped = 0; // whole pages
    int m_fd = -1;
    int m_slot = -1;
    UninitBytes m_read; // the bytes of a file that could not be mapped
};
