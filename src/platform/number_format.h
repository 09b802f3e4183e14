// Numbers as the program shows and stores them. Texts round half away from
// zero (12.5 shows as "13"), where the C library's printf rounds half to
// even; data files use the C locale whatever the user's locale is.
#pragma once

#include <string>

// value with `decimals` digits after the point, right-aligned in `width`
// characters (like "%*.*f"), rounding exact halves away from zero.
// FormatFixed(12.5, 5, 0) == "   13".
std::string FormatFixed(double value, int width, int decimals);
inline std::string FormatFixed(double value, int decimals) { return FormatFixed(value, 0, decimals); }

// value rounded to the nearest integer, halves away from zero.
long long RoundHalfUp(double value);

// Parses a whole text as a number in the C locale: optional blanks around it,
// an optional sign, digits with an optional '.' part and exponent. False for
// anything else (including empty text, inf and nan); out is then untouched.
bool ParseDoubleC(const std::string& text, double& out);
bool ParseFloatC(const std::string& text, float& out);

// Like ParseDoubleC but reads only the leading number and ignores the rest,
// as atof does; 0 when the text does not start with one.
double LeadingDoubleC(const std::string& text);

// Shortest text that reads back to the same double, C locale ("0.1", "12.5").
std::string FormatDoubleC(double value);
