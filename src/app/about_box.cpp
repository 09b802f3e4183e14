/*
 * Parses the credit lines once into a tall text image with a matching mask, then scrolls a
 * band-sized window down that image over a copy of the box's picture. Parsing, measuring and
 * drawing of the lines happen in the thread object's constructor, so the worker only combines
 * finished images. Each step reads the shared position, composes a frame, hands it over under
 * g_csGDI(), stores the next position and sleeps for the rest of the interval. The box keeps the
 * latest frame and repaints through its own event loop. The worker calls back into the box, so it
 * has to be joined before the box's members go.
 */
#include "app/about_box.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWindow>

#include <pthread.h>
#include <sched.h>

#include <algorithm>

#include "platform/art_qt.h"
#include "platform/fonts_qt.h"
#include "platform/thread_entry.h"

// The mutex is not recursive and onFrame runs with it held, so a frame callback must not lock it
// again.
std::mutex& g_csGDI()
{
    static std::mutex mutex;
    return mutex;
}

namespace {

constexpr UINT IDB_ABOUT = 165;

struct CreditFont {
    int height;
    int weight;
    bool italic;
};
// ParseCreditLine admits font indexes below 3 and colour indexes below 7, and the constructor
// measures 3 fonts; these tables and those limits have to change together.
constexpr CreditFont kFonts[] = {{12, 400, false}, {22, 700, false}, {32, 900, true}};
constexpr QRgb kColors[] = {qRgb(180, 0, 180), qRgb(250, 250, 250), qRgb(50, 50, 50), qRgb(200, 200, 200),
                            qRgb(200, 50, 50), qRgb(30, 30, 255),   qRgb(0, 0, 0)};

QFont CreditQFont(int index)
{
    const CreditFont& f = kFonts[std::clamp(index, 0, 2)];
    QFont font = MakeWindowsFont(QStringLiteral("MS Sans Serif"), f.height, f.weight, f.italic);
    // The mask treats only exact white as transparent. Smoothed glyph edges would blend towards
    // white without reaching it and leave a pale fringe over the picture.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// Leaves value untouched on failure; on success it lies between 0 and 99.
bool TwoDigits(const QString& s, int at, int& value)
{
    if (s.size() < at + 2 || !s[at].isDigit() || !s[at + 1].isDigit())
        return false;
    value = s[at].digitValue() * 10 + s[at + 1].digitValue();
    return true;
}

} // namespace

// A line that fits no form comes back as Invalid, which takes no height and draws nothing. For
// example "00:06:Hi" gives font 0, colour 6 and the text "Hi", while "03:00:Hi" is Invalid because
// there is no font 3.
CreditLine ParseCreditLine(const QString& line)
{
    CreditLine c;
    // An "S:" line ends here even when its number is bad or negative, so "S:-3" is Invalid and is
    // not tried as text.
    if (line.startsWith(QLatin1String("S:"))) {
        bool ok = false;
        const int n = line.mid(2).trimmed().toInt(&ok);
        if (ok && n >= 0) {
            c.kind = CreditLine::Kind::Space;
            c.space = n;
        }
        return c;
    }
    if (line.startsWith(QLatin1String("B:"))) {
        c.kind = CreditLine::Kind::Bitmap;
        c.name = line.mid(2);
        return c;
    }
    // The size test comes first because the indexing after it relies on it. Exactly six characters
    // is allowed and gives an empty text that still takes up a line.
    if (line.size() >= 6 && line[2] == QLatin1Char(':') && line[5] == QLatin1Char(':') && TwoDigits(line, 0, c.font)
        && TwoDigits(line, 3, c.color) && c.font < 3 && c.color < 7) {
        c.kind = CreditLine::Kind::Text;
        c.text = line.mid(6);
    }
    return c;
}

// The sum must follow the same rules as the drawing loop in the CCreditsThread constructor, or
// rows would be cut off or left blank at the end. With a 15 pixel font, "S:10", one text line and
// one missing bitmap make 25.
int CreditsTotalHeight(const std::vector<CreditLine>& lines, const std::vector<int>& fontHeights,
                       const std::function<int(const QString&)>& bitmapHeight, QStringList* missing)
{
    int total = 0;
    for (const CreditLine& l : lines) {
        switch (l.kind) {
        case CreditLine::Kind::Space: total += l.space; break;
        case CreditLine::Kind::Bitmap: {
            // A bitmap that cannot be found takes no room; the caller reports it.
            const int h = bitmapHeight ? bitmapHeight(l.name) : -1;
            if (h < 0) {
                if (missing)
                    missing->push_back(l.name);
            } else {
                total += h;
            }
            break;
        }
        case CreditLine::Kind::Text:
            if (l.font >= 0 && l.font < static_cast<int>(fontHeights.size()))
                total += fontHeights[l.font];
            break;
        case CreditLine::Kind::Invalid: break;
        }
    }
    return total;
}

std::atomic<int>& g_nCreditsPos()
{
    static std::atomic<int> pos{0};
    return pos;
}

// With a total of 300, a step from 299 gives 300 and wraps to 0, while -1 becomes 300. A total of
// 0 always gives 0.
int WrapCreditsPos(int pos, int total)
{
    if (pos >= total)
        return 0;
    if (pos < 0)
        return total;
    return pos;
}

// The leading spacer is half the band, so at position 0 the first credit starts midway down: a
// band 108 pixels high gives "S:54".
QStringList ProgramCreditLines(int bandHeight)
{
    return {
        QStringLiteral("S:%1").arg(bandHeight / 2),
        QString::fromUtf8("00:06:총괄 기획 - 벨루믹스 기획팀"),
        QStringLiteral("S:10"),
        QString::fromUtf8("00:06:프로그래밍 - 벨루믹스 개발팀"),
        QStringLiteral("S:15"),
        QString::fromUtf8("00:06:벨루믹스 페인트의 저작권은 개발사에 있습니다."),
        QString::fromUtf8("00:06:벨루믹스는 개발사의 등록 상표입니다."),
        QString::fromUtf8("00:06:이 프로그램은 사용권 계약에 따라"),
        QString::fromUtf8("00:06:사용할 수 있습니다."),
        QStringLiteral("S:25"),
        QString::fromUtf8("00:06:인터페이스 디자인 - 벨루믹스 디자인팀"),
        QStringLiteral("S:15"),
        QStringLiteral("00:06:Warning: This computer program is protected by"),
        QStringLiteral("00:06:copyright law. Unauthorized reproduction or"),
        QStringLiteral("00:06:distribution of this program, or any portion of it,"),
        QStringLiteral("00:06:may result in civil and criminal penalties."),
        QStringLiteral("S:10"),
    };
}

// ---------------------------------------------------------------- thread

CGDIThread::~CGDIThread() { Stop(); }

bool CGDIThread::CreateThread()
{
    try {
        // Short of memory part way, the credits stand still.
        m_thread = std::thread([this] { RunThreadBody("paint-credits", [this] { Body(); }); });
    } catch (...) { // no thread, or no room for one
        return false;
    }
    // Idle priority: the credits never compete with real work.
    sched_param param{};
    // SCHED_IDLE accepts no other priority than 0. The result of the call is not checked, so a
    // refusal leaves the thread running at its former priority.
    param.sched_priority = 0;
    pthread_setschedparam(m_thread.native_handle(), SCHED_IDLE, &param);
    return true;
}

// Can be called repeatedly, since a thread already joined is no longer joinable. The caller must
// not hold g_csGDI(): the worker may be waiting for it to deliver a frame, and the join would then
// never return.
void CGDIThread::Stop()
{
    {
        // Setting the flag under the wait lock keeps the worker from testing it, missing the
        // notification and then sleeping its full time.
        std::lock_guard lock(m_waitLock);
        m_bKill = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

// The interval is a plain int that the worker reads without a lock, so it is to be set before
// CreateThread().
int CGDIThread::SetFrameInterval(int ms)
{
    const int old = m_nDelay;
    m_nDelay = ms;
    return old;
}

// The predicate makes a stop requested before the call return at once, and keeps a spurious
// wake-up from ending the sleep early.
bool CGDIThread::WaitKill(std::chrono::milliseconds d)
{
    std::unique_lock lock(m_waitLock);
    return m_wake.wait_for(lock, d, [this] { return m_bKill.load(); });
}

// The first frame comes before the pause so that the band has its content at once. The loop needs
// no sleep of its own because DrawFrame() does the pacing.
void CGDIThread::Body()
{
    DrawFrame();
    // The credits stand still for a moment; closing the box cuts the pause short.
    if (!WaitKill(std::chrono::milliseconds(m_nInitialPauseMs)))
        while (!Killed())
            DrawFrame();
}

// ---------------------------------------------------------------- credits

CCreditsThread::CCreditsThread(const QRect& rect, const QImage& background, const QStringList& lines)
    : m_rect(rect), m_nWidth(rect.width())
{
    m_background = background.convertToFormat(QImage::Format_RGB32);
    std::vector<CreditLine> parsed;
    for (const QString& l : lines)
        parsed.push_back(ParseCreditLine(l));
    std::vector<int> heights;
    // Each font gets one fixed line height, taken from a capital and a descender. Both the total
    // and the drawing use it, whatever the text of a line.
    for (int i = 0; i < 3; ++i)
        heights.push_back(QFontMetrics(CreditQFont(i)).boundingRect(QStringLiteral("Wy")).height());
    // Bitmap names have to be decimal resource numbers; anything else counts as missing.
    auto bitmapHeight = [](const QString& name) {
        bool ok = false;
        const UINT id = name.toUInt(&ok);
        const QImage img = ok ? LoadArtImage(art_kind::kBitmap, id) : QImage();
        return img.isNull() ? -1 : img.height();
    };
    m_nTotalHeight = CreditsTotalHeight(parsed, heights, bitmapHeight, &m_missingBitmaps);
    for (const QString& name : m_missingBitmaps)
        qWarning("Could not find bitmap resource \"%s\".", qPrintable(name));

    // At least one row keeps the image valid for the painter when there is nothing to show.
    // RenderFrame() checks m_nTotalHeight as well, so that padding row is not used.
    m_text = QImage(m_nWidth, std::max(1, m_nTotalHeight), QImage::Format_RGB32);
    // White is the transparent key. The near-white 250, 250, 250 in kColors differs from it and is
    // therefore still drawn.
    m_text.fill(Qt::white);
    {
        QPainter p(&m_text);
        int y = 0;
        for (const CreditLine& l : parsed) {
            switch (l.kind) {
            case CreditLine::Kind::Space: y += l.space; break;
            case CreditLine::Kind::Bitmap: {
                bool ok = false;
                const UINT id = l.name.toUInt(&ok);
                const QImage img = ok ? LoadArtImage(art_kind::kBitmap, id) : QImage();
                if (!img.isNull()) {
                    // A bitmap wider than the band gets a negative x and loses both sides equally.
                    p.drawImage((m_nWidth - img.width()) / 2, y, img);
                    y += img.height();
                }
                break;
            }
            case CreditLine::Kind::Text:
                p.setFont(CreditQFont(l.font));
                p.setPen(QColor::fromRgb(kColors[l.color]));
                p.drawText(QRect(0, y, m_nWidth, heights[l.font]), Qt::AlignHCenter | Qt::AlignTop, l.text);
                y += heights[l.font];
                break;
            case CreditLine::Kind::Invalid: break;
            }
        }
    }
    // The mask: white where the text image is white, black elsewhere.
    m_mask = QImage(m_text.size(), QImage::Format_RGB32);
    for (int y = 0; y < m_text.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(m_text.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(m_mask.scanLine(y));
        // The alpha byte is masked off so that only the colour decides.
        for (int x = 0; x < m_text.width(); ++x)
            dst[x] = (src[x] & 0xFFFFFFu) == 0xFFFFFFu ? 0xFFFFFFFFu : 0xFF000000u;
    }
}

QImage CCreditsThread::RenderFrame(int pos) const
{
    QImage frame(m_rect.size(), QImage::Format_RGB32);
    frame.fill(Qt::white);
    {
        // The inner block ends the painter before the rows are edited directly.
        QPainter p(&frame);
        p.drawImage(0, 0, m_background);
    }
    // frame XOR text, AND mask, XOR text: the text's white leaves the background.
    for (int y = 0; y < frame.height(); ++y) {
        const int row = pos + y;
        // Rows past the end keep the bare background; the start of the credits does not follow
        // until the position wraps.
        if (row < 0 || row >= m_text.height() || row >= m_nTotalHeight)
            continue;
        auto* f = reinterpret_cast<QRgb*>(frame.scanLine(y));
        const auto* t = reinterpret_cast<const QRgb*>(m_text.constScanLine(row));
        const auto* m = reinterpret_cast<const QRgb*>(m_mask.constScanLine(row));
        const int w = std::min(frame.width(), m_text.width());
        // Where the mask is white the two XORs cancel and the background stays. Where it is black
        // the AND clears the colour bits, so background 102030 under text 323232 becomes 323232.
        for (int x = 0; x < w; ++x)
            f[x] = ((f[x] ^ t[x]) & m[x]) ^ t[x];
    }
    return frame;
}

void CCreditsThread::DrawFrame()
{
    m_start = std::chrono::steady_clock::now();
    const int pos = g_nCreditsPos().load();
    QImage frame = RenderFrame(pos);
    {
        // The frame is composed before the lock is taken, so painting waits only for the handover.
        std::lock_guard lock(g_csGDI());
        if (onFrame)
            onFrame(frame);
    }
    // The load above and this store are separate steps, which relies on a single credits thread
    // moving the position at a time.
    g_nCreditsPos() = WrapCreditsPos(pos + m_nStep, m_nTotalHeight);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start);
    // With an interval of 60 ms and 12 ms spent drawing, 48 ms remain to sleep; a slower frame is
    // followed by the next without a wait. Sleeping in WaitKill() lets Stop() cut it short.
    if (elapsed.count() < m_nDelay)
        WaitKill(std::chrono::milliseconds(m_nDelay) - elapsed);
}

// ---------------------------------------------------------------- box

CDlgAbout::CDlgAbout(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("103"));
    setFixedSize(400, 317);
    m_picture = LoadArtImage(art_kind::kBitmap, IDB_ABOUT);
}

// m_frame is declared after m_pThread and so is destroyed first; without this call the worker
// could still write to it.
CDlgAbout::~CDlgAbout() { StopCredits(); }

void CDlgAbout::StartCredits()
{
    if (m_pThread)
        return;
    // What the box shows under the band is the thread's background.
    QImage background(m_rcCredits.size(), QImage::Format_RGB32);
    background.fill(palette().color(QPalette::Window));
    {
        QPainter p(&background);
        // The negative offset puts the picture's pixel at the band's corner, (5, 220), at (0, 0)
        // of the background.
        p.drawImage(-m_rcCredits.topLeft(), m_picture);
    }
    m_pThread = std::make_unique<CCreditsThread>(m_rcCredits, background, ProgramCreditLines(m_rcCredits.height()));
    m_pThread->SetFrameInterval(60);
    const QRect band = m_rcCredits;
    // Runs on the worker, while widgets may only be updated on the UI thread, hence the queued
    // call. With the box as its context object, a call still queued when the box is destroyed is
    // dropped.
    m_pThread->onFrame = [this, band](const QImage& frame) {
        m_frame = frame; // under g_csGDI()
        QMetaObject::invokeMethod(this, [this, band] { update(band); }, Qt::QueuedConnection);
    };
    // On failure the box simply shows its picture, and a later StartCredits() can try again.
    if (!m_pThread->CreateThread())
        m_pThread.reset();
}

void CDlgAbout::StopCredits()
{
    if (!m_pThread)
        return;
    m_pThread->Stop();
    m_pThread.reset();
}

// Accepting and rejecting a dialog both pass through here, so the worker has ended before the
// modal loop returns.
void CDlgAbout::done(int result)
{
    StopCredits();
    QDialog::done(result);
}

void CDlgAbout::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.drawImage(0, 0, m_picture);
    // The worker replaces m_frame under this lock; the image is null until the first frame
    // arrives.
    std::lock_guard lock(g_csGDI());
    if (!m_frame.isNull())
        p.drawImage(m_rcCredits.topLeft(), m_frame);
}

void CDlgAbout::mousePressEvent(QMouseEvent* event)
{
    QDialog::mousePressEvent(event);
    const QPoint pt = event->position().toPoint();
    if (pt.x() >= 0 && pt.x() <= 400 && pt.y() >= 0 && pt.y() <= 320)
        accept();
    else if (windowHandle())
        windowHandle()->startSystemMove();
}

void RunAboutBox(QWidget* parent)
{
    CDlgAbout box(parent);
    box.StartCredits();
    box.exec();
}
