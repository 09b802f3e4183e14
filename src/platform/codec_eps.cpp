// Encapsulated PostScript: rendered at 72 dpi by Ghostscript in its safe mode,
// cropped to the bounding box. A DOS EPS whose PostScript cannot be rendered
// falls back to the TIFF preview it carries. ImageMagick's own PostScript
// coders are not used: the system policy forbids them.
//
// The interpreter runs as a child process, not in ours: a hostile file can
// then neither crash the editor nor hang it nor take its memory (it is killed
// after a time limit, stopped when the user cancels, and its address space
// is capped), and its temporary folder (which the safe mode leaves open to
// the PostScript program) is a fresh empty folder of ours, not the shared /tmp.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/codecs_internal.h"


namespace codec {
namespace {

// A page renders in well under a second; ten times a slow page's time on a
// busy machine is given before the interpreter is stopped.
std::atomic<int> s_timeLimitMs{10000};

// The largest page taken, in points (pixels at 72 dpi): no side beyond 200
// inches (the largest page PostScript devices and PDF take) and no more than
// 2^25 pixels, a little over the largest paper there is (4A0, 1682 x 2378
// mm, 4768 x 6741 points). A box beyond these is no picture a user means.
constexpr double kMaxPageSide = 14400;
constexpr double kMaxPagePixels = double(1 << 25);

// The interpreter's address space: its own needs and fonts (it starts in
// less than 64 MB), plus twice the page's raster for a device that renders
// the page whole. Large pages it renders in bands, in far less.
rlim_t MemoryCeiling(double w, double h)
{
    constexpr double kBase = 128.0 * 1024 * 1024;
    return static_cast<rlim_t>(kBase + 2 * 3 * (w + 1) * (h + 1));
}

// Starts the interpreter with its limits: standard streams on /dev/null, the
// address space capped. Everything is prepared before the fork; the child
// only makes system calls that are safe there. -1 when it cannot start.
pid_t StartInterpreter(char* const argv[], char* const envp[], rlim_t memory)
{
    const char* const exes[] = {"/usr/bin/gs", "/bin/gs", "/usr/local/bin/gs"};
    const char* exe = nullptr;
    for (const char* e : exes)
        if (::access(e, X_OK) == 0) {
            exe = e;
            break;
        }
    if (!exe)
        return -1;
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid; // the parent, or -1
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0)
        ::_exit(127);
    const struct rlimit cap = {memory, memory};
    if (::setrlimit(RLIMIT_AS, &cap) != 0)
        ::_exit(127);
    ::execve(exe, argv, envp);
    ::_exit(127);
}

// %%BoundingBox: llx lly urx ury in the comments before the first page.
bool BoundingBox(const std::uint8_t* ps, std::size_t size, double box[4])
{
    const std::size_t limit = std::min<std::size_t>(size, 65536);
    const std::string head(reinterpret_cast<const char*>(ps), limit);
    std::size_t at = 0;
    while ((at = head.find("%%BoundingBox:", at)) != std::string::npos) {
        at += 14;
        if (std::sscanf(head.c_str() + at, "%lf %lf %lf %lf", &box[0], &box[1], &box[2], &box[3]) == 4)
            return true;
    }
    return false;
}

// The interpreter's raster (binary PPM) read straight into out's rows.
int ReadPpm(std::FILE* f, Bitmap& out)
{
    // "P6", then width, height and maximum, separated by blanks and comments.
    if (std::fgetc(f) != 'P' || std::fgetc(f) != '6')
        return BITMAP_ERROR_INTERPRETER;
    long values[3] = {0, 0, 0};
    int c = std::fgetc(f);
    for (long& v : values) {
        for (;;) {
            while (c != EOF && std::isspace(c))
                c = std::fgetc(f);
            if (c == '#') {
                while (c != EOF && c != '\n')
                    c = std::fgetc(f);
                continue;
            }
            break;
        }
        if (c == EOF || !std::isdigit(c))
            return BITMAP_ERROR_INTERPRETER;
        while (c != EOF && std::isdigit(c) && v < 1000000) {
            v = v * 10 + (c - '0');
            c = std::fgetc(f);
        }
    }
    // c is the one blank after the maximum.
    const long w = values[0], h = values[1];
    if (values[2] != 255 || !SizeOk(w, h))
        return BITMAP_ERROR_INTERPRETER;
    int r = out.Create(int(w), int(h), 24);
    if (r != BITMAP_SUCCESS)
        return r;
    std::vector<std::uint8_t> row(std::size_t(w) * 3);
    CancelPoll cancelled(w);
    for (int y = 0; y < h; ++y) {
        if (cancelled())
            return BITMAP_ERROR_CANCELLED;
        if (std::fread(row.data(), 1, row.size(), f) != row.size())
            return BITMAP_ERROR_INTERPRETER;
        const std::uint8_t* s = row.data();
        std::uint8_t* d = out.RowPtr(y);
        for (int x = 0; x < w; ++x, s += 3, d += 3) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
    return BITMAP_SUCCESS;
}

// The PostScript of an EPS file: all of it, or the section a DOS EPS names.
void PostScriptOf(const std::uint8_t* data, std::size_t size, const std::uint8_t*& ps, std::size_t& psSize)
{
    Reader r{data, size};
    ps = data;
    psSize = size;
    if (r.U32(0) == 0xC6D3D0C5u) {
        const std::uint32_t off = r.U32(4), len = r.U32(8);
        ps = data + (r.Has(off, len) ? off : 0);
        psSize = r.Has(off, len) && size >= 30 ? len : 0;
    }
}

int Render(const std::uint8_t* ps, std::size_t size, std::int64_t maxPixels, Bitmap& out)
{
    double box[4];
    if (!BoundingBox(ps, size, box))
        return BITMAP_ERROR_FILE_FORMAT;
    const double w = box[2] - box[0], h = box[3] - box[1];
    if (CancelScope::Cancelled())
        return BITMAP_ERROR_CANCELLED;
    if (!(w >= 1 && h >= 1))
        return BITMAP_ERROR_BAD_DATA;
    // Refused before the interpreter starts: it would render a page of any size.
    if (w > kMaxPageSide || h > kMaxPageSide || (w + 1) * (h + 1) > std::min(kMaxPagePixels, double(maxPixels)))
        return BITMAP_ERROR_TOO_LARGE;

    const char* tmpdir = std::getenv("TMPDIR");
    std::string dir = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/paint-eps-XXXXXX";
    if (!::mkdtemp(dir.data()))
        return BITMAP_ERROR_FILE_WRITE;
    const std::string inName = dir + "/in.eps", outName = dir + "/out.ppm";
    bool ok = false;
    if (std::FILE* f = std::fopen(inName.c_str(), "wb")) {
        ok = std::fwrite(ps, 1, size, f) == size;
        ok = std::fclose(f) == 0 && ok;
    }

    int result = BITMAP_ERROR_INTERPRETER;
    if (ok) {
        std::vector<std::string> args = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dNOPROMPT",
                                         "-dEPSCrop", "-r72", "-sDEVICE=ppmraw", "-dTextAlphaBits=4",
                                         "-dGraphicsAlphaBits=4", "-dFirstPage=1", "-dLastPage=1",
                                         "-sOutputFile=" + outName, "-f", inName};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string tmpEnv = "TMPDIR=" + dir, pathEnv = "PATH=/usr/bin:/bin";
        char* envp[] = {tmpEnv.data(), pathEnv.data(), nullptr};
        const pid_t pid = StartInterpreter(argv.data(), envp, MemoryCeiling(w, h));
        if (pid > 0) {
            int status = 0;
            bool done = false, cancelled = false;
            const auto start = std::chrono::steady_clock::now();
            const auto limit = std::chrono::milliseconds(s_timeLimitMs.load());
            while (std::chrono::steady_clock::now() - start < limit) {
                const pid_t w = ::waitpid(pid, &status, WNOHANG);
                if (w == pid || (w < 0 && errno != EINTR)) {
                    done = w == pid;
                    break;
                }
                if (CancelScope::Cancelled()) {
                    cancelled = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (!done) {
                ::kill(pid, SIGKILL);
                while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
                if (cancelled)
                    result = BITMAP_ERROR_CANCELLED;
            } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
                if (std::FILE* f = std::fopen(outName.c_str(), "rb")) {
                    result = ReadPpm(f, out);
                    std::fclose(f);
                    if (result != BITMAP_SUCCESS)
                        out.Free();
                }
            }
        }
    }
    // Remove whatever the interpreter left in its folder.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return result;
}

} // namespace

int SetEpsTimeLimit(int ms) { return s_timeLimitMs.exchange(ms); }

bool EpsPageSize(const std::uint8_t* data, std::size_t size, int& width, int& height)
{
    const std::uint8_t* ps = nullptr;
    std::size_t psSize = 0;
    PostScriptOf(data, size, ps, psSize);
    double box[4];
    if (psSize == 0 || !BoundingBox(ps, psSize, box))
        return false;
    const double w = std::ceil(box[2] - box[0]), h = std::ceil(box[3] - box[1]);
    if (!(w >= 1 && h >= 1 && w < 1e9 && h < 1e9))
        return false;
    width = int(w);
    height = int(h);
    return true;
}

int ReadEps(const std::uint8_t* data, std::size_t size, Bitmap& out, ImageFileInfo& info, std::int64_t maxPixels)
{
    Reader r{data, size};
    const std::uint8_t* ps = data;
    std::size_t psSize = size;
    std::size_t tiffOff = 0, tiffLen = 0;
    if (r.U32(0) == 0xC6D3D0C5u) { // DOS EPS: a binary header with the sections
        if (size < 30)
            return BITMAP_ERROR_TRUNCATED;
        tiffOff = r.U32(20);
        tiffLen = r.U32(24);
        if (!r.Has(tiffOff, tiffLen))
            tiffLen = 0;
        PostScriptOf(data, size, ps, psSize);
    }
    int res = psSize ? Render(ps, psSize, maxPixels, out) : BITMAP_ERROR_TRUNCATED;
    if (res == BITMAP_ERROR_CANCELLED)
        return res;
    if (res != BITMAP_SUCCESS && tiffLen) {
        // The preview goes to the TIFF coder by name, never back through the
        // format sniffing: a preview that points at the file itself (or at
        // another EPS) must not recurse.
        const std::uint8_t* t = data + tiffOff;
        const bool tiff = tiffLen >= 8 && (std::memcmp(t, "II*\0", 4) == 0 || std::memcmp(t, "MM\0*", 4) == 0);
        ImageFileInfo probe, preview;
        probe.format = FILE_TIF;
        if (tiff && ProbeHeader(t, tiffLen, FILE_TIF, probe) == BITMAP_SUCCESS &&
            SizeOk(probe.width, probe.height) &&
            ReadMagick(t, tiffLen, FILE_TIF, probe, out, preview, maxPixels) == BITMAP_SUCCESS && out.IsAllocated())
            res = BITMAP_SUCCESS;
    }
    if (res != BITMAP_SUCCESS)
        return res;
    info.width = out.GetWidth();
    info.height = out.GetHeight();
    info.bitsPerPixel = 24;
    info.xResolution = info.yResolution = 72;
    out.SetXResolution(72);
    out.SetYResolution(72);
    return BITMAP_SUCCESS;
}

} // namespace codec
