// Compiled help files (.chm): finding one, reading its streams, and turning
// a help context id into a topic through the file's "#IVB" table and its
// "#STRINGS" names.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Result codes of the lookups, with their classic values.
enum : std::uint32_t {
    HELP_S_OK = 0,
    HELP_E_FAIL = 0x80004005u,
    HELP_E_OUTOFMEMORY = 0x8007000Eu,
    HELP_STG_E_FILENOTFOUND = 0x80030002u,
    HELP_STG_E_PATHNOTFOUND = 0x80030003u,
    HELP_STG_E_READFAULT = 0x8003001Eu,
};

// An open help file (read only).
class CChmStorage {
public:
    CChmStorage();
    ~CChmStorage();
    CChmStorage(const CChmStorage&) = delete;
    CChmStorage& operator=(const CChmStorage&) = delete;

    bool Open(const std::string& path);
    bool IsOpen() const { return m_pFile != nullptr; }
    bool Exists(const std::string& object) const;
    // The whole object (at most maxBytes); nullopt when it is missing or unreadable.
    std::optional<std::vector<std::uint8_t>> Read(const std::string& object,
                                                  std::uint64_t maxBytes = 64u << 20) const;
    // The object's size, or -1.
    std::int64_t Size(const std::string& object) const;
    // The file's default topic from its "#SYSTEM" stream (empty when none).
    std::string DefaultTopic() const;

private:
    struct chmFile* m_pFile = nullptr;
};

// One NUL-terminated string of "#STRINGS" at an offset.
class CChmStringReader {
public:
    explicit CChmStringReader(const CChmStorage& storage) : m_storage(storage) {}
    // False (and what was read so far) when the string does not end within capacity.
    bool Read(std::uint32_t offset, std::string& out, std::size_t capacity = 520);

private:
    const CChmStorage& m_storage;
    std::optional<std::vector<std::uint8_t>> m_strings;
};

struct HelpContextEntry {
    std::uint32_t id;
    std::uint32_t offset;
};

// The "#IVB" table: a byte count n, then n / 8 (id, offset) pairs. A count
// beyond the stream is refused (no allocation from an untrusted size).
bool ParseContextTable(const std::vector<std::uint8_t>& stream, std::vector<HelpContextEntry>& out);

// Where a help file is: an absolute name itself, then the bare name (after the last
// '/' or '\') in the program's folder, the current folder and the data
// folders given (an install's share folder). Empty when none has it.
std::string FindHelpFile(const std::string& name, const std::string& programDir,
                         const std::vector<std::string>& dataDirs = {});

// The object inside a help file that a topic names: as written, or with
// leading folders dropped (compilers may store the path they compiled from).
std::string ResolveTopicObject(const CChmStorage& storage, const std::string& topic);

// A help file with its context table, read once.
class HelpFileIndex {
public:
    explicit HelpFileIndex(std::string path = {}) : m_path(std::move(path)) {}
    const std::string& Path() const { return m_path; }
    void SetPath(std::string path);
    // The topic object of a context id; the result code as the lookup ended.
    std::uint32_t TopicOfContext(std::uint32_t id, std::string& topic);

private:
    std::string m_path;
    bool m_bTableRead = false;
    std::vector<HelpContextEntry> m_table;
};
