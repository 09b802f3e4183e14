// The About box: a captionless picture whose lower band scrolls the credit
// lines upwards. A worker thread composes the frames (under the process-wide
// drawing lock) and hands them to the box, which paints them.
#pragma once

#include <QDialog>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Held by drawing threads while they draw; the About command sets it up.
std::mutex& g_csGDI();

// Where the credits scroll to, kept across showings; the credits thread moves it.
std::atomic<int>& g_nCreditsPos();

struct CreditLine {
    enum class Kind { Space, Bitmap, Text, Invalid };
    Kind kind = Kind::Invalid;
    int space = 0;     // Space: pixels
    QString name;      // Bitmap: resource name
    int font = 0;      // Text: font index
    int color = 0;     // Text: colour index
    QString text;
};

// "S:n", "B:name" or "ff:cc:text".
CreditLine ParseCreditLine(const QString& line);
// The text image's height: spacers, bitmap heights (bitmapHeight gives -1
// for an unknown one, which counts 0 and is added to missing) and the line
// heights of the text lines' fonts.
int CreditsTotalHeight(const std::vector<CreditLine>& lines, const std::vector<int>& fontHeights,
                       const std::function<int(const QString&)>& bitmapHeight, QStringList* missing = nullptr);
// The position after a step: at or past total back to 0, negative to total.
int WrapCreditsPos(int pos, int total);
// The program's credit lines for a band of the given height.
QStringList ProgramCreditLines(int bandHeight);

// A thread that draws frames until asked to stop.
class CGDIThread {
public:
    CGDIThread() = default;
    virtual ~CGDIThread();
    CGDIThread(const CGDIThread&) = delete;
    CGDIThread& operator=(const CGDIThread&) = delete;

    // Starts the body; false when the thread could not be made.
    bool CreateThread();
    // Sets the kill event, wakes the thread and waits for it to end.
    void Stop();
    int SetFrameInterval(int ms);

    virtual void DrawFrame() = 0;

protected:
    // Sleeps up to d; true when stopping was asked meanwhile.
    bool WaitKill(std::chrono::milliseconds d);
    bool Killed() const { return m_bKill.load(); }

    int m_nDelay = 25;
    int m_nStep = 1;
    int m_nInitialPauseMs = 3000;

private:
    void Body();
    std::thread m_thread;
    std::atomic<bool> m_bKill{false};
    std::mutex m_waitLock;
    std::condition_variable m_wake;
};

// Scrolls the credit lines over a background within a rectangle.
class CCreditsThread : public CGDIThread {
public:
    // Builds the text image and mask (fonts: call on the UI thread).
    CCreditsThread(const QRect& rect, const QImage& background, const QStringList& lines);
    ~CCreditsThread() override { Stop(); } // the body uses this object's members

    // The frame at a scroll position: the background with the text rows
    // from pos on laid over it (white in the text image stays transparent).
    QImage RenderFrame(int pos) const;
    // One frame at the global position, handed to onFrame, then one step on.
    void DrawFrame() override;

    int TotalHeight() const { return m_nTotalHeight; }
    QStringList m_missingBitmaps;
    // Receives each frame (on the worker thread, under g_csGDI()).
    std::function<void(const QImage&)> onFrame;

private:
    QRect m_rect;
    QImage m_background;
    QImage m_text;
    QImage m_mask;
    int m_nWidth = 0;
    int m_nTotalHeight = 0;
    std::chrono::steady_clock::time_point m_start;
};

class CDlgAbout : public QDialog {
public:
    explicit CDlgAbout(QWidget* parent = nullptr);
    ~CDlgAbout() override;

    void StartCredits();
    void StopCredits();
    void done(int result) override;

    QRect m_rcCredits{QPoint(5, 220), QPoint(394, 327)};
    QImage m_picture;
    std::unique_ptr<CCreditsThread> m_pThread;
    // The latest frame from the thread (guarded by g_csGDI()).
    QImage m_frame;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// The About command: runs the box modally.
void RunAboutBox(QWidget* parent);
