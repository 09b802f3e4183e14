/*
 * Keeps one process-wide pointer to the capture source and falls back to a static source that
 * returns empty bitmaps, so callers get a valid reference even when none is installed.
 */
#include "platform/screen_capture.h"

namespace {

class NoScreen : public ScreenCaptureSource {
public:
    bool CanReadScreen() const override { return false; }
    Bitmap Capture(CaptureKind, const CaptureOptions&) override { return {}; }
};

ScreenCaptureSource*& InstalledSource()
{
    static ScreenCaptureSource* installed = nullptr;
    return installed;
}

} // namespace

ScreenCaptureSource& TheScreenCaptureSource()
{
    static NoScreen none;
    return InstalledSource() ? *InstalledSource() : none;
}

void SetScreenCaptureSource(ScreenCaptureSource* source) { InstalledSource() = source; }
