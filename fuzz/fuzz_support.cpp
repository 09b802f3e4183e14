// The fuzz builds carry no string table: error texts are not looked at.
namespace paint_res {
struct StringEntry {
    unsigned id;
    const char* text;
};
extern const StringEntry kStringEntries[];
extern const unsigned kStringEntryCount;
const StringEntry kStringEntries[] = {{0, ""}};
const unsigned kStringEntryCount = 0;
} // namespace paint_res
