// Replacing a file without ever leaving it half written: the new contents go
// to a temporary file in the same folder, which is renamed over the target
// only once it is complete. The temporary file gets the mode the target will
// keep: the old file's mode when it is replaced, else the usual mode for a new
// file under the process's umask (0644 under umask 022).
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
    // tempSuffix ends the temporary name (e.g. ".jpg"), for writers that
    // derive side files from it.
    explicit AtomicFile(std::string target, std::string tempSuffix = std::string());
    ~AtomicFile(); // removes the temporary file unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file (hidden, beside the target) with the
    // target's mode; false when the folder cannot take it.
    bool Create();
    const std::string& TempPath() const { return m_temp; }
    const std::string& Target() const { return m_target; }
    // Appends bytes to the temporary file; false on a write error. Bytes
    // are gathered into pieces of kPiece (a slow mount pays per call), each
    // written only while the thread's CancelScope has not been cancelled.
    bool Write(const std::uint8_t* data, std::size_t size);
    // Moves where the next Write goes (lseek's whence); the new offset, -1 on failure.
    std::int64_t Seek(std::int64_t offset, int whence);
    // The file refused bytes (a full disk, an error of the device): the
    // errno of its first refusal (ECANCELED for a write given up), 0 while
    // it took every byte.
    int WriteError() const { return m_writeError; }
    // Flushes, syncs, closes and renames the temporary file over the
    // target. A write given up (CancelScope) is not put in place; neither is
    // one the thread's CommitGate refuses (asked after the sync, before the
    // rename).
    bool Commit();

    static constexpr std::size_t kPiece = std::size_t(1) << 20;

private:
    bool Flush();
    bool WriteOut(const std::uint8_t* data, std::size_t size);

    std::string m_target;
    std::string m_suffix;
    std::string m_temp;
    int m_fd = -1;
    int m_writeError = 0;
    bool m_committed = false;
    std::vector<std::uint8_t> m_piece; // gathered, not yet written
};

// Writes bytes to path through an AtomicFile; true when the file was replaced.
bool WriteWholeFileAtomic(const std::string& path, const std::vector<std::uint8_t>& bytes);
