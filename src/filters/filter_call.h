// Shared pieces of the neighbourhood, geometric, relief, random and camera
// filters: a view of the whole input on top of the filter pass, the random
// helpers and the selective mean shared by speck removal and the camera
// enhancement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "filters/filter_support.h"
#include "image/paint_image.h"
#include "platform/clamp_byte.h"
#include "platform/random.h"

#include "image/global_colors.h"

namespace filters {

// One filter call on top of the contract's pass: the whole input of the
// mode (kept as a copy when the pass writes where it reads, so neighbours are
// read before any row is written), the computed area, and the row writer.
class FilterCall {
public:
    enum class Input { Stable, RowByRow };
    // RowByRow: the filter reads each area row only before writing that same
    // row, so an in-place pass needs no copy.
    FilterCall(CPaintImage& image, Bitmap* dst, Bitmap* src, int x, int y, int w, int h, BOOL apply,
               filters::ApplyInput applyInput = filters::ApplyInput::Source, Input input = Input::Stable);

    bool Valid() const { return !m_pass.IsEmpty() && m_in != nullptr; }
    bool Apply() const { return m_pass.bApply; }

    // The whole input (image or floating selection), packed BGR rows.
    int InWidth() const { return m_inW; }
    int InHeight() const { return m_inH; }
    std::ptrdiff_t InStride() const { return m_inStride; }
    const std::uint8_t* InRow(int y) const { return m_in + y * m_inStride; }

    // The computed area, in input coordinates.
    int AreaX() const { return m_pass.nX; }
    int AreaY() const { return m_pass.nY; }
    int AreaWidth() const { return m_pass.nWidth; }
    int AreaHeight() const { return m_pass.nHeight; }
    const std::uint8_t* AreaRow(int r) const { return InRow(m_pass.nY + r) + 3 * m_pass.nX; }

    // Writes area row r (AreaWidth() BGR pixels) through the contract's
    // writer (preview blend included); bgr may be changed. Thread-safe for
    // distinct rows.
    void WriteRow(int r, std::uint8_t* bgr) const { filters::WriteResultRow(m_pass, r, bgr); }
    // The same without the preview blend (filters that show no selection).
    void WriteRowUnblended(int r, const std::uint8_t* bgr) const;

private:
    filters::FilterPass m_pass;
    std::vector<std::uint8_t> m_copy;
    const std::uint8_t* m_in = nullptr;
    std::ptrdiff_t m_inStride = 0;
    int m_inW = 0, m_inH = 0;
};


// The generator state after `steps` draws from `state` (jump-ahead of the
// platform generator's recurrence), so row bands can draw their own part of
// one sequence.
std::uint32_t AdvanceRandomState(std::uint32_t state, std::uint64_t steps);

// The normal deviate of the noise and fibre filters, from any generator.
template <class Gen> double GaussFrom(Gen& gen)
{
    int sum = 0;
    for (int i = 0; i < 4; ++i)
        sum += gen.Next() & 0x7FFF;
    return sum * 5.28596089837e-5 - 3.46410161514;
}

// Seed of the time-seeded filters: the application clock's time in seconds.
std::uint32_t ClockSeed();


} // namespace filters

namespace filters {

// Weights of the selective Gaussian mean (speck removal and the camera
// enhancement's blur): n x n doubles indexed [a * n + b]; n = amount / 10 + 1.
std::vector<double> SelectiveWeights(int nAmount, int& n);

// The selective mean of pixel (x, y) of a w x h plane of 3-byte pixels: per
// channel, the weighted mean of the neighbours within n - 1 whose value differs
// from the centre by at most nMax; the centre's own value when none weigh.
void SelectiveMean(const std::uint8_t* plane, std::ptrdiff_t stride, int w, int h, int x, int y, int n,
                   const double* weights, int nMax, std::uint8_t out[3]);

} // namespace filters
