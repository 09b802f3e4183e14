// The fuzz builds carry no string table: error texts are not looked at.
#include "platform/string_entries.h"

namespace paint_res {
const StringEntry kStringEntries[] = {{0, ""}};
const unsigned kStringEntryCount = 0;
} // namespace paint_res
