// Character classes of the C locale, whatever the user's locale is.
#pragma once

// A blank around a number in a text: space, tab or line break.
inline bool IsTextBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// isspace in the C locale: a blank, vertical tab or form feed.
inline bool IsSpaceC(char c) { return IsTextBlank(c) || c == '\v' || c == '\f'; }
