/*
 * Converts names between CP949 and UTF-8 with iconv; both directions share one loop that replaces
 * what cannot be converted by '?' and carries on after it.
 */
#include "platform/code_page.h"

#include <iconv.h>

#include <cerrno>

namespace {

std::string Convert(std::string_view in, const char* to, const char* from, bool fromUtf8)
{
    // Plain ASCII is the same in both.
    bool ascii = true;
    for (char c : in)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return std::string(in);
    iconv_t cd = iconv_open(to, from);
    // Without a converter for the pair the text is returned unchanged.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string(in);
    std::string out;
    // A first guess, 36 bytes for 10 of input; the loop doubles it when iconv reports E2BIG.
    out.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    std::size_t used = 0;
    while (srcLeft > 0) {
        char* dst = out.data() + used;
        std::size_t dstLeft = out.size() - used;
        const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // iconv advances the source and the output even when it stops with an error, so what was
        // converted before that point is kept and the next round resumes there.
        used = out.size() - dstLeft;
        if (r != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else {
            // An invalid or cut-off sequence: one '?' for its first byte.
            if (out.size() - used < 1)
                out.resize(out.size() * 2);
            out[used++] = '?';
            ++src;
            --srcLeft;
            // The rest of a UTF-8 sequence goes with its first byte.
            while (fromUtf8 && srcLeft > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80) {
                ++src;
                --srcLeft;
            }
        }
    }
    iconv_close(cd);
    out.resize(used);
    return out;
}

} // namespace

std::string Cp949ToUtf8(std::string_view cp949) { return Convert(cp949, "UTF-8", "CP949", false); }

std::string Utf8ToCp949(std::string_view utf8) { return Convert(utf8, "CP949", "UTF-8", true); }
