// Shared plumbing of the filter methods of CPaintImage: which bitmap a call
// reads and writes, the processed area, the preview blend through the
// selection mask, the red-green-blue working buffer and a row-band splitter
// for the apply mode.
//
// A filter typically does:
//
//     FilterPass pass = BeginFilterPass(*this, pbmpDst, pbmpSrc, nX, nY, nWidth, nHeight, bApply);
//     if (pass.IsEmpty()) return;
//     ... compute result row i (area row nY + i) in blue-green-red order ...
//     WriteResultRow(pass, i, row);
//
// Point filters can hand a row mapper to ApplyRowMapper, which does all of it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/bitmap.h"
#include "platform/parallel_rows.h"
#include "platform/random.h"
#include "platform/scratch_buffer.h"
#include "platform/wintypes.h"

class CPaintImage;

// Three caller-owned 256-byte tables of the levels filter: red, green, blue.
struct LevelsTables {
    BYTE* pTable[3] = {nullptr, nullptr, nullptr};
};

namespace filters {

// The blend of one channel: filtered value f over base value b with weight a
// (all 0..255). a = 0 gives b, a = 255 gives f; the result never leaves 0..255.
inline int BlendChannel(int b, int f, int a)
{
    const int t = (f - b) * a + 128;
    return b + (((t >> 8) + t) >> 8);
}

// Where the input comes from in apply mode without a floating selection.
enum class ApplyInput {
    Source,  // pbmpSrc (the dialog's copy of the image)
    Display, // m_bmpDisplay itself, filtered in place
};

// What a filter writes of its area in apply mode without a floating selection.
enum class PassWrites {
    Part,  // some pixels may stay as they were
    Whole, // every pixel: shared display pixels are not copied first
};

// One filter call resolved: the bitmap read, the bitmap written and the area.
// The area is in the coordinates of both bitmaps (the window in preview mode,
// the whole floating selection or image in apply mode) and always lies inside
// both of them.
struct FilterPass {
    CPaintImage* pImage = nullptr;
    const Bitmap* pIn = nullptr;
    Bitmap* pOut = nullptr;
    int nX = 0;
    int nY = 0;
    int nWidth = 0;
    int nHeight = 0;
    bool bApply = false;
    bool bBlend = false; // preview with a floating selection
    // The display's pixels as they were, read in place of it when the filter
    // writes all of it afresh (PassWrites::Whole) and others held them too.
    std::shared_ptr<const Bitmap> pKeptInput;

    bool IsEmpty() const { return pIn == nullptr || pOut == nullptr || nWidth <= 0 || nHeight <= 0; }
    // Row nY + i of the input, starting at column nX (3 * nWidth bytes, BGR).
    const BYTE* InRow(int i) const { return pIn->RowPtr(nY + i) + 3 * nX; }
};

// Resolves the contract's modes. Preview: pbmpSrc → pbmpDst over the window
// clipped to both bitmaps. Apply: m_bmpFloat in place while a floating
// selection exists, else the input chosen by `input` → m_bmpDisplay over the
// whole image (a null pbmpSrc reads m_bmpDisplay). Bitmaps that are not
// 24-bit give an empty pass. A filter that writes every pixel of the pass
// (PassWrites::Whole) may find the display's bytes unwritten before it does
// and its input apart from the display.
FilterPass BeginFilterPass(CPaintImage& image, Bitmap* pbmpDst, const Bitmap* pbmpSrc, int nX, int nY, int nWidth,
                           int nHeight, BOOL bApply, ApplyInput input = ApplyInput::Source,
                           PassWrites writes = PassWrites::Part);

// The pass of a filter without a dialog: m_bmpFloat or m_bmpDisplay in place.
FilterPass BeginInPlacePass(CPaintImage& image);

// Writes result row i (area row nY + i, nWidth pixels, BGR) to the output at
// column nX; in a preview with a floating selection the row is first blended
// over m_bmpBase through m_pMask (bgr is modified). Safe to call for distinct
// rows from several threads.
void WriteResultRow(const FilterPass& pass, int i, BYTE* bgr);
// The same from a red-green-blue row; rgb is left unchanged.
void WriteResultRowRgb(const FilterPass& pass, int i, const BYTE* rgb);

// Blends a BGR row over base through one mask byte per pixel.
void BlendRowOverBase(BYTE* bgr, const BYTE* base, const BYTE* mask, int nPixels);

// Copies the w x h pixels at (x, y) of src into a packed buffer, each pixel's
// bytes reversed to red, green, blue when bRgb. The rectangle must lie inside src.
// The buffer is not cleared first: every byte is copied in, in parallel.
ScratchBuffer ReadArea(const Bitmap& src, int x, int y, int w, int h, bool bRgb = true);
// Reads the pass's area (see ReadArea).
ScratchBuffer ReadPassArea(const FilterPass& pass, bool bRgb = true);

// Reverses blue-green-red to red-green-blue (or back) for n pixels.
void SwapRedBlue(const BYTE* in, BYTE* out, int nPixels);

// The random generator of one filter call, seeded as the apply path seeds it
// (a fixed seed, or where the process-wide sequence stands). Apply hands its
// final state back to the process-wide generator, as drawing from it would
// have; a preview leaves that alone, so previews never disturb each other and
// the apply after a preview draws what the preview drew.
class CallRandom {
public:
    // Continues the process-wide sequence.
    explicit CallRandom(bool bApply) : m_gen(GlobalRandom().State()), m_bApply(bApply) {}
    CallRandom(bool bApply, std::uint32_t seed) : m_gen(seed), m_bApply(bApply) {}
    ~CallRandom()
    {
        if (m_bApply)
            GlobalRandom().Seed(m_gen.State());
    }
    CallRandom(const CallRandom&) = delete;
    CallRandom& operator=(const CallRandom&) = delete;

    RandomGenerator& Gen() { return m_gen; }
    int Next() { return m_gen.Next(); }

private:
    RandomGenerator m_gen;
    bool m_bApply;
};

// The shared pool's row splitter; the limit is the pool's.
using ::ParallelRows;
inline void SetFilterThreadLimit(int nThreads) { SetParallelThreadLimit(nThreads); }
inline int FilterThreadCount() { return ParallelThreadCount(); }

// A point filter: maps each row of the area in place (BGR, nPixels pixels),
// then writes it. Rows run in parallel.
using RowMapper = std::function<void(BYTE* bgr, int nPixels)>;
void ApplyRowMapper(const FilterPass& pass, const RowMapper& map);

} // namespace filters
