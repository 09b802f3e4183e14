// Encapsulated PostScript: rendered at 72 dpi by the Ghostscript library in
// its safe mode (no file access beyond its input and output, no commands),
// cropped to the bounding box. A DOS EPS whose PostScript cannot be rendered
// falls back to the TIFF preview it carries. ImageMagick's own PostScript
// coders are not used: the system policy forbids them.
#include <ghostscript/iapi.h>
#include <ghostscript/gserrors.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unistd.h>

#include "platform/codecs_internal.h"

namespace codec {
namespace {

std::mutex g_gsMutex; // the interpreter has one instance per process

int Discard(void*, const char*, int len)
{
    return len;
}
int NoInput(void*, char*, int)
{
    return 0;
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

int ReadPpm(const std::vector<std::uint8_t>& ppm, Bitmap& out)
{
    int w = 0, h = 0, maxv = 0, consumed = 0;
    const std::string head(reinterpret_cast<const char*>(ppm.data()), std::min<std::size_t>(ppm.size(), 64));
    if (std::sscanf(head.c_str(), "P6 %d %d %d%n", &w, &h, &maxv, &consumed) != 3 || maxv != 255)
        return BITMAP_ERROR_INTERPRETER;
    const std::size_t off = std::size_t(consumed) + 1;
    if (!SizeOk(w, h) || ppm.size() < off + std::size_t(w) * h * 3)
        return BITMAP_ERROR_INTERPRETER;
    int r = out.Create(w, h, 24);
    if (r != BITMAP_SUCCESS)
        return r;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* s = ppm.data() + off + std::size_t(y) * w * 3;
        std::uint8_t* d = out.RowPtr(y);
        for (int x = 0; x < w; ++x, s += 3, d += 3) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
    return BITMAP_SUCCESS;
}

int Render(const std::uint8_t* ps, std::size_t size, Bitmap& out)
{
    double box[4];
    if (!BoundingBox(ps, size, box))
        return BITMAP_ERROR_FILE_FORMAT;
    const double w = box[2] - box[0], h = box[3] - box[1];
    if (!(w >= 1 && h >= 1) || w > 100000 || h > 100000)
        return BITMAP_ERROR_BAD_DATA;
    if (!SizeOk(std::int64_t(w) + 1, std::int64_t(h) + 1))
        return BITMAP_ERROR_TOO_LARGE;

    const char* tmpdir = std::getenv("TMPDIR");
    std::string dir = tmpdir && *tmpdir ? tmpdir : "/tmp";
    std::string inName = dir + "/paint-eps-in-XXXXXX", outName = dir + "/paint-eps-out-XXXXXX";
    const int inFd = ::mkstemp(inName.data());
    if (inFd < 0)
        return BITMAP_ERROR_FILE_WRITE;
    const int outFd = ::mkstemp(outName.data());
    if (outFd < 0) {
        ::close(inFd);
        ::unlink(inName.c_str());
        return BITMAP_ERROR_FILE_WRITE;
    }
    ::close(outFd);
    bool ok = ::write(inFd, ps, size) == ssize_t(size);
    ::close(inFd);

    int result = BITMAP_ERROR_INTERPRETER;
    if (ok) {
        const std::string outArg = "-sOutputFile=" + outName;
        std::vector<std::string> args = {"paint", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dNOPROMPT", "-dQUIET",
                                         "-dEPSCrop", "-r72", "-sDEVICE=ppmraw", "-dTextAlphaBits=4",
                                         "-dGraphicsAlphaBits=4", "-dFirstPage=1", "-dLastPage=1", outArg,
                                         "-f", inName};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        std::lock_guard<std::mutex> lock(g_gsMutex);
        void* gs = nullptr;
        if (gsapi_new_instance(&gs, nullptr) >= 0) {
            gsapi_set_stdio(gs, NoInput, Discard, Discard);
            gsapi_set_arg_encoding(gs, GS_ARG_ENCODING_UTF8);
            const int code = gsapi_init_with_args(gs, int(argv.size()), argv.data());
            const int code1 = gsapi_exit(gs);
            gsapi_delete_instance(gs);
            if ((code == 0 || code == gs_error_Quit) && code1 == 0) {
                std::FILE* f = std::fopen(outName.c_str(), "rb");
                if (f) {
                    std::vector<std::uint8_t> ppm;
                    std::uint8_t buf[65536];
                    std::size_t n;
                    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                        ppm.insert(ppm.end(), buf, buf + n);
                    std::fclose(f);
                    result = ReadPpm(ppm, out);
                }
            }
        }
    }
    ::unlink(inName.c_str());
    ::unlink(outName.c_str());
    return result;
}

} // namespace

int ReadEps(const std::uint8_t* data, std::size_t size, Bitmap& out, ImageFileInfo& info)
{
    Reader r{data, size};
    const std::uint8_t* ps = data;
    std::size_t psSize = size;
    std::size_t tiffOff = 0, tiffLen = 0;
    if (r.U32(0) == 0xC6D3D0C5u) { // DOS EPS: a binary header with the sections
        if (size < 30)
            return BITMAP_ERROR_TRUNCATED;
        const std::uint32_t psOff = r.U32(4);
        std::uint32_t psLen = r.U32(8);
        tiffOff = r.U32(20);
        tiffLen = r.U32(24);
        if (!r.Has(tiffOff, tiffLen))
            tiffLen = 0;
        if (!r.Has(psOff, psLen))
            psLen = 0;
        ps = data + psOff;
        psSize = psLen;
    }
    int res = psSize ? Render(ps, psSize, out) : BITMAP_ERROR_TRUNCATED;
    if (res != BITMAP_SUCCESS && tiffLen) {
        ImageFileInfo preview;
        const int r2 = LoadBitmapMemory(data + tiffOff, tiffLen, "tif", out, &preview, 0);
        if (r2 == BITMAP_SUCCESS)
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
