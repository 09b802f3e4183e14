// The string table: id -> UTF-8 text. Texts live in src/res/strings/*.tsv
// (one "id<TAB>text" per line, \n and \t escaped) and are compiled in.
// Other resource kinds (bitmaps, cursors, dialogs, commands) have id spaces
// of their own: the same number may name a string and a bitmap.
#pragma once

#include <string>

#include "platform/wintypes.h"

// The text of a string id, or an empty string when the table has none.
const std::string& LoadStringRes(UINT id);
bool HasStringRes(UINT id);
