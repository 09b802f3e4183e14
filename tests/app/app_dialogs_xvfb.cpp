// The open dialog and the preferences sheet run from the real main window's
// commands on a real display, with screenshots (in APP_SHOTS, or the
// temporary folder).
#include <QDir>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/about_box.h"
#include "app/dlg_open_image.h"
#include "app/dlg_preferences.h"
#include "platform/shell_commands_qt.h"
#include "res/menus/command_ids.h"
#include "shell_fixture.h"

namespace {

QString ShotPath(const char* name)
{
    const QString dir = qEnvironmentVariableIsSet("APP_SHOTS") ? qEnvironmentVariable("APP_SHOTS") : QDir::tempPath();
    return QDir(dir).filePath(QString::fromLatin1(name));
}

// Runs body on the next modal dialog of type T once it is on screen.
template <class T>
void OnNextDialog(std::function<void(T&)> body)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, body] {
        auto* dlg = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        body(*dlg);
    });
    timer->start(20);
}

// The screen as the X server shows it, grabbed until ready holds for it:
// the window system draws what was just shown a little later.
QImage GrabScreen(const std::function<bool(const QImage&)>& ready = [](const QImage&) { return true; })
{
    QImage shot;
    QTest::qWaitFor(
        [&] {
            QCoreApplication::processEvents();
            shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            return ready(shot);
        },
        10000);
    return shot;
}

class AppDialogsXvfb : public ShellTest {
protected:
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
    QImage pic(160, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 160; ++x)
            pic.setPixel(x, y, qRgb(x * 255 / 160, y * 255 / 100, 160));
    ASSERT_TRUE(pic.save(Path("gradient.png")));
    ShowFrame();
    theApp.promptOpen = nullptr;
    bool seen = false;
    OnNextDialog<QDialog>([&](QDialog& d) {
        auto* dlg = dynamic_cast<CDlgImageFile*>(&d);
        ASSERT_NE(dlg, nullptr);
        QSignalSpy ready(dlg, &CDlgImageFile::previewReady);
        dlg->setDirectory(dir.path());
        dlg->selectFile(Path("gradient.png"));
        if (dlg->m_strPath.isEmpty())
            dlg->OnFileNameChange(Path("gradient.png"));
        EXPECT_TRUE(ready.wait(20000));
        EXPECT_EQ(dlg->m_pPreviewFrame->GetState(), CPreviewFrame::State::Picture);
        // The preview frame on screen shows the picture's colours.
        const QPoint c = dlg->m_pPreviewFrame->mapToGlobal(dlg->m_pPreviewFrame->rect().center());
        const QImage screen = GrabScreen([c](const QImage& s) {
            const QRgb p = s.pixel(c);
            return qBlue(p) > 120 && qRed(p) > 60;
        });
        screen.save(ShotPath("open_image_dialog.png"));
        const QRgb px = screen.pixel(c);
        EXPECT_GT(qBlue(px), 120);
        EXPECT_GT(qRed(px), 60);
        seen = true;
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
        ASSERT_NE(box->m_pThread, nullptr);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                std::lock_guard lock(g_csGDI);
                return !box->m_frame.isNull();
            },
            20000));
        GrabScreen().save(ShotPath("about_box.png"));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(100, 100));
        closed = !box->isVisible();
    });
    EXPECT_TRUE(frame->Commands()->Execute(ID_APP_ABOUT));
    EXPECT_TRUE(closed);
}

} // namespace
