#include "platform/scanner.h"
#include "platform/thread_entry.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <chrono>
#include <thread>

#include <errno.h>
#include <signal.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// sane_init and sane_exit around one call.
class SaneSession {
public:
    SaneSession() { m_ok = sane_init(nullptr, nullptr) == SANE_STATUS_GOOD; }
    ~SaneSession()
    {
        if (m_ok)
            sane_exit();
    }
    SaneSession(const SaneSession&) = delete;
    SaneSession& operator=(const SaneSession&) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
};

// An open device; a scan still running is cancelled before closing.
class SaneDevice {
public:
    ~SaneDevice()
    {
        if (m_handle) {
            if (m_started)
                sane_cancel(m_handle);
            sane_close(m_handle);
        }
    }
    SANE_Handle m_handle = nullptr;
    bool m_started = false;
};

int FromStatus(SANE_Status status)
{
    switch (status) {
    case SANE_STATUS_GOOD:
    case SANE_STATUS_EOF: return SCAN_SUCCESS;
    case SANE_STATUS_CANCELLED: return SCAN_CANCELLED;
    case SANE_STATUS_DEVICE_BUSY: return SCAN_ERROR_BUSY;
    case SANE_STATUS_JAMMED: return SCAN_ERROR_JAMMED;
    case SANE_STATUS_NO_DOCS: return SCAN_ERROR_NO_DOCS;
    case SANE_STATUS_COVER_OPEN: return SCAN_ERROR_COVER_OPEN;
    case SANE_STATUS_ACCESS_DENIED: return SCAN_ERROR_ACCESS_DENIED;
    case SANE_STATUS_NO_MEM: return SCAN_ERROR_NO_MEMORY;
    default: return SCAN_ERROR_IO;
    }
}

// Index and descriptor of the option called name, when it is active and settable.
int FindSettableOption(SANE_Handle h, const char* name, const SANE_Option_Descriptor** out)
{
    SANE_Int count = 0;
    if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return -1;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (d && d->name && std::strcmp(d->name, name) == 0) {
            if (!SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap))
                return -1;
            *out = d;
            return i;
        }
    }
    return -1;
}

bool ContainsNoCase(const char* text, const char* part)
{
    std::string a(text), b(part);
    for (auto* s : {&a, &b})
        std::transform(s->begin(), s->end(), s->begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return a.find(b) != std::string::npos;
}

// Colour or grey, by the names backends use; a device without the choice keeps its own.
void SetMode(SANE_Handle h, bool color)
{
    const SANE_Option_Descriptor* d = nullptr;
    const int index = FindSettableOption(h, SANE_NAME_SCAN_MODE, &d);
    if (index < 0 || d->type != SANE_TYPE_STRING || d->constraint_type != SANE_CONSTRAINT_STRING_LIST)
        return;
    const char* exact = color ? SANE_VALUE_SCAN_MODE_COLOR : SANE_VALUE_SCAN_MODE_GRAY;
    const char* chosen = nullptr;
    for (const SANE_String_Const* s = d->constraint.string_list; *s && !chosen; ++s)
        if (std::strcmp(*s, exact) == 0)
            chosen = *s;
    for (const SANE_String_Const* s = d->constraint.string_list; *s && !chosen; ++s)
        if (color ? (ContainsNoCase(*s, "color") || ContainsNoCase(*s, "colour"))
                  : (ContainsNoCase(*s, "gray") || ContainsNoCase(*s, "grey")))
            chosen = *s;
    if (!chosen)
        return;
    std::vector<char> value(std::max<std::size_t>(d->size, std::strlen(chosen) + 1), 0);
    std::memcpy(value.data(), chosen, std::strlen(chosen));
    sane_control_option(h, index, SANE_ACTION_SET_VALUE, value.data(), nullptr);
}

// The resolution nearest dpi that the device offers; returns the one in force.
int SetResolution(SANE_Handle h, int dpi)
{
    const SANE_Option_Descriptor* d = nullptr;
    const int index = FindSettableOption(h, SANE_NAME_SCAN_RESOLUTION, &d);
    if (index < 0 || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) || d->size < SANE_Int(sizeof(SANE_Word)))
        return 0;
    const bool fixed = d->type == SANE_TYPE_FIXED;
    auto toDpi = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
    double want = dpi;
    if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
        const SANE_Range* r = d->constraint.range;
        want = std::clamp(want, toDpi(r->min), toDpi(r->max));
        if (r->quant > 0) {
            const double q = toDpi(r->quant);
            want = toDpi(r->min) + std::round((want - toDpi(r->min)) / q) * q;
        }
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list[0] > 0) {
        double best = toDpi(d->constraint.word_list[1]);
        for (SANE_Int i = 1; i <= d->constraint.word_list[0]; ++i) {
            const double v = toDpi(d->constraint.word_list[i]);
            if (std::abs(v - dpi) < std::abs(best - dpi))
                best = v;
        }
        want = best;
    }
    // The option may be a vector (x and y): set every element.
    std::vector<SANE_Word> value(std::size_t(d->size) / sizeof(SANE_Word),
                                 fixed ? SANE_FIX(want) : SANE_Word(std::lround(want)));
    sane_control_option(h, index, SANE_ACTION_SET_VALUE, value.data(), nullptr);
    if (sane_control_option(h, index, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
        return int(std::lround(want));
    return int(std::lround(toDpi(value[0])));
}

// One sample of a row as 8 bits.
inline std::uint8_t SampleByte(const std::uint8_t* row, int index, int depth, bool oneIsBlack)
{
    if (depth == 8)
        return row[index];
    if (depth == 16) {
        std::uint16_t v;
        std::memcpy(&v, row + 2 * index, 2);   // host byte order
        return std::uint8_t(v >> 8);
    }
    const bool bit = (row[index >> 3] >> (7 - (index & 7))) & 1;
    return (bit != oneIsBlack) ? 255 : 0;
}

// Writes the rows of one frame into page (made at the first frame).
int StoreFrame(const SANE_Parameters& p, const std::vector<std::uint8_t>& raw, int lines, Bitmap& page)
{
    const int width = p.pixels_per_line;
    if (!page.IsAllocated()) {
        const int made = page.Create(width, lines, 24);
        if (made != BITMAP_SUCCESS)
            return made == BITMAP_ERROR_TOO_LARGE || made == BITMAP_ERROR_NO_MEMORY ? SCAN_ERROR_NO_MEMORY
                                                                                     : SCAN_ERROR_FORMAT;
    } else if (page.GetWidth() != width) {
        return SCAN_ERROR_FORMAT;
    }
    const int rows = std::min(lines, page.GetHeight());
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* src = raw.data() + std::size_t(y) * std::size_t(p.bytes_per_line);
        std::uint8_t* dst = page.RowPtr(y);
        switch (p.format) {
        case SANE_FRAME_RGB:
            for (int x = 0; x < width; ++x) {
                dst[3 * x + 2] = SampleByte(src, 3 * x, p.depth, false);
                dst[3 * x + 1] = SampleByte(src, 3 * x + 1, p.depth, false);
                dst[3 * x + 0] = SampleByte(src, 3 * x + 2, p.depth, false);
            }
            break;
        case SANE_FRAME_GRAY:
            // A one-bit grey frame has 1 for black.
            for (int x = 0; x < width; ++x)
                dst[3 * x] = dst[3 * x + 1] = dst[3 * x + 2] = SampleByte(src, x, p.depth, true);
            break;
        default: {
            const int channel = p.format == SANE_FRAME_RED ? 2 : p.format == SANE_FRAME_GREEN ? 1 : 0;
            for (int x = 0; x < width; ++x)
                dst[3 * x + channel] = SampleByte(src, x, p.depth, false);
            break;
        }
        }
    }
    return SCAN_SUCCESS;
}

bool FrameLayoutOk(const SANE_Parameters& p)
{
    if (p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB && p.format != SANE_FRAME_RED
        && p.format != SANE_FRAME_GREEN && p.format != SANE_FRAME_BLUE)
        return false;
    if (p.depth != 1 && p.depth != 8 && p.depth != 16)
        return false;
    if (p.pixels_per_line <= 0 || p.bytes_per_line <= 0)
        return false;
    const long long samples = (long long)p.pixels_per_line * (p.format == SANE_FRAME_RGB ? 3 : 1);
    return (long long)p.bytes_per_line >= (samples * p.depth + 7) / 8;
}

} // namespace

std::string ScanErrorText(int code)
{
    switch (code) {
    case SCAN_SUCCESS:
    case SCAN_CANCELLED: return {};
    case SCAN_ERROR_INIT: return "스캐너 드라이버(SANE)를 시작할 수 없습니다.";
    case SCAN_ERROR_NO_DEVICE:
        return "스캐너나 디지털 카메라를 찾을 수 없습니다.\n장치가 연결되어 있고 켜져 있는지 확인하십시오.";
    case SCAN_ERROR_OPEN: return "선택한 스캐너를 열 수 없습니다.";
    case SCAN_ERROR_BUSY: return "스캐너가 다른 프로그램에서 사용 중입니다.";
    case SCAN_ERROR_JAMMED: return "스캐너에 용지가 걸렸습니다.";
    case SCAN_ERROR_NO_DOCS: return "문서 공급 장치에 원고가 없습니다.";
    case SCAN_ERROR_COVER_OPEN: return "스캐너 덮개가 열려 있습니다.";
    case SCAN_ERROR_ACCESS_DENIED: return "스캐너를 사용할 권한이 없습니다.";
    case SCAN_ERROR_NO_MEMORY: return "이미지가 너무 커서 메모리가 부족합니다.";
    case SCAN_ERROR_FORMAT: return "스캐너가 보낸 이미지 형식을 읽을 수 없습니다.";
    case SCAN_ERROR_EMPTY: return "스캐너에서 이미지를 받지 못했습니다.";
    default: return "스캐너에서 이미지를 읽는 중 오류가 발생했습니다.";
    }
}

namespace {

// Scans with session and dev open; the caller closes them after it has the result.
int ScanOpened(SaneSession& session, SaneDevice& dev, const std::string& deviceName, const ScanSettings& settings,
               Bitmap& page, const std::function<bool(int)>& progress)
{
    if (!session.ok())
        return SCAN_ERROR_INIT;
    if (deviceName.empty())
        return SCAN_ERROR_NO_DEVICE;
    const SANE_Status opened = sane_open(deviceName.c_str(), &dev.m_handle);
    if (opened != SANE_STATUS_GOOD || !dev.m_handle) {
        dev.m_handle = nullptr;
        const int code = FromStatus(opened);
        return code == SCAN_ERROR_IO || code == SCAN_ERROR_FORMAT ? SCAN_ERROR_OPEN : code;
    }
    SetMode(dev.m_handle, settings.color);
    const int dpi = SetResolution(dev.m_handle, settings.dpi);

    Bitmap& result = page;
    std::vector<std::uint8_t> raw;
    std::vector<std::uint8_t> chunk(64 * 1024);
    int frame = 0;
    for (;;) {
        const SANE_Status started = sane_start(dev.m_handle);
        dev.m_started = true;
        if (started != SANE_STATUS_GOOD)
            return started == SANE_STATUS_EOF ? SCAN_ERROR_EMPTY : FromStatus(started);
        SANE_Parameters p{};
        if (sane_get_parameters(dev.m_handle, &p) != SANE_STATUS_GOOD || !FrameLayoutOk(p))
            return SCAN_ERROR_FORMAT;
        // Three frames at most (red, green, blue); a device that keeps sending more is broken.
        if (++frame > 3)
            return SCAN_ERROR_FORMAT;
        const std::size_t bpl = std::size_t(p.bytes_per_line);
        // No more rows than a bitmap can hold, whatever the device announces.
        const std::size_t maxRows = std::size_t(Bitmap::kMaxPixels / p.pixels_per_line);
        const std::size_t expected = p.lines > 0 ? bpl * std::size_t(p.lines) : 0;
        if (p.lines > 0 && std::size_t(p.lines) > maxRows)
            return SCAN_ERROR_NO_MEMORY;
        const int frames = (p.format == SANE_FRAME_RGB || p.format == SANE_FRAME_GRAY) ? 1 : 3;
        raw.clear();
        try {
            raw.reserve(expected);
        } catch (const std::bad_alloc&) {
            return SCAN_ERROR_NO_MEMORY;
        }
        for (;;) {
            SANE_Int got = 0;
            const SANE_Status status = sane_read(dev.m_handle, chunk.data(), SANE_Int(chunk.size()), &got);
            if (status == SANE_STATUS_EOF)
                break;
            if (status != SANE_STATUS_GOOD)
                return FromStatus(status);
            if (got > 0) {
                if ((raw.size() + std::size_t(got)) / bpl > maxRows)
                    return SCAN_ERROR_NO_MEMORY;
                try {
                    raw.insert(raw.end(), chunk.begin(), chunk.begin() + got);
                } catch (const std::bad_alloc&) {
                    return SCAN_ERROR_NO_MEMORY;
                }
            }
            if (progress) {
                int percent = -1;
                if (expected > 0) {
                    const double done = std::min(1.0, double(raw.size()) / double(expected));
                    percent = int((double(frame - 1) + done) * 100.0 / frames);
                }
                if (!progress(percent))
                    return SCAN_CANCELLED;
            }
        }
        // Rows that came whole; a device may end a page early (hand scanners do).
        int lines = int(raw.size() / bpl);
        if (p.lines > 0)
            lines = std::min(lines, int(p.lines));
        if (lines <= 0)
            return SCAN_ERROR_EMPTY;
        const int stored = StoreFrame(p, raw, lines, result);
        if (stored != SCAN_SUCCESS)
            return stored;
        if (p.last_frame)
            break;
    }
    if (dpi > 0) {
        result.SetXResolution(dpi);
        result.SetYResolution(dpi);
    }
    return SCAN_SUCCESS;
}

// What the scanning process sends: progress records, then one result record
// followed, after a success, by the page's rows.
struct Record {
    std::int32_t kind;   // 1 progress, 2 result
    std::int32_t a, b, c, d;
};

bool SendAll(int fd, const void* data, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

[[noreturn]] void ScanInChild(int fd, const std::string& deviceName, const ScanSettings& settings)
{
    Bitmap page;
    int code;
    {
        SaneSession session;
        SaneDevice dev;
        code = ScanOpened(session, dev, deviceName, settings, page, [fd](int percent) {
            const Record r{1, percent, 0, 0, 0};
            if (!SendAll(fd, &r, sizeof r))
                return false;   // the program is gone
            char stop = 0;
            const ssize_t n = ::recv(fd, &stop, 1, MSG_DONTWAIT);
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        });
        // The result goes out before the device is closed: closing can hang in
        // a faulty backend, and the program then stops this process.
        const Record r{2, code, page.GetWidth(), page.GetHeight(), page.GetXResolution()};
        if (SendAll(fd, &r, sizeof r) && code == SCAN_SUCCESS)
            SendAll(fd, page.Data(), page.DataSize());
        page.Free();
    }
    ::_exit(0);
}

// Waits a while for a scanning process that has delivered; stops it if its
// backend does not let go.
void Reap(pid_t pid)
{
    const auto stop = [pid] {
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
    };
    try {
        std::thread([pid, stop] {
            RunThreadBody("paint-reap", [pid, stop] {
                for (int i = 0; i < 500; ++i) {
                    int status = 0;
                    const pid_t r = ::waitpid(pid, &status, WNOHANG);
                    if (r == pid || (r < 0 && errno != EINTR))
                        return;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                stop();
            });
        }).detach();
    } catch (...) {
        stop(); // no thread to wait on: it has delivered, so it is stopped now
    }
}

// Where the scanning program lies: beside this program, or one folder up
// (the test programs lie in a folder below it).
std::string ScanProgramPath()
{
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return {};
    std::string dir(self, std::size_t(n));
    dir.erase(dir.rfind('/') == std::string::npos ? 0 : dir.rfind('/'));
    for (const std::string& candidate : {dir + "/" + kScanProgramName, dir + "/../" + kScanProgramName})
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    return {};
}

// Starts the scanning program with args after its own name; it talks to
// this one over a socket: the pid, with this side's end of the socket in fd;
// -1 when no process can be started. The program is executed, not merely
// forked: a fork of this threaded process could inherit a lock another thread
// held (the allocator's, the loader's) and hang in SANE's first call.
pid_t StartScanProcess(int& fd, std::vector<std::string> args)
{
    const std::string program = ScanProgramPath();
    if (program.empty())
        return -1;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return -1;
    // Everything the child needs is made before the fork: after it, only
    // calls that are safe in a forked threaded process.
    args.insert(args.begin(), {kScanProgramName, std::to_string(fds[1])});
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        // The scanning process never outlives the program, and an orphan left
        // by a hung backend holds none of its output streams.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(0);
        if (const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC); null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::close(null);
        }
        ::fcntl(fds[1], F_SETFD, 0); // its end of the socket survives the exec
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    fd = fds[0];
    return pid;
}

// Waits until fd has data (or an end or error for the read to see); false
// once keepWaiting says to stop.
bool WaitReadable(int fd, const std::function<bool()>& keepWaiting)
{
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, keepWaiting ? 50 : -1);
        if (r > 0 || (r < 0 && errno != EINTR))
            return true;
        if (keepWaiting && !keepWaiting())
            return false;
    }
}

// Fills data from fd, waiting as WaitReadable does; false at the end of the
// stream, on an error, or when stopped (then *stopped is set).
bool ReceiveWaiting(int fd, void* data, std::size_t size, const std::function<bool()>& keepWaiting, bool& stopped)
{
    auto* p = static_cast<std::uint8_t*>(data);
    while (size > 0) {
        if (!WaitReadable(fd, keepWaiting)) {
            stopped = true;
            return false;
        }
        const ssize_t n = ::recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

// Fills data from fd, waiting as long as it takes; false at the end of the
// stream or on an error.
bool ReceiveAll(int fd, void* data, std::size_t size)
{
    bool stopped = false;
    return ReceiveWaiting(fd, data, size, {}, stopped);
}

// What the search sends: the result and the number of devices, then per
// device four strings (name, vendor, model, type), each a length and its bytes.
constexpr std::int32_t kListRecord = 3;
constexpr std::int32_t kMaxDevices = 4096;
constexpr std::uint32_t kMaxDeviceText = 4096;

[[noreturn]] void ListInChild(int fd)
{
    std::vector<std::uint8_t> out;
    std::int32_t count = 0;
    int code = SCAN_ERROR_INIT;
    {
        SaneSession session;
        if (session.ok()) {
            code = SCAN_SUCCESS;
            const SANE_Device** list = nullptr;
            if (sane_get_devices(&list, SANE_FALSE) == SANE_STATUS_GOOD && list) {
                for (; *list && count < kMaxDevices; ++list, ++count) {
                    for (const char* s : {(*list)->name, (*list)->vendor, (*list)->model, (*list)->type}) {
                        const std::uint32_t n =
                            s ? std::uint32_t(std::min<std::size_t>(std::strlen(s), kMaxDeviceText)) : 0;
                        const auto* len = reinterpret_cast<const std::uint8_t*>(&n);
                        out.insert(out.end(), len, len + sizeof n);
                        if (n)
                            out.insert(out.end(), s, s + n);
                    }
                }
            }
        }
        // Sent before the session ends: a backend can hang in its exit, and
        // the program then stops this process.
        const Record r{kListRecord, code, count, std::int32_t(out.size()), 0};
        if (SendAll(fd, &r, sizeof r) && !out.empty())
            SendAll(fd, out.data(), out.size());
    }
    ::_exit(0);
}

} // namespace

int ListScanDevices(std::vector<ScanDevice>& devices, const std::function<bool()>& keepWaiting)
{
    devices.clear();
    int fd = -1;
    const pid_t pid = StartScanProcess(fd, {"list"});
    if (pid < 0)
        return SCAN_ERROR_INIT;
    int code = SCAN_ERROR_INIT; // the process ended without a result
    bool stopped = false;
    Record r{};
    std::vector<std::uint8_t> blob;
    if (ReceiveWaiting(fd, &r, sizeof r, keepWaiting, stopped) && r.kind == kListRecord) {
        const std::size_t most = std::size_t(kMaxDevices) * 4 * (sizeof(std::uint32_t) + kMaxDeviceText);
        if (r.a != SCAN_SUCCESS) {
            code = r.a == SCAN_ERROR_INIT ? SCAN_ERROR_INIT : SCAN_ERROR_IO;
        } else if (r.b >= 0 && r.b <= kMaxDevices && r.c >= 0 && std::size_t(r.c) <= most) {
            blob.resize(std::size_t(r.c));
            if (blob.empty() || ReceiveWaiting(fd, blob.data(), blob.size(), keepWaiting, stopped)) {
                // Read back what was sent, each length checked against what is left.
                std::size_t at = 0;
                auto text = [&](std::string& s) {
                    std::uint32_t n = 0;
                    if (blob.size() - at < sizeof n)
                        return false;
                    std::memcpy(&n, blob.data() + at, sizeof n);
                    at += sizeof n;
                    if (n > kMaxDeviceText || blob.size() - at < n)
                        return false;
                    s.assign(reinterpret_cast<const char*>(blob.data() + at), n);
                    at += n;
                    return true;
                };
                bool whole = true;
                for (std::int32_t i = 0; i < r.b && whole; ++i) {
                    ScanDevice d;
                    whole = text(d.name) && text(d.vendor) && text(d.model) && text(d.type);
                    if (whole)
                        devices.push_back(std::move(d));
                }
                code = whole ? SCAN_SUCCESS : SCAN_ERROR_IO;
                if (!whole)
                    devices.clear();
            }
        }
    }
    if (stopped) {
        ::kill(pid, SIGKILL);
        devices.clear();
        code = SCAN_CANCELLED;
    }
    ::close(fd);
    Reap(pid);
    return code;
}

// The scan runs in a process of its own: some backends stop their reader
// thread asynchronously and can leave a lock of the memory allocator held,
// which would hang or corrupt this program.
int ScanPage(const std::string& deviceName, const ScanSettings& settings, Bitmap& page,
             const std::function<bool(int)>& progress)
{
    page.Free();
    if (deviceName.empty())
        return SCAN_ERROR_NO_DEVICE;
    int fd = -1;
    const pid_t pid = StartScanProcess(fd, {"scan", deviceName, std::to_string(settings.dpi), settings.color ? "1" : "0"});
    if (pid < 0)
        return SCAN_ERROR_INIT;
    int code = SCAN_ERROR_IO;   // the process ended without a result
    bool cancelSent = false;
    Record r{};
    while (ReceiveAll(fd, &r, sizeof r)) {
        if (r.kind == 1) {
            if (!cancelSent && progress && !progress(r.a)) {
                const char stop = 1;
                ::send(fd, &stop, 1, MSG_NOSIGNAL);
                cancelSent = true;
            }
            continue;
        }
        if (r.kind != 2)
            break;
        code = r.a;
        if (code != SCAN_SUCCESS)
            break;
        Bitmap result;
        if (r.b <= 0 || r.c <= 0 || result.Create(r.b, r.c, 24) != BITMAP_SUCCESS) {
            code = SCAN_ERROR_NO_MEMORY;
            break;
        }
        if (!ReceiveAll(fd, result.Data(), result.DataSize())) {
            code = SCAN_ERROR_IO;
            break;
        }
        result.SetXResolution(r.d);
        result.SetYResolution(r.d);
        page = std::move(result);
        break;
    }
    // A cancel the device did not see in time still ends as a cancel.
    if (cancelSent && code == SCAN_SUCCESS) {
        page.Free();
        code = SCAN_CANCELLED;
    }
    ::close(fd);
    Reap(pid);
    return code;
}

int RunScanProcess(int argc, char** argv)
{
    // argv: the program, the socket, then "list", or "scan" with the device,
    // the resolution and 1 for colour.
    if (argc < 3)
        return 2;
    char* end = nullptr;
    const long fd = std::strtol(argv[1], &end, 10);
    if (*end || fd < 0 || fd > 65535)
        return 2;
    const std::string what = argv[2];
    if (what == "list" && argc == 3)
        ListInChild(int(fd));
    if (what == "scan" && argc == 6) {
        ScanSettings settings;
        settings.dpi = std::atoi(argv[4]);
        settings.color = std::strcmp(argv[5], "1") == 0;
        ScanInChild(int(fd), argv[3], settings);
    }
    return 2;
}
