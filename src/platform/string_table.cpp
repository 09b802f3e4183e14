/*
 * Looks up texts in a hash map filled from the compiled-in rows on first use. The map and the
 * empty fallback are static, so returned references stay valid between calls.
 */
#include "platform/string_table.h"

#include <unordered_map>

#include "platform/string_entries.h"

namespace {
const std::unordered_map<UINT, std::string>& Table()
{
    static const std::unordered_map<UINT, std::string> table = [] {
        std::unordered_map<UINT, std::string> t;
        for (unsigned i = 0; i < paint_res::kStringEntryCount; ++i)
            t.emplace(paint_res::kStringEntries[i].id, paint_res::kStringEntries[i].text);
        return t;
    }();
    return table;
}
} // namespace

const std::string& LoadStringRes(UINT id)
{
    static const std::string empty;
    const auto& t = Table();
    auto it = t.find(id);
    return it == t.end() ? empty : it->second;
}

bool HasStringRes(UINT id) { return Table().count(id) != 0; }
