// What each dialog filter takes: its parameters (type, range, default, label
// string, profile key) and one uniform call into its CPaintImage method in
// preview or apply mode. The command table, the filter dialogs and the tests
// read these instead of each knowing a filter's signature.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "filters/filter_commands.h"
#include "platform/wintypes.h"

class Bitmap;
class CPaintImage;
class Profile;

namespace filters {

enum class ParamType {
    Int,    // whole number
    Double, // decimal number
    Choice, // one of min..max, picked with buttons
};

struct FilterParam {
    const char* pszName;       // how tests and messages refer to it
    ParamType type;
    double dMin;
    double dMax;
    double dDefault;
    UINT nLabelId;             // string id of its label, 0: pszLabel is the text
    const char* pszLabel;      // label text when there is no string id
    const char* pszProfileKey; // nullptr: not stored, every opening starts at the default
    int nProfileScale;         // the profile holds trunc(value x scale); read back as stored / scale
    bool bHidden;              // set by the dialog itself, no value row
};

using FilterValues = std::vector<double>;

// The filter method in one form: (image, dst, src, x, y, w, h, values, apply).
using FilterCall = void (*)(CPaintImage& image, Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth,
                            int nHeight, const double* pValues, BOOL bApply);
// The same as a replaceable callable (tests count and inspect calls).
using FilterFunction = std::function<void(CPaintImage& image, Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY,
                                          int nWidth, int nHeight, const double* pValues, BOOL bApply)>;

struct FilterDescriptor {
    UINT nID;               // command id
    int nHistoryCode;       // undo step's history code
    const char* pszDialog;  // dialog class
    UINT nTitleId;          // caption string id
    const char* pszSection; // profile section, nullptr when nothing is stored
    std::vector<FilterParam> params;
    FilterCall call;
};

std::span<const FilterDescriptor> FilterDescriptors();
// The colour shade dialog's filter, which no command opens.
const FilterDescriptor& ColorShadeDescriptor();
// nullptr when the command has no described dialog filter.
const FilterDescriptor* FindFilterDescriptor(UINT nID);

// value limited to the parameter's range (whole numbers truncated for Int and
// Choice); NaN gives the minimum.
double ClampParam(const FilterParam& param, double value);
FilterValues DefaultValues(const FilterDescriptor& desc);
// Stored values, clamped into range: a hand-edited profile never reaches a
// filter with a value its dialog could not set. Unstored ones take the default.
FilterValues ReadFilterValues(const FilterDescriptor& desc, Profile& profile);
// Writes every stored parameter, in parameter order.
void WriteFilterValues(const FilterDescriptor& desc, const FilterValues& values, Profile& profile);

// Calls the filter (or call, when given) with the values clamped into their
// ranges; values has one entry per parameter.
void CallFilter(const FilterDescriptor& desc, CPaintImage& image, Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY,
                int nWidth, int nHeight, const FilterValues& values, BOOL bApply,
                const FilterFunction& call = nullptr);

// What the view does once a filter dialog returned OK: records the undo step
// with the command's history code (through recordUndo, before any pixel
// changes), applies the filter over (0, 0, preview size) with the dialog's
// bitmaps and values, and merges the result into the displayed image.
void ApplyDialogFilter(CPaintImage& image, const FilterDescriptor& desc, const FilterValues& values,
                       Bitmap& preview, Bitmap& source, const RecordUndoFn& recordUndo,
                       const FilterFunction& call = nullptr);

} // namespace filters
