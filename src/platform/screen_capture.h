// Screen capture as the image model sees it: one call per kind of capture,
// returning the picture (any depth) or an empty bitmap when the user
// cancelled. The program installs the desktop's source; tests install fakes.
#pragma once

#include "platform/bitmap.h"
#include "platform/wintypes.h"

// The "Capture" settings a capture uses.
struct CaptureOptions {
    int hotKey = 122;   // virtual key that takes the picture (F11)
    int modifier = 0;   // HOTKEYF_* flags with it
    int cancelKey = 0;  // virtual key that cancels (0: Escape)
    int delay = 0;      // milliseconds to wait before the area is taken
    int areaType = 2;   // 1 triangle, 2 rectangle, 3 rounded rectangle, 4 ellipse, 5 polygon, 6 free-form
    int cornerWidth = 0;
    int cornerHeight = 0;
    COLORREF backColor = RGB(255, 255, 255); // fills what lies outside the area's shape
};

enum class CaptureKind { FullScreen, ActiveWindow, ActiveClient, Object, Area, Cursor, Menu };

class ScreenCaptureSource {
public:
    virtual ~ScreenCaptureSource() = default;
    // Whether this desktop lets the program read the screen at all.
    virtual bool CanReadScreen() const = 0;
    virtual Bitmap Capture(CaptureKind kind, const CaptureOptions& options) = 0;
};

// The installed source; without one, a source that cannot read the screen.
ScreenCaptureSource& TheScreenCaptureSource();
// Installs source (not owned); null removes it.
void SetScreenCaptureSource(ScreenCaptureSource* source);
