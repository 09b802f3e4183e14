// Replacing a file without ever leaving it half written. Where the file
// system has them, the new contents go to an unnamed file in the target's
// folder (O_TMPFILE), which gets a name only once it is complete and synced:
// a save killed on the way leaves nothing behind. Elsewhere they go to a
// hidden temporary file beside the target, renamed over it at the end. The
// new file gets the mode the target will keep: the old file's mode when it
// is replaced, else the usual mode for a new file under the process's umask
// (0644 under umask 022).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// What the writing thread asks before a file is put in place (null: nothing).
// A write the user may give up sets it, so that one given up replaces
// nothing and one past the question is no longer given up. Returns the gate
// the thread had.
using CommitGate = bool (*)();
CommitGate SetCommitGate(CommitGate gate);

// The mode a file written at path should get.
mode_t ModeForReplacing(const std::string& path);

class AtomicFile {
public:
    explicit AtomicFile(std::string target);
    ~AtomicFile(); // drops the new contents unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Opens the file the new contents go to, in the target's folder, with
    // the target's mode; false when the folder cannot take it.
    bool Create();
    bool Created() const { return m_fd >= 0 || m_committed; }
    // The hidden file the contents go to where the file system has no
    // unnamed files; empty otherwise.
    const std::string& TempPath() const { return m_temp; }
    const std::string& Target() const { return m_target; }
    // Writes bytes where the file stands (its end unless Seek moved it);
    // false on a write error. Bytes are gathered into pieces of kPiece (a
    // slow mount pays per call), each written only while the thread's
    // CancelScope has not been cancelled.
    bool Write(const std::uint8_t* data, std::size_t size);
    // Moves where the next Write goes (lseek's whence); the new offset, -1 on
    // failure. Within the bytes gathered, or to where they end, it writes
    // nothing: writers that seek before every piece stay at one call a piece.
    std::int64_t Seek(std::int64_t offset, int whence);
    // The file refused bytes (a full disk, an error of the device): the
    // errno of its first refusal (ECANCELED for a write given up), 0 while
    // it took every byte.
    int WriteError() const { return m_writeError; }
    // Flushes, syncs and puts the new file in place of the target. A write
    // given up (CancelScope) is not put in place; neither is one the
    // thread's CommitGate refuses (asked after the sync, before the file
    // gets its name).
    bool Commit();

    static constexpr std::size_t kPiece = std::size_t(1) << 20;

private:
    bool Flush();
    bool WriteAt(std::int64_t at, const std::uint8_t* data, std::size_t size);
    bool LinkInPlace();

    std::string m_target;
    std::string m_temp;
    int m_fd = -1;
    bool m_unnamed = false; // O_TMPFILE
    int m_writeError = 0;
    bool m_committed = false;
    std::vector<std::uint8_t> m_piece; // gathered, not yet written
    std::int64_t m_pieceAt = 0;        // where they go in the file
    std::int64_t m_at = 0;             // where the next Write goes
    std::int64_t m_size = 0;           // the file's size once the piece is written
    std::int64_t m_fdAt = 0;           // the descriptor's own offset
};

// Writes bytes to path through an AtomicFile; true when the file was replaced.
bool WriteWholeFileAtomic(const std::string& path, const std::vector<std::uint8_t>& bytes);
