// The open dialog and the preferences sheet run from the real main window's
// commands on a real display, with screenshots (in PAINT_SHOTS, or the
// temporary folder).
#include <QDir>
#include <QFile>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/about_box.h"
#include "app/dlg_open_image.h"
#include "app/dlg_preferences.h"
#include "platform/shell_commands_qt.h"
#include "res/menus/command_ids.h"
#include "next_dialog.h"
#include "shell_fixture.h"
#include "../controls/wait_for.h"
#include "../real_paint.h"

using realpaint::ClickAt;
using realpaint::ShotPath;

namespace {

// The screen as the X server shows it, grabbed until ready holds for it:
// the window system draws what was just shown a little later.
QImage GrabScreen(const std::function<bool(const QImage&)>& ready = [](const QImage&) { return true; })
{
    QImage shot;
    // Polls for up to ten seconds. The last grab is returned even if the condition never held, so
    // callers must check the pixels they rely on themselves.
    QTest::qWaitFor(
        [&] {
            // Lets pending paint events run before the grab; otherwise the picture could miss what
            // this process has yet to draw.
            QCoreApplication::processEvents();
            shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            return ready(shot);
        },
        10000);
    return shot;
}

// The Open dialog's file list as it shows (list or details).
QAbstractItemView* FileList(const QDialog& dlg)
{
    // Both views are children of the dialog, so visibility decides between them. The result is
    // null if neither is showing.
    QAbstractItemView* list = nullptr;
    for (const char* name : {"listView", "treeView"})
        if (auto* v = dlg.findChild<QAbstractItemView*>(QString::fromLatin1(name)); v && v->isVisible())
            list = v;
    return list;
}

// Compares the displayed text of column 0 among the rows under the view's root. The index is
// invalid while the name is not listed, so wait for the row before clicking it.
QModelIndex RowOf(const QAbstractItemView* list, const QString& name)
{
    const QModelIndex root = list->rootIndex();
    for (int r = 0; r < list->model()->rowCount(root); ++r) {
        const QModelIndex i = list->model()->index(r, 0, root);
        if (i.data().toString() == name)
            return i;
    }
    return QModelIndex();
}

// The row listed, and the dialog where the X server has it (a click placed
// before the window manager has moved it lands beside the row).
bool ListedWhereItShows(const QDialog& dlg, const QAbstractItemView* list, const QString& name)
{
    // A valid index is not enough: the model can hold a row that the view has not laid out yet,
    // and its rectangle then has no height. The last test compares the X server's position with
    // the one Qt believes in, since the click is aimed using Qt's.
    return RowOf(list, name).isValid() && list->visualRect(RowOf(list, name)).height() > 0 && dlg.isActiveWindow()
           && realpaint::ScreenPosition(dlg.winId()) == dlg.geometry().topLeft();
}

void ClickRow(const QAbstractItemView* list, const QString& name)
{
    // The row's rectangle is relative to the viewport, not to the list widget, so the viewport has
    // to do the mapping to screen coordinates.
    const QPoint p = list->viewport()->mapToGlobal(list->visualRect(RowOf(list, name)).center());
    ClickAt(p.x(), p.y());
}

void ClickCentre(const QWidget* w)
{
    const QPoint p = w->mapToGlobal(w->rect().center());
    ClickAt(p.x(), p.y());
}

class AppDialogsXvfb : public ShellTest {
protected:
    // A failed ASSERT in here leaves only this helper; the calling test carries on with its next
    // statement.
    void ShowFrame()
    {
        MakeFrame();
        frame->resize(1100, 800);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    }
};

TEST_F(AppDialogsXvfb, OpenDialogPreviewsThePickedPicture)
{
    // The colour at the centre is known in advance: red is 80 * 255 / 160 = 127 and blue is 160
    // everywhere. The limits of 60 and 120 used below leave room for scaling.
    QImage pic(160, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 160; ++x)
            pic.setPixel(x, y, qRgb(x * 255 / 160, y * 255 / 100, 160));
    ASSERT_TRUE(pic.save(Path("gradient.png")));
    ShowFrame();
    theApp.promptOpen = nullptr;
    // Set near the end of the callback. An ASSERT inside a lambda returns from the lambda alone,
    // so this flag is what tells the test that the dialog appeared and the steps were gone
    // through.
    bool seen = false;
    // Has to be registered before the command is executed, because the command runs the dialog
    // modally and returns only after the callback has closed it.
    OnNextDialog<QDialog>([&](QDialog& d) {
        auto* dlg = dynamic_cast<CDlgImageFile*>(&d);
        ASSERT_NE(dlg, nullptr);
        // The spy must exist before a file is selected, or a preview that is ready early would go
        // uncounted.
        QSignalSpy ready(dlg, &CDlgImageFile::previewReady);
        dlg->setDirectory(dir.path());
        dlg->selectFile(Path("gradient.png"));
        // If selecting the file by program has not set the path, the handler is called directly so
        // that the preview starts either way.
        if (dlg->m_strPath.isEmpty())
            dlg->OnFileNameChange(Path("gradient.png"));
        EXPECT_TRUE(ready.wait(20000));
        EXPECT_EQ(dlg->m_pPreviewFrame->GetState(), CPreviewFrame::State::Picture);
        // The preview frame on screen shows the picture's colours.
        const QPoint c = dlg->m_pPreviewFrame->mapToGlobal(dlg->m_pPreviewFrame->rect().center());
        // The dialog's state can say Picture before the pixels reach the screen, so the grab is
        // repeated until the centre has the expected colours.
        const QImage screen = GrabScreen([c](const QImage& s) {
            const QRgb p = s.pixel(c);
            return qBlue(p) > 120 && qRed(p) > 60;
        });
        screen.save(ShotPath("open_image_dialog.png"));
        const QRgb px = screen.pixel(c);
        EXPECT_GT(qBlue(px), 120);
        EXPECT_GT(qRed(px), 60);
        seen = true;
        // Closes the dialog so that the Execute call below can return.
        dlg->reject();
    });
    EXPECT_TRUE(frame->Commands()->Execute(ID_FILE_OPEN));
    EXPECT_TRUE(seen);
}

TEST_F(AppDialogsXvfb, PreferencesSheetOpensFromTheMainWindow)
{
    ShowFrame();
    ASSERT_NE(NewBlankDocument(300, 200), nullptr);
    CDlgPreference::s_run = nullptr;
    int shots = 0;
    OnNextDialog<QDialog>([&](QDialog& d) {
        auto* sheet = dynamic_cast<CDlgPreference*>(&d);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->ActivePage(), 0);
        GrabScreen().save(ShotPath("preferences_general.png"));
        sheet->SetActivePage(1);
        GrabScreen().save(ShotPath("preferences_browser.png"));
        sheet->SetActivePage(3);
        GrabScreen().save(ShotPath("preferences_guide.png"));
        // Reached only after the three pages were shown and grabbed; an early return from the
        // callback leaves 0 and fails the check after the command.
        shots = 3;
        sheet->reject();
    });
    EXPECT_TRUE(frame->Commands()->Execute(ID_FILE_PREFERENCES));
    EXPECT_EQ(shots, 3);
}

TEST_F(AppDialogsXvfb, AboutBoxScrollsItsCreditsAndClosesOnAClick)
{
    ShowFrame();
    bool closed = false;
    OnNextDialog<QDialog>([&](QDialog& d) {
        auto* box = dynamic_cast<CDlgAbout*>(&d);
        ASSERT_NE(box, nullptr);
        // The command itself must have started the credits; this test never calls StartCredits.
        ASSERT_NE(box->m_pThread, nullptr);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Same locking as the credits thread needs for the frame; the lock is dropped
                // between polls so that the thread can deliver one.
                std::lock_guard lock(g_csGDI());
                return !box->m_frame.isNull();
            },
            20000));
        GrabScreen().save(ShotPath("about_box.png"));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(100, 100));
        // Read inside the callback, while the box is sure to exist; after the command has returned
        // the pointer may no longer be valid.
        closed = !box->isVisible();
    });
    EXPECT_TRUE(frame->Commands()->Execute(ID_APP_ABOUT));
    EXPECT_TRUE(closed);
}


// Walking the file list with the mouse: a file without a preview says so in
// the preview area, never in a box, and the information box then shows no
// figures of the file before.
TEST_F(AppDialogsXvfb, FilesWithoutAPreviewSaySoInThePreviewArea)
{
    QImage good(40, 20, QImage::Format_RGB32);
    good.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(good.save(Path("a_good.png")));
    // The temporary QFile closes at the end of the statement and leaves a file of zero bytes.
    QFile(Path("b_empty.bmp")).open(QIODevice::WriteOnly);
    QByteArray wmf(40, '\0'); // a placeable header with a zero box
    const unsigned char magic[] = {0xD7, 0xCD, 0xC6, 0x9A};
    for (int i = 0; i < 4; ++i)
        wmf[i] = static_cast<char>(magic[i]);
    QFile broken(Path("c_broken.wmf"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(wmf);
    // Flushes the bytes to disk, so that the dialog does not read a file that is still incomplete.
    broken.close();

    ShowFrame();
    theApp.promptOpen = nullptr;
    QStringList sizes;
    // Takes the information box and records its size text instead of leaving a second dialog open
    // that someone would have to close.
    CDlgImageFile::s_runInfo = [&sizes](CDlgImageInfo& box) { sizes << box.ValueText(11028); };
    bool walked = false;
    OnNextDialog<QDialog>([&](QDialog& d) {
        auto* dlg = dynamic_cast<CDlgImageFile*>(&d);
        ASSERT_NE(dlg, nullptr);
        QSignalSpy ready(dlg, &CDlgImageFile::previewReady);
        QTimer::singleShot(90000, dlg, &QDialog::reject); // a ceiling, should a step fail
        dlg->setDirectory(dir.path());
        QAbstractItemView* list = FileList(*dlg);
        ASSERT_NE(list, nullptr);
        ASSERT_SOON(ListedWhereItShows(*dlg, list, QStringLiteral("c_broken.wmf")), 20000);
        // Counts the signals before the click and waits for one more, so a signal from an earlier
        // file cannot satisfy the wait. Files without a preview must send the signal too, or this
        // times out.
        auto pick = [&](const QString& name) {
            const int before = ready.count();
            ClickRow(list, name);
            return QTest::qWaitFor([&] { return ready.count() > before; }, 20000);
        };
        // The list grows when the hook has run, which marks the box as having been shown for this
        // click.
        auto info = [&] {
            const int before = static_cast<int>(sizes.size());
            ClickCentre(dlg->m_btnInfo);
            return QTest::qWaitFor([&] { return sizes.size() > before; }, 20000);
        };

        ASSERT_TRUE(pick(QStringLiteral("a_good.png")));
        EXPECT_EQ(dlg->m_pPreviewFrame->GetState(), CPreviewFrame::State::Picture);
        ASSERT_TRUE(info());
        EXPECT_EQ(sizes.back(), QStringLiteral("40 x 20 pixels"));

        // Picked straight after the good file, so figures left over from it would show up as 40 x
        // 20 below.
        ASSERT_TRUE(pick(QStringLiteral("b_empty.bmp")));
        EXPECT_EQ(dlg->m_pPreviewFrame->GetState(), CPreviewFrame::State::NoPreview);
        ASSERT_TRUE(info());
        EXPECT_EQ(sizes.back(), QStringLiteral("0 x 0 pixels")) << "nothing of the file before";

        ASSERT_TRUE(pick(QStringLiteral("c_broken.wmf")));
        EXPECT_EQ(dlg->m_pPreviewFrame->GetState(), CPreviewFrame::State::NoPreview);
        // The Korean message says that the file format is not valid.
        EXPECT_EQ(dlg->m_pPreviewFrame->Message(), QString::fromUtf8("올바른 파일 형식이 아닙니다."));
        // A message box would have become the active modal widget in place of the dialog; the
        // empty sink covers messages reported by that way.
        EXPECT_EQ(QApplication::activeModalWidget(), dlg) << "no message box over the dialog";
        EXPECT_TRUE(sink.entries.empty());
        walked = true;
        dlg->reject();
    });
    EXPECT_TRUE(frame->Commands()->Execute(ID_FILE_OPEN));
    // The hook is static and refers to the local list, so it must be removed before the list goes
    // out of scope.
    CDlgImageFile::s_runInfo = nullptr;
    EXPECT_TRUE(walked);
}

// 미리보기 clicked off crosses the preview out, and a file picked meanwhile
// is not previewed; clicked on again, it previews the file picked now.
TEST_F(AppDialogsXvfb, ThePreviewBoxTurnsThePreviewOffAndOnAgain)
{
    // One picture is pure red and the other pure blue, so a single pixel on screen tells which
    // file is being previewed.
    for (const auto& [name, colour] : {std::pair{"a_red.png", qRgb(255, 0, 0)}, std::pair{"b_blue.png", qRgb(0, 0, 255)}}) {
        QImage pic(60, 40, QImage::Format_RGB32);
        pic.fill(colour);
        ASSERT_TRUE(pic.save(Path(name)));
    }
    ShowFrame();
    theApp.promptOpen = nullptr;
    bool walked = false;
    OnNextDialog<QDialog>([&](QDialog& d) {
        auto* dlg = dynamic_cast<CDlgImageFile*>(&d);
        ASSERT_NE(dlg, nullptr);
        QSignalSpy ready(dlg, &CDlgImageFile::previewReady);
        QTimer::singleShot(90000, dlg, &QDialog::reject); // a ceiling, should a step fail
        dlg->setDirectory(dir.path());
        QAbstractItemView* list = FileList(*dlg);
        ASSERT_NE(list, nullptr);
        ASSERT_SOON(ListedWhereItShows(*dlg, list, QStringLiteral("b_blue.png")), 20000);
        const CPreviewFrame* preview = dlg->m_pPreviewFrame;

        ClickRow(list, QStringLiteral("a_red.png"));
        // Exactly one signal is expected, which makes the later counts of 1 and 2 meaningful.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() == 1; }, 20000));
        EXPECT_EQ(preview->GetState(), CPreviewFrame::State::Picture);

        ClickCentre(dlg->m_checkPreview);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg->m_checkPreview->isChecked(); }, 20000));
        EXPECT_EQ(preview->GetState(), CPreviewFrame::State::Crossed);
        ClickRow(list, QStringLiteral("b_blue.png"));
        // No preview signal is due while the box is off, so the wait watches the path instead to
        // learn that the click was handled.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->m_strPath == Path("b_blue.png"); }, 20000));
        EXPECT_EQ(preview->GetState(), CPreviewFrame::State::Crossed);
        EXPECT_EQ(ready.count(), 1) << "nothing previewed while it is off";

        ClickCentre(dlg->m_checkPreview);
        // No file is clicked in between: turning the box on must by itself start the preview of
        // the path picked last.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() == 2; }, 20000));
        EXPECT_TRUE(dlg->m_checkPreview->isChecked());
        EXPECT_EQ(preview->GetState(), CPreviewFrame::State::Picture);
        // The frame on screen shows the file picked while it was off.
        const QPoint c = preview->mapToGlobal(preview->PreviewRect().center());
        const QImage screen = GrabScreen([c](const QImage& s) { return qBlue(s.pixel(c)) > 200; });
        // The red picture left over from before would give blue 0 and red 255 and fail both
        // checks.
        EXPECT_GT(qBlue(screen.pixel(c)), 200);
        EXPECT_LT(qRed(screen.pixel(c)), 60);
        walked = true;
        dlg->reject();
    });
    EXPECT_TRUE(frame->Commands()->Execute(ID_FILE_OPEN));
    EXPECT_TRUE(walked);
}

} // namespace
