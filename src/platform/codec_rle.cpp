// The byte run-length code CUT and WPG rows share: a count byte with the top
// bit set repeats the next byte, without it copies that many bytes.
#include "platform/codecs_internal.h"

namespace codec {

void EncodeByteRuns(const std::uint8_t* s, int n, std::vector<std::uint8_t>& out)
{
    int x = 0;
    while (x < n) {
        int run = 1;
        while (x + run < n && run < 127 && s[x + run] == s[x])
            ++run;
        if (run >= 3) {
            out.push_back(std::uint8_t(0x80 | run));
            out.push_back(s[x]);
            x += run;
            continue;
        }
        // Literal bytes up to the next run of three.
        int lit = 0;
        while (x + lit < n && lit < 127) {
            if (x + lit + 2 < n && s[x + lit] == s[x + lit + 1] && s[x + lit] == s[x + lit + 2])
                break;
            ++lit;
        }
        out.push_back(std::uint8_t(lit));
        out.insert(out.end(), s + x, s + x + lit);
        x += lit;
    }
}

} // namespace codec
