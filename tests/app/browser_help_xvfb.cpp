// The image browser and the help viewer in the real main window on an X
// server: a folder of pictures is listed with thumbnails, a double-click
// opens one as a document, and Help shows a page of our own help file.
// Screenshots go where ShotPath says.
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>

#include <filesystem>

#include "app/browser_bar.h"
#include "app/thumb_view_wnd.h"
#include "res/menus/command_ids.h"
#include "shell_fixture.h"
#include "../scratch_folder.h"
#include "../real_paint.h"

namespace {

void Shot(const QString& name)
{
    const QString path = realpaint::ShotPath(name);
    QGuiApplication::primaryScreen()->grabWindow(0).save(path);
    std::printf("screenshot: %s\n", qPrintable(path));
}

} // namespace

class BrowserHelpXvfb : public ShellTest {};

TEST_F(BrowserHelpXvfb, ListsAFolderOpensAPictureAndShowsHelp)
{
    namespace fs = std::filesystem;
    const fs::path dir = scratch::Folder() / "browse_xvfb";
    fs::remove_all(dir);
    fs::create_directories(dir / "더 보기");
    const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::darkYellow};
    for (int i = 0; i < 4; ++i) {
        QImage img(400 + 100 * i, 300, QImage::Format_RGB32);
        img.fill(colours[i]);
        ASSERT_TRUE(img.save(QString::fromStdString((dir / ("사진" + std::to_string(i) + ".jpg")).string())));
    }

    CMainFrame* frame = MakeFrame();
    frame->resize(1100, 800);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    frame->ShowControlBar(&frame->m_wndBrowserBox, TRUE, FALSE);
    CDlgBrowserPane* pane = frame->m_wndBrowserBox.Pane();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->isVisible(); }, 5000));
    pane->Tree()->SelectPath(QString::fromStdString(dir.string()));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QString chosen;
            return !pane->Tree()->IsBusy() && pane->Tree()->GetSelectedPath(chosen) &&
                   chosen == QString::fromStdString(dir.string());
        },
        20000));
    CThumbViewWnd* grid = pane->Grid();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->GetCount() == 4 && !grid->IsLoading(); }, 15000));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(grid->m_thumbs[i].isNull()) << i;
    // the sub-folder shows in the tree under the chosen folder
    QTreeWidgetItem* chosen = pane->Tree()->currentItem();
    ASSERT_EQ(chosen->childCount(), 1);
    EXPECT_EQ(chosen->child(0)->text(0), QStringLiteral("더 보기"));
    QCoreApplication::processEvents(); // a picture for people: nothing below reads it
    Shot(QStringLiteral("paint_browser.png"));

    // a double-click on the second picture opens it
    const QRect cell = grid->m_layout.HitRect(1, grid->Columns());
    ASSERT_GE(grid->Columns(), 2);
    const std::size_t before = theApp.m_pDocManager->Documents().size();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(grid->m_nSelected, 1);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return theApp.m_pDocManager->Documents().size() == before + 1; }, 10000));
    EXPECT_EQ(theApp.m_pDocManager->Documents().back()->GetPathName(),
              QString::fromStdString((dir / "사진1.jpg").string()));

    // Help shows the first page of our help file
    frame->OnCommand(ID_HELP);
    CHHCtrl* viewer = nullptr; // the help window's, not the helper box's
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (CHHCtrl* c : frame->findChildren<CHHCtrl*>())
                if (c->window()->windowTitle() == QStringLiteral("벨루믹스 도움말") && c->window()->isVisible())
                    viewer = c;
            return viewer != nullptr;
        },
        10000))
        << "the help window comes once its file is found";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer->window()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer->Browser()->toPlainText().trimmed().isEmpty(); }, 5000));
    EXPECT_TRUE(viewer->Browser()->toPlainText().contains(QStringLiteral("벨루믹스")));
    QCoreApplication::processEvents(); // a picture for people: nothing below reads it
    Shot(QStringLiteral("paint_help.png"));
    viewer->window()->close();
    fs::remove_all(dir);
}
