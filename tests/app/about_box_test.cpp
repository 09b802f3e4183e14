// The About box's credits: line format, height, wrap-around, a frame's
// content, and the thread's lifetime with the box.
#include <QTest>
#include <gtest/gtest.h>

#include "app/about_box.h"

namespace {

// Runs a table of lines through the parser and compares just the fields that belong to the kind
// found; an invalid line is checked for its kind alone.
TEST(Credits, LinesParseIntoSpacesBitmapsAndText)
{
    struct Case {
        const char* line;
        CreditLine::Kind kind;
        int number; // space, or font*100+colour
        const char* text;
    };
    // For text, 105 stands for font 1 and colour 5. An empty text after the second colon is still
    // a text line, while font 07 and the non-numeric 0a make the line invalid.
    const Case cases[] = {
        {"S:54", CreditLine::Kind::Space, 54, ""},
        {"S:x", CreditLine::Kind::Invalid, 0, ""},
        {"B:999", CreditLine::Kind::Bitmap, 0, "999"},
        {"01:05:Hello", CreditLine::Kind::Text, 105, "Hello"},
        {"00:06:", CreditLine::Kind::Text, 6, ""},
        {"07:06:bad font", CreditLine::Kind::Invalid, 0, ""},
        {"0a:06:x", CreditLine::Kind::Invalid, 0, ""},
    };
    for (const Case& c : cases) {
        const CreditLine l = ParseCreditLine(QString::fromUtf8(c.line));
        EXPECT_EQ(l.kind, c.kind) << c.line;
        if (l.kind == CreditLine::Kind::Space) {
            EXPECT_EQ(l.space, c.number) << c.line;
        }
        if (l.kind == CreditLine::Kind::Text) {
            EXPECT_EQ(l.font * 100 + l.color, c.number) << c.line;
            EXPECT_EQ(l.text, QString::fromUtf8(c.text)) << c.line;
        }
        if (l.kind == CreditLine::Kind::Bitmap) {
            EXPECT_EQ(l.name, QString::fromUtf8(c.text));
        }
    }
}

TEST(Credits, TotalHeightCountsAMissingBitmapAsNothingAndReportsIt)
{
    std::vector<CreditLine> lines;
    for (const char* s : {"S:10", "00:06:a", "01:06:b", "B:1", "B:2", "02:00:c"})
        lines.push_back(ParseCreditLine(QString::fromLatin1(s)));
    QStringList missing;
    // The three heights are picked by font number, and the callback answers -1 for a bitmap it
    // does not have. Bitmap 2 must therefore add nothing to the sum of 125 and be named in the
    // missing list.
    const int total = CreditsTotalHeight(lines, {13, 25, 37},
                                         [](const QString& n) { return n == QLatin1String("1") ? 40 : -1; }, &missing);
    EXPECT_EQ(total, 10 + 13 + 25 + 40 + 37);
    EXPECT_EQ(missing, QStringList{QStringLiteral("2")});

    EXPECT_EQ(WrapCreditsPos(5, 100), 5);
    EXPECT_EQ(WrapCreditsPos(100, 100), 0);
    // Running past the end restarts at 0 instead of carrying the excess of 30 over.
    EXPECT_EQ(WrapCreditsPos(130, 100), 0);
    // Going back beyond the start continues from the end.
    EXPECT_EQ(WrapCreditsPos(-1, 100), 100);
}

TEST(Credits, FrameShowsTheTextRowsFromThePosition)
{
    // The corners are inclusive, so the band is 390 x 108 and half its height is 54.
    const QRect band(QPoint(5, 220), QPoint(394, 327));
    QImage background(band.size(), QImage::Format_RGB32);
    background.fill(qRgb(0, 200, 0));
    CCreditsThread credits(band, background, ProgramCreditLines(band.height()));
    ASSERT_GT(credits.TotalHeight(), band.height());
    // Returns the first row with a pixel that differs from the plain green background, or -1 when
    // the frame shows nothing else.
    auto inkRows = [](const QImage& f) {
        int first = -1;
        for (int y = 0; y < f.height() && first < 0; ++y)
            for (int x = 0; x < f.width(); ++x)
                if (f.pixel(x, y) != qRgb(0, 200, 0)) {
                    first = y;
                    break;
                }
        return first;
    };
    // At 0 the first half of the band is the opening space.
    const QImage top = credits.RenderFrame(0);
    EXPECT_GE(inkRows(top), band.height() / 2 - 1);
    // Scrolled by the space, the first line touches the top; the text is black.
    const QImage scrolled = credits.RenderFrame(band.height() / 2);
    const int first = inkRows(scrolled);
    ASSERT_GE(first, 0);
    // Leaves room for the blank rows a font may have above its glyphs.
    EXPECT_LT(first, 8);
    bool black = false;
    // Looks a few rows below the first ink, where one fully black pixel is enough.
    for (int x = 0; x < scrolled.width(); ++x)
        black = black || scrolled.pixel(x, first + 4) == qRgb(0, 0, 0);
    EXPECT_TRUE(black);
    // Past the end nothing but the background.
    EXPECT_EQ(inkRows(credits.RenderFrame(credits.TotalHeight())), -1);
}

TEST(Credits, PositionGoesOnAcrossShowings)
{
    const QRect band(0, 0, 100, 40);
    QImage background(band.size(), QImage::Format_RGB32);
    background.fill(Qt::white);
    // The position outlives any one thread object, so it is set here to make the counts below
    // independent of tests run earlier.
    g_nCreditsPos() = 0;
    int frames = 0;
    {
        CCreditsThread a(band, background, {QStringLiteral("S:500")});
        a.SetFrameInterval(0);
        a.onFrame = [&frames](const QImage&) { ++frames; };
        for (int i = 0; i < 3; ++i)
            a.DrawFrame();
    }
    EXPECT_EQ(g_nCreditsPos().load(), 3);
    // This object starts at the 3 left by the first one and has a total height of only 4, so a
    // single frame brings it to the wrap.
    CCreditsThread b(band, background, {QStringLiteral("S:4")});
    b.SetFrameInterval(0);
    b.DrawFrame();
    EXPECT_EQ(g_nCreditsPos().load(), 0); // 3 + 1 reached the total of 4
    // The second object was given no callback, so the count stays at the three frames of the
    // first.
    EXPECT_EQ(frames, 3);
}

TEST(AboutBox, ClosingStopsAndJoinsTheCreditsThread)
{
    // The second round uses a new box, which shows that the credits can start again after a thread
    // was stopped.
    for (int round = 0; round < 2; ++round) {
        CDlgAbout box;
        EXPECT_EQ(box.size(), QSize(400, 317));
        EXPECT_FALSE(box.m_picture.isNull());
        box.show();
        box.StartCredits();
        ASSERT_NE(box.m_pThread, nullptr);
        // The first frame arrives while the credits still stand.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // The credits thread is running during this read, so the frame is looked at under
                // the shared lock, taken anew for each poll.
                std::lock_guard lock(g_csGDI());
                return !box.m_frame.isNull();
            },
            20000));
        // A click in the picture closes the box; the thread is gone with it.
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(200, 100));
        // mouseClick delivers the event before it returns, so the result and the cleared thread
        // pointer can be checked at once.
        EXPECT_EQ(box.result(), QDialog::Accepted);
        EXPECT_EQ(box.m_pThread, nullptr);
    }
}

} // namespace
