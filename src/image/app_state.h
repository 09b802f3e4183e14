// What the images, tools and views share between windows: the active image's
// colours, the paint colours, the current tool, the selection keys held, the
// clone stamp's source and the picture brush's next frame. (The brush,
// colour-mixer and picture-brush models keep theirs in models/model_state.h.)
// One object owns it, so a test starts from the defaults and leaves nothing
// behind (ScopedAppState).
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

class CPaintImage;

// Shift and Ctrl held for the selection tools, and the mode the last of them
// set (0 when neither is held).
struct HeldSelectionKeys {
    bool shift = false;
    bool control = false;
    int mode = 0;
};

struct AppState {
    // The active image's colour count and table (1000 and none while no view
    // is active). Written through ShowImageColors and SetImageColors.
    unsigned int nImageColors = 16777216;
    RGBQUAD* pImagePalette = nullptr;

    COLORREF crForeground = RGB(255, 255, 255);
    COLORREF crBackground = RGB(0, 0, 0);
    // The active image's palette entries nearest the two colours, for
    // painting into an image of 256 colours or fewer.
    COLORREF crForegroundMatched = RGB(255, 255, 255);
    COLORREF crBackgroundMatched = RGB(0, 0, 0);
    // Which colour the colour panels edit: 0 foreground, 1 background.
    int nColorTarget = 0;

    // The current tool of every view (a ToolId); the rectangle selection at start.
    std::int32_t nCurrentTool = 0x10;
    HeldSelectionKeys heldSelectionKeys;

    // Clone stamp source, in image coordinates, shared by every view.
    CPoint ptCloneSource{0, 0};
    CPoint ptCloneSourceAtStart{0, 0};
    CPoint ptCloneOffset{0, 0};
    BOOL bCloneNewOffset = TRUE;

    // Next frame of the picture brush.
    int nPictureFrame = 0;
};

// Read-only: the count and table follow the active image.
unsigned int g_nImageColors();
RGBQUAD* g_pImagePalette();

COLORREF& g_crForeground();
COLORREF& g_crBackground();
COLORREF& g_crForegroundMatched();
COLORREF& g_crBackgroundMatched();
int& g_nColorTarget();
std::int32_t& g_nCurrentTool();
// Written through HoldSelectionModifier (tools/tool_options.h).
HeldSelectionKeys& TheHeldSelectionKeys();
CPoint& g_ptCloneSource();
CPoint& g_ptCloneSourceAtStart();
CPoint& g_ptCloneOffset();
BOOL& g_bCloneNewOffset();
int& g_nPictureFrame();

// Makes image the active one for the colour count and table: 2^bits colours
// (2^24 from 24 bits up and for an unknown depth), and its table when that
// is 256 or fewer; null means no active image.
void ShowImageColors(const CPaintImage* image);
// Sets both as they are: an image that changes its own mode sets what it shows.
void SetImageColors(unsigned int count, RGBQUAD* palette);
// The active table moved from `from` to `to` (null when it was freed).
void MoveImagePalette(const RGBQUAD* from, RGBQUAD* to);

// Saves the state, starts from the defaults and puts the saved state back
// when it ends. Tests write the state through it.
class ScopedAppState {
public:
    ScopedAppState();
    ~ScopedAppState();
    ScopedAppState(const ScopedAppState&) = delete;
    ScopedAppState& operator=(const ScopedAppState&) = delete;

    AppState* operator->();
    AppState& operator*() { return *operator->(); }

private:
    AppState m_saved;
};
