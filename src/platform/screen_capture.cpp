#include "platform/screen_capture.h"

namespace {

class NoScreen : public ScreenCaptureSource {
public:
    bool CanReadScreen() const override { return false; }
    Bitmap Capture(CaptureKind, const CaptureOptions&) override { return {}; }
};

ScreenCaptureSource*& Installed()
{
    static ScreenCaptureSource* installed = nullptr;
    return installed;
}

} // namespace

ScreenCaptureSource& TheScreenCaptureSource()
{
    static NoScreen none;
    return Installed() ? *Installed() : none;
}

void SetScreenCaptureSource(ScreenCaptureSource* source) { Installed() = source; }
