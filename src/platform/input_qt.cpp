/*
 * Turns Qt keyboard and mouse input into Win32-style virtual key codes, MK_ flags and key states.
 * A key event goes through TranslateKeyEvent, which maps the key, filters out auto-repeat releases
 * and fills a VirtualKeyEvent only when it returns true. To spot repeats that Qt leaves unmarked,
 * it asks the X server whether the key is still down and remembers the last such release in
 * file-wide state, so events must be passed in the order they arrive. The mouse flag and key state
 * functions keep no state of their own.
 */
#include "platform/input_qt.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#ifdef PAINT_HAVE_XFIXES
#include <QtGui/qguiapplication_platform.h>
// From Xlib, whose macros (KeyPress ...) would clash with Qt's names here.
extern "C" int XQueryKeymap(Display* display, char keys[32]);
#endif

namespace {

// Whether the X server still holds the key of this event down; false when
// that cannot be asked (no X connection).
bool KeyHeldOnServer(const QKeyEvent* event)
{
#ifdef PAINT_HAVE_XFIXES
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Null when Qt runs on another platform such as Wayland, even in a build with X11 support; the
    // check below then answers false.
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    const quint32 code = event->nativeScanCode();
    // The key map has 32 * 8 = 256 bits, so code 256 would already index byte 32, past its end.
    // Code 0 means the event carries no native key.
    if (!display || code == 0 || code > 255)
        return false;
    char keys[32] = {};
    XQueryKeymap(display, keys);
    // One bit per key code, lowest bit first: code 38 is byte 4, bit 6.
    return (keys[code / 8] >> (code % 8)) & 1;
#else
    (void)event;
    return false;
#endif
}

// The press half of the last release+press pair Qt left unmarked: both
// halves carry the same key and time.
struct RepeatPair {
    quint32 scanCode = 0;
    quint64 time = 0;
    // Keeps the initial zeros from matching an event whose scan code and timestamp are both 0.
    bool valid = false;
};
RepeatPair s_lastPair;

} // namespace

// Returns 0 for a key without a mapping. The keypad has to be tested first, because Qt gives its
// digits and operators the same key values as the main keys: Key_7 becomes VK_NUMPAD0 + 7 with the
// keypad modifier and plain '7' without it.
UINT QtKeyToVirtualKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return VK_NUMPAD0 + static_cast<UINT>(key - Qt::Key_0);
        switch (key) {
        case Qt::Key_Asterisk: return VK_MULTIPLY;
        case Qt::Key_Plus: return VK_ADD;
        case Qt::Key_Minus: return VK_SUBTRACT;
        case Qt::Key_Period:
        case Qt::Key_Comma: return VK_DECIMAL;
        case Qt::Key_Slash: return VK_DIVIDE;
        case Qt::Key_Enter: return VK_RETURN;
        default: break; // keypad arrows, Home ... as the main keys
        }
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<UINT>(key); // Qt uses the upper-case ASCII codes too
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<UINT>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);

    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    // Qt reports Shift+Tab as Key_Backtab, yet it is the same physical key.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Hangul: return VK_HANGUL;
    case Qt::Key_Hangul_Hanja: return VK_HANJA;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Meta:
    case Qt::Key_Super_L: return VK_LWIN;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    // Punctuation keys of the US layout; shifted symbols give their key.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return VK_OEM_PLUS;
    case Qt::Key_Comma:
    case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Period:
    case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Slash:
    case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VK_OEM_7;
    // Shifted digit row: Shift+1 arrives as Key_Exclam and gives '1'. A keypad asterisk never gets
    // here, since it has already returned VK_MULTIPLY.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    default: return 0;
    }
}

// Flags combine, so a left drag with Shift held gives MK_LBUTTON | MK_SHIFT.
UINT MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    UINT flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

// Uses buttons(), the set held after the event, so a release no longer includes the button that
// went up.
UINT MouseKeyFlags(const QMouseEvent* event) { return MouseKeyFlags(event->buttons(), event->modifiers()); }
UINT MouseKeyFlags(const QWheelEvent* event) { return MouseKeyFlags(event->buttons(), event->modifiers()); }

// Returns false, with out untouched, for events the caller should ignore: unmapped keys and
// releases that belong to auto-repeat. ShortcutOverride counts as a press, so one keystroke can
// yield two down events if the caller passes both it and the KeyPress.
bool TranslateKeyEvent(const QKeyEvent* event, VirtualKeyEvent& out)
{
    const bool press = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (!press && event->isAutoRepeat())
        return false; // the release half of an auto-repeat pair
    const UINT vk = QtKeyToVirtualKey(event->key(), event->modifiers());
    if (vk == 0)
        return false;
    // Qt marks a pair only when both halves are already read; the others
    // come unmarked. A release of a key the server still holds is such a
    // half, and the press with its time is the repeat that goes with it.
    bool repeat = press && event->isAutoRepeat();
    // Swallowing this release keeps the key down for the caller during a repeat. On the real
    // release the server reports the key up, so the event passes through. Where the server can't
    // be asked, unmarked releases pass as ordinary ones.
    if (!press && KeyHeldOnServer(event)) {
        s_lastPair = {event->nativeScanCode(), event->timestamp(), true};
        return false;
    }
    // The pair stays valid after a match, so a ShortcutOverride and a KeyPress with the same code
    // and time are both flagged. A later press with a new time no longer matches.
    if (press && s_lastPair.valid && s_lastPair.scanCode == event->nativeScanCode()
        && s_lastPair.time == event->timestamp())
        repeat = true;
    out.vk = vk;
    out.down = press;
    out.repeat = repeat;
    // At least 1, which also keeps a negative count from turning into a huge unsigned value.
    out.repeatCount = event->count() > 0 ? static_cast<UINT>(event->count()) : 1;
    return true;
}

// Sets only the high bit, so a held key gives a negative value and the low toggle bit is always 0.
// Codes other than the three modifiers and three mouse buttons below give 0.
short GetKeyState(int vk)
{
    bool down = false;
    switch (vk) {
    case VK_SHIFT: down = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier; break;
    case VK_CONTROL: down = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier; break;
    case VK_MENU: down = QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier; break;
    case VK_LBUTTON: down = QGuiApplication::mouseButtons() & Qt::LeftButton; break;
    case VK_RBUTTON: down = QGuiApplication::mouseButtons() & Qt::RightButton; break;
    case VK_MBUTTON: down = QGuiApplication::mouseButtons() & Qt::MiddleButton; break;
    default: break;
    }
    return down ? static_cast<short>(-32768) : static_cast<short>(0);
}
