// Pictures and a folder named in CP949 (as Windows archives and old Korean
// PCs leave them) and in Latin-1, in the main window on an X server under a
// window manager: the browser lists them by readable names and opens each,
// File > Open opens each by the name it reads as, and Save As writes back
// to the file's own name.
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QAbstractItemView>
#include <QListView>
#include <QImage>
#include <QScrollBar>
#include <QTreeWidgetItem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "app/browser_bar.h"
#include "app/dlg_open_image.h"
#include "app/thumb_view_wnd.h"
#include "image/paint_image.h"
#include "next_dialog.h"
#include "platform/user_path_qt.h"
#include "shell_fixture.h"
#include "../real_paint.h"

using namespace realpaint;

namespace {

// One picture of the fixture: where it lies under the folder (bytes), the
// name the program shows, and its colour.
struct NamedPicture {
    std::string bytes;
    const char* shown;
    QRgb colour;
};

// "폴더_folder" in CP949 and "déjà_vu" in Latin-1; "그림.bmp" and "사진.bmp" in
// CP949, "café.bmp" and "été.bmp" in Latin-1.
const std::string kFolder = "\xC6\xFA\xB4\xF5_folder";
const std::string kLatinFolder = "d\xE9j\xE0_vu";
const NamedPicture kPictures[] = {
    {"\xB1\xD7\xB8\xB2.bmp", "그림.bmp", qRgb(200, 0, 0)},
    {"caf\xE9.bmp", "café.bmp", qRgb(0, 160, 0)},
    {kFolder + "/\xBB\xE7\xC1\xF8.bmp", "폴더_folder/사진.bmp", qRgb(0, 0, 220)},
    {kLatinFolder + "/\xE9t\xE9.bmp", "déjà_vu/été.bmp", qRgb(200, 200, 0)},
};

// Writes a 24 x 16 picture of colour under the bytes of path, by way of
// plain (a name Qt can write).
void WritePicture(const std::string& plain, const std::string& path, QRgb colour)
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(plain), "BMP"));
    ASSERT_EQ(::rename(plain.c_str(), path.c_str()), 0) << path;
}

QRgb DocumentColour(CPaintDoc* doc)
{
    const Bitmap& bmp = doc->GetImage()->m_bmpDisplay;
    const COLORREF c = bmp.GetPixelColor(bmp.GetHeight() / 2, bmp.GetWidth() / 2);
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

class NamesNotUtf8 : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(SharedWindowManager().Running());
        root = Path(QStringLiteral("names")).toStdString();
        ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
        for (const std::string& folder : {kFolder, kLatinFolder})
            ASSERT_EQ(::mkdir((root + "/" + folder).c_str(), 0755), 0);
        for (const NamedPicture& p : kPictures)
            ASSERT_NO_FATAL_FAILURE(WritePicture(root + "/plain.bmp", Bytes(p), p.colour));
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        std::error_code ec; // (Qt's own removal cannot reach names that are not UTF-8)
        std::filesystem::remove_all(root, ec);
    }

    std::string Bytes(const NamedPicture& p) const { return root + "/" + p.bytes; }
    QString Shown(const NamedPicture& p) const
    {
        return QString::fromStdString(root) + QLatin1Char('/') + QString::fromUtf8(p.shown);
    }

    // The document just opened: its file is the picture's own bytes, its
    // title the readable name, its pixels the picture's.
    void ExpectOpened(const NamedPicture& p, std::size_t before)
    {
        ASSERT_TRUE(WaitUntil([&] { return theApp.m_pDocManager->Documents().size() == before + 1; }, 30000))
            << p.shown << " opens";
        CPaintDoc* doc = theApp.m_pDocManager->Documents().back();
        EXPECT_EQ(UserPathBytes(doc->GetPathName()), Bytes(p));
        EXPECT_EQ(doc->GetTitle(), Shown(p).section(QLatin1Char('/'), -1)) << p.shown;
        EXPECT_EQ(DocumentColour(doc), p.colour) << p.shown;
    }

    std::string root;
};

} // namespace

TEST_F(NamesNotUtf8, TheBrowserListsAndOpensEachAndItsFolder)
{
    ASSERT_NO_FATAL_FAILURE(ShowActiveFrame());
    theApp.EnsureDocManager();
    frame->ShowControlBar(&frame->m_wndBrowserBox, TRUE, FALSE);
    CDlgBrowserPane* pane = frame->m_wndBrowserBox.Pane();
    ASSERT_TRUE(WaitUntil([&] { return pane->isVisible(); }, 20000));
    CShellTreeCtrl* tree = pane->Tree();
    CThumbViewWnd* grid = pane->Grid();
    const QString rootPath = QString::fromStdString(root);
    tree->SelectPath(rootPath);
    ASSERT_TRUE(WaitUntil([&] {
        QString chosen;
        return !tree->IsBusy() && tree->GetSelectedPath(chosen) && chosen == rootPath;
    }));
    // the folder reads as its name and holds its picture
    QTreeWidgetItem* folderItem = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        QTreeWidgetItem* at = tree->currentItem();
        for (int i = 0; at && i < at->childCount() && !folderItem; ++i)
            if (at->child(i)->text(0) == QString::fromUtf8("폴더_folder"))
                folderItem = at->child(i);
        return folderItem != nullptr;
    })) << "the folder shows by its name";

    const struct {
        QTreeWidgetItem* folder; // clicked first (null: the one chosen)
        const NamedPicture& picture;
        int cell;
    } rows[] = {{nullptr, kPictures[1], 0}, {nullptr, kPictures[0], 1}, {folderItem, kPictures[2], 0}};
    for (const auto& row : rows) {
        if (row.folder) {
            tree->scrollToItem(row.folder);
            // on its name where the narrow tree shows it
            const QRect shown = tree->visualItemRect(row.folder).intersected(tree->viewport()->rect());
            const QPoint at = OnScreen(tree->viewport(), shown.center());
            ASSERT_NE(at, QPoint(-1, -1));
            ClickAt(at);
            ASSERT_TRUE(WaitUntil([&] { return tree->currentItem() == row.folder; })) << "a click chooses the folder";
        }
        const QString name = QString::fromUtf8(row.picture.shown).section(QLatin1Char('/'), -1);
        ASSERT_TRUE(WaitUntil([&] {
            return grid->GetCount() > row.cell && !grid->IsLoading() &&
                   UserPathDisplay(grid->m_names[row.cell]) == name;
        })) << row.picture.shown << " is listed";
        EXPECT_FALSE(grid->m_thumbs[row.cell].isNull()) << row.picture.shown << ": its thumbnail";
        const std::size_t before = theApp.m_pDocManager->Documents().size();
        const QRect cell = grid->m_layout.HitRect(row.cell, grid->Columns());
        const QPoint at = OnScreen(grid->viewport(), cell.center() - QPoint(grid->horizontalScrollBar()->value(),
                                                                               grid->verticalScrollBar()->value()));
        ASSERT_NE(at, QPoint(-1, -1));
        MoveTo(at);
        Xdo({"click", "--repeat", "2", "--delay", "80", "1"});
        ASSERT_NO_FATAL_FAILURE(ExpectOpened(row.picture, before));
    }
}

// The Open dialog's view of its folder that shows (a list or details).
static QAbstractItemView* ShownView(CDlgImageFile& dlg)
{
    for (const char* name : {"listView", "treeView"})
        if (auto* view = dlg.findChild<QAbstractItemView*>(QLatin1String(name)); view && view->isVisible())
            return view;
    return nullptr;
}

// A picture's row in that view (invalid while it is not there).
static QModelIndex ListedRow(CDlgImageFile& dlg, const QString& name)
{
    QAbstractItemView* view = ShownView(dlg);
    const QAbstractItemModel* model = view ? view->model() : nullptr;
    for (int i = 0; model && i < model->rowCount(view->rootIndex()); ++i) {
        const QModelIndex row = model->index(i, 0, view->rootIndex());
        if (row.data().toString() == name)
            return row;
    }
    return {};
}

TEST_F(NamesNotUtf8, FileOpenOpensEachByTheNameItReadsAsAndSaveAsWritesItBack)
{
    ASSERT_NO_FATAL_FAILURE(ShowActiveFrame());
    theApp.EnsureDocManager();
    const QString folder = QString::fromStdString(root);
    for (const NamedPicture& p : kPictures) {
        const std::size_t before = theApp.m_pDocManager->Documents().size();
        OnNextDialog<CDlgImageFile>([&](CDlgImageFile& dlg) {
            Xdo({"windowactivate", "--sync", QString::number(dlg.winId())});
            // In a folder the dialog shows, the picture is listed by the name it reads as.
            if (!QString::fromUtf8(p.shown).contains(QLatin1Char('/'))) {
                Key(QStringLiteral("ctrl+a"));
                Type(folder);
                Key(QStringLiteral("Return"));
                EXPECT_TRUE(WaitUntil([&] { return ListedRow(dlg, QString::fromUtf8(p.shown)).isValid(); }))
                    << p.shown << " is listed by its name";
            }
            // Its readable path, as the browser shows it, pasted into the name box.
            QGuiApplication::clipboard()->setText(Shown(p));
            Key(QStringLiteral("ctrl+a"));
            Key(QStringLiteral("ctrl+v"));
            Key(QStringLiteral("Return"));
        });
        Xdo({"windowactivate", "--sync", QString::number(frame->winId())});
        Key(QStringLiteral("ctrl+o"));
        ASSERT_NO_FATAL_FAILURE(ExpectOpened(p, before));
        EXPECT_TRUE(TakeMessages().empty()) << p.shown;
    }

    // Save As, the name kept: the file under the same bytes is written, no other
    CPaintDoc* doc = theApp.m_pDocManager->Documents().back();
    const NamedPicture& last = kPictures[3]; // (the one opened last)
    struct stat was {};
    ASSERT_EQ(::stat(Bytes(last).c_str(), &was), 0);
    QString offered;
    OnNextDialog<UserFileDialog>([&offered](UserFileDialog& dlg) {
        offered = dlg.selectedFiles().value(0);
        Xdo({"windowactivate", "--sync", QString::number(dlg.winId())});
        Key(QStringLiteral("Return"));
    });
    // The dialog is offered the file and asks before it replaces it, by the
    // name it reads as.
    sink.answer = IDYES;
    Xdo({"windowactivate", "--sync", QString::number(frame->winId())});
    Key(QStringLiteral("alt+f"));
    Key(QStringLiteral("a")); // 다른 이름으로 저장(&A)...
    // a save writes a new file and puts it in the old one's place
    const auto written = [&] {
        struct stat now {};
        return ::stat(Bytes(last).c_str(), &now) == 0 && now.st_ino != was.st_ino;
    };
    EXPECT_TRUE(WaitUntil(written)) << "the file under its own name is written";
    EXPECT_EQ(UserPathBytes(offered), Bytes(last)) << "the dialog is offered the file";
    const std::vector<std::string> asked = TakeMessages();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(QFileInfo(Shown(last)).fileName().toStdString() + " 파일이 이미 있습니다"), std::string::npos)
        << asked[0];
    sink.answer = IDOK;
    EXPECT_EQ(UserPathBytes(doc->GetPathName()), Bytes(last));
    Bitmap back;
    back.SetFileName(Bytes(last));
    ASSERT_EQ(back.Load(24), BITMAP_SUCCESS);
    const COLORREF c = back.GetPixelColor(back.GetHeight() / 2, back.GetWidth() / 2);
    EXPECT_EQ(qRgb(GetRValue(c), GetGValue(c), GetBValue(c)), last.colour);
    QStringList names;
    ASSERT_TRUE(ListUserFolderFiles(UserPathFromBytes(root + "/" + kLatinFolder), names));
    EXPECT_EQ(names.size(), 1) << "no file beside it";

    // Save As a new name typed in that folder: the file lies in the folder's own bytes.
    OnNextDialog<UserFileDialog>([](UserFileDialog& dlg) {
        Xdo({"windowactivate", "--sync", QString::number(dlg.winId())});
        Key(QStringLiteral("ctrl+a"));
        Type(QStringLiteral("copy.bmp"));
        Key(QStringLiteral("Return"));
    });
    Xdo({"windowactivate", "--sync", QString::number(frame->winId())});
    Key(QStringLiteral("alt+f"));
    Key(QStringLiteral("a"));
    const std::string copy = root + "/" + kLatinFolder + "/copy.bmp";
    EXPECT_TRUE(WaitUntil([&] { return ::access(copy.c_str(), F_OK) == 0; })) << "written beside it";
    EXPECT_EQ(UserPathBytes(doc->GetPathName()), copy);
    EXPECT_TRUE(TakeMessages().empty());
}

// Folders named in CP949 and in Latin-1, entered in the Open dialog by keys
// (chosen in its list, Return), and the picture in each chosen there.
TEST_F(NamesNotUtf8, TheOpenDialogEntersSuchFoldersByKeys)
{
    ASSERT_NO_FATAL_FAILURE(ShowActiveFrame());
    theApp.EnsureDocManager();
    const QString folder = QString::fromStdString(root);
    for (const NamedPicture& p : {kPictures[2], kPictures[3]}) {
        const QString shownFolder = QString::fromUtf8(p.shown).section(QLatin1Char('/'), 0, 0);
        const std::size_t before = theApp.m_pDocManager->Documents().size();
        OnNextDialog<CDlgImageFile>([&](CDlgImageFile& dlg) {
            Xdo({"windowactivate", "--sync", QString::number(dlg.winId())});
            Key(QStringLiteral("ctrl+a"));
            Type(folder);
            Key(QStringLiteral("Return"));
            EXPECT_TRUE(WaitUntil([&] { return !dlg.IsBusy() && ListedRow(dlg, shownFolder).isValid(); }))
                << p.shown << ": its folder is listed by its name";
            // Tab past the file type, the folder and its parent button, into the list.
            for (int i = 0; i < 4; ++i)
                Key(QStringLiteral("Tab"));
            Key(QStringLiteral("Home"));
            for (int i = 0; i < ListedRow(dlg, shownFolder).row(); ++i)
                Key(QStringLiteral("Down"));
            Key(QStringLiteral("Return"));
            const std::string inside = Bytes(p).substr(0, Bytes(p).rfind('/'));
            EXPECT_TRUE(WaitUntil([&] { return UserPathBytes(dlg.directory()) == inside && !dlg.IsBusy(); }))
                << p.shown << ": Return enters it";
            Key(QStringLiteral("Home")); // its one picture
            Key(QStringLiteral("Return"));
        });
        Xdo({"windowactivate", "--sync", QString::number(frame->winId())});
        Key(QStringLiteral("ctrl+o"));
        ASSERT_NO_FATAL_FAILURE(ExpectOpened(p, before));
        EXPECT_TRUE(TakeMessages().empty()) << p.shown;
    }
}
