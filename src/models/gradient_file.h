// Gradient files (".GDT" in the "Gradients" folder): text, one item a line.
// Per gradient: its name line (code-page-949 bytes), its segment count, then
// one line of eleven numbers per segment (left, middle, right, left red,
// green, blue, opacity, right red, green, blue, opacity) with six decimals.
// Numbers are always read and written with '.' whatever the locale.
#pragma once

#include <climits>
#include <string>
#include <string_view>

#include "models/gradient.h"

// Files larger than this are not gradient files; they are refused unread.
constexpr std::size_t kMaxGradientFileBytes = 16u << 20;

// The gradients of a file's bytes, at most maxCount of them. A name line may
// end in CR LF or LF. A count of zero or less gives the default segment; a
// gradient with fewer segment lines than its count (a cut-off file, or a huge
// count) is dropped and reading stops there. Numbers that do not parse leave
// the default values from that field on; numbers after the eleventh are ignored.
GradientList ParseGradients(std::string_view bytes, int maxCount = INT_MAX);
// The bytes of a gradient file for the list.
std::string FormatGradients(const GradientList& gradients);

// Appends the file's gradients to out; false (out unchanged) when the file
// cannot be read or is too large.
bool ReadGradientFile(const std::string& path, GradientList& out, int maxCount = INT_MAX);
// The first gradient of a file, or null.
std::shared_ptr<Gradient> ReadFirstGradient(const std::string& path);
// Writes the list through a temporary file; false, and the old file kept,
// when it cannot be written.
bool WriteGradientFile(const std::string& path, const GradientList& gradients);
