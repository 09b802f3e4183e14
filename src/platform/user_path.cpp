#include "platform/user_path.h"

#include <iconv.h>

#include "platform/utf8.h"

namespace {

bool IsUtf8(std::string_view s)
{
    char32_t cp = 0;
    for (std::size_t i = 0; i < s.size();) {
        const int n = Utf8Sequence(s, i, &cp);
        if (n == 0)
            return false;
        i += std::size_t(n);
    }
    return true;
}

// The name read as CP949, appended to out as UTF-8; false when it is not that.
bool AppendCp949(std::string_view name, std::string& out)
{
    iconv_t cd = ::iconv_open("UTF-8", "CP949");
    if (cd == iconv_t(-1))
        return false;
    std::string in(name);
    std::string buf(in.size() * 3 + 4, '\0');
    char* src = in.data();
    std::size_t srcLeft = in.size();
    char* dst = buf.data();
    std::size_t dstLeft = buf.size();
    const std::size_t rc = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    ::iconv_close(cd);
    if (rc == std::size_t(-1) || srcLeft != 0)
        return false; // a byte CP949 has no character for, or a character cut short
    out.append(buf.data(), buf.size() - dstLeft);
    return true;
}

void AppendPart(std::string_view part, std::string& out)
{
    if (IsUtf8(part)) {
        out += part;
        return;
    }
    if (AppendCp949(part, out))
        return;
    for (const char c : part)
        AppendUtf8(out, static_cast<unsigned char>(c)); // Latin-1 is the first 256 code points
}

} // namespace

std::string UserPathShown(std::string_view bytes)
{
    if (IsUtf8(bytes))
        return std::string(bytes);
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = bytes.find('/', start);
        AppendPart(bytes.substr(start, slash == std::string_view::npos ? slash : slash - start), out);
        if (slash == std::string_view::npos)
            break;
        out += '/';
        start = slash + 1;
    }
    return out;
}
