#include "panels/gradient_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>

namespace {

// One line as fgets with a 1024-byte buffer reads it: up to 1023 characters,
// the line feed included when it fits.
bool ReadLine(std::FILE* f, std::string& line)
{
    char buf[1024];
    if (!std::fgets(buf, sizeof buf, f))
        return false;
    line.assign(buf);
    return true;
}

// Up to eleven C-locale decimal numbers separated by white space.
int ScanNumbers(const std::string& line, double* out, int max)
{
    std::istringstream in(line);
    in.imbue(std::locale::classic());
    int n = 0;
    while (n < max && in >> out[n])
        ++n;
    return n;
}

} // namespace

std::unique_ptr<Gradient> ReadGradientFile(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return nullptr;
    std::string line;
    if (!ReadLine(f, line)) {
        std::fclose(f);
        return nullptr;
    }
    auto gradient = std::make_unique<Gradient>();
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    gradient->name = line;
    int count = 0;
    if (ReadLine(f, line)) {
        const char* p = line.c_str();
        while (*p == ' ' || *p == '\t')
            ++p;
        long v = std::strtol(p, nullptr, 10);
        count = int(std::clamp<long>(v, 0, 100000));
    }
    for (int i = 0; i < count && ReadLine(f, line); ++i) {
        GradientSegment s;
        double v[11] = {s.left, s.middle, s.right, s.r0, s.g0, s.b0, s.a0, s.r1, s.g1, s.b1, s.a1};
        ScanNumbers(line, v, 11);
        s = GradientSegment{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]};
        gradient->segments.push_back(s);
    }
    std::fclose(f);
    return gradient;
}

void GetSegmentColor(const Gradient& gradient, double t, double* red, double* green, double* blue, double* alpha)
{
    t = std::clamp(t, 0.0, 1.0);
    const auto& segs = gradient.segments;
    if (segs.empty()) {
        *red = *green = *blue = 0.0;
        *alpha = 1.0;
        return;
    }
    // Walk as the chain would; the walk only ever moves one way, so it ends,
    // and a t in a gap or outside every segment takes the last one reached.
    std::size_t i = 0;
    bool clampLeft = false, clampRight = false;
    if (t < segs[0].left) {
        clampLeft = true;
    } else {
        while (i < segs.size() && t > segs[i].right)
            ++i;
        if (i == segs.size()) {
            i = segs.size() - 1;
            clampRight = true;
        } else if (t < segs[i].left) {
            i = i - 1; // a gap: the end of the segment before it
            clampRight = true;
        }
    }
    const GradientSegment& s = segs[i];
    double f;
    if (clampLeft) {
        f = 0.0;
    } else if (clampRight) {
        f = 1.0;
    } else {
        const double len = s.right - s.left;
        double m, p;
        if (len < 1e-5) {
            m = 0.5;
            p = 0.5;
        } else {
            m = (s.middle - s.left) / len;
            p = (t - s.left) / len;
        }
        if (p <= m)
            f = m < 1e-5 ? 0.0 : 0.5 * p / m;
        else
            f = 1.0 - m < 1e-5 ? 1.0 : 0.5 + 0.5 * (p - m) / (1.0 - m);
    }
    *red = s.r0 + (s.r1 - s.r0) * f;
    *green = s.g0 + (s.g1 - s.g0) * f;
    *blue = s.b0 + (s.b1 - s.b0) * f;
    *alpha = s.a0 + (s.a1 - s.a0) * f;
}
