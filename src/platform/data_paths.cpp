/*
 * Keeps the data root in one static string and joins relative names to it, returning an empty path
 * for a name it refuses or an unset root.
 */
#include "platform/data_paths.h"

namespace {
std::string s_root;
} // namespace

const std::string& DataRootDir() { return s_root; }

void SetDataRootDir(const std::string& dir)
{
    s_root = dir;
    // Stopping at one character keeps the root "/" itself; "/opt/app//" becomes "/opt/app".
    while (s_root.size() > 1 && s_root.back() == '/')
        s_root.pop_back();
}

std::string DataPath(const std::string& name)
{
    if (s_root.empty() || name.empty() || name.front() == '/')
        return std::string();
    // Refuse any ".." component: data names are fixed, never user text.
    std::size_t start = 0;
    // Compares whole components, so "a/../b" is refused while "a..b" passes.
    while (start <= name.size()) {
        const std::size_t end = name.find('/', start);
        const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..")
            return std::string();
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return s_root + "/" + name;
}
