// Names in data files (brush sets, gradients) are stored in the Korean ANSI
// code page 949; inside the program text is UTF-8. These convert at the file
// boundary.
#pragma once

#include <string>
#include <string_view>

// Bytes that are not valid CP949 (or UTF-8) come out as '?'.
std::string Cp949ToUtf8(std::string_view cp949);
std::string Utf8ToCp949(std::string_view utf8);
