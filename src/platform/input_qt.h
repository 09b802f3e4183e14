// Qt input in the terms tools and controls work with: virtual-key codes and
// MK_ flags. Translated here once, so no tool looks at Qt's key codes.
#pragma once

#include <Qt>

#include "platform/virtual_keys.h"

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

// The virtual key of a Qt key; keypad keys (Qt::KeypadModifier) give the
// VK_NUMPAD/VK_ADD... codes. 0 when the key has no virtual key.
UINT QtKeyToVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// MK_ flags of the buttons held and the modifiers (Shift, Control).
UINT MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
UINT MouseKeyFlags(const QMouseEvent* event);
UINT MouseKeyFlags(const QWheelEvent* event);

// One key message as the classic WM_KEYDOWN / WM_KEYUP handlers saw it.
struct VirtualKeyEvent {
    UINT vk = 0;
    bool down = true;    // key press (false: release)
    bool repeat = false; // press of a key that was already down (auto-repeat)
    UINT repeatCount = 1;
};

// Translates a key event. Returns false for events a tool must not see as a
// key-up: X11 auto-repeat sends release+press pairs, and only the press of
// such a pair counts (as a repeat), whether Qt flagged the pair or not: a
// key is one press until the X server has it up again. Also false for keys
// without a virtual key.
bool TranslateKeyEvent(const QKeyEvent* event, VirtualKeyEvent& out);

// GetKeyState in the classic sense: negative (high bit set) while the key or
// mouse button is down. Covers the modifier keys and the three mouse buttons;
// other keys read as up.
short GetKeyState(int vk);
