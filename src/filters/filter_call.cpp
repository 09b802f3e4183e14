/*
 * Sets up the input view that a filter reads its pixels from, and supplies the random helpers: a
 * seed from the clock and a jump ahead in the generator's sequence.
 */
#include "filters/filter_call.h"

#include "filters/preview_seed.h"
#include "platform/clock.h"

namespace filters {

FilterCall::FilterCall(CPaintImage& image, Bitmap* dst, Bitmap* src, int x, int y, int w, int h, BOOL apply,
                       filters::ApplyInput applyInput, Input input)
    : m_pass(filters::BeginFilterPass(image, dst, src, x, y, w, h, apply, applyInput))
{
    // An empty pass leaves m_in null, so Valid() is false and the row accessors must not be used.
    if (m_pass.IsEmpty())
        return;
    const Bitmap& in = *m_pass.pIn;
    m_inW = in.GetWidth();
    m_inH = in.GetHeight();
    m_inStride = in.GetBytesPerLine();
    // Writing in place would change neighbours that later rows still read, so the input is copied
    // first. m_in then points into m_copy, which must stay untouched from here on.
    if (m_pass.pIn == m_pass.pOut && input == Input::Stable) {
        m_copy.assign(in.Data(), in.Data() + in.DataSize());
        m_in = m_copy.data();
    } else {
        m_in = in.Data();
    }
}

void FilterCall::WriteRowUnblended(int r, const std::uint8_t* bgr) const
{
    // Clipped to the bitmap: a row outside it writes nothing, which is all a
    // failure could mean.
    (void)m_pass.pOut->PutRowCol(bgr, m_pass.nY + r, m_pass.nX, 3 * m_pass.nWidth);
}

std::uint32_t AdvanceRandomState(std::uint32_t state, std::uint64_t steps)
{
    // Compose x -> a*x + c with itself by squaring (mod 2^32).
    std::uint32_t a = 214013u, c = 2531011u;
    // Starts as the identity step, so 0 steps return the state unchanged. For 3 steps (binary 11)
    // the single step and the squared double step are both applied.
    std::uint32_t accA = 1u, accC = 0u;
    while (steps) {
        if (steps & 1u) {
            accA = accA * a;
            accC = accC * a + c;
        }
        // c needs the old a, so it is updated before a is squared.
        c = c * (a + 1u);
        a = a * a;
        steps >>= 1;
    }
    return accA * state + accC;
}

std::uint32_t ClockSeed()
{
    if (const std::optional<std::uint32_t> pinned = PinnedClockSeed())
        return *pinned;
    // Whole seconds: two calls within the same second get the same seed.
    return static_cast<std::uint32_t>(AppClock().UnixTimeMs() / 1000);
}

} // namespace filters
