/*
 * Exercises the layer between Windows-style application code and Qt: settings files, key and mouse
 * input, fonts, off-screen drawing, art, message boxes, value conversions and translated buttons.
 * Most checks hand a Qt object or a Windows-style value to one adapter and compare what comes out
 * on the other side. The settings tests go through a real file, so that only what reached the disk
 * counts. The fonts, pictures and Korean texts come from the installed system and the program's
 * resources, so a failure there can mean a missing package or picture.
 */
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <string_view>

#include "app/paint_settings.h"
#include "platform/art_qt.h"
#include "platform/fonts_qt.h"
#include "platform/input_qt.h"
#include "platform/mem_dc_qt.h"
#include "platform/message_box_qt.h"
#include "platform/profile_qt.h"
#include "res/menus/command_ids.h"
#include "platform/string_table_qt.h"
#include "platform/translations_qt.h"
#include "platform/wintypes_qt.h"
#include "string_ids.h"

TEST(QSettingsProfile, SettingsSurviveOnDiskAsIni)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("paint.ini");
    {
        // The profile lives only in this block, so everything read afterwards comes from the file
        // and not from values it still held.
        QSettingsProfile profile(path);
        CPaintSettings s;
        s.LoadAll(profile);
        s.m_crGuideColor = RGB(0, 128, 255);
        // Zero must come back as zero: the hand-edited test shows a bad History falling back to
        // 20.
        s.m_nHistory = 0;
        s.SaveAtShutdown(profile);
        EXPECT_TRUE(profile.WriteProfileBinary("FrameWndState", "FrameWndPlacement", {0, 1, 2, 255}));
        EXPECT_TRUE(profile.Sync());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("[Preference]"));
    // Colors are stored as red, green and blue in decimal, each padded to three digits.
    EXPECT_TRUE(text.contains("000 128 255"));

    QSettingsProfile reread(path);
    CPaintSettings s;
    s.LoadAll(reread);
    EXPECT_EQ(s.m_crGuideColor, RGB(0, 128, 255));
    EXPECT_EQ(s.m_nHistory, 0); // the "General" section survives QSettings' own use of that name
    std::vector<std::uint8_t> blob;
    EXPECT_TRUE(reread.GetProfileBinary("FrameWndState", "FrameWndPlacement", blob));
    EXPECT_EQ(blob, (std::vector<std::uint8_t>{0, 1, 2, 255}));
    EXPECT_FALSE(reread.GetProfileBinary("FrameWndState", "Missing", blob));
    EXPECT_FALSE(reread.HasEntry("Capture", "Delay"));
}

TEST(QSettingsProfile, HandEditedValuesAreReadSafely)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("edited.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // QSettings writes a group really named General as [%General], since plain [General] holds its
    // keys without a group, and %20 stands for a space in a key. The values mix bad ones (-3,
    // abc), a good one (2), a comma list and a color with only one part.
    file.write("[%General]\nHistory=-3\nUnit=abc\nText%20Unit=2\n[Preference]\nThumbBtn%20Color=10, 20, 30\nGrid%20Color=1\n");
    file.close();

    QSettingsProfile profile(path);
    // QSettings takes an unquoted comma list for a list of strings, so the profile has to join the
    // parts again to give back the text.
    EXPECT_EQ(profile.GetProfileString("Preference", "ThumbBtn Color"), "10, 20, 30");
    CPaintSettings s;
    s.LoadAll(profile);
    EXPECT_EQ(s.m_nHistory, 20);
    EXPECT_EQ(s.m_nUnit, 0);
    EXPECT_EQ(s.m_nTextUnit, 2); // the section was found: only the bad values fell back
    // Parts missing from a color count as zero: "1" alone is red 1, green 0, blue 0.
    EXPECT_EQ(s.m_crGridColor, RGB(1, 0, 0));
    EXPECT_EQ(s.m_crThumbColor, RGB(10, 20, 30)); // a comma list reads back as text
}

TEST(QSettingsProfile, ProgramProfileIsNamedAfterProductAndTitle)
{
    EXPECT_EQ(QSettingsProfile::OrganizationName(), QString::fromUtf8("벨루믹스"));
    EXPECT_FALSE(QSettingsProfile::ApplicationName().isEmpty());
    EXPECT_EQ(LoadQString(IDS_WINDOW_TITLE), QSettingsProfile::ApplicationName());
}

// The keypad modifier decides between keys that share a Qt code: Key_0 is '0' or VK_NUMPAD0, and
// Key_Plus is VK_OEM_PLUS or VK_ADD. Shifted symbols go back to the key that types them, so an
// exclamation mark gives '1', and plus and equals give the same code. A key with no counterpart
// gives 0.
TEST(Input, VirtualKeyTable)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        UINT vk;
    } cases[] = {
        {Qt::Key_A, Qt::NoModifier, 'A'},
        {Qt::Key_Z, Qt::ShiftModifier, 'Z'},
        {Qt::Key_0, Qt::NoModifier, '0'},
        {Qt::Key_0, Qt::KeypadModifier, VK_NUMPAD0},
        {Qt::Key_9, Qt::KeypadModifier, VK_NUMPAD9},
        {Qt::Key_F1, Qt::NoModifier, VK_F1},
        {Qt::Key_F11, Qt::NoModifier, 122}, // the capture hot key's default
        {Qt::Key_Escape, Qt::NoModifier, VK_ESCAPE},
        {Qt::Key_Return, Qt::NoModifier, VK_RETURN},
        {Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN},
        {Qt::Key_Space, Qt::NoModifier, VK_SPACE},
        {Qt::Key_Shift, Qt::ShiftModifier, VK_SHIFT},
        {Qt::Key_Control, Qt::ControlModifier, VK_CONTROL},
        {Qt::Key_Alt, Qt::AltModifier, VK_MENU},
        {Qt::Key_Delete, Qt::NoModifier, VK_DELETE},
        {Qt::Key_Backspace, Qt::NoModifier, VK_BACK},
        {Qt::Key_PageUp, Qt::NoModifier, VK_PRIOR},
        {Qt::Key_PageDown, Qt::NoModifier, VK_NEXT},
        {Qt::Key_Left, Qt::NoModifier, VK_LEFT},
        {Qt::Key_Down, Qt::KeypadModifier, VK_DOWN},
        {Qt::Key_Plus, Qt::KeypadModifier, VK_ADD},
        {Qt::Key_Minus, Qt::KeypadModifier, VK_SUBTRACT},
        {Qt::Key_Plus, Qt::ShiftModifier, VK_OEM_PLUS},
        {Qt::Key_Equal, Qt::NoModifier, VK_OEM_PLUS},
        {Qt::Key_Minus, Qt::NoModifier, VK_OEM_MINUS},
        {Qt::Key_BracketLeft, Qt::NoModifier, VK_OEM_4},
        {Qt::Key_BracketRight, Qt::NoModifier, VK_OEM_6},
        {Qt::Key_Exclam, Qt::ShiftModifier, '1'},
        {Qt::Key_Hangul, Qt::NoModifier, VK_HANGUL},
        {Qt::Key_unknown, Qt::NoModifier, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtKeyToVirtualKey(c.key, c.mods), c.vk) << std::hex << c.key;
}

TEST(Input, MouseKeyFlags)
{
    // The bits add up: left 1, right 2, Shift 4, Control 8, middle 16. Right with Shift is 6,
    // middle and left with Control is 0x19, and Alt has no bit.
    EXPECT_EQ(MouseKeyFlags(Qt::LeftButton, Qt::NoModifier), 0x01u);
    EXPECT_EQ(MouseKeyFlags(Qt::RightButton, Qt::ShiftModifier), 0x06u);
    EXPECT_EQ(MouseKeyFlags(Qt::MiddleButton | Qt::LeftButton, Qt::ControlModifier), 0x19u);
    EXPECT_EQ(MouseKeyFlags(Qt::NoButton, Qt::AltModifier), 0u);

    // A release no longer holds the released button, as in the classic up message.
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(3, 4), QPointF(3, 4), Qt::LeftButton, Qt::NoButton,
                   Qt::ShiftModifier);
    EXPECT_EQ(MouseKeyFlags(&up), MK_SHIFT);
}

TEST(Input, AutoRepeatPairsAreRepeatsNotReleases)
{
    VirtualKeyEvent out;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    ASSERT_TRUE(TranslateKeyEvent(&press, out));
    EXPECT_EQ(out.vk, VK_UP);
    EXPECT_TRUE(out.down);
    EXPECT_FALSE(out.repeat);

    // The last argument marks auto-repeat. A held key can arrive from Qt as release and press
    // pairs; the release half is dropped, so that a key still held is not taken as let go, and the
    // press half comes through with repeat set.
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier, QString(), true);
    EXPECT_FALSE(TranslateKeyEvent(&repeatRelease, out));
    QKeyEvent repeatPress(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), true);
    ASSERT_TRUE(TranslateKeyEvent(&repeatPress, out));
    EXPECT_TRUE(out.down);
    EXPECT_TRUE(out.repeat);

    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
    ASSERT_TRUE(TranslateKeyEvent(&release, out));
    EXPECT_FALSE(out.down);
}

TEST(Fonts, WindowsFacesMapToInstalledKoreanFaces)
{
    // fonts-nanum is part of the setup; everything falls back to NanumGothic.
    EXPECT_EQ(MapFontFace("MS Sans Serif"), "NanumGothic");
    EXPECT_EQ(MapFontFace(QString::fromUtf8("굴림")), "NanumGothic");
    EXPECT_EQ(MapFontFace(QString::fromUtf8("굴림체")), "NanumGothicCoding");
    EXPECT_EQ(MapFontFace(QString::fromUtf8("돋움")), "NanumBarunGothic");
    EXPECT_EQ(MapFontFace(QString::fromUtf8("돋음")), "NanumBarunGothic");
    EXPECT_EQ(MapFontFace("System"), "NanumGothic");
    EXPECT_EQ(MapFontFace("No Such Face 123"), "NanumGothic");

    // A positive height is the whole cell, so the font's ascent and descent together must fit in
    // 13 pixels. A negative one is the character size itself: -12 gives a pixel size of 12.
    const QFont cell = MakeWindowsFont("MS Sans Serif", 13, 700);
    EXPECT_LE(QFontMetrics(cell).height(), 13);
    EXPECT_EQ(cell.weight(), QFont::Bold);
    EXPECT_EQ(MakeWindowsFont(QString::fromUtf8("굴림"), -12).pixelSize(), 12);
}

TEST(MemDC, DrawsOffScreenAndCopiesOnDestruction)
{
    QImage target(20, 20, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    QPainter painter(&target);
    {
        CMemDC dc(&painter, QRect(5, 5, 10, 10));
        EXPECT_TRUE(dc.IsMemDC());
        dc->fillRect(QRect(6, 6, 2, 2), Qt::red); // target coordinates
        EXPECT_EQ(target.pixelColor(6, 6), QColor(Qt::white)); // nothing copied yet
    }
    // Ended only after the block, because the CMemDC copies its picture through this painter when
    // it is destroyed.
    painter.end();
    EXPECT_EQ(target.pixelColor(6, 6), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(5, 5), QColor(Qt::white)); // not drawn: the target shows
}

TEST(MemDC, DrawsStraightOnAPrinter)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("out.pdf"));
    QPainter painter(&printer);
    // Declared last, so it is destroyed before the painter and the printer it draws on. It hands
    // out the very painter it was given, with no buffer between.
    CMemDC dc(&painter);
    EXPECT_FALSE(dc.IsMemDC());
    EXPECT_EQ(&dc.Painter(), &painter);
}

TEST(Art, MissingArtAndColorKey)
{
    EXPECT_TRUE(ArtPath(art_kind::kBitmap, 999999).isEmpty());
    EXPECT_TRUE(LoadArtImage(art_kind::kBitmap, 999999).isNull());
    // With no art for the number, the cursor takes the fallback shape passed last.
    EXPECT_EQ(LoadArtCursor(999999, -1, -1, Qt::CrossCursor).shape(), Qt::CrossCursor);

    // This format has no alpha channel, so keying must also change the format before the magenta
    // pixel can turn transparent; the other pixel stays opaque.
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixelColor(0, 0, QColor(255, 0, 255));
    image.setPixelColor(1, 0, QColor(1, 2, 3));
    const QImage keyed = ApplyColorKey(image, QColor(255, 0, 255));
    EXPECT_EQ(qAlpha(keyed.pixel(0, 0)), 0);
    EXPECT_EQ(keyed.pixelColor(1, 0), QColor(1, 2, 3));
}

TEST(Art, ToolbarPicturesComeFromTheArt)
{
    // Every main toolbar command has its picture.
    for (UINT id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_UNDO,
                    ID_EDIT_REDO, ID_FILE_PRINT, ID_FILE_SCAN_ACQUIRE, ID_FILE_ALBUM_OPEN, ID_FILE_ALBUM_ADD,
                    ID_APP_ABOUT}) {
        const QIcon icon = LoadToolbarIcon(id);
        ASSERT_FALSE(icon.isNull()) << id;
        // Comparing lists checks the order too: 24 pixels first, then 16.
        EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(24, 24), QSize(16, 16)})) << id;
    }
    EXPECT_TRUE(LoadToolbarIcon(ID_FILE_CLOSE).isNull());
    EXPECT_EQ(LoadAppIcon().availableSizes().size(), 4);
}

TEST(MessageBoxSink, ShowsTheTitleAndReturnsTheChosenButton)
{
    QMessageBoxSink sink;
    QString caption;
    // Show does not return until the box is answered, so the click is queued beforehand and runs
    // from the box's own event loop, when it is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        // Only the start of the text is compared, which leaves room for a shortcut letter after
        // the word.
        for (QAbstractButton* b : box->buttons())
            if (b->text().startsWith(QString::fromUtf8("아니요")))
                b->click();
    });
    // The empty caption makes the box take the program's title.
    EXPECT_EQ(sink.Show("저장할까요?", "", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(caption, LoadQString(IDS_WINDOW_TITLE));
}

TEST(WinTypesQt, RectanglesKeepExclusiveEdges)
{
    // The right and bottom edges lie just outside a CRect: 12 - 2 is 10 wide and 8 - 3 is 5 high.
    // QRect::right() would say 11, so the way back must not copy it as it is.
    const CRect r(2, 3, 12, 8);
    const QRect q = ToQRect(r);
    EXPECT_EQ(q.width(), 10);
    EXPECT_EQ(q.height(), 5);
    EXPECT_EQ(ToCRect(q), r);
    // Three different parts, so that red and blue changing places would show.
    EXPECT_EQ(ToColorRef(ToQColor(RGB(1, 2, 3))), RGB(1, 2, 3));
}

TEST(QtTranslation, StandardButtonsSpeakKorean)
{
    // Comes before the box is made, since its buttons take their texts as they are created.
    ASSERT_TRUE(InstallQtKoreanTranslation(*QCoreApplication::instance())) << "qt6-translations-l10n installed?";
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("t"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("취소"));
    EXPECT_NE(box.button(QMessageBox::Save)->text(), QStringLiteral("Save"));
}
