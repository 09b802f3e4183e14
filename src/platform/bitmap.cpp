/*
 * Holds pictures as rows of packed pixels, with a palette at up to 8 bits, and copies, converts
 * and compares them. Pixel memory comes through PixelAllocator: small blocks from the heap, large
 * ones from mappings that may be kept for reuse. Several bitmaps can hold one buffer: Share and
 * SharePixels flag both sides, and TakeOwnPixels ends the sharing before a write. m_ptr and
 * m_shared have to stay in step with m_pixels, which is mostly the work of AdoptPixels. Trim and
 * GrayScale build their result apart and move it in, so a failure there leaves the old picture.
 */
#include "platform/bitmap.h"

#include "platform/string_table.h"
#include "string_ids.h"

#include "platform/kept_blocks.h"
#include "platform/parallel_rows.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>
#include <sys/mman.h>

namespace {

constexpr std::size_t kHuge = PixelAllocator<std::uint8_t>::kHuge;

// Rounds up to whole huge pages: two and a half become three, and an exact multiple stays as it
// is.
std::size_t WholeHugePages(std::size_t bytes) { return (bytes + kHuge - 1) / kHuge * kHuge; }

// Advice only: failure is harmless. The last, part-filled huge page takes
// small pages, or writing the last rows would map all of it.
void AdviseHugePages(void* p, std::size_t bytes) noexcept
{
    // whole is rounded down and rounded is rounded up, so they differ by one huge page, or not at
    // all when bytes is an exact multiple.
    const std::size_t whole = bytes / kHuge * kHuge, rounded = WholeHugePages(bytes);
    ::madvise(p, whole, MADV_HUGEPAGE);
    if (rounded > whole)
        ::madvise(static_cast<char*>(p) + whole, rounded - whole, MADV_NOHUGEPAGE);
}

// A picture's block in a mapping of its own, whatever size the allocator
// keeps in its heap: its memory goes back to the system when the picture
// goes, or is kept for the next picture of its size among the kept blocks,
// which a refused allocation gets back; and the heap stays for short-lived
// buffers.
void* MapPixelBlock(std::size_t bytes) noexcept
{
    // Rounding up adds less than one huge page and the spare for alignment adds another; a size
    // this close to the limit would wrap round to a small mapping.
    if (bytes > ~std::size_t(0) - 2 * kHuge)
        return nullptr;
    const std::size_t rounded = WholeHugePages(bytes);
    // One huge page more than asked for, to cut an aligned block out of.
    const auto map = [&] {
        return ::mmap(nullptr, rounded + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    };
    void* mapped = map();
    // The kept blocks are given back only once the system has refused, and a second try is worth
    // making only if that freed something.
    if (mapped == MAP_FAILED && GiveBackKeptBlocks() > 0)
        mapped = map();
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto at = reinterpret_cast<std::uintptr_t>(mapped);
    // mmap aligns to small pages only, so the block starts at the next huge page boundary and both
    // ends are cut off. If the mapping begins a quarter into a huge page, three quarters go at the
    // front and one quarter at the back. If it is aligned already, nothing goes at the front and a
    // whole huge page at the back.
    const std::uintptr_t start = (at + kHuge - 1) / kHuge * kHuge;
    if (start > at)
        ::munmap(mapped, start - at);
    ::munmap(reinterpret_cast<void*>(start + rounded), at + kHuge - start);
    void* p = reinterpret_cast<void*>(start);
    AdviseHugePages(p, bytes);
    return p;
}

// Takes the rounded size, not the bytes asked for, because MapPixelBlock leaves whole huge pages
// mapped.
void UnmapPixelBlock(void* p, std::size_t rounded) noexcept { ::munmap(p, rounded); }

// Recently freed picture blocks, up to two of a size: the next step's
// result is most often the size of the last one's, and a block kept mapped
// saves faulting in and clearing every page of it again. Kept blocks,
// under their bound, and given back when memory is refused.
constexpr int kKeptPictures = 4;
constexpr int kKeptOfOneSize = 2;

KeptBlock* KeptPictures()
{
    // Never destroyed: pictures may be freed after static objects are gone.
    static KeptBlock* blocks = new KeptBlock[kKeptPictures]{
        // One entry stands here for each slot, so a change of kKeptPictures needs a change here
        // too. Each slot gets UnmapPixelBlock because its block comes from mmap and not from the
        // heap.
        KeptBlock(KeptBlock::Pages::Plain, UnmapPixelBlock), KeptBlock(KeptBlock::Pages::Plain, UnmapPixelBlock),
        KeptBlock(KeptBlock::Pages::Plain, UnmapPixelBlock), KeptBlock(KeptBlock::Pages::Plain, UnmapPixelBlock)};
    return blocks;
}

// Asks each slot for a block of exactly this rounded size. Pictures whose byte counts differ
// slightly can therefore reuse each other's memory, and the caller must not expect the block to be
// zeroed.
void* TakeKeptPicture(std::size_t rounded) noexcept
{
    for (int i = 0; i < kKeptPictures; ++i)
        if (void* p = KeptPictures()[i].TakeExactly(rounded))
            return p;
    return nullptr;
}

// Takes over a mapped block and leaves it in exactly one place: a slot, or unmapped. Counting the
// blocks of this size and storing the new one are separate steps, so another thread may fill a
// slot in between; KeepIfEmpty then refuses and the block is simply unmapped.
void KeepOrUnmap(void* p, std::size_t rounded) noexcept
{
    static std::atomic<unsigned> s_nextOut{0};
    KeptBlock* const blocks = KeptPictures();
    int same = 0;
    for (int i = 0; i < kKeptPictures; ++i)
        same += blocks[i].Capacity() == rounded;
    if (same < kKeptOfOneSize) {
        for (int i = 0; i < kKeptPictures; ++i)
            if (blocks[i].KeepIfEmpty(p, rounded))
                return;
        // All taken: the one next in turn makes room.
        KeptBlock& out = blocks[s_nextOut.fetch_add(1) % kKeptPictures];
        // The slot is emptied first since KeepIfEmpty takes nothing into a full one. The counter
        // moves on with each eviction, so the slots make room in the order 0, 1, 2, 3 and then 0
        // again.
        out.Drop();
        if (out.KeepIfEmpty(p, rounded))
            return;
    }
    ::munmap(p, rounded);
}

} // namespace

// Unlike MapPixelBlock this takes heap memory, so the block is released with std::free and must
// never reach munmap. The size is rounded up because aligned_alloc expects a multiple of the
// alignment; the first test keeps that rounding from overflowing.
void* AllocateHugeAdvised(std::size_t bytes) noexcept
{
    if (bytes > ~std::size_t(0) - kHuge)
        return nullptr;
    void* p = std::aligned_alloc(kHuge, WholeHugePages(bytes));
    if (!p && GiveBackKeptBlocks() > 0)
        p = std::aligned_alloc(kHuge, WholeHugePages(bytes));
    if (p)
        AdviseHugePages(p, bytes);
    return p;
}

template <class T>
T* PixelAllocator<T>::allocate(std::size_t n)
{
    const std::size_t bytes = n * sizeof(T);
    // Nothing in a block tells where it came from, so deallocate repeats this very test on the
    // same count. Change both together, or heap memory would be unmapped and mappings passed to
    // operator delete. A block of exactly four huge pages is already a mapped one.
    if (bytes < 4 * kHuge)
        return static_cast<T*>(::operator new(bytes));
    void* p = TakeKeptPicture(WholeHugePages(bytes));
    if (!p)
        p = MapPixelBlock(bytes);
    if (!p)
        throw std::bad_alloc();
    return static_cast<T*>(p);
}

template <class T>
void PixelAllocator<T>::deallocate(T* p, std::size_t n) noexcept
{
    // A container returns the count it allocated with, so this gives the same byte size and the
    // same rounded size as in allocate.
    const std::size_t bytes = n * sizeof(T);
    if (bytes < 4 * kHuge)
        ::operator delete(p);
    else
        KeepOrUnmap(p, WholeHugePages(bytes));
}

// The member templates are defined in this source file, so the element types used elsewhere must
// be instantiated here; a new one needs its own line.
template struct PixelAllocator<std::uint8_t>;
template struct PixelAllocator<std::int16_t>;

namespace {
bool ValidDepth(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Finds the entry with the smallest squared RGB distance. On a tie the lower index wins, and an
// empty palette gives 0. With black and white entries, grey 127 is 48387 from black and 49152 from
// white, so it becomes black.
int NearestEntry(const std::vector<RGBQUAD>& palette, COLORREF color)
{
    int best = 0;
    long bestDist = -1;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        long dr = long(palette[i].rgbRed) - GetRValue(color);
        long dg = long(palette[i].rgbGreen) - GetGValue(color);
        long db = long(palette[i].rgbBlue) - GetBValue(color);
        long d = dr * dr + dg * dg + db * db;
        if (bestDist < 0 || d < bestDist) {
            bestDist = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}
} // namespace

int Bitmap::Create(int width, int height, int bits, const RGBQUAD* palette, int paletteCount)
{
    return Make(width, height, bits, palette, paletteCount, true);
}

int Bitmap::CreateUnwritten(int width, int height, int bits, const RGBQUAD* palette, int paletteCount)
{
    return Make(width, height, bits, palette, paletteCount, false);
}

// Everything that can fail comes before the first change to the object, so after an error the
// bitmap still has its old pixels, palette and size. Resolution and file name are not touched in
// either case.
int Bitmap::Make(int width, int height, int bits, const RGBQUAD* palette, int paletteCount, bool clear)
{
    if (width <= 0 || height <= 0 || !ValidDepth(bits))
        return BITMAP_ERROR_INV_PARAMETER;
    // Multiplied in 64 bits, as two valid int sides can overflow an int product.
    if (std::int64_t(width) * height > kMaxPixels)
        return BITMAP_ERROR_TOO_LARGE;
    // Rows are rounded up to whole bytes and not padded further: 5 pixels of 24 bits take 15
    // bytes, 10 pixels of 1 bit take 2. Trim relies on this when it copies a full output row.
    const int stride = static_cast<int>((std::int64_t(width) * bits + 7) / 8);
    try {
        const std::size_t bytes = std::size_t(stride) * height;
        // Sized without a value, the allocator leaves the bytes as they come.
        auto data = clear ? std::make_shared<PixelBytes>(bytes, 0) : std::make_shared<PixelBytes>(bytes);
        std::vector<RGBQUAD> pal;
        if (bits <= 8) {
            // The palette always has every entry the depth can address, so a stored index finds
            // one. A longer palette passed in is cut, and a shorter one leaves the rest at their
            // initial value.
            const int entries = 1 << bits;
            pal.resize(entries);
            if (palette && paletteCount > 0) {
                std::copy(palette, palette + std::min(paletteCount, entries), pal.begin());
            } else {
                for (int i = 0; i < entries; ++i) {
                    // Spreads the greys evenly from 0 to 255: 4 bits give steps of 17, 1 bit gives
                    // black and white, and at 8 bits each index equals its grey value.
                    BYTE v = static_cast<BYTE>(i * 255 / (entries - 1));
                    pal[i] = RGBQUAD{v, v, v, 0};
                }
            }
        }
        // From here on nothing can throw, so pixels, palette and sizes change as one.
        AdoptPixels(std::move(data));
        m_palette.swap(pal);
    } catch (const std::bad_alloc&) {
        return BITMAP_ERROR_NO_MEMORY;
    }
    m_width = width;
    m_height = height;
    m_bits = bits;
    m_stride = stride;
    return BITMAP_SUCCESS;
}

// Gives up only this bitmap's hold on the pixels; others sharing the buffer keep it. Depth,
// resolution and file name stay.
void Bitmap::Free()
{
    AdoptPixels(nullptr);
    m_palette.clear();
    m_width = m_height = m_stride = 0;
}

std::uint8_t* Bitmap::RowPtr(int row)
{
    if (row < 0 || row >= m_height)
        return nullptr;
    // Widened before multiplying, because the offset into a large picture may not fit an int.
    return Data() + std::size_t(row) * m_stride;
}

const std::uint8_t* Bitmap::RowPtr(int row) const
{
    if (row < 0 || row >= m_height)
        return nullptr;
    return Data() + std::size_t(row) * m_stride;
}

namespace {
std::atomic<long> s_unsharedInBands{0};
} // namespace

// Stores the pointer before it clears the flag, both with release, so a thread that reads the flag
// as clear with acquire also sees the new pointer. The flag always ends up clear: a caller that
// adopts a buffer others still hold must set it again afterwards.
void Bitmap::AdoptPixels(std::shared_ptr<PixelBytes> pixels) noexcept
{
    m_pixels = std::move(pixels);
    m_ptr.store(m_pixels ? m_pixels->data() : nullptr, std::memory_order_release);
    m_shared.store(false, std::memory_order_release);
}

// Ends sharing before a write. With copy false the new buffer has unspecified contents, which
// suits only a caller that overwrites all of it. If memory runs out the exception leaves the
// bitmap sharing as before.
void Bitmap::TakeOwnPixels(bool copy)
{
    // One lock for all bitmaps: only the first write after a Share comes
    // here, and inside a band every other band waits for the one copy.
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    // Looked at again under the lock: another thread may have made the copy while this one waited,
    // and a second copy would throw away what was written since.
    if (!m_shared.load(std::memory_order_relaxed))
        return;
    // The flag only says that the buffer was shared at some time. When the other holders have
    // gone, this one keeps the buffer and just clears the flag. If A and B share and A copies, B
    // finds itself alone at its own first write.
    if (m_pixels && m_pixels.use_count() > 1) {
        if (InParallelRows())
            ++s_unsharedInBands;
        auto own = std::make_shared<PixelBytes>(m_pixels->size());
        if (copy)
            std::memcpy(own->data(), m_pixels->data(), own->size());
        AdoptPixels(std::move(own));
        return;
    }
    m_shared.store(false, std::memory_order_release);
}

// Copies size, depth, stride and resolution but no palette, name or pixels. It cannot fail, so
// callers run it last.
void Bitmap::TakeShapeOf(const Bitmap& other) noexcept
{
    m_width = other.m_width;
    m_height = other.m_height;
    m_bits = other.m_bits;
    m_stride = other.m_stride;
    m_xRes = other.m_xRes;
    m_yRes = other.m_yRes;
}

long Bitmap::UnsharedInParallelRows() { return s_unsharedInBands.load(); }

void Bitmap::Share(const Bitmap& other)
{
    if (this == &other)
        return;
    // Colours and name into what is held where they fit (as when the base
    // shares the display again), so that asks for no memory; else copies
    // made first, so that running short changes nothing.
    if (m_palette.size() == other.m_palette.size() && m_fileName.capacity() >= other.m_fileName.size()) {
        std::copy(other.m_palette.begin(), other.m_palette.end(), m_palette.begin());
        m_fileName.assign(other.m_fileName);
    } else {
        std::vector<RGBQUAD> palette = other.m_palette;
        std::string fileName = other.m_fileName;
        m_palette.swap(palette);
        m_fileName.swap(fileName);
    }
    m_pixels = other.m_pixels;
    m_ptr.store(other.m_ptr.load(std::memory_order_relaxed), std::memory_order_release);
    // Both sides need the flag, because a write through either one would otherwise show in the
    // other. A source without pixels leaves both flags as they should be for an empty bitmap.
    const bool shared = m_pixels != nullptr;
    m_shared.store(shared, std::memory_order_release);
    if (shared)
        other.m_shared.store(true, std::memory_order_release);
    TakeShapeOf(other);
}

// Exchanges the buffers without copying a pixel. Palettes, names and resolutions stay where they
// are, which is why size and depth must match; on a mismatch nothing changes.
bool Bitmap::SwapPixels(Bitmap& other) noexcept
{
    if (m_width != other.m_width || m_height != other.m_height || m_bits != other.m_bits)
        return false;
    std::shared_ptr<PixelBytes> mine = std::move(m_pixels);
    // The flags belong to the buffers and travel with them. They are read first because
    // AdoptPixels clears the flag of the bitmap it works on.
    const bool mineShared = m_shared.load(std::memory_order_acquire);
    const bool theirsShared = other.m_shared.load(std::memory_order_acquire);
    AdoptPixels(std::move(other.m_pixels));
    m_shared.store(theirsShared, std::memory_order_release);
    other.AdoptPixels(std::move(mine));
    other.m_shared.store(mineShared, std::memory_order_release);
    return true;
}

// A form of Share that needs no memory and so cannot fail halfway: the palettes must have equal
// length to be copied in place. This bitmap keeps its own name and resolution, and a refusal
// changes nothing.
bool Bitmap::SharePixels(const Bitmap& other) noexcept
{
    if (this == &other)
        return true;
    if (!other.m_pixels || m_width != other.m_width || m_height != other.m_height || m_bits != other.m_bits
        || m_palette.size() != other.m_palette.size())
        return false;
    std::copy(other.m_palette.begin(), other.m_palette.end(), m_palette.begin());
    m_pixels = other.m_pixels;
    m_ptr.store(other.m_ptr.load(std::memory_order_relaxed), std::memory_order_release);
    m_shared.store(true, std::memory_order_release);
    other.m_shared.store(true, std::memory_order_release);
    return true;
}

// Compares the buffers held, not their contents: equal copies give false, and so do two empty
// bitmaps.
bool Bitmap::SharesPixelsWith(const Bitmap& other) const
{
    return m_pixels && m_pixels == other.m_pixels;
}

Bitmap::Bitmap(Bitmap&& other) noexcept
    : m_width(std::exchange(other.m_width, 0)), m_height(std::exchange(other.m_height, 0)), m_bits(other.m_bits),
      m_stride(std::exchange(other.m_stride, 0)), m_xRes(other.m_xRes), m_yRes(other.m_yRes),
      m_palette(std::move(other.m_palette)), m_fileName(std::move(other.m_fileName))
{
    AdoptPixels(std::move(other.m_pixels));
    // The flag is carried over before the source is emptied, since that clears it. Without it a
    // write here would reach whoever else still holds the buffer.
    m_shared.store(other.m_shared.load(std::memory_order_acquire), std::memory_order_release);
    other.AdoptPixels(nullptr);
}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept
{
    if (this == &other)
        return *this;
    const bool shared = other.m_shared.load(std::memory_order_acquire);
    AdoptPixels(std::move(other.m_pixels));
    // Has to follow AdoptPixels, which has just cleared the flag.
    m_shared.store(shared, std::memory_order_release);
    other.AdoptPixels(nullptr);
    m_palette = std::move(other.m_palette);
    m_fileName = std::move(other.m_fileName);
    m_width = std::exchange(other.m_width, 0);
    m_height = std::exchange(other.m_height, 0);
    m_stride = std::exchange(other.m_stride, 0);
    m_bits = other.m_bits;
    m_xRes = other.m_xRes;
    m_yRes = other.m_yRes;
    return *this;
}

int Bitmap::GetRow(std::uint8_t* buf, int row, int bytes) const
{
    return GetRowCol(buf, row, 0, bytes);
}

int Bitmap::PutRow(const std::uint8_t* buf, int row, int bytes)
{
    return PutRowCol(buf, row, 0, bytes);
}

// col counts pixels while bytes counts bytes, and the copy stops at the end of the row. At 24 bits
// and width 10, starting at column 8 leaves 30 - 24 = 6 bytes, so a request for 12 returns 6.
// Depths below 8 are refused because their columns need not start on a byte.
int Bitmap::GetRowCol(std::uint8_t* buf, int row, int col, int bytes) const
{
    if (!IsAllocated())
        return BITMAP_ERROR_NO_BITMAP;
    if (!buf || row < 0 || row >= m_height || col < 0 || col >= m_width || bytes < 0 || m_bits < 8)
        return BITMAP_ERROR_INV_PARAMETER;
    const int offset = col * (m_bits / 8);
    const int n = std::min(bytes, m_stride - offset);
    std::memcpy(buf, RowPtr(row) + offset, std::size_t(n));
    return n;
}

int Bitmap::PutRowCol(const std::uint8_t* buf, int row, int col, int bytes)
{
    if (!IsAllocated())
        return BITMAP_ERROR_NO_BITMAP;
    if (!buf || row < 0 || row >= m_height || col < 0 || col >= m_width || bytes < 0 || m_bits < 8)
        return BITMAP_ERROR_INV_PARAMETER;
    const int offset = col * (m_bits / 8);
    // Cut at the row's end like the read, since any bytes beyond it would land in the next row.
    const int n = std::min(bytes, m_stride - offset);
    std::memcpy(RowPtr(row) + offset, buf, std::size_t(n));
    return n;
}

// Returns 0, which is black, for a position outside the picture, so a caller that must tell the
// two apart checks the range itself.
COLORREF Bitmap::GetPixelColor(int row, int col) const
{
    if (row < 0 || row >= m_height || col < 0 || col >= m_width)
        return 0;
    const std::uint8_t* p = RowPtr(row);
    switch (m_bits) {
    case 24:
    case 32: {
        // Pixels are stored blue first, the reverse of the order RGB takes.
        const std::uint8_t* px = p + col * (m_bits / 8);
        return RGB(px[2], px[1], px[0]);
    }
    case 16: {
        // 5-5-5, little endian, as a 16-bit DIB stores it.
        unsigned v = p[col * 2] | (p[col * 2 + 1] << 8);
        // Scales 5 bits to 8 so that full intensity stays full: 31 becomes 255 and 16 becomes 131.
        int r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        return RGB(r * 255 / 31, g * 255 / 31, b * 255 / 31);
    }
    default: {
        // Packed pixels run from the high bits down: the even column of a 4-bit pair is in the
        // upper half, and the first of eight 1-bit pixels is bit 7.
        int index = 0;
        if (m_bits == 8)
            index = p[col];
        else if (m_bits == 4)
            index = (col & 1) ? (p[col / 2] & 0x0F) : (p[col / 2] >> 4);
        else
            index = (p[col / 8] >> (7 - (col & 7))) & 1;
        if (index >= static_cast<int>(m_palette.size()))
            return 0;
        const RGBQUAD& q = m_palette[index];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    }
}

// Stores the closest colour the depth can hold and ignores positions outside the picture. At 32
// bits the fourth byte is left as it was.
void Bitmap::PutPixelColor(int row, int col, COLORREF color)
{
    if (row < 0 || row >= m_height || col < 0 || col >= m_width)
        return;
    std::uint8_t* p = RowPtr(row);
    switch (m_bits) {
    case 24:
    case 32: {
        std::uint8_t* px = p + col * (m_bits / 8);
        px[0] = GetBValue(color);
        px[1] = GetGValue(color);
        px[2] = GetRValue(color);
        return;
    }
    case 16: {
        // Drops the low three bits of each channel, so a value need not read back the same: 200 is
        // stored as 25, which GetPixelColor returns as 205.
        unsigned v = ((GetRValue(color) >> 3) << 10) | ((GetGValue(color) >> 3) << 5) | (GetBValue(color) >> 3);
        p[col * 2] = static_cast<std::uint8_t>(v & 0xFF);
        p[col * 2 + 1] = static_cast<std::uint8_t>(v >> 8);
        return;
    }
    default: {
        // This searches the whole palette for each pixel, so code that sets many pixels to one
        // colour should find the index once, or copy rows as Fill does.
        const int index = NearestEntry(m_palette, color);
        if (m_bits == 8) {
            p[col] = static_cast<std::uint8_t>(index);
        } else if (m_bits == 4) {
            std::uint8_t& b = p[col / 2];
            // Two pixels share the byte, so the neighbour's half is kept.
            b = (col & 1) ? static_cast<std::uint8_t>((b & 0xF0) | index)
                          : static_cast<std::uint8_t>((b & 0x0F) | (index << 4));
        } else {
            std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (col & 7));
            std::uint8_t& b = p[col / 8];
            b = index ? (b | mask) : (b & ~mask);
        }
        return;
    }
    }
}

Bitmap::Bitmap(const Bitmap& other)
    : m_width(other.m_width), m_height(other.m_height), m_bits(other.m_bits), m_stride(other.m_stride),
      m_xRes(other.m_xRes), m_yRes(other.m_yRes), m_palette(other.m_palette), m_fileName(other.m_fileName)
{
    if (other.m_pixels) {
        // A copy gets its own buffer even when other is sharing its pixels; only Share and
        // SharePixels join two bitmaps.
        auto own = std::make_shared<PixelBytes>(other.m_pixels->size());
        if (!own->empty())
            std::memcpy(own->data(), other.m_pixels->data(), own->size());
        AdoptPixels(std::move(own));
    }
}

Bitmap& Bitmap::operator=(const Bitmap& other)
{
    if (this == &other)
        return *this;
    const std::size_t bytes = other.m_pixels ? other.m_pixels->size() : 0;
    // The held buffer may be overwritten only if nobody else can be using it and it is large
    // enough; otherwise a full copy is made and moved in.
    const bool own = m_pixels && !m_shared.load(std::memory_order_acquire);
    if (!own || bytes > m_pixels->capacity()) {
        Bitmap copy(other); // nothing changes unless the whole copy is had
        return *this = std::move(copy);
    }
    // Into the pixels already held, as the vector's own assignment does.
    std::vector<RGBQUAD> palette = other.m_palette;
    std::string fileName = other.m_fileName;
    // The palette and name were copied first because they can throw. This resize stays within the
    // capacity checked above, so it neither allocates nor moves the data.
    m_pixels->resize(bytes);
    if (bytes > 0)
        std::memcpy(m_pixels->data(), other.m_pixels->data(), bytes);
    m_ptr.store(m_pixels->data(), std::memory_order_release);
    m_palette.swap(palette);
    m_fileName.swap(fileName);
    TakeShapeOf(other);
    return *this;
}

// Assignment with its exception turned into a code. After BITMAP_ERROR_NO_MEMORY this bitmap is
// empty, although the assignment alone would have kept the old picture.
int Bitmap::Copy(const Bitmap& src)
{
    if (this == &src)
        return BITMAP_SUCCESS;
    try {
        *this = src;
    } catch (const std::bad_alloc&) {
        Free();
        return BITMAP_ERROR_NO_MEMORY;
    }
    return BITMAP_SUCCESS;
}

int Bitmap::Fill(COLORREF color)
{
    if (!IsAllocated())
        return BITMAP_ERROR_NO_BITMAP;
    if (m_bits == 24) {
        std::uint8_t* row0 = RowPtr(0);
        for (int x = 0; x < m_width; ++x) {
            row0[x * 3] = GetBValue(color);
            row0[x * 3 + 1] = GetGValue(color);
            row0[x * 3 + 2] = GetRValue(color);
        }
        for (int y = 1; y < m_height; ++y)
            std::memcpy(RowPtr(y), row0, std::size_t(m_stride));
        return BITMAP_SUCCESS;
    }
    // Only the first row goes through the colour conversion; the rest are byte copies of it, which
    // spares a palette search for every pixel.
    for (int x = 0; x < m_width; ++x)
        PutPixelColor(0, x, color);
    for (int y = 1; y < m_height; ++y)
        std::memcpy(RowPtr(y), RowPtr(0), std::size_t(m_stride));
    return BITMAP_SUCCESS;
}

// Returns how many entries were written, which may be fewer than asked: from a palette of 16,
// first 10 and count 256 give 6.
int Bitmap::GetColors(int first, int count, RGBQUAD* out) const
{
    if (!out || first < 0 || count <= 0)
        return 0;
    int n = 0;
    for (int i = first; i < static_cast<int>(m_palette.size()) && n < count; ++i)
        out[n++] = m_palette[i];
    return n;
}

// Sizes are compared first, so memcmp runs over equal lengths. File name and resolution play no
// part.
bool Bitmap::operator==(const Bitmap& other) const
{
    return m_width == other.m_width && m_height == other.m_height && m_bits == other.m_bits &&
           DataSize() == other.DataSize() && (DataSize() == 0 || std::memcmp(Data(), other.Data(), DataSize()) == 0) &&
           m_palette == other.m_palette;
}

std::string BitmapErrorText(int code)
{
    if (code == BITMAP_SUCCESS)
        return {};
    // Codes without a case below keep this general text; success has been answered with an empty
    // string.
    UINT id = IDS_IMAGING_UNKNOWN_ERROR;
    switch (code) {
    case BITMAP_ERROR_NO_MEMORY: id = IDS_IMAGING_NO_MEMORY; break;
    case BITMAP_ERROR_NO_BITMAP: id = IDS_IMAGING_NO_BITMAP; break;
    case BITMAP_ERROR_FILE_FORMAT: id = IDS_IMAGING_BAD_FORMAT; break;
    case BITMAP_ERROR_FILE_OPEN: id = IDS_IMAGING_CANNOT_OPEN; break;
    case BITMAP_ERROR_FILE_READ: id = IDS_IMAGING_READ_ERROR; break;
    case BITMAP_ERROR_FILE_WRITE: id = IDS_IMAGING_WRITE_ERROR; break;
    case BITMAP_ERROR_INV_PARAMETER: id = IDS_IMAGING_BAD_PARAMETER; break;
    case BITMAP_ERROR_INV_FILENAME: id = IDS_IMAGING_BAD_FILE_NAME; break;
    case BITMAP_ERROR_BAD_DATA: id = IDS_IMAGING_CORRUPT_DATA; break;
    case BITMAP_ERROR_TOO_LARGE: id = IDS_IMAGING_TOO_LARGE; break;
    case BITMAP_ERROR_NOT_SUPPORTED: id = IDS_IMAGING_UNSUPPORTED; break;
    case BITMAP_ERROR_TRUNCATED: id = IDS_IMAGING_TRUNCATED; break;
    case BITMAP_ERROR_INTERPRETER: id = IDS_IMAGING_POSTSCRIPT; break;
    case BITMAP_ERROR_BAD_HEADER: id = IDS_IMAGING_BAD_HEADER; break;
    default: break;
    }
    return LoadStringRes(id);
}

// Cuts the picture down to the part of the rectangle that lies inside it. With left -5 and width
// 20 columns 0 to 14 remain. A rectangle wholly outside is an error and leaves the picture alone.
int Bitmap::Trim(int left, int top, int width, int height)
{
    if (!IsAllocated())
        return BITMAP_ERROR_NO_BITMAP;
    const int x0 = std::max(left, 0), y0 = std::max(top, 0);
    // Summed in 64 bits, so a huge width cannot wrap round before it is limited to the picture.
    const int x1 = int(std::min<std::int64_t>(std::int64_t(left) + width, m_width));
    const int y1 = int(std::min<std::int64_t>(std::int64_t(top) + height, m_height));
    if (width <= 0 || height <= 0 || x1 <= x0 || y1 <= y0)
        return BITMAP_ERROR_INV_PARAMETER;
    if (x0 == 0 && y0 == 0 && x1 == m_width && y1 == m_height)
        return BITMAP_SUCCESS;
    Bitmap out;
    int r = out.Create(x1 - x0, y1 - y0, m_bits, m_palette.data(), int(m_palette.size()));
    if (r != BITMAP_SUCCESS)
        return r;
    for (int y = y0; y < y1; ++y) {
        if (m_bits >= 8) {
            // The output stride is exactly the new width in bytes, so one copy fills the row.
            std::memcpy(out.RowPtr(y - y0), RowPtr(y) + std::size_t(x0) * (m_bits / 8),
                        std::size_t(out.m_stride));
        } else {
            // Below 8 bits the left edge may fall inside a byte, so pixels are moved one by one.
            for (int x = x0; x < x1; ++x)
                out.SetIndex(y - y0, x - x0, GetIndex(y, x));
        }
    }
    // Create knows nothing of these, and the move below would replace them with those of the new
    // bitmap.
    out.m_xRes = m_xRes;
    out.m_yRes = m_yRes;
    out.m_fileName = m_fileName;
    *this = std::move(out);
    return BITMAP_SUCCESS;
}

int Bitmap::Combine(const Bitmap& src, int width, int height, int dstX, int dstY, int srcX, int srcY,
                    std::uint32_t /*flags*/)
{
    if (!IsAllocated() || !src.IsAllocated())
        return BITMAP_ERROR_NO_BITMAP;
    if (src.m_bits != m_bits || width < 0 || height < 0)
        return BITMAP_ERROR_INV_PARAMETER;
    // Clip the block to both bitmaps.
    std::int64_t sx = srcX, sy = srcY, dx = dstX, dy = dstY, w = width, h = height;
    // Cutting the near edge of one bitmap moves the start in the other by the same amount, which
    // keeps pixels paired. With srcX -3, dstX 10 and width 20, the copy starts at source 0 and
    // destination 13 and is 17 wide.
    if (sx < 0) { dx -= sx; w += sx; sx = 0; }
    if (sy < 0) { dy -= sy; h += sy; sy = 0; }
    if (dx < 0) { sx -= dx; w += dx; dx = 0; }
    if (dy < 0) { sy -= dy; h += dy; dy = 0; }
    w = std::min({w, std::int64_t(src.m_width) - sx, std::int64_t(m_width) - dx});
    h = std::min({h, std::int64_t(src.m_height) - sy, std::int64_t(m_height) - dy});
    // A block that misses either bitmap is not an error; there is just nothing to copy.
    if (w <= 0 || h <= 0)
        return BITMAP_SUCCESS;
    // Within one bitmap the blocks may overlap, and rows already written would be read again as
    // source. The copy gives a source that stays unchanged, and since it is another object the
    // call does not repeat itself.
    if (&src == this) {
        Bitmap copy(src);
        return Combine(copy, int(w), int(h), int(dx), int(dy), int(sx), int(sy));
    }
    for (std::int64_t y = 0; y < h; ++y) {
        if (m_bits >= 8) {
            const int bpp = m_bits / 8;
            std::memcpy(RowPtr(int(dy + y)) + dx * bpp, src.RowPtr(int(sy + y)) + sx * bpp, std::size_t(w * bpp));
        } else {
            // Indices are copied as they are, not matched by colour, so the two palettes should
            // agree for the block to look the same.
            for (std::int64_t x = 0; x < w; ++x)
                SetIndex(int(dy + y), int(dx + x), src.GetIndex(int(sy + y), int(sx + x)));
        }
    }
    return BITMAP_SUCCESS;
}

// Does no range check: the caller must have clipped row and col. Depths above 8 have no index and
// give 0.
int Bitmap::GetIndex(int row, int col) const
{
    const std::uint8_t* p = Data() + std::size_t(row) * m_stride;
    switch (m_bits) {
    case 8: return p[col];
    case 4: return (col & 1) ? (p[col / 2] & 0x0F) : (p[col / 2] >> 4);
    case 1: return (p[col / 8] >> (7 - (col & 7))) & 1;
    default: return 0;
    }
}

// Also unchecked for range. At 4 bits and 1 bit the index is masked to the depth, so it cannot
// spill into the neighbouring pixel: 18 at 4 bits is stored as 2.
void Bitmap::SetIndex(int row, int col, int index)
{
    std::uint8_t* p = Data() + std::size_t(row) * m_stride;
    switch (m_bits) {
    case 8: p[col] = std::uint8_t(index); break;
    case 4: {
        std::uint8_t& b = p[col / 2];
        b = (col & 1) ? std::uint8_t((b & 0xF0) | (index & 15)) : std::uint8_t((b & 0x0F) | ((index & 15) << 4));
        break;
    }
    case 1: {
        std::uint8_t mask = std::uint8_t(0x80 >> (col & 7));
        std::uint8_t& b = p[col / 8];
        b = (index & 1) ? std::uint8_t(b | mask) : std::uint8_t(b & ~mask);
        break;
    }
    default: break;
    }
}

int Bitmap::GrayScale(int bits)
{
    if (!IsAllocated())
        return BITMAP_ERROR_NO_BITMAP;
    if (bits != 8)
        return BITMAP_ERROR_INV_PARAMETER;
    Bitmap out;
    // Created without a palette, so it gets the grey ramp, in which index and grey value are
    // equal; the loop can store brightness directly.
    int r = out.Create(m_width, m_height, 8);
    if (r != BITMAP_SUCCESS)
        return r;
    for (int y = 0; y < m_height; ++y) {
        std::uint8_t* d = out.RowPtr(y);
        for (int x = 0; x < m_width; ++x) {
            COLORREF c = GetPixelColor(y, x);
            // The weights add up to 1000 and the 500 rounds to nearest: white stays 255, and pure
            // red gives (76245 + 500) / 1000 = 76.
            d[x] = std::uint8_t((GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114 + 500) / 1000);
        }
    }
    out.m_xRes = m_xRes;
    out.m_yRes = m_yRes;
    out.m_fileName = m_fileName;
    *this = std::move(out);
    return BITMAP_SUCCESS;
}

bool Bitmap::IsGrayScale() const
{
    if (!IsAllocated())
        return false;
    if (m_bits <= 8) {
        // With a palette only its entries are tested, so one coloured entry gives false even if no
        // pixel uses it.
        for (const RGBQUAD& q : m_palette)
            if (q.rgbRed != q.rgbGreen || q.rgbGreen != q.rgbBlue)
                return false;
        return true;
    }
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            COLORREF c = GetPixelColor(y, x);
            if (GetRValue(c) != GetGValue(c) || GetGValue(c) != GetBValue(c))
                return false;
        }
    return true;
}

// Counts the different colours that pixels really show, so unused palette entries do not count and
// equal ones count once. Error codes come back through the same return value as the count.
std::int64_t Bitmap::GetColorCount() const
{
    if (!IsAllocated())
        return BITMAP_ERROR_NO_BITMAP;
    std::vector<std::uint64_t> seen;
    try {
        // One bit for each possible 24-bit colour, 2 MB in all whatever the picture's size.
        seen.assign((1u << 24) / 64, 0);
    } catch (const std::bad_alloc&) {
        return BITMAP_ERROR_NO_MEMORY;
    }
    std::int64_t count = 0;
    auto mark = [&](std::uint32_t key) {
        // The low six bits pick the bit and the rest the word: key 130 is bit 2 of word 2. Only a
        // bit not yet set raises the count.
        std::uint64_t bit = std::uint64_t(1) << (key & 63);
        if (!(seen[key >> 6] & bit)) {
            seen[key >> 6] |= bit;
            ++count;
        }
    };
    for (int y = 0; y < m_height; ++y) {
        const std::uint8_t* p = RowPtr(y);
        if (m_bits == 24 || m_bits == 32) {
            const int step = m_bits / 8;
            // The fourth byte of a 32-bit pixel is left out. The order of channels in the key does
            // not matter, as long as it is the same for all pixels.
            for (int x = 0; x < m_width; ++x, p += step)
                mark(p[0] | (p[1] << 8) | (std::uint32_t(p[2]) << 16));
        } else {
            for (int x = 0; x < m_width; ++x) {
                COLORREF c = GetPixelColor(y, x);
                mark(c & 0xFFFFFF);
            }
        }
    }
    return count;
}
