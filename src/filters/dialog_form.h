// How a filter dialog lays out its values, in plain dialog units: a value row
// of label, numeric edit and slider, and the frame of a dialog that has no
// controls of its own. The filter table carries these for every dialog that
// is nothing but its values; the dialogs with controls of their own build
// their rows the same way.
#pragma once

#include <climits>
#include <cmath>
#include <vector>

#include "platform/wintypes.h"

// How a value row's text becomes its value.
enum class EditRead {
    Int,                // a whole signed number, else 0
    Truncate,           // the leading decimal number, truncated toward zero
    Decimal,            // the leading decimal number
    BrightnessContrast, // the brightness/contrast fields' cut-off rule
};

// The numeric edit's unit code for degrees (a " °" suffix it reads past).
constexpr int kEditUnitDegree = 6;

struct ValueRow {
    int nParam = 0; // index into the descriptor's parameters
    CRect rcLabel, rcEdit, rcSlider, rcUnit; // right and bottom exclusive
    const char* pszUnitText = nullptr; // text right of the edit ("pixels"), nullptr for none
    UINT nUnitTextId = 0;              // the same as a string id (wins when set)
    int nDecimals = 0;
    int nUnit = 9;          // numeric-edit unit code (9: no suffix)
    double dEditMin = NAN;  // the edit's range when it differs from the value's
    double dEditMax = NAN;
    int nSliderMin = INT_MIN; // the slider's range when it differs from the value's
    int nSliderMax = INT_MIN;
    int nSliderScale = 1;     // slider positions per unit of the value
    EditRead read = EditRead::Int;
    int nEditDelay = 50;            // ms from a keystroke to the render
    const char* pszFormat = nullptr; // how a value is written into the edit; nullptr: whole number
};

// Standard rows: one value under the preview box, or up to three beside it
// (index 0..2, moved down by yShift).
ValueRow TallRow(int param, const char* unit = nullptr);
ValueRow WideRow(int param, int index, int yShift = 0, const char* unit = nullptr);

// The frame: fixed client size and the OK and Cancel buttons; the preview box
// and its zoom controls stand where every dialog has them.
struct FormLayout {
    CSize client;
    CRect rcOK, rcCancel;
    bool bTwoBitmaps = false; // no pristine copy: a pan shows the source
};

FormLayout TallForm();  // the box above one row
FormLayout WideForm();  // rows beside the box
FormLayout LowButtonsForm(); // rows beside the box, buttons two units lower

namespace filters {

// A dialog that is nothing but its values: the generic preview dialog shows
// these rows in this frame.
struct DialogForm {
    FormLayout layout;
    std::vector<ValueRow> rows;
    // Ticks at 0, 50 and 100 % drawn on the dialog along the first row's
    // slider, reaching up beside its label and field.
    bool bSliderScale = false;
    // Values the dialog sets as it opens, after the stored ones are read
    // (nullptr: none).
    void (*pfnOpen)(std::vector<double>& values) = nullptr;
};

} // namespace filters
