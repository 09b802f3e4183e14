/*
 * Builds the standard value rows and dialog frames from fixed rectangles, leaving every field not
 * set here at its default from the struct.
 */
#include "filters/dialog_form.h"

ValueRow TallRow(int param, const char* unit)
{
    ValueRow row;
    row.nParam = param;
    row.rcLabel = CRect(30, 193, 128, 208);
    row.rcEdit = CRect(130, 190, 170, 208);
    row.rcSlider = CRect(10, 210, 240, 225);
    row.rcUnit = CRect(172, 193, 232, 208);
    row.pszUnitText = unit;
    return row;
}

ValueRow WideRow(int param, int index, int yShift, const char* unit)
{
    ValueRow row;
    row.nParam = param;
    // Rows are 50 units apart: index 2 without a shift gives y = 100 and a slider from 135 to 150,
    // above the wide forms' buttons.
    const int y = 50 * index + yShift;
    row.rcLabel = CRect(185, 18 + y, 288, 33 + y);
    row.rcEdit = CRect(290, 15 + y, 330, 33 + y);
    row.rcSlider = CRect(165, 35 + y, 390, 50 + y);
    row.rcUnit = CRect(332, 18 + y, 380, 33 + y);
    row.pszUnitText = unit;
    return row;
}

FormLayout TallForm() { return {CSize(244, 234), CRect(170, 10, 237, 30), CRect(170, 50, 237, 70)}; }

FormLayout WideForm() { return {CSize(394, 189), CRect(178, 158, 238, 178), CRect(323, 158, 383, 178)}; }

FormLayout LowButtonsForm() { return {CSize(394, 189), CRect(178, 160, 238, 180), CRect(323, 160, 383, 180)}; }
