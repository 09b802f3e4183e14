// The filter table: one row per filter command, and one per filter dialog no
// command opens. A row holds the command id, the history code of its undo
// step, how the command gets its values, the method it calls, and for a
// dialog its parameters (type, range, default, label string, profile key)
// and, when the dialog is nothing but those values, their layout. The
// command routing, the filter dialogs and the tests all read this table.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "filters/dialog_form.h"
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
using FilterMethod = void (*)(CPaintImage& image, Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY, int nWidth,
                              int nHeight, const double* pValues, BOOL bApply);
// The same as a replaceable callable (tests count and inspect calls).
using FilterFunction = std::function<void(CPaintImage& image, Bitmap* pbmpDst, Bitmap* pbmpSrc, int nX, int nY,
                                          int nWidth, int nHeight, const double* pValues, BOOL bApply)>;

// Records the undo step of a filter (image, history code) before any pixel
// changes. A recorder that cannot record throws std::bad_alloc.
using RecordUndoFn = std::function<void(CPaintImage& image, int nHistoryCode)>;

// How a command gets its values.
enum class FilterCommandKind {
    Simple,       // no dialog: the method takes no arguments
    Dialog,       // dialog, then the method in apply mode with its values
    DialogWrites, // the dialog writes the image itself on OK
    Camera,       // the camera enhancement handler
    Inert,        // no dialog and no method: merge and repaint only
    Unopened,     // an effect dialog kept working that no command opens
};

struct FilterDescriptor {
    UINT nID = 0;                 // command id; 0 when no command opens it
    int nHistoryCode = 0;         // undo step's history code; 0 when nothing is recorded
    FilterCommandKind kind = FilterCommandKind::Dialog;
    const char* pszDialog = nullptr;  // dialog class, nullptr when none
    UINT nTitleId = 0;                // caption string id
    const char* pszSection = nullptr; // profile section, nullptr when nothing is stored
    std::vector<FilterParam> params;
    FilterMethod call = nullptr;      // the method of a dialog filter
    void (CPaintImage::*pfnSimple)() = nullptr; // the method of a Simple command
    // The generic preview dialog's layout; none when the dialog is a class of
    // its own (it has controls besides the value rows).
    std::optional<DialogForm> form;
};

// Every row: commands first, then the dialogs no command opens.
std::span<const FilterDescriptor> FilterTable();
// The command rows (every kind but Unopened, command id set).
std::span<const FilterDescriptor> FilterCommandTable();
// The commands that open a dialog (Dialog, DialogWrites, Camera).
std::span<const FilterDescriptor> FilterDescriptors();
// The effect dialogs no command opens.
std::span<const FilterDescriptor> UnopenedFilterDescriptors();

// nullptr for an id that is not a filter command.
const FilterDescriptor* FindFilterCommand(UINT nID);
// nullptr when the command has no dialog.
const FilterDescriptor* FindFilterDescriptor(UINT nID);
// Any row by its dialog class; nullptr for an unknown name.
const FilterDescriptor* FindDialogDescriptor(std::string_view dialogClass);
// An Unopened row by its dialog class; nullptr for any other name.
const FilterDescriptor* FindUnopenedFilterDescriptor(std::string_view dialogClass);

// The user-defined filter's values: 25 weights (row by row), then the scale
// and the offset.
constexpr int kUserFilterScale = 25;
constexpr int kUserFilterOffset = 26;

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
