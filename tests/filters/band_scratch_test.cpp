// The filters and the image size, whose bands keep their buffers per
// thread, give the same bytes whatever ran on those threads before: a wide
// busy picture in between leaves its values in every buffer.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "filter_scene.h"

using namespace ftest;

TEST(BandScratch, ResultsDoNotDependOnEarlierCalls)
{
    using Run = std::function<void(Scene&)>;
    const struct {
        const char* name;
        Run run;
    } filters[] = {
        {"emboss", [](Scene& s) { s.image.Emboss(&s.preview, &s.source, 0, 0, s.W(), s.H(), 135, 45, 20, 1); }},
        {"colour emboss",
         [](Scene& s) { s.image.ColorEmboss(&s.preview, &s.source, 0, 0, s.W(), s.H(), 30.0, 40.0, 5, 1); }},
        {"sharpen", [](Scene& s) { s.image.Sharpen(&s.preview, &s.source, 0, 0, s.W(), s.H(), 30, 1); }},
        {"camera", [](Scene& s) {
             s.image.CameraEnhance(&s.preview, &s.source, 0, 0, s.W(), s.H(), 5, 20, 30, 40, 0, 0, 1);
         }},
        {"gaussian", [](Scene& s) { s.image.GaussianBlur(&s.preview, &s.source, 0, 0, s.W(), s.H(), 4, 1); }},
        {"unsharp", [](Scene& s) { s.image.UnsharpMask(&s.preview, &s.source, 0, 0, s.W(), s.H(), 4, 120, 3, 1); }},
        {"image size", [](Scene& s) { (void)s.image.m_bmpDisplay.Size(2 * s.W() + 3, 2 * s.H() + 1, SIZE_BICUBIC); }},
    };
    for (const auto& f : filters) {
        const auto small = [&] {
            Scene s(37, 29, RandomPixels(3, 37));
            f.run(s);
            return s.Out();
        };
        const Bitmap before = small();
        Scene wide(900, 700, RandomPixels(11, 900)); // large enough for the pool's threads
        f.run(wide);
        EXPECT_TRUE(small() == before) << f.name;
    }
}
