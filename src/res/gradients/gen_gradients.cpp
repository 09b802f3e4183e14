// Writes the default gradient files into a folder: gen_gradients OUTDIR.
// "aa.gdt" is the file the gradient panel opens; its first gradient is the
// panel's custom gradient until the user picks another.
#include <filesystem>
#include <initializer_list>
#include <iostream>

#include "models/gradient_file.h"

namespace {

// Position runs from 0 to 1 along the gradient, and alpha from 0 for clear to 1 for opaque.
struct Stop {
    double pos;
    COLORREF color;
    double alpha;
};

// Segments between consecutive stops, midpoints halfway; a stop given twice
// at one position makes a hard edge.
std::shared_ptr<Gradient> Make(const char* utf8Name, std::initializer_list<Stop> stops)
{
    auto g = std::make_shared<Gradient>();
    g->SetDisplayName(utf8Name);
    // Points into the initializer list, whose elements live until the call ends.
    const Stop* prev = nullptr;
    for (const Stop& s : stops) {
        // Stops at the same position make no segment, yet prev still moves on, so the next segment
        // starts from the second one's colour. Six stops with 0.5 given twice therefore make four
        // segments, with a jump at 0.5.
        if (prev && s.pos > prev->pos) {
            GradientSegment seg;
            seg.left = prev->pos;
            seg.right = s.pos;
            seg.middle = (seg.left + seg.right) / 2;
            // Channels are scaled from 0..255 to 0..1, so 255 becomes exactly 1.0.
            seg.r0 = GetRValue(prev->color) / 255.0;
            seg.g0 = GetGValue(prev->color) / 255.0;
            seg.b0 = GetBValue(prev->color) / 255.0;
            seg.a0 = prev->alpha;
            seg.r1 = GetRValue(s.color) / 255.0;
            seg.g1 = GetGValue(s.color) / 255.0;
            seg.b1 = GetBValue(s.color) / 255.0;
            seg.a1 = s.alpha;
            g->segments.push_back(seg);
        }
        prev = &s;
    }
    return g;
}

GradientList DefaultSet()
{
    // Every list starts at 0.0 and ends at 1.0 with its stops in rising order, which leaves no
    // part of the range without a segment. The two fades to clear keep the same RGB at both ends,
    // so only the alpha changes along them.
    return {
        Make("무지개", {{0.0, RGB(255, 0, 0), 1}, {0.2, RGB(255, 160, 0), 1}, {0.4, RGB(255, 255, 0), 1},
                        {0.6, RGB(0, 200, 0), 1}, {0.8, RGB(0, 80, 255), 1}, {1.0, RGB(140, 0, 200), 1}}),
        Make("검정 흰색", {{0.0, RGB(0, 0, 0), 1}, {1.0, RGB(255, 255, 255), 1}}),
        Make("노을", {{0.0, RGB(40, 20, 90), 1}, {0.45, RGB(230, 80, 60), 1}, {0.75, RGB(255, 170, 40), 1},
                      {1.0, RGB(255, 240, 150), 1}}),
        Make("바다", {{0.0, RGB(0, 20, 80), 1}, {0.6, RGB(0, 140, 170), 1}, {1.0, RGB(230, 250, 255), 1}}),
        Make("숲", {{0.0, RGB(20, 50, 10), 1}, {0.5, RGB(70, 140, 40), 1}, {1.0, RGB(200, 230, 120), 1}}),
        Make("빨강 투명", {{0.0, RGB(255, 0, 0), 1}, {1.0, RGB(255, 0, 0), 0}}),
        Make("흰색 투명", {{0.0, RGB(255, 255, 255), 1}, {1.0, RGB(255, 255, 255), 0}}),
        Make("금속", {{0.0, RGB(90, 90, 100), 1}, {0.3, RGB(230, 230, 235), 1}, {0.5, RGB(120, 120, 130), 1},
                      {0.5, RGB(60, 60, 70), 1}, {0.8, RGB(200, 200, 210), 1}, {1.0, RGB(110, 110, 120), 1}}),
    };
}

GradientList StripeSet()
{
    // The first list has both ends of each band in one colour, which keeps the band flat, and
    // repeats the position where bands meet. Its eight stops make four segments: blue to 0.25,
    // white to 0.5, blue to 0.75, white to 1.0.
    return {
        Make("파랑 줄무늬", {{0.0, RGB(0, 60, 200), 1}, {0.25, RGB(0, 60, 200), 1}, {0.25, RGB(255, 255, 255), 1},
                             {0.5, RGB(255, 255, 255), 1}, {0.5, RGB(0, 60, 200), 1}, {0.75, RGB(0, 60, 200), 1},
                             {0.75, RGB(255, 255, 255), 1}, {1.0, RGB(255, 255, 255), 1}}),
        Make("파스텔", {{0.0, RGB(255, 200, 210), 1}, {0.33, RGB(255, 245, 200), 1}, {0.66, RGB(200, 240, 220), 1},
                        {1.0, RGB(200, 210, 255), 1}}),
        Make("불꽃", {{0.0, RGB(255, 255, 200), 1}, {0.3, RGB(255, 200, 0), 1}, {0.7, RGB(230, 40, 0), 1},
                      {1.0, RGB(80, 0, 0), 0}}),
    };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: gen_gradients OUTDIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Both sets are built in full before any file is written.
    const std::pair<const char*, GradientList> files[] = {{"aa.gdt", DefaultSet()}, {"Stripes.gdt", StripeSet()}};
    for (const auto& [name, list] : files) {
        const std::string path = (dir / name).string();
        // The first failure ends the run with 1, and a file already written stays in place.
        if (!WriteGradientFile(path, list)) {
            std::cerr << "gen_gradients: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
