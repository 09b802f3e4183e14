// Filters called from several threads at once (two previews, or a preview
// rendered off the UI thread) give what they give one at a time, and a
// preview shows what the apply after it will write.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "filter_fixture.h"
#include "platform/random.h"

using namespace filtertest;

namespace {

using Preview = std::function<void(CPaintImage&, Bitmap* dst, Bitmap* src, int w, int h, BOOL apply)>;

// The first test runs both settings side by side, so a table or buffer shared between calls would
// let b's values show up in a's picture. With equal values that mix would go unseen.
struct Variant {
    const char* name;
    Preview a, b; // the same filter with different values
};

// Entries not listed are zero. At namespace scope the lambdas can use these arrays without
// capturing them.
const double kZero[7] = {}, kHueA[7] = {40, 0, -30}, kSatB[7] = {0, 0, 0, 60, 0, -80};

std::vector<Variant> Variants()
{
    using B = Bitmap*;
    return {
        {"Sharpen", [](CPaintImage& i, B d, B s, int w, int h, BOOL ap) { i.Sharpen(d, s, 0, 0, w, h, 10, ap); },
         [](CPaintImage& i, B d, B s, int w, int h, BOOL ap) { i.Sharpen(d, s, 0, 0, w, h, 90, ap); }},
        {"HueSaturation",
         [](CPaintImage& i, B d, B s, int w, int h, BOOL ap) { i.HueSaturation(d, s, 0, 0, w, h, kHueA, kZero, kZero, ap); },
         [](CPaintImage& i, B d, B s, int w, int h, BOOL ap) { i.HueSaturation(d, s, 0, 0, w, h, kZero, kZero, kSatB, ap); }},
        {"CameraEnhance",
         [](CPaintImage& i, B d, B s, int w, int h, BOOL ap) { i.CameraEnhance(d, s, 0, 0, w, h, 5, 60, 10, 20, 0, 0, ap); },
         [](CPaintImage& i, B d, B s, int w, int h, BOOL ap) { i.CameraEnhance(d, s, 0, 0, w, h, 5, 60, 10, 95, 0, 0, ap); }},
        {"Spread", [](CPaintImage& i, B d, B s, int w, int h, BOOL ap) { i.Spread(d, s, 0, 0, w, h, 3, 2, ap); },
         [](CPaintImage& i, B d, B s, int w, int h, BOOL ap) { i.Spread(d, s, 0, 0, w, h, 1, 6, ap); }},
        {"Cubism", [](CPaintImage& i, B d, B s, int w, int h, BOOL ap) { i.Cubism(d, s, 0, 0, w, h, 4, ap); },
         [](CPaintImage& i, B d, B s, int w, int h, BOOL ap) { i.Cubism(d, s, 0, 0, w, h, 9, ap); }},
        {"AddNoise", [](CPaintImage& i, B d, B s, int w, int h, BOOL ap) { i.AddNoise(d, s, 0, 0, w, h, 0.5, 0.2, 0.9, 1, ap); },
         [](CPaintImage& i, B d, B s, int w, int h, BOOL ap) { i.AddNoise(d, s, 0, 0, w, h, 0.3, 0, 0, 0, ap); }},
    };
}

// Owns its bitmaps, so two of these share no picture and each thread can work on its own.
struct Doc {
    CPaintImage image;
    Bitmap source, preview;
    explicit Doc(const Bitmap& pic)
    {
        Load(image, pic);
        source.Copy(pic);
        // The preview starts with the source's size and pixels, so pixels a filter leaves
        // unwritten still compare equal between runs.
        preview.Copy(pic);
    }
    Bitmap Preview(const Preview& f)
    {
        f(image, &preview, &source, source.GetWidth(), source.GetHeight(), FALSE);
        return preview;
    }
};

} // namespace

TEST(ReentrantFilters, TwoPreviewsAtOnceEqualOneAtATime)
{
    const Bitmap picA = Noise(61, 47, 3), picB = Noise(61, 47, 11);
    for (const Variant& v : Variants()) {
        SCOPED_TRACE(v.name);
        // Seeded once per variant and not again before the threads start: the later previews match
        // the solo ones only if a preview does not advance the random sequence.
        PaintSrand(42);
        Doc soloA(picA), soloB(picB);
        const Bitmap wantA = soloA.Preview(v.a), wantB = soloB.Preview(v.b);
        Doc docA(picA), docB(picB);
        std::vector<Bitmap> gotA, gotB;
        // Until the join, gotB and docB are used by this thread alone, gotA and docA by the main
        // one, so the vectors need no lock.
        std::thread other([&] {
            for (int k = 0; k < 40; ++k)
                gotB.push_back(docB.Preview(v.b));
        });
        for (int k = 0; k < 40; ++k)
            gotA.push_back(docA.Preview(v.a));
        // Must come before the asserts: it makes gotB complete, and a failed ASSERT returns from
        // the test, where destroying a thread still joinable would end the program.
        other.join();
        for (int k = 0; k < 40; ++k) {
            ASSERT_TRUE(gotA[k] == wantA) << k;
            ASSERT_TRUE(gotB[k] == wantB) << k;
        }
    }
}

TEST(ReentrantFilters, PreviewShowsWhatApplyWrites)
{
    const Bitmap pic = Noise(33, 29, 5);
    for (const Variant& v : Variants()) {
        SCOPED_TRACE(v.name);
        PaintSrand(1234);
        Doc doc(pic);
        const Bitmap shown = doc.Preview(v.a);
        const Bitmap again = doc.Preview(v.a);
        EXPECT_TRUE(shown == again) << "a preview leaves the sequence alone";
        // Apply mode gets no target bitmap; the result is read from m_bmpDisplay. It follows two
        // previews, so a filter whose previews used up random numbers would write something other
        // than it showed.
        v.a(doc.image, nullptr, &doc.source, pic.GetWidth(), pic.GetHeight(), TRUE);
        EXPECT_TRUE(doc.image.m_bmpDisplay == shown);
    }
}
