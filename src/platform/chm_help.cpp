/*
 * Finds compiled help files, reads their streams through chmlib and turns context ids into topic
 * paths. A lookup opens the storage, finds the id in the "#IVB" table, takes the name at its
 * offset in "#STRINGS" and matches that name to an object in the file. The string reader keeps a
 * reference to the storage, so the storage must outlive it. Lengths and offsets found in a file
 * are checked against the bytes at hand before use.
 */
#include "platform/chm_help.h"

#include <chm_lib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

CChmStorage::CChmStorage() = default;

CChmStorage::~CChmStorage()
{
    if (m_pFile)
        chm_close(m_pFile);
}

bool CChmStorage::Open(const std::string& path)
{
    // Reopening drops the old file first, so a failed Open leaves the storage closed, not on the
    // previous file.
    if (m_pFile) {
        chm_close(m_pFile);
        m_pFile = nullptr;
    }
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        return false;
    m_pFile = chm_open(path.c_str());
    return m_pFile != nullptr;
}

// Object paths in chmlib start at the root, so "#IVB" is looked up as "/#IVB".
static std::string ObjectName(const std::string& object)
{
    return object.empty() || object[0] != '/' ? "/" + object : object;
}

bool CChmStorage::Exists(const std::string& object) const
{
    if (!m_pFile)
        return false;
    chmUnitInfo ui;
    return chm_resolve_object(m_pFile, ObjectName(object).c_str(), &ui) == CHM_RESOLVE_SUCCESS;
}

std::int64_t CChmStorage::Size(const std::string& object) const
{
    if (!m_pFile)
        return -1;
    chmUnitInfo ui;
    if (chm_resolve_object(m_pFile, ObjectName(object).c_str(), &ui) != CHM_RESOLVE_SUCCESS)
        return -1;
    return std::int64_t(ui.length);
}

std::optional<std::vector<std::uint8_t>> CChmStorage::Read(const std::string& object, std::uint64_t maxBytes) const
{
    if (!m_pFile)
        return std::nullopt;
    chmUnitInfo ui;
    if (chm_resolve_object(m_pFile, ObjectName(object).c_str(), &ui) != CHM_RESOLVE_SUCCESS)
        return std::nullopt;
    // A longer object is cut to its first maxBytes bytes and still counts as a success; only a
    // short or failed retrieval gives nullopt.
    const std::uint64_t length = std::min<std::uint64_t>(ui.length, maxBytes);
    std::vector<std::uint8_t> data(static_cast<std::size_t>(length));
    if (length > 0) {
        const LONGINT64 got = chm_retrieve_object(m_pFile, &ui, data.data(), 0, LONGINT64(length));
        if (got < 0 || std::uint64_t(got) != length)
            return std::nullopt;
    }
    return data;
}

std::string CChmStorage::DefaultTopic() const
{
    const auto sys = Read("#SYSTEM", 1u << 20);
    if (!sys || sys->size() < 4)
        return {};
    const std::vector<std::uint8_t>& d = *sys;
    std::size_t at = 4; // after the version
    // Each record is a 16-bit little-endian code, a 16-bit length and then the data: bytes 02 00
    // 05 00 mean code 2 with 5 bytes following.
    while (at + 4 <= d.size()) {
        const unsigned code = d[at] | unsigned(d[at + 1]) << 8;
        const std::size_t len = d[at + 2] | std::size_t(d[at + 3]) << 8;
        at += 4;
        // The loop condition keeps at within the stream, so this subtraction cannot wrap.
        if (len > d.size() - at)
            break;
        if (code == 2) { // the default topic, NUL-terminated
            const auto begin = d.begin() + std::ptrdiff_t(at);
            const auto end = std::find(begin, begin + std::ptrdiff_t(len), std::uint8_t(0));
            return ResolveTopicObject(*this, std::string(begin, end));
        }
        at += len;
    }
    return {};
}

bool CChmStringReader::Read(std::uint32_t offset, std::string& out, std::size_t capacity)
{
    out.clear();
    // Loaded on first use and kept for later calls; a failed load leaves it empty, so the next
    // call tries again.
    if (!m_strings)
        m_strings = m_storage.Read("#STRINGS");
    if (!m_strings || offset >= m_strings->size())
        return false;
    const auto begin = m_strings->begin() + offset;
    const auto end = std::find(begin, m_strings->end(), std::uint8_t(0));
    const std::size_t n = std::size_t(end - begin);
    // The terminator counts towards capacity: 520 allows 519 characters. A longer or unterminated
    // string is handed back cut, with false.
    if (end == m_strings->end() || n + 1 > capacity) {
        out.assign(begin, begin + std::ptrdiff_t(std::min(n, capacity > 0 ? capacity - 1 : 0)));
        return false;
    }
    out.assign(begin, end);
    return true;
}

bool ParseContextTable(const std::vector<std::uint8_t>& stream, std::vector<HelpContextEntry>& out)
{
    out.clear();
    if (stream.size() < 4)
        return false;
    auto le32 = [&](std::size_t at) {
        return std::uint32_t(stream[at]) | std::uint32_t(stream[at + 1]) << 8 | std::uint32_t(stream[at + 2]) << 16 |
               std::uint32_t(stream[at + 3]) << 24;
    };
    const std::uint32_t n = le32(0);
    if (n > stream.size() - 4)
        return false; // the count promises more than the stream holds
    // Offsets skip the 4-byte count. With n = 20 the entries at 0 and 8 are read and the last 4
    // bytes are ignored.
    for (std::size_t i = 0; i + 8 <= n; i += 8)
        out.push_back({le32(4 + i), le32(8 + i)});
    return true;
}

std::string FindHelpFile(const std::string& name, const std::string& programDir, const std::vector<std::string>& dataDirs)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (name.empty())
        return {};
    // A whole path is taken as it is; a relative name is looked up in the
    // program's folder before the current one.
    if (fs::path(name).is_absolute() && fs::is_regular_file(name, ec))
        return name;
    // An absolute name that is not a file also ends up here, reduced to its last part:
    // "C:\help\app.chm" is searched for as "app.chm".
    std::string bare = name;
    std::replace(bare.begin(), bare.end(), '\\', '/');
    if (const auto slash = bare.rfind('/'); slash != std::string::npos)
        bare = bare.substr(slash + 1);
    if (bare.empty())
        return {};
    std::vector<std::string> folders;
    if (!programDir.empty())
        folders.push_back(programDir);
    // On failure this gives an empty path, which the loop below skips.
    folders.push_back(fs::current_path(ec).string());
    folders.insert(folders.end(), dataDirs.begin(), dataDirs.end());
    for (const std::string& dir : folders) {
        if (dir.empty())
            continue;
        const fs::path p = fs::path(dir) / bare;
        if (fs::is_regular_file(p, ec))
            return fs::absolute(p, ec).string();
    }
    return {};
}

std::string ResolveTopicObject(const CChmStorage& storage, const std::string& topic)
{
    std::string t = topic;
    std::replace(t.begin(), t.end(), '\\', '/');
    // "/a/b/c.html", then "/b/c.html", then "/c.html"
    std::size_t from = 0;
    // Drops one leading folder per round: "C:\src\a.html" tries "/C:/src/a.html", "/src/a.html"
    // and "/a.html". The longest match wins.
    while (from < t.size()) {
        while (from < t.size() && t[from] == '/')
            ++from;
        if (from >= t.size())
            break;
        const std::string candidate = "/" + t.substr(from);
        if (storage.Exists(candidate))
            return candidate;
        const auto slash = t.find('/', from);
        if (slash == std::string::npos)
            break;
        from = slash;
    }
    return {};
}

void HelpFileIndex::SetPath(std::string path)
{
    m_path = std::move(path);
    // The table belongs to the old path; keeping it would resolve ids with another file's offsets.
    m_bTableRead = false;
    m_table.clear();
}

std::uint32_t HelpFileIndex::TopicOfContext(std::uint32_t id, std::string& topic)
{
    topic.clear();
    if (m_path.empty())
        return HELP_STG_E_PATHNOTFOUND;
    // Opened anew for each lookup and closed on return; only the parsed table is kept between
    // calls.
    CChmStorage storage;
    if (!storage.Open(m_path))
        return HELP_STG_E_PATHNOTFOUND;
    if (!m_bTableRead) {
        if (!storage.Exists("#IVB"))
            return HELP_STG_E_FILENOTFOUND;
        const auto ivb = storage.Read("#IVB");
        if (!ivb || !ParseContextTable(*ivb, m_table))
            return HELP_STG_E_READFAULT;
        // Set only after a successful parse, so a failed read is tried again on the next call.
        m_bTableRead = true;
    }
    // With duplicate ids the first entry wins.
    const auto it = std::find_if(m_table.begin(), m_table.end(), [&](const HelpContextEntry& e) { return e.id == id; });
    if (it == m_table.end())
        return HELP_E_FAIL;
    CChmStringReader reader(storage);
    std::string name;
    if (!reader.Read(it->offset, name))
        return HELP_STG_E_READFAULT; // a cut-off name is not navigated
    topic = ResolveTopicObject(storage, name);
    return topic.empty() ? HELP_STG_E_FILENOTFOUND : HELP_S_OK;
}
