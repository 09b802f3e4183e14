/*
 * Turns gradient lists into text and back. Reading checks the path and the size, loads the whole
 * file into one string and lets ParseGradients walk it line by line; the reader's count of lines
 * left is what exposes a segment count the text cannot satisfy. Writing builds the full text in
 * memory before the atomic writer gets it. Numbers go through from_chars and to_chars, which
 * ignore the locale.
 */
#include "models/gradient_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/atomic_file.h"
#include "platform/char_class.h"
#include "platform/regular_file.h"

namespace {

// Splits bytes into lines at LF; the last line may lack one.
class LineReader {
public:
    // Counts the lines up front so that Remaining() is right before any line is taken: "a\nb"
    // gives 2, "a\n" gives 1, no bytes give 0. Only a view is kept, so the bytes must outlive the
    // reader.
    explicit LineReader(std::string_view bytes) : m_rest(bytes)
    {
        for (char c : bytes)
            m_left += c == '\n';
        if (!bytes.empty() && bytes.back() != '\n')
            ++m_left;
    }
    // The line is a view into the original bytes without its LF. At the end the result is false
    // and line keeps its old value.
    bool Next(std::string_view& line)
    {
        if (m_rest.empty())
            return false;
        --m_left;
        const std::size_t lf = m_rest.find('\n');
        if (lf == std::string_view::npos) {
            line = m_rest;
            m_rest = {};
        } else {
            line = m_rest.substr(0, lf);
            m_rest.remove_prefix(lf + 1);
        }
        return true;
    }
    // Lines still to come (a final line without LF counts).
    std::size_t Remaining() const { return m_left; }

private:
    std::string_view m_rest;
    std::size_t m_left = 0;
};

// The leading decimal integer (blanks skipped, optional sign); 0 when none.
long long LeadingInt(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && IsSpaceC(s[i]))
        ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        neg = s[i++] == '-';
    long long v = 0;
    // Capping at 2^40 after each digit keeps a long run of digits from overflowing: the next step
    // reaches at most ten times that plus 9.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        v = std::min<long long>(v * 10 + (s[i] - '0'), 1LL << 40);
    return neg ? -v : v;
}

// Up to max numbers, each after optional blanks; stops at the first text
// that is not a finite number.
int ScanNumbers(std::string_view s, double* out, int max)
{
    const char* p = s.data();
    const char* end = p + s.size();
    int n = 0;
    while (n < max) {
        while (p < end && IsSpaceC(*p))
            ++p;
        // from_chars takes a minus sign but no plus, so a plus is skipped by hand.
        if (p < end && *p == '+')
            ++p;
        double v;
        const auto r = std::from_chars(p, end, v, std::chars_format::general);
        // Out-of-range numbers, "inf" and "nan" also end the scan. Entries of out from n on stay
        // untouched, which is how the caller's defaults survive.
        if (r.ec != std::errc() || !std::isfinite(v))
            break;
        out[n++] = v;
        p = r.ptr;
    }
    return n;
}

void AppendNumber(std::string& out, double v)
{
    // The largest double has 309 digits before the point; with sign, point and six decimals that
    // is 317 characters, so every finite value fits.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    out.append(buf, r.ec == std::errc() ? r.ptr : buf);
}

} // namespace

GradientList ParseGradients(std::string_view bytes, int maxCount)
{
    GradientList list;
    LineReader reader(bytes);
    std::string_view line;
    while (static_cast<int>(list.size()) < maxCount && reader.Next(line)) {
        auto g = std::make_shared<Gradient>();
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        g->name.assign(line);
        if (!reader.Next(line))
            break; // no count line: the gradient is incomplete
        // A line without leading digits counts as 0 and so leads to the default segment below.
        const long long count = LeadingInt(line);
        // Refuse a count the file cannot hold before making any segment.
        if (count > 0 && static_cast<unsigned long long>(count) > reader.Remaining())
            break;
        // The check above guarantees that each Next in this loop finds a line.
        for (long long i = 0; i < count; ++i) {
            reader.Next(line);
            GradientSegment s;
            // Preloaded with a default segment in file order; a line "0 0.5" replaces the first
            // two values and leaves the other nine.
            double v[11] = {s.left, s.middle, s.right, s.r0, s.g0, s.b0, s.a0, s.r1, s.g1, s.b1, s.a1};
            ScanNumbers(line, v, 11);
            g->segments.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]});
        }
        // A gradient must cover 0..1: without segments it gets the default one.
        if (g->segments.empty())
            g->segments.emplace_back();
        // Added only once complete, so the breaks above drop an unfinished gradient but keep the
        // earlier ones.
        list.push_back(std::move(g));
    }
    return list;
}

std::string FormatGradients(const GradientList& gradients)
{
    std::string out;
    for (const auto& g : gradients) {
        if (!g)
            continue;
        // A line feed inside a name would split it on reading.
        for (char c : g->name)
            out.push_back(c == '\n' || c == '\r' ? ' ' : c);
        out.push_back('\n');
        out += std::to_string(g->Count());
        out.push_back('\n');
        for (const GradientSegment& s : g->segments) {
            const double v[11] = {s.left, s.middle, s.right, s.r0, s.g0, s.b0, s.a0, s.r1, s.g1, s.b1, s.a1};
            for (int i = 0; i < 11; ++i) {
                if (i)
                    out.push_back(' ');
                AppendNumber(out, v[i]);
            }
            out.push_back('\n');
        }
    }
    return out;
}

bool ReadGradientFile(const std::string& path, GradientList& out, int maxCount)
{
    if (!IsRegularFile(path)) // a FIFO would block the open
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg gives -1 on failure, hence the sign test before the cast; the limit is applied before
    // the string is allocated.
    if (size < 0 || static_cast<std::size_t>(size) > kMaxGradientFileBytes)
        return false;
    in.seekg(0, std::ios::beg);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (size > 0 && !in.read(bytes.data(), size))
        return false;
    // Parsed into a list of its own, then appended. An empty file succeeds and adds nothing.
    GradientList read = ParseGradients(bytes, maxCount);
    out.insert(out.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    return true;
}

std::shared_ptr<Gradient> ReadFirstGradient(const std::string& path)
{
    GradientList list;
    // A limit of 1 stops the parsing after the first gradient, though the file is still read
    // whole.
    if (!ReadGradientFile(path, list, 1) || list.empty())
        return nullptr;
    return list.front();
}

bool WriteGradientFile(const std::string& path, const GradientList& gradients)
{
    const std::string text = FormatGradients(gradients);
    return WriteWholeFileAtomic(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}
