// What the user reads of a path the system gave as bytes. The names of a
// Windows archive or an old Korean PC are CP949, others Latin-1; a message
// must not show them as replacement marks.
#pragma once

#include <string>
#include <string_view>

// Each part between '/' as UTF-8 if it is, else as CP949 if it reads as
// that, else as Latin-1; the result is UTF-8.
std::string UserPathShown(std::string_view bytes);
