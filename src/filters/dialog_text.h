// How the filter dialogs read the text of a value field, whatever the
// process locale (Qt sets the user's, whose decimal comma would change atof).
#pragma once

#include <string_view>

namespace filters {

// A whole signed number filling the text (blanks around it allowed), like
// reading a dialog item as an integer; 0 for anything else. Saturates to int.
int DialogTextInt(std::string_view text);
// The leading decimal number, as atof reads it; 0 when there is none, and for
// NaN or infinity.
double DialogTextDouble(std::string_view text);
// The leading signed whole number (digits up to the first other character); 0
// when there is none. Saturates to int.
int DialogTextLeadingInt(std::string_view text);
// The brightness/contrast fields' rule: a number outside -100..100 is cut to
// its leading digits ("150" gives 15, "1005" gives 100, "-150" gives -15).
int BrightnessContrastTextValue(std::string_view text);

} // namespace filters
