// The formats read and written through ImageMagick's Magick++. Data always goes
// through memory with the coder named explicitly, so neither a file name nor
// the file's content can pick another coder (no script or vector formats).
#include <Magick++.h>

#include <fcntl.h>
#include <stdio_ext.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/atomic_file.h"
#include "platform/codecs_internal.h"
#include "platform/mapped_file.h"
#include "platform/parallel_rows.h"
#include "platform/thread_entry.h"

namespace codec {
using MagickCore::Quantum; // QuantumRange names it unqualified
namespace {

constexpr MagickCore::MagickSizeType kMagickMemory = MagickCore::MagickSizeType(1) << 30;
constexpr MagickCore::MagickSizeType kMagickMap = MagickCore::MagickSizeType(2) << 30;
constexpr MagickCore::MagickSizeType kMagickDisk = MagickCore::MagickSizeType(4) << 30;
constexpr MagickCore::MagickSizeType kMagickListLength = 64;
// The longest list a read may be allowed: a PSD's composite and its layers
// (their count is a 16-bit signed number).
constexpr MagickCore::MagickSizeType kMagickMostListLength = 32768 + 1;

// Our limits, as a policy file ImageMagick reads ahead of the system's. The
// library caps every limit set through its interface at the system policy's
// value (Debian's: 128 megapixels, 16K a side, 256 MiB), which would refuse
// pictures this program opens elsewhere; only a policy file read first
// raises them. Rights (the coders Debian turns off) still come from the
// system's file.
bool LoadOwnPolicy()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/paint-magick-XXXXXX";
    if (!::mkdtemp(dir.data()))
        return false;
    const std::string file = dir + "/policy.xml";
    bool ok = false;
    if (FILE* f = std::fopen(file.c_str(), "w")) {
        const unsigned long long pixels = static_cast<unsigned long long>(Bitmap::kMaxPixels);
        ok = std::fprintf(f,
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<policymap>\n"
                          "  <policy domain=\"resource\" name=\"width\" value=\"%llu\"/>\n"
                          "  <policy domain=\"resource\" name=\"height\" value=\"%llu\"/>\n"
                          "  <policy domain=\"resource\" name=\"area\" value=\"%llu\"/>\n"
                          "  <policy domain=\"resource\" name=\"memory\" value=\"%llu\"/>\n"
                          "  <policy domain=\"resource\" name=\"map\" value=\"%llu\"/>\n"
                          "  <policy domain=\"resource\" name=\"disk\" value=\"%llu\"/>\n"
                          "  <policy domain=\"resource\" name=\"list-length\" value=\"%llu\"/>\n"
                          "</policymap>\n",
                          pixels, pixels, pixels, static_cast<unsigned long long>(kMagickMemory),
                          static_cast<unsigned long long>(kMagickMap), static_cast<unsigned long long>(kMagickDisk),
                          static_cast<unsigned long long>(kMagickMostListLength)) > 0;
        ok = std::fclose(f) == 0 && ok;
    }
    if (ok) {
        // The library reads its policy once, when it starts: the folder is
        // needed only for that moment.
        const char* before = std::getenv("MAGICK_CONFIGURE_PATH");
        const std::string saved = before ? before : "";
        ::setenv("MAGICK_CONFIGURE_PATH", (before && *before ? dir + ":" + saved : dir).c_str(), 1);
        Magick::InitializeMagick(nullptr);
        MagickCore::ExceptionInfo* ex = MagickCore::AcquireExceptionInfo();
        std::size_t n = 0;
        char** names = MagickCore::GetPolicyList("*", &n, ex); // loads the policy now
        if (names) {
            for (std::size_t i = 0; i < n; ++i)
                MagickCore::RelinquishMagickMemory(names[i]);
            MagickCore::RelinquishMagickMemory(names);
        }
        MagickCore::DestroyExceptionInfo(ex);
        if (before)
            ::setenv("MAGICK_CONFIGURE_PATH", saved.c_str(), 1);
        else
            ::unsetenv("MAGICK_CONFIGURE_PATH");
    }
    std::remove(file.c_str());
    ::rmdir(dir.c_str());
    return ok;
}

// The program's ceilings for the pixel cache (see SetMagickCeilings).
std::mutex s_ceilingLock;
MagickCeilings s_ceilings{kMagickMemory, kMagickMap, kMagickDisk};

MagickCeilings Ceilings()
{
    std::lock_guard<std::mutex> hold(s_ceilingLock);
    return s_ceilings;
}

// The library's pixel cache (a large picture's is hundreds of megabytes) in
// huge pages, as our own pixels are: first touching fresh memory 4 KiB at a
// time costs seconds of CPU on a loaded machine, and the library clears the
// whole cache before it reads a row, beyond the reach of a cancel.
void* AcquireLibraryMemory(std::size_t size, std::size_t alignment)
{
    if (size >= 4 * PixelBytes::allocator_type::kHuge)
        return AllocateHugeAdvised(size);
    void* p = nullptr;
    return ::posix_memalign(&p, std::max(alignment, sizeof(void*)), size) == 0 ? p : nullptr;
}

void RelinquishLibraryMemory(void* p) { std::free(p); }

void InitMagick()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // (Before the library takes any: every block is released by the one it came from.)
        MagickCore::SetMagickAlignedMemoryMethods(AcquireLibraryMemory, RelinquishLibraryMemory);
        if (!LoadOwnPolicy())
            Magick::InitializeMagick(nullptr);
        // A picture beyond these fails instead of swapping the machine to death.
        Magick::ResourceLimits::width(MagickCore::MagickSizeType(Bitmap::kMaxPixels));
        Magick::ResourceLimits::height(MagickCore::MagickSizeType(Bitmap::kMaxPixels));
        Magick::ResourceLimits::area(MagickCore::MagickSizeType(Bitmap::kMaxPixels));
        Magick::ResourceLimits::memory(kMagickMemory);
        Magick::ResourceLimits::map(kMagickMap);
        Magick::ResourceLimits::disk(kMagickDisk);
        Magick::ResourceLimits::listLength(kMagickListLength);
        // The library's own threads (OpenMP's) start when it first runs a
        // loop on them, and one that cannot start ends the whole process:
        // short of address space for their stacks, a save or an open would
        // end the program. It works on the calling thread only.
        Magick::ResourceLimits::thread(1);
    });
}

// The pixels a read may hold when the header tells no size: enough for the
// library to look at the file and say what it holds, then the limits follow that.
constexpr std::uint64_t kUnknownSizePixels = std::uint64_t(1) << 20;

// What the library's pixel cache may hold for a picture of so many pixels:
// the cache itself, once more for a working copy (the white canvas a
// transparent picture is laid on, a layer), and a band for the reader's own rows.
std::uint64_t CacheBytesFor(std::uint64_t pixels)
{
    constexpr std::uint64_t kPerPixel = 2 * kMagickCachePixelBytes, kBand = std::uint64_t(64) << 20;
    return pixels > (std::uint64_t(1) << 40) ? ~std::uint64_t(0) : pixels * kPerPixel + kBand;
}

// The library's resource limits belong to the whole process, so one read
// or write uses it at a time, under limits set for its own picture. Taking
// it waits for the one before; a cancelled open stops waiting. Between
// reads and for writes the program's own limits hold.
class MagickTurn {
public:
    MagickTurn() = default;
    MagickTurn(const MagickTurn&) = delete;
    MagickTurn& operator=(const MagickTurn&) = delete;
    ~MagickTurn()
    {
        if (m_held) {
            ProgramLimits();
            Lock().unlock();
        }
    }
    // False when the open was cancelled while waiting.
    bool Take()
    {
        while (!Lock().try_lock_for(std::chrono::milliseconds(20)))
            if (CancelScope::Cancelled())
                return false;
        m_held = true;
        ProgramLimits();
        return true;
    }
    // Limits for reading a file whose header declares d: no side, and no
    // more pixels, than it declares (with a margin), and a pixel cache in
    // memory only, for those pixels and below the program's ceiling; never
    // on disk. A header that tells no size gets small limits, enough to
    // look at the file. True when what d declares fits below the ceiling,
    // so that a refusal means the file asked for more than it declared.
    bool ForFile(const DeclaredPictures& d)
    {
        const bool known = d.width > 0 && d.height > 0;
        const auto side = [](std::int64_t n) { return MagickCore::MagickSizeType(n + n / 32 + 16); };
        const std::uint64_t pixels = known ? d.pixels : kUnknownSizePixels;
        const std::uint64_t memory = Ceilings().memory, cache = CacheBytesFor(pixels);
        Magick::ResourceLimits::width(known ? side(d.width) : MagickCore::MagickSizeType(Bitmap::kMaxPixels));
        Magick::ResourceLimits::height(known ? side(d.height) : MagickCore::MagickSizeType(Bitmap::kMaxPixels));
        // (The library holds each picture to it, not their sum.)
        Magick::ResourceLimits::area(MagickCore::MagickSizeType(pixels + pixels / 16 + 65536));
        Magick::ResourceLimits::memory(MagickCore::MagickSizeType(std::min(cache, memory)));
        Magick::ResourceLimits::map(0);
        Magick::ResourceLimits::disk(0);
        // (A PSD's reader counts its layers against the list's length even
        // when it reads the composite only.)
        Magick::ResourceLimits::listLength(
            std::clamp(MagickCore::MagickSizeType(d.layers + 1), kMagickListLength, kMagickMostListLength));
        return cache < memory;
    }

private:
    static void ProgramLimits()
    {
        const MagickCeilings c = Ceilings();
        Magick::ResourceLimits::width(MagickCore::MagickSizeType(Bitmap::kMaxPixels));
        Magick::ResourceLimits::height(MagickCore::MagickSizeType(Bitmap::kMaxPixels));
        Magick::ResourceLimits::area(MagickCore::MagickSizeType(Bitmap::kMaxPixels));
        Magick::ResourceLimits::memory(MagickCore::MagickSizeType(c.memory));
        Magick::ResourceLimits::map(MagickCore::MagickSizeType(c.map));
        Magick::ResourceLimits::disk(MagickCore::MagickSizeType(c.disk));
        Magick::ResourceLimits::listLength(kMagickListLength);
    }
    static std::timed_mutex& Lock()
    {
        static std::timed_mutex lock;
        return lock;
    }
    bool m_held = false;
};

const char* CoderName(int format)
{
    switch (format) {
    case FILE_PCX: return "PCX";
    case FILE_DCX: return "DCX";
    case FILE_TIF: return "TIFF";
    case FILE_BMP: return "BMP";
    case FILE_DIB: return "BMP";
    case FILE_JPEG: return "JPEG";
    case FILE_WPG: return "WPG";
    case FILE_PCT: return "PICT";
    case FILE_PSD: return "PSD";
    case FILE_CUT: return "CUT";
    case FILE_SGI: return "SGI";
    case FILE_GIF: return "GIF";
    case FILE_ICO: return "ICO";
    case FILE_MAC: return "MAC";
    case FILE_PCD: return "PCD";
    case FILE_PNG: return "PNG";
    case FILE_TGA: return "TGA";
    case FILE_WMF: return "WMF";
    default: return nullptr;
    }
}

// What a refusal of the library means to the user. Its resource refusals
// (a limit, the pixel cache that cannot be had, a side beyond the limit) are
// a picture too large to open, or damage when the limits were those of the
// picture the file declares and that fits below the ceilings
// (belowCeilings): the file then asked for more than it declared. A failed
// allocation is damage too: the library asks for what bad data claims (a
// table, a row of a size no picture has) and fails on it; its pictures come
// under the limits above.
int ErrorFor(const Magick::Exception& e, bool belowCeilings = false)
{
    const std::string what = e.what();
    const auto has = [&what](const char* s) { return what.find(s) != std::string::npos; };
    if (has("MemoryAllocationFailed") || has("emory allocation failed"))
        return BITMAP_ERROR_BAD_DATA;
    // (A cache refused leaves later rows "not authentic".)
    if (has("CacheResourcesExhausted") || has("cache resources exhausted") || has("PixelCacheAllocationFailed") ||
        has("pixel cache allocation failed") || has("not authentic") ||
        dynamic_cast<const Magick::ErrorResourceLimit*>(&e) || dynamic_cast<const Magick::WarningResourceLimit*>(&e) ||
        has("resource limit") || has("ResourceLimit") || has("too large") || has("exceeds") ||
        has("ExceedsLimit"))
        return belowCeilings ? BITMAP_ERROR_BAD_DATA : BITMAP_ERROR_TOO_LARGE;
    if (has("nsufficient") || has("nexpected end") || has("runcat"))
        return BITMAP_ERROR_TRUNCATED;
    return BITMAP_ERROR_FILE_FORMAT;
}

std::uint8_t Q8(double q)
{
    return std::uint8_t(std::lround(std::clamp(q, 0.0, double(QuantumRange)) * 255.0 / QuantumRange));
}

MagickCore::Quantum FromChar(unsigned v)
{
    return MagickCore::Quantum(double(v) * QuantumRange / 255.0 + 0.5);
}

int Dpi(double res, Magick::ResolutionType units)
{
    if (!(res > 0) || res > 100000)
        return 0;
    if (units == Magick::PixelsPerCentimeterResolution)
        res *= 2.54;
    return int(std::lround(res));
}

// The library asks between rows whether to go on; a cancelled open says no.
// It may ask from threads of its own, so the flag comes as client data.
MagickCore::MagickBooleanType GoOnUnlessCancelled(const char*, MagickCore::MagickOffsetType,
                                                  MagickCore::MagickSizeType, void* flag)
{
    return static_cast<const std::atomic<bool>*>(flag)->load(std::memory_order_relaxed) ? MagickCore::MagickFalse
                                                                                          : MagickCore::MagickTrue;
}

// A read through img stops between the library's steps once this thread's
// open is cancelled.
void WatchCancel(Magick::Image& img)
{
    if (const std::atomic<bool>* cancel = CancelScope::Flag())
        MagickCore::SetImageInfoProgressMonitor(img.imageInfo(), GoOnUnlessCancelled,
                                                const_cast<std::atomic<bool>*>(cancel));
}

// The file's bytes as a stdio stream of its own that the library reads,
// and that a cancelled open cuts short: the readers do much of their work
// between the library's questions whether to go on (a whole picture's runs
// unpacked before its first row is stored), but every one stops at the
// file's end. A mapped file is read through a descriptor of its own; other
// bytes are copied into a file in memory. A thread of its own watches the
// flag while the library reads.
class CuttableFile {
public:
    CuttableFile(const std::uint8_t* data, std::size_t size)
    {
        if (const int mapped = MappedFile::DescriptorOf(data, size); mapped >= 0) {
            // (Its offset is the mapping's, which nobody else moves.)
            m_fd = ::fcntl(mapped, F_DUPFD_CLOEXEC, 0);
        } else if ((m_fd = ::memfd_create("paint-read", MFD_CLOEXEC)) >= 0) {
            for (std::size_t done = 0; done < size;) {
                const ssize_t n = ::write(m_fd, data + done, size - done);
                if (n <= 0) {
                    Drop();
                    return;
                }
                done += std::size_t(n);
            }
        }
        if (m_fd < 0 || ::lseek(m_fd, 0, SEEK_SET) != 0 || !(m_file = ::fdopen(m_fd, "rb"))) {
            Drop();
            return;
        }
        // The library reads many formats a byte at a time: from a large
        // buffer, and without taking the stream's lock for each (only the
        // reading thread uses the stream).
        ::setvbuf(m_file, nullptr, _IOFBF, kBuffer);
        ::__fsetlocking(m_file, FSETLOCKING_BYCALLER);
    }
    CuttableFile(const CuttableFile&) = delete;
    CuttableFile& operator=(const CuttableFile&) = delete;
    ~CuttableFile()
    {
        StopWatching();
        if (m_file)
            std::fclose(m_file);
    }
    FILE* File() const { return m_file; }
    // Until StopWatching, the stream ends once flag is set.
    // Without a thread to spare the read goes on unwatched: it still stops
    // at the library's next question whether to go on.
    void Watch(const std::atomic<bool>* flag)
    {
        if (!flag || !m_file)
            return;
        try {
            m_watcher = std::thread([this, flag] {
                RunThreadBody("paint-read", [this, flag] {
                    std::unique_lock<std::mutex> hold(m_lock);
                    while (!m_stop) {
                        if (flag->load(std::memory_order_relaxed)) {
                            Cut();
                            return;
                        }
                        m_wake.wait_for(hold, std::chrono::milliseconds(10));
                    }
                });
            });
        } catch (...) {
        }
    }
    void StopWatching()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_watcher.joinable())
            m_watcher.join();
    }

private:
    // (Small enough that what is buffered as the stream is cut unpacks to little.)
    static constexpr std::size_t kBuffer = std::size_t(64) << 10;

    // Not through the stream, which the reading thread holds: its
    // descriptor now reads an empty file (the reader's next refill finds
    // the end). A file in memory is emptied too, should that fail.
    void Cut()
    {
        const int empty = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (empty < 0 || ::dup3(empty, m_fd, O_CLOEXEC) < 0)
            static_cast<void>(::ftruncate(m_fd, 0));
        if (empty >= 0)
            ::close(empty);
    }
    void Drop()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    FILE* m_file = nullptr;
    int m_fd = -1;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_watcher;
};

// The picture (pinging: only what it is) read by the library straight from
// the bytes, which it neither copies nor writes anywhere.
void ReadInPlace(Magick::Image& img, const std::uint8_t* data, std::size_t size, bool ping)
{
    MagickCore::ExceptionInfo* ex = MagickCore::AcquireExceptionInfo();
    MagickCore::ImageInfo* settings = MagickCore::CloneImageInfo(img.imageInfo());
    MagickCore::Image* read = ping ? MagickCore::PingBlob(settings, data, size, ex)
                                   : MagickCore::BlobToImage(settings, data, size, ex);
    MagickCore::DestroyImageInfo(settings);
    if (read && read->next) // the first frame only
        MagickCore::DestroyImageList(MagickCore::SplitImageList(read));
    if (read)
        img.replaceImage(read);
    // (As the library's own calls do: a throw has already destroyed ex.)
    Magick::throwException(ex, img.quiet());
    MagickCore::DestroyExceptionInfo(ex);
}

// The picture's colours into out's 24-bit rows, straight from the library's
// pixels (no export through its generic channel map, no second picture):
// transparent parts show over white, as an editor without layers shows
// them, with the library's own arithmetic of that. In bands, so that a
// cancelled load stops soon.
// The library's own scaling of a quantum to a byte, looked up.
const std::vector<std::uint8_t>& ToByte()
{
    static const std::vector<std::uint8_t> table = [] {
        std::vector<std::uint8_t> t(std::size_t(QuantumRange) + 1);
        for (std::size_t q = 0; q < t.size(); ++q)
            t[q] = MagickCore::ScaleQuantumToChar(Quantum(q));
        return t;
    }();
    return table;
}

constexpr double kRange = double(QuantumRange);

// A colour over white at opacity a (1 opaque), as the library's arithmetic has it.
inline std::uint8_t Over(const std::vector<std::uint8_t>& toByte, double c, double a)
{
    const double v = a * c + (1.0 - a) * kRange + 0.5;
    return toByte[std::size_t(v >= kRange ? kRange : v)];
}

int ExportOverWhite(Magick::Image& img, Bitmap& out)
{
    using MagickCore::PixelPacket;
    const std::vector<std::uint8_t>& toByte = ToByte();
    const int w = out.GetWidth(), h = out.GetHeight();
    const bool matte = img.matte();
    constexpr int kBand = 256;
    const auto over = [&toByte](double c, double a) { return Over(toByte, c, a); };
    for (int y = 0; y < h; y += kBand) {
        if (CancelScope::Cancelled())
            return BITMAP_ERROR_CANCELLED;
        const int rows = std::min(kBand, h - y);
        // (The band's pixels in the library's cache itself, held in memory.)
        const PixelPacket* band = img.getConstPixels(0, y, std::size_t(w), std::size_t(rows));
        if (!band)
            return BITMAP_ERROR_BAD_DATA;
        ParallelRows(rows, std::int64_t(w) * 11, [&](int first, int last) {
            for (int j = first; j < last; ++j) {
                const PixelPacket* p = band + std::size_t(j) * std::size_t(w);
                std::uint8_t* d = out.RowPtr(y + j);
                if (!matte) {
                    for (int x = 0; x < w; ++x, ++p, d += 3) {
                        d[0] = toByte[p->blue];
                        d[1] = toByte[p->green];
                        d[2] = toByte[p->red];
                    }
                    continue;
                }
                for (int x = 0; x < w; ++x, ++p, d += 3) {
                    const double a = 1.0 - double(p->opacity) / kRange;
                    d[0] = over(p->blue, a);
                    d[1] = over(p->green, a);
                    d[2] = over(p->red, a);
                }
            }
        });
    }
    return BITMAP_SUCCESS;
}

} // namespace

std::uint8_t QuantumByte(unsigned quantum)
{
    return ToByte()[std::min<std::size_t>(quantum, std::size_t(QuantumRange))];
}

std::uint8_t PixelOverWhite(unsigned colour, unsigned opacity)
{
    return Over(ToByte(), double(colour), 1.0 - double(opacity) / kRange);
}

std::uint8_t EntryOverWhite(unsigned colour, unsigned opacity)
{
    const double a = 1.0 - double(opacity) / QuantumRange;
    return Q8(double(colour) * a + double(QuantumRange) * (1.0 - a));
}

const std::uint8_t* ByteOverWhiteTable()
{
    static const std::vector<std::uint8_t> table = [] {
        std::vector<std::uint8_t> t(256 * 256);
        for (unsigned a = 0; a < 256; ++a)
            for (unsigned c = 0; c < 256; ++c)
                t[a * 256 + c] = PixelOverWhite(257u * c, unsigned(QuantumRange) - 257u * a); // (a byte's quantum)
        return t;
    }();
    return table.data();
}

int ReadMagick(const std::uint8_t* data, std::size_t size, int format, const ImageFileInfo& probe, Bitmap& out,
               ImageFileInfo& info, std::int64_t maxPixels)
{
    const char* coder = CoderName(format);
    if (!coder)
        return BITMAP_ERROR_FILE_FORMAT;
    InitMagick();
    // Photo CD keeps its 768 x 512 base picture at a fixed place: the file must reach its end.
    if (format == FILE_PCD && size < 0x30000 + 768 * 512 * 3 / 2)
        return BITMAP_ERROR_TRUNCATED;
    // The TIFF coder refuses a file smaller than one uncompressed row, which
    // a well-compressed wide picture is. The probe has checked that every
    // strip lies in the file, so zeros after its end change nothing else.
    std::vector<std::uint8_t> padded;
    if (format == FILE_TIF) {
        const std::size_t row = std::size_t(std::max(probe.width, 0)) * 8 + 64;
        if (size < row) {
            padded.assign(data, data + size);
            padded.resize(row, 0);
            data = padded.data();
            size = padded.size();
        }
    }
    // Before the pictures below: they give back their cache before the turn ends.
    MagickTurn turn;
    if (!turn.Take())
        return BITMAP_ERROR_CANCELLED;
    bool limited = false;
    try {
        Magick::Image img;
        img.quiet(true);
        // Photo CD: asking for a frame would pick one of its resolutions (frame
        // 0 is the smallest); asking for none gives the 768 x 512 base picture.
        const bool onlyFirst = format != FILE_PCD;
        if (onlyFirst) {
            img.subImage(0);
            img.subRange(1);
        }
        if (format == FILE_WMF)
            img.density(Magick::Geometry(96, 96));
        // Size first: refuse a huge picture before its pixels are allocated.
        // Some readers build pictures while they only look (PICT's tiles):
        // that is already limited to what the header declares.
        DeclaredPictures declared = DeclaredPicturesOf(data, size, format, probe);
        // (A buffer outside the pixel cache, which the limits do not reach.)
        if (declared.bufferBytes > Ceilings().memory)
            return BITMAP_ERROR_TOO_LARGE;
        limited = turn.ForFile(declared);
        {
            Magick::Image ping;
            ping.quiet(true);
            if (onlyFirst) {
                ping.subImage(0);
                ping.subRange(1);
            }
            ping.magick(coder);
            if (format == FILE_WMF)
                ping.density(Magick::Geometry(96, 96));
            WatchCancel(ping);
            ReadInPlace(ping, data, size, true);
            if (CancelScope::Cancelled())
                return BITMAP_ERROR_CANCELLED;
            const std::int64_t columns = std::int64_t(ping.columns()), rows = std::int64_t(ping.rows());
            if (!SizeOk(columns, rows))
                return columns && rows ? BITMAP_ERROR_TOO_LARGE : BITMAP_ERROR_BAD_DATA;
            if (columns * rows > maxPixels)
                return BITMAP_ERROR_TOO_LARGE;
            // The limits for what the header declares as the library reads
            // it too, no more: a damaged file that asks for more is refused
            // at once, not after it has taken the program's whole ceiling.
            const std::uint64_t main = probe.width > 0 && probe.height > 0
                                           ? std::uint64_t(probe.width) * std::uint64_t(probe.height)
                                           : 0;
            if (std::uint64_t(columns * rows) > main)
                declared.pixels += std::uint64_t(columns * rows) - main;
            declared.width = std::max(declared.width, columns);
            declared.height = std::max(declared.height, rows);
            limited = turn.ForFile(declared);
        }
        img.magick(coder);
        WatchCancel(img);
        // Warnings are reported after the picture is read. A corrupt-image
        // warning means a damaged or cut-off file: refuse it rather than show
        // a half-grey picture. Other warnings (an unknown tag) are harmless.
        img.quiet(false);
        try {
            CuttableFile file(data, size);
            if (file.File()) {
                // (The picture's settings hold the file only while it is read.)
                struct Detach {
                    Magick::Image& img;
                    ~Detach() { MagickCore::SetImageInfoFile(img.imageInfo(), nullptr); }
                } detach{img};
                file.Watch(CancelScope::Flag());
                MagickCore::SetImageInfoFile(img.imageInfo(), file.File());
                img.read(std::string(coder) + ":");
            } else {
                ReadInPlace(img, data, size, false);
            }
        } catch (const Magick::WarningCorruptImage&) {
            return CancelScope::Cancelled() ? BITMAP_ERROR_CANCELLED : BITMAP_ERROR_TRUNCATED;
        } catch (const Magick::Warning&) {
        } catch (const Magick::Exception&) {
            if (CancelScope::Cancelled())
                return BITMAP_ERROR_CANCELLED;
            throw;
        }
        if (CancelScope::Cancelled())
            return BITMAP_ERROR_CANCELLED;
        const int w = int(img.columns()), h = int(img.rows());
        if (!SizeOk(w, h))
            return BITMAP_ERROR_BAD_DATA;
        // CMYK pictures (TIFF, PSD) keep ink values in the colour channels:
        // turn them into colours before reading the channels out.
        if (img.colorSpace() == Magick::CMYKColorspace)
            img.colorSpace(Magick::sRGBColorspace);
        info.width = w;
        info.height = h;
        info.xResolution = Dpi(img.xResolution(), img.resolutionUnits());
        info.yResolution = Dpi(img.yResolution(), img.resolutionUnits());
        if ((format == FILE_WPG || format == FILE_PCT) && probe.xResolution > 0) {
            // The library does not read these files' resolution: the probe did.
            info.xResolution = probe.xResolution;
            info.yResolution = probe.yResolution > 0 ? probe.yResolution : probe.xResolution;
        }

        const Magick::ImageType type = img.type(); // a pass over every pixel
        if (CancelScope::Cancelled())
            return BITMAP_ERROR_CANCELLED;
        const bool pseudo = img.classType() == Magick::PseudoClass && img.colorMapSize() > 0 &&
                            img.colorMapSize() <= 256;
        const bool grey = type == Magick::GrayscaleType || type == Magick::BilevelType ||
                          type == Magick::GrayscaleMatteType;
        int storedBits = probe.bitsPerPixel;
        if (storedBits <= 0) {
            if (pseudo)
                storedBits = img.colorMapSize() <= 2 ? 1 : img.colorMapSize() <= 16 ? 4 : 8;
            else if (grey)
                storedBits = type == Magick::BilevelType ? 1 : 8;
            else
                storedBits = img.matte() ? 32 : 24;
            info.bitsPerPixel = storedBits;
        }
        if (!probe.hasPalette && pseudo && storedBits <= 8 && !grey) {
            info.hasPalette = true;
            info.paletteColors = int(img.colorMapSize());
        }
        if (grey)
            info.grayscale = true;

        int r;
        if (pseudo && storedBits <= 8) {
            // Indexed: keep the file's colour table and indices.
            const int colors = int(img.colorMapSize());
            const int bits = colors <= 2 && storedBits <= 1 ? 1 : colors <= 16 && storedBits <= 4 ? 4 : 8;
            std::vector<RGBQUAD> pal(std::size_t(1) << bits, RGBQUAD{0, 0, 0, 0});
            // A transparent entry (a GIF's) shows over white, as transparent
            // pixels of the other formats do.
            const MagickCore::PixelPacket* table = img.matte() ? img.constImage()->colormap : nullptr;
            for (int i = 0; i < colors; ++i) {
                const Magick::Color c = img.colorMap(std::size_t(i));
                const unsigned opacity = table ? unsigned(table[i].opacity) : 0;
                const auto over = [opacity](double q) { return EntryOverWhite(unsigned(q), opacity); };
                pal[i] = RGBQUAD{over(c.blueQuantum()), over(c.greenQuantum()), over(c.redQuantum()), 0};
            }
            r = out.Create(w, h, bits, pal.data(), int(pal.size()));
            if (r != BITMAP_SUCCESS)
                return r;
            for (int y = 0; y < h; ++y) {
                if (y % 256 == 0 && CancelScope::Cancelled())
                    return BITMAP_ERROR_CANCELLED;
                img.getConstPixels(0, y, std::size_t(w), 1);
                const MagickCore::IndexPacket* idx = img.getConstIndexes();
                if (!idx)
                    return BITMAP_ERROR_BAD_DATA;
                for (int x = 0; x < w; ++x) {
                    int v = int(idx[x]);
                    out.SetIndex(y, x, v < colors ? v : 0);
                }
            }
        } else if (grey && storedBits <= 8) {
            const bool bilevel = storedBits == 1;
            r = out.Create(w, h, bilevel ? 1 : 8);
            if (r != BITMAP_SUCCESS)
                return r;
            std::vector<std::uint8_t> row(static_cast<std::size_t>(w));
            for (int y = 0; y < h; ++y) {
                if (y % 256 == 0 && CancelScope::Cancelled())
                    return BITMAP_ERROR_CANCELLED;
                img.write(0, y, std::size_t(w), 1, "R", Magick::CharPixel, row.data());
                if (bilevel)
                    for (int x = 0; x < w; ++x)
                        out.SetIndex(y, x, row[std::size_t(x)] >= 128 ? 1 : 0);
                else
                    std::copy(row.begin(), row.end(), out.RowPtr(y));
            }
        } else {
            r = out.Create(w, h, 24);
            if (r != BITMAP_SUCCESS)
                return r;
            r = ExportOverWhite(img, out);
            if (r != BITMAP_SUCCESS)
                return r;
        }
        out.SetXResolution(info.xResolution > 0 ? info.xResolution : 96);
        out.SetYResolution(info.yResolution > 0 ? info.yResolution : 96);
        return BITMAP_SUCCESS;
    } catch (const Magick::Exception& e) {
        return ErrorFor(e, limited);
    } catch (const std::bad_alloc&) {
        return BITMAP_ERROR_NO_MEMORY;
    } catch (const std::exception&) {
        return BITMAP_ERROR_FILE_FORMAT;
    }
}

namespace {

// What a refusal of the library means when it writes our own picture: a
// picture past what the format's fields hold is too large for it (checked
// before, and said so again), a refused resource or allocation is memory;
// the file's own refusals are told by the stream it wrote to.
int WriteErrorFor(const Magick::Exception& e)
{
    const std::string what = e.what();
    if (what.find("ExceedsLimit") != std::string::npos || what.find("exceeds limit") != std::string::npos)
        return BITMAP_ERROR_TOO_LARGE;
    if (what.find("emory allocation failed") != std::string::npos ||
        what.find("MemoryAllocationFailed") != std::string::npos || ErrorFor(e) == BITMAP_ERROR_TOO_LARGE)
        return BITMAP_ERROR_NO_MEMORY;
    return BITMAP_ERROR_FILE_WRITE;
}

// Writes bmp in format to out, which the library writes through as a file
// of its own (never a blob in memory: a blob that cannot grow is dropped,
// and the coder's next write then stops the program on an assertion).
int EncodeMagick(const Bitmap& bmp, int format, int quality, std::FILE* out)
{
    const char* coder = CoderName(format);
    if (!coder)
        return BITMAP_ERROR_NOT_SUPPORTED;
    InitMagick();
    MagickTurn turn;
    {
        const CancelScope notCancelled(nullptr); // a save waits its turn whatever happens to an open
        turn.Take();
    }
    try {
        const int w = bmp.GetWidth(), h = bmp.GetHeight();
        Magick::Image img;
        if (bmp.GetBitsPerPixel() <= 8) {
            // Build the colour-mapped picture directly so the file keeps our
            // table and indices (no second quantisation).
            std::vector<std::uint8_t> bgr(std::size_t(w) * h * 3);
            img.read(std::size_t(w), std::size_t(h), "BGR", Magick::CharPixel, bgr.data());
            img.modifyImage();
            MagickCore::Image* im = img.image();
            const auto& pal = bmp.GetPalette();
            const std::size_t colors = std::max<std::size_t>(pal.size(), 1);
            if (!MagickCore::AcquireImageColormap(im, colors))
                return BITMAP_ERROR_NO_MEMORY;
            for (std::size_t i = 0; i < pal.size(); ++i) {
                im->colormap[i].red = FromChar(pal[i].rgbRed);
                im->colormap[i].green = FromChar(pal[i].rgbGreen);
                im->colormap[i].blue = FromChar(pal[i].rgbBlue);
                im->colormap[i].opacity = 0;
            }
            MagickCore::ExceptionInfo* ex = MagickCore::AcquireExceptionInfo();
            bool ok = true;
            for (int y = 0; y < h && ok; ++y) {
                MagickCore::PixelPacket* px = MagickCore::GetAuthenticPixels(im, 0, y, std::size_t(w), 1, ex);
                MagickCore::IndexPacket* idx = MagickCore::GetAuthenticIndexQueue(im);
                if (!px || !idx) {
                    ok = false;
                    break;
                }
                for (int x = 0; x < w; ++x) {
                    const int i = bmp.GetIndex(y, x);
                    idx[x] = MagickCore::IndexPacket(i);
                    px[x] = im->colormap[std::size_t(i) < colors ? i : 0];
                }
                if (!MagickCore::SyncAuthenticPixels(im, ex))
                    ok = false;
            }
            MagickCore::DestroyExceptionInfo(ex);
            if (!ok)
                return BITMAP_ERROR_NO_MEMORY;
            if (bmp.IsGrayScale() && (format == FILE_JPEG || format == FILE_SGI || format == FILE_PSD))
                img.type(Magick::GrayscaleType);
            const bool blackWhite = bmp.GetBitsPerPixel() == 1 && pal.size() == 2 && pal[0].rgbRed == 0 &&
                                    pal[0].rgbGreen == 0 && pal[0].rgbBlue == 0 && pal[1].rgbRed == 255 &&
                                    pal[1].rgbGreen == 255 && pal[1].rgbBlue == 255;
            if (blackWhite && format == FILE_TIF)
                img.type(Magick::BilevelType); // stored as one bit a pixel, not as grey bytes
        } else {
            Bitmap rgb;
            const Bitmap* src = &bmp;
            if (bmp.GetBitsPerPixel() != 24) {
                int r = rgb.Copy(bmp);
                if (r == BITMAP_SUCCESS)
                    r = rgb.ColorRes(24, CRF_BYTEORDERBGR);
                if (r != BITMAP_SUCCESS)
                    return r;
                src = &rgb;
            }
            img.read(std::size_t(w), std::size_t(h), "BGR", Magick::CharPixel, src->Data());
            img.type(Magick::TrueColorType);
        }
        img.resolutionUnits(Magick::PixelsPerInchResolution);
        img.density(Magick::Geometry(std::size_t(std::max(bmp.GetXResolution(), 1)),
                                     std::size_t(std::max(bmp.GetYResolution(), 1))));
        img.depth(img.type() == Magick::BilevelType ? 1 : 8);
        if (format == FILE_JPEG)
            img.quality(std::size_t(JpegQualityFromFactor(quality)));
        if (format == FILE_TIF)
            img.compressType(Magick::LZWCompression);
        if (format == FILE_PSD || format == FILE_BMP || format == FILE_PCT)
            img.compressType(Magick::NoCompression);
        img.magick(coder);
        {
            // (The picture's settings hold the stream only while it is written.)
            struct Detach {
                Magick::Image& img;
                ~Detach() { MagickCore::SetImageInfoFile(img.imageInfo(), nullptr); }
            } detach{img};
            MagickCore::SetImageInfoFile(img.imageInfo(), out);
            img.write(std::string(coder) + ":");
        }
        return std::fflush(out) == 0 && !std::ferror(out) ? BITMAP_SUCCESS : BITMAP_ERROR_FILE_WRITE;
    } catch (const Magick::Exception& e) {
        return std::ferror(out) ? BITMAP_ERROR_FILE_WRITE : WriteErrorFor(e);
    } catch (const std::bad_alloc&) {
        return BITMAP_ERROR_NO_MEMORY;
    }
}

// The temporary file as a stdio stream that writes through it, so that
// every byte the library writes is the file's to refuse.
ssize_t WriteToFile(void* file, const char* data, std::size_t size)
{
    return static_cast<AtomicFile*>(file)->Write(reinterpret_cast<const std::uint8_t*>(data), size) ? ssize_t(size)
                                                                                                  : ssize_t(0);
}

int SeekInFile(void* file, off64_t* offset, int whence)
{
    const std::int64_t at = static_cast<AtomicFile*>(file)->Seek(*offset, whence);
    if (at < 0)
        return -1;
    *offset = off64_t(at);
    return 0;
}

} // namespace

int StreamMagick(const Bitmap& bmp, int format, int quality, AtomicFile& file)
{
    std::FILE* out = ::fopencookie(&file, "wb", cookie_io_functions_t{nullptr, WriteToFile, SeekInFile, nullptr});
    if (!out)
        return BITMAP_ERROR_NO_MEMORY;
    const int r = EncodeMagick(bmp, format, quality, out);
    return std::fclose(out) == 0 || r != BITMAP_SUCCESS ? r : BITMAP_ERROR_FILE_WRITE;
}

namespace {

// Bytes in memory as a stdio stream the library writes through, seeking
// back as some coders do to fill in a header.
struct ByteStream {
    std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
};

ssize_t WriteToBytes(void* stream, const char* data, std::size_t size)
{
    auto* s = static_cast<ByteStream*>(stream);
    try {
        if (s->bytes->size() < s->at + size)
            s->bytes->resize(s->at + size);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    std::memcpy(s->bytes->data() + s->at, data, size);
    s->at += size;
    return ssize_t(size);
}

int SeekInBytes(void* stream, off64_t* offset, int whence)
{
    auto* s = static_cast<ByteStream*>(stream);
    const off64_t base = whence == SEEK_CUR ? off64_t(s->at) : whence == SEEK_END ? off64_t(s->bytes->size()) : 0;
    if (base + *offset < 0)
        return -1;
    s->at = std::size_t(base + *offset);
    *offset = off64_t(s->at);
    return 0;
}

} // namespace

int WriteMagick(const Bitmap& bmp, int format, int quality, std::vector<std::uint8_t>& outBytes)
{
    outBytes.clear();
    ByteStream stream{&outBytes};
    std::FILE* out = ::fopencookie(&stream, "wb", cookie_io_functions_t{nullptr, WriteToBytes, SeekInBytes, nullptr});
    if (!out)
        return BITMAP_ERROR_NO_MEMORY;
    int r = EncodeMagick(bmp, format, quality, out);
    // (Bytes in memory are refused only for want of it.)
    if (std::fclose(out) != 0 || r == BITMAP_ERROR_FILE_WRITE)
        r = BITMAP_ERROR_NO_MEMORY;
    if (r == BITMAP_SUCCESS && outBytes.empty())
        r = BITMAP_ERROR_FILE_WRITE;
    return r;
}

int DpiOf(double resolution, bool perCentimetre)
{
    return Dpi(resolution, perCentimetre ? Magick::PixelsPerCentimeterResolution : Magick::PixelsPerInchResolution);
}

MagickCeilings SetMagickCeilings(const MagickCeilings& ceilings)
{
    std::lock_guard<std::mutex> hold(s_ceilingLock);
    const MagickCeilings old = s_ceilings;
    s_ceilings = ceilings;
    return old;
}

} // namespace codec

void InitImageCodecs()
{
    codec::InitMagick();
}
