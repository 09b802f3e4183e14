// The compiled-in rows of the string table, as the generator writes them
// (a build that carries no table defines them empty).
#pragma once

namespace paint_res {
struct StringEntry {
    unsigned id;
    const char* text;
};
extern const StringEntry kStringEntries[];
extern const unsigned kStringEntryCount;
} // namespace paint_res
