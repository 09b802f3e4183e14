/*
 * Keeps the shared application state in one function-local object and hands out references to its
 * fields, so callers of the accessors read and write the same storage. The colour count and
 * palette pointer are returned by value and change through the three functions below. The palette
 * is only pointed to, never freed here.
 */
#include "image/app_state.h"

#include "image/paint_image.h"

namespace {

AppState& State()
{
    static AppState state;
    return state;
}

} // namespace

unsigned int g_nImageColors() { return State().nImageColors; }
RGBQUAD* g_pImagePalette() { return State().pImagePalette; }
COLORREF& g_crForeground() { return State().crForeground; }
COLORREF& g_crBackground() { return State().crBackground; }
COLORREF& g_crForegroundMatched() { return State().crForegroundMatched; }
COLORREF& g_crBackgroundMatched() { return State().crBackgroundMatched; }
int& g_nColorTarget() { return State().nColorTarget; }
std::int32_t& g_nCurrentTool() { return State().nCurrentTool; }
HeldSelectionKeys& TheHeldSelectionKeys() { return State().heldSelectionKeys; }
CPoint& g_ptCloneSource() { return State().ptCloneSource; }
CPoint& g_ptCloneSourceAtStart() { return State().ptCloneSourceAtStart; }
CPoint& g_ptCloneOffset() { return State().ptCloneOffset; }
BOOL& g_bCloneNewOffset() { return State().bCloneNewOffset; }
int& g_nPictureFrame() { return State().nPictureFrame; }

void ShowImageColors(const CPaintImage* image)
{
    AppState& s = State();
    if (!image) {
        s.nImageColors = 1000;
        s.pImagePalette = nullptr;
        return;
    }
    // An image without a depth of its own takes that of its display bitmap.
    const int bits = image->m_nBitsPerPixel > 0 ? image->m_nBitsPerPixel : image->m_bmpDisplay.GetBitsPerPixel();
    // 2u << (bits - 1) is 2 to the power of bits: 8 gives 256.
    s.nImageColors = bits >= 24 || bits <= 0 ? 16777216u : 2u << (bits - 1);
    // A true-colour image has no table: a pointer kept from another image would be stale.
    s.pImagePalette = s.nImageColors <= 256 ? image->m_pPalette : nullptr;
}

void SetImageColors(unsigned int count, RGBQUAD* palette)
{
    State().nImageColors = count;
    State().pImagePalette = palette;
}

void MoveImagePalette(const RGBQUAD* from, RGBQUAD* to)
{
    AppState& s = State();
    // A table that is not the active one may move without effect here.
    if (from && s.pImagePalette == from)
        s.pImagePalette = to;
}

// The copy in the initialiser list is taken before the body resets the state.
ScopedAppState::ScopedAppState() : m_saved(State()) { State() = AppState{}; }

ScopedAppState::~ScopedAppState() { State() = m_saved; }

AppState* ScopedAppState::operator->() { return &State(); }
