// The open dialog's preview panel and the image/system information box.
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>

#include "app/dlg_open_image.h"
#include "platform/codecs.h"
#include "platform/message_sink.h"
#include "platform/parallel_rows.h"
#include "../crafted_files.h"

namespace {

// Drives the open dialog through its own slots and members, using small files written to a fresh
// temporary folder. It then checks the preview frame's state, the figures kept in m_last and the
// text of the information box. Previews and path checks finish on workers, so the tests wait for
// previewReady or poll a member before they look at results. The static hooks s_decode and
// s_runInfo stand in for the decoder and for showing the box; being shared by all dialogs, they
// are cleared after each test. The last test needs no fixture and checks the parsing and
// formatting of system figures.
class OpenImageDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(qRgb(255, 0, 0));
        // 3937 x 0.0254 is 99.9998, so the "100 x 100 DPI" expected later holds only if the figure
        // is rounded; cut down it would read 99.
        img.setDotsPerMeterX(3937); // 100 dpi
        img.setDotsPerMeterY(3937);
        ASSERT_TRUE(img.save(Path("red.png")));
        // The first eight bytes are a true PNG signature, so the file fails on what follows it.
        // The length is explicit: 8 signature bytes, 21 of text and the literal's closing zero
        // make 30.
        WriteFile("broken.png", QByteArray("\x89PNG\r\n\x1a\nthis is not a picture", 30));
        // A metafile whose placeable header has a zero box.
        QByteArray wmf(40, '\0');
        const unsigned char magic[] = {0xD7, 0xCD, 0xC6, 0x9A};
        // Only the first four of the 40 bytes are set; the rest stay zero, and that is what leaves
        // the box without a size.
        for (int i = 0; i < 4; ++i)
            wmf[i] = static_cast<char>(magic[i]);
        WriteFile("empty.wmf", wmf);
    }
    // Hooks set by the tests capture locals by reference, such as shown and decoded. Left in
    // place, they would be called in a later test after those locals are gone. Tests that set no
    // hook count on finding null here.
    void TearDown() override
    {
        CDlgImageFile::s_decode = nullptr;
        CDlgImageFile::s_runInfo = nullptr;
    }

    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    void WriteFile(const char* name, const QByteArray& bytes)
    {
        // A failed open ends this helper only, since ASSERT_TRUE returns from the function it
        // stands in. The file is flushed and closed when f goes out of scope, so it is complete on
        // return.
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Selects a file and waits until the dialog knows it is one (a worker looks).
    static bool Select(CDlgImageFile& dlg, const QString& path)
    {
        dlg.OnFileNameChange(path);
        // qWaitFor keeps the event loop running, which lets the worker's answer reach the dialog.
        // This suits a selection made with the preview off, where there is no decoded picture to
        // wait for.
        return QTest::qWaitFor([&] { return dlg.m_strPath == path; }, 20000);
    }
    // Selects a file and waits for its preview to finish.
    static bool PreviewOf(CDlgImageFile& dlg, const QString& path)
    {
        // The spy is connected before the name changes so that the signal cannot slip by. The
        // signal also comes for files that cannot be shown, so true means finished, not that there
        // is a picture; callers check the state themselves.
        QSignalSpy ready(&dlg, &CDlgImageFile::previewReady);
        dlg.OnFileNameChange(path);
        return ready.wait(20000);
    }

    QTemporaryDir dir;
    RecordingMessageSink sink;
    // Declared after sink so that it is destroyed first, while the sink it points to still exists.
    ScopedMessageSink scoped{&sink};
};

TEST_F(OpenImageDialogTest, PreviewsAPngAndShowsNoPreviewForACorruptFile)
{
    CDlgImageFile dlg(true, QString(), QString(), QStringLiteral("PNG (*.PNG *.png)"));
    dlg.setDirectory(dir.path());
    EXPECT_TRUE(dlg.m_checkPreview->isChecked());
    EXPECT_EQ(dlg.m_checkPreview->text(), QString::fromUtf8("미리보기(&P)"));
    EXPECT_EQ(dlg.m_btnInfo->text(), QString::fromUtf8("정보(&I)..."));

    ASSERT_TRUE(PreviewOf(dlg, Path("red.png")));
    ASSERT_EQ(dlg.m_pPreviewFrame->GetState(), CPreviewFrame::State::Picture);
    const QImage shown = dlg.m_pPreviewFrame->Picture();
    EXPECT_LE(shown.width(), dlg.m_pPreviewFrame->PreviewRect().width());
    EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2), qRgb(255, 0, 0));
    // The image was built as 32-bit RGB without alpha, yet 24 bits are expected. The size is that
    // of the file, not of the picture scaled for the frame.
    EXPECT_EQ(dlg.m_last.bits, 24);
    EXPECT_EQ(dlg.m_last.width, 40);
    EXPECT_EQ(dlg.m_last.height, 20);

    ASSERT_TRUE(PreviewOf(dlg, Path("broken.png")));
    EXPECT_EQ(dlg.m_pPreviewFrame->GetState(), CPreviewFrame::State::NoPreview);
    // The preview holds nothing now, so the information box has nothing of the
    // file before to show.
    EXPECT_EQ(dlg.m_last.bits, 0);
    EXPECT_EQ(dlg.m_last.width, 0);
    EXPECT_EQ(dlg.m_last.height, 0);
    // A corrupt file is told by the frame alone; no message box is raised.
    EXPECT_TRUE(sink.entries.empty());
}

TEST_F(OpenImageDialogTest, TypingGoesOnWhileAPreviewIsStillDecoding)
{
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    // The decoder blocks on the gate until the test opens it. The shared future is captured by
    // value, so each copy of the hook holds its own handle to the same gate.
    CDlgImageFile::s_decode = [gate](const QString& path, const QSize& box) {
        gate.wait();
        return DecodeImagePreview(path, box);
    };
    CDlgImageFile dlg(true);
    dlg.setDirectory(dir.path());
    dlg.show();
    QSignalSpy ready(&dlg, &CDlgImageFile::previewReady);
    dlg.OnFileNameChange(Path("red.png"));
    auto* name = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    QTest::keyClicks(name, QStringLiteral("abc"));
    EXPECT_EQ(name->text(), QStringLiteral("abc"));
    // No signal and an empty frame show that the decode was still held back while the keys were
    // handled, so typing did not wait for it.
    EXPECT_EQ(ready.count(), 0);
    EXPECT_EQ(dlg.m_pPreviewFrame->GetState(), CPreviewFrame::State::Empty);
    release.set_value();
    ASSERT_TRUE(ready.wait(20000));
    EXPECT_EQ(dlg.m_pPreviewFrame->GetState(), CPreviewFrame::State::Picture);
}

TEST_F(OpenImageDialogTest, ToggleAndInformationKeepTheLastPreviewedValues)
{
    CDlgImageFile dlg(true);
    dlg.setDirectory(dir.path());
    std::vector<std::map<int, QString>> shown;
    // Records the box's texts instead of showing it, one map for each opening, so shown.size()
    // also counts how often the box came up.
    CDlgImageFile::s_runInfo = [&](CDlgImageInfo& info) {
        std::map<int, QString> v;
        for (int id : {888, 11026, 11028, 11029, 11030, 11031, 281, 282, 283, 284})
            v[id] = info.ValueText(id);
        shown.push_back(v);
    };
    // Nothing selected: the button does nothing.
    dlg.OnInformation();
    EXPECT_TRUE(shown.empty());

    // Preview off before any file: crossed frame, and zeros.
    QTest::mouseClick(dlg.m_checkPreview, Qt::LeftButton);
    EXPECT_FALSE(dlg.m_bPreview);
    EXPECT_EQ(dlg.m_pPreviewFrame->GetState(), CPreviewFrame::State::Crossed);
    ASSERT_TRUE(Select(dlg, Path("red.png")));
    EXPECT_EQ(dlg.m_pPreviewFrame->GetState(), CPreviewFrame::State::Crossed);
    dlg.OnInformation();
    // The box is filled and run some time after OnInformation returns, so the test waits for the
    // hook to be called.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 1; }, 20000));
    EXPECT_EQ(shown[0][888], Path("red.png"));
    // Nothing has been previewed in this dialog yet, so depth, size and resolution are zeros even
    // though the path is that of a valid picture.
    EXPECT_EQ(shown[0][11026], QStringLiteral("0 bit per pixel"));
    EXPECT_EQ(shown[0][11028], QStringLiteral("0 x 0 pixels"));
    EXPECT_EQ(shown[0][11029], QStringLiteral("0 x 0 DPI"));
    EXPECT_TRUE(shown[0][11030].isEmpty() && shown[0][11031].isEmpty());
    EXPECT_TRUE(shown[0][281].endsWith(QStringLiteral(" KB")));
    EXPECT_TRUE(shown[0][282].contains(QStringLiteral(" KB at /"))) << shown[0][282].toStdString();
    EXPECT_FALSE(shown[0][284].isEmpty());

    // On again: the current selection is previewed at once.
    QSignalSpy ready(&dlg, &CDlgImageFile::previewReady);
    QTest::mouseClick(dlg.m_checkPreview, Qt::LeftButton);
    ASSERT_TRUE(ready.wait(20000));
    EXPECT_EQ(dlg.m_pPreviewFrame->GetState(), CPreviewFrame::State::Picture);
    dlg.OnInformation();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 2; }, 20000));
    EXPECT_EQ(shown[1][11026], QStringLiteral("24 bit per pixel"));
    EXPECT_EQ(shown[1][11028], QStringLiteral("40 x 20 pixels"));
    EXPECT_EQ(shown[1][11029], QStringLiteral("100 x 100 DPI"));

    // Off again after a preview: the values of the file previewed last stay.
    QTest::mouseClick(dlg.m_checkPreview, Qt::LeftButton);
    // With the preview off, the path moves on to broken.png while m_last still holds red.png's 40
    // x 20. With it on, a failed preview would have set those figures to zero.
    ASSERT_TRUE(Select(dlg, Path("broken.png")));
    dlg.OnInformation();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 3; }, 20000));
    EXPECT_EQ(shown[2][888], Path("broken.png"));
    EXPECT_EQ(shown[2][11028], QStringLiteral("40 x 20 pixels"));
}

TEST_F(OpenImageDialogTest, MetafileWithoutASizeIsRefusedInThePreviewBeforeDecoding)
{
    bool decoded = false;
    CDlgImageFile::s_decode = [&decoded](const QString& path, const QSize& box) {
        decoded = true;
        return DecodeImagePreview(path, box);
    };
    CDlgImageFile dlg(true);
    ASSERT_TRUE(PreviewOf(dlg, Path("red.png")));
    ASSERT_EQ(dlg.m_last.width, 40);
    // Previewing red.png went through the hook and set the flag, so it is cleared here; from now
    // on only the metafile could set it. The width of 40 checked above gives the later zero its
    // meaning.
    decoded = false;
    // (The header is read by the preview's worker too.)
    ASSERT_TRUE(PreviewOf(dlg, Path("empty.wmf")));
    EXPECT_TRUE(sink.entries.empty()) << "never a box while moving through the list";
    EXPECT_EQ(dlg.m_pPreviewFrame->GetState(), CPreviewFrame::State::NoPreview);
    EXPECT_EQ(dlg.m_pPreviewFrame->Message(), QString::fromUtf8("올바른 파일 형식이 아닙니다."));
    EXPECT_EQ(dlg.m_last.width, 0);
    QCoreApplication::processEvents(); // a queued decode would start here
    EXPECT_FALSE(decoded);
}

// A picture beyond the preview's budget is told by its header and never
// decoded; a large JPEG is decoded reduced; a GIF is the picture the loader
// takes, its first frame, not its logical screen.
TEST_F(OpenImageDialogTest, PicturesBeyondTheBudgetShowTheirSizeOrComeReduced)
{
    // 1u << 28 is 268435456, the height expected in the message below. The GIF has a screen 16384
    // wide around a frame of one pixel, so the two sizes cannot be confused.
    ASSERT_TRUE(crafted::WriteBytes(Path("tall.bmp").toStdString(), crafted::RleBmp(1, 1u << 28)));
    ASSERT_TRUE(crafted::WriteBytes(Path("screen.gif").toStdString(), crafted::GifOnePixelFrame(16384)));
    Bitmap photo;
    ASSERT_EQ(photo.Create(4800, 3600, 24), BITMAP_SUCCESS); // 17 megapixels
    ASSERT_EQ(photo.Fill(RGB(0, 0, 255)), BITMAP_SUCCESS);
    ASSERT_EQ(SaveBitmapFile(Path("photo.jpg").toStdString(), photo, FILE_JPEG, 24, 30), BITMAP_SUCCESS);
    CDlgImageFile dlg(true);

    ASSERT_TRUE(PreviewOf(dlg, Path("tall.bmp")));
    EXPECT_EQ(dlg.m_pPreviewFrame->GetState(), CPreviewFrame::State::NoPreview);
    EXPECT_EQ(dlg.m_pPreviewFrame->Message(), QString::fromUtf8("1 x 268435456\n미리보기 없음"));
    EXPECT_EQ(dlg.m_last.width, 0) << "nothing was loaded";

    ASSERT_TRUE(PreviewOf(dlg, Path("photo.jpg")));
    ASSERT_EQ(dlg.m_pPreviewFrame->GetState(), CPreviewFrame::State::Picture);
    const QImage shown = dlg.m_pPreviewFrame->Picture();
    EXPECT_LE(shown.width(), dlg.m_pPreviewFrame->PreviewRect().width());
    const QRgb middle = shown.pixel(shown.width() / 2, shown.height() / 2);
    // JPEG is lossy, so the blue is checked within limits rather than for the exact value.
    EXPECT_TRUE(qBlue(middle) > 240 && qRed(middle) < 16) << std::hex << middle;
    EXPECT_EQ(dlg.m_last.width, 4800) << "the whole picture's size";
    EXPECT_EQ(dlg.m_last.height, 3600);

    ASSERT_TRUE(PreviewOf(dlg, Path("screen.gif")));
    EXPECT_EQ(dlg.m_pPreviewFrame->GetState(), CPreviewFrame::State::Picture);
    EXPECT_EQ(dlg.m_last.width, 1);
    EXPECT_EQ(dlg.m_last.height, 1);
}

// A preview still decoding is cancelled when the selection moves on and when
// the dialog closes, and previews decode one at a time.
TEST_F(OpenImageDialogTest, ANewSelectionOrClosingCancelsThePreviewAndOneDecodesAtATime)
{
    struct Seen {
        std::atomic<int> running{0}, most{0}, started{0}, cancelled{0};
    };
    // Shared ownership keeps the counters alive for a decode that outlasts the dialog. They are
    // atomic because workers change them while the test reads them.
    auto seen = std::make_shared<Seen>();
    // The fake decoder of "slow" files decodes again and again, looking at the
    // cancel flag between passes as a decoder does between rows, until its
    // preview is cancelled (within a ceiling, so that a preview never
    // cancelled ends the test).
    CDlgImageFile::s_decode = [seen](const QString& path, const QSize& box) {
        const int now = ++seen->running;
        seen->most = std::max(seen->most.load(), now);
        ++seen->started;
        ImagePreviewResult r;
        if (path.endsWith(QStringLiteral("slow.png"))) {
            const auto ceiling = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!CancelScope::Cancelled() && std::chrono::steady_clock::now() < ceiling)
                r = DecodeImagePreview(path, box);
            r = {};
            // Adds one only when the loop ended by cancelling; running into the ceiling adds
            // nothing, and the counts below would then fail.
            seen->cancelled += CancelScope::Cancelled();
        } else {
            r = DecodeImagePreview(path, box);
        }
        --seen->running;
        return r;
    };
    ASSERT_TRUE(QFile::copy(Path("red.png"), Path("slow.png")));
    {
        CDlgImageFile dlg(true);
        dlg.OnFileNameChange(Path("slow.png"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen->started == 1; }, 20000));
        // Decodes run one at a time, so red.png can start only after the slow one has given up.
        // Its preview being ready therefore means the cancellation is already counted.
        ASSERT_TRUE(PreviewOf(dlg, Path("red.png")));
        EXPECT_EQ(seen->cancelled.load(), 1) << "the new selection cancelled the preview before";
        EXPECT_EQ(dlg.m_pPreviewFrame->GetState(), CPreviewFrame::State::Picture);

        dlg.OnFileNameChange(Path("slow.png"));
        // The third start: slow.png, red.png, then slow.png again. Waiting for it makes sure that
        // a decode is running when the block ends and destroys the dialog.
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen->started == 3; }, 20000));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen->cancelled == 2; }, 20000)) << "closing cancelled it";
    EXPECT_EQ(seen->most.load(), 1) << "one preview decode at a time";
}

TEST(ImageInfo, SystemFiguresAreReadIn64Bits)
{
    struct Case {
        const char* meminfo;
        unsigned long long kb;
    };
    // The figure comes from MemAvailable, not from the total or free lines beside it, and is 0
    // when that line is missing. 68719476736 is 2 to the 36th, which a 32-bit count would turn
    // into 0.
    const Case cases[] = {
        {"MemTotal:       16303412 kB\nMemFree:         1000 kB\nMemAvailable:   12582912 kB\n", 12582912ull},
        {"MemAvailable: 68719476736 kB\n", 68719476736ull}, // 64 TB: past every 32-bit count
        {"MemTotal: 5 kB\n", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDlgImageInfo::ParseMemAvailableKB(c.meminfo), c.kb) << c.meminfo;

    EXPECT_EQ(CDlgImageInfo::ParseProcessorName("processor\t: 0\nmodel name\t: Test CPU 3000 @ 2.0GHz\n"),
              QStringLiteral("Test CPU 3000 @ 2.0GHz"));
    // Without a model name line the parser still gives some text, so the box has no blank entry.
    EXPECT_FALSE(CDlgImageInfo::ParseProcessorName("processor\t: 0\n").isEmpty());

    CDlgImageInfo info;
    EXPECT_EQ(info.windowTitle(), QString::fromUtf8("이미지/시스템 정보"));
    // The file does not exist, and the box must still fill from the figures handed in. They all
    // differ, so a swapped pair would show: 8 is the depth, 3 and 4 the resolution.
    info.Fill(QStringLiteral("/nonexistent/x.png"), 8, 1, 2, 3, 4,
              CDlgImageInfo::FreeDiskText(QStringLiteral("/nonexistent/x.png")));
    EXPECT_EQ(info.ValueText(11026), QStringLiteral("8 bit per pixel"));
    EXPECT_EQ(info.ValueText(11029), QStringLiteral("3 x 4 DPI"));
}

} // namespace
