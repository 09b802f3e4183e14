#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "app/browser_bar.h"
#include "app/shell_tree_ctrl.h"
#include "app/thumb_view_wnd.h"
#include "res/menus/command_ids.h"
#include "../scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// Records the loading hooks in the order they ran.
class RecordingTree : public CShellTreeCtrl {
public:
    std::mutex lock;
    std::vector<char> hooks; // 'B' begin, 'P' progress, 'E' end
    bool failNext = false;

protected:
    void OnBeginLoading(QTreeWidgetItem*) override { Add('B'); }
    void OnLoadingProgress(bool, int, int) override { Add('P'); }
    void OnEndLoading() override { Add('E'); }
    bool PopulateItem(QTreeWidgetItem* node) override
    {
        if (failNext) {
            failNext = false;
            ++m_nPopulates;
            return false; // like an empty drive that may get a medium later
        }
        return CShellTreeCtrl::PopulateItem(node);
    }

private:
    void Add(char c)
    {
        const std::lock_guard g(lock);
        hooks.push_back(c);
    }
};

struct TreeFixture : ::testing::Test {
    fs::path root = scratch::Folder() / "tree";
    void SetUp() override
    {
        fs::remove_all(root);
        for (const char* d : {"b10", "B2", "a", ".hidden", "a/inner"})
            fs::create_directories(root / d);
        fs::create_directories(root / "empty");
        std::ofstream(root / "file.jpg") << "x";
    }
    void TearDown() override { fs::remove_all(root); }
    QString Path(const char* sub = nullptr) const
    {
        return QString::fromStdString((sub ? root / sub : root).lexically_normal().string());
    }
    static QTreeWidgetItem* Child(QTreeWidgetItem* item, const QString& text)
    {
        for (int i = 0; i < item->childCount(); ++i)
            if (item->child(i)->text(0) == text)
                return item->child(i);
        return nullptr;
    }
    static QStringList Names(QTreeWidgetItem* item)
    {
        QStringList names;
        for (int i = 0; i < item->childCount(); ++i)
            names << item->child(i)->text(0);
        return names;
    }
};

// Until the folders asked for are read and in the tree.
bool Settle(const CShellTreeCtrl& tree) { return QTest::qWaitFor([&] { return !tree.IsBusy(); }, 30000); }

// A socket bound at path (left there when the descriptor closes).
bool MakeSocket(const fs::path& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

} // namespace

TEST_F(TreeFixture, ReadsFoldersOnceSortedAndDropsEmptyButtons)
{
    RecordingTree tree;
    tree.InitRoot(Path());
    ASSERT_TRUE(Settle(tree));
    QString selected;
    ASSERT_TRUE(tree.GetSelectedPath(selected));
    EXPECT_EQ(selected, Path());
    QTreeWidgetItem* node = tree.currentItem();
    ASSERT_TRUE(node->isExpanded());
    QStringList names;
    for (int i = 0; i < node->childCount(); ++i)
        names << node->child(i)->text(0);
    // folders only, hidden ones left out, natural order with case ignored
    EXPECT_EQ(names, (QStringList{"a", "B2", "b10", "empty"}));

    // collapsing and opening again reads nothing
    const int populates = tree.m_nPopulates;
    node->setExpanded(false);
    node->setExpanded(true);
    EXPECT_EQ(tree.m_nPopulates, populates);

    // a folder without sub-folders shows no expand button; one with them does until read
    QTreeWidgetItem* empty = Child(node, "empty");
    QTreeWidgetItem* a = Child(node, "a");
    EXPECT_EQ(empty->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    EXPECT_EQ(a->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

    // hooks: begin, at least one progress, end, for every population; no thread left
    {
        const std::lock_guard g(tree.lock);
        tree.hooks.clear();
    }
    a->setExpanded(true);
    ASSERT_TRUE(Settle(tree));
    ASSERT_EQ(a->childCount(), 1);
    const std::lock_guard g(tree.lock);
    ASSERT_GE(tree.hooks.size(), 3u);
    EXPECT_EQ(tree.hooks.front(), 'B');
    EXPECT_EQ(tree.hooks[1], 'P');
    EXPECT_EQ(tree.hooks.back(), 'E');
}

TEST_F(TreeFixture, FailedReadStaysExpandableAndRefreshPicksUpNewFolders)
{
    RecordingTree tree;
    tree.InitRoot(Path());
    ASSERT_TRUE(Settle(tree));
    QTreeWidgetItem* node = tree.currentItem();
    QTreeWidgetItem* b2 = Child(node, "B2");
    ASSERT_NE(b2, nullptr);
    b2->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    tree.failNext = true;
    b2->setExpanded(true);
    ASSERT_TRUE(Settle(tree));
    EXPECT_FALSE(b2->isExpanded()); // collapsed again, button kept for another try
    EXPECT_EQ(b2->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    b2->setExpanded(true); // the next try reads the folder (empty: the button goes)
    ASSERT_TRUE(Settle(tree));
    EXPECT_EQ(b2->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);

    // F5 on the selected folder reads a new sub-folder
    fs::create_directories(root / "c-new");
    tree.setCurrentItem(node);
    QTest::keyClick(&tree, Qt::Key_F5);
    ASSERT_TRUE(Settle(tree));
    EXPECT_NE(Child(node, "c-new"), nullptr);
    // on a node without children nothing happens
    const int populates = tree.m_nPopulates;
    tree.RefreshItem(Child(node, "empty"));
    EXPECT_EQ(tree.m_nPopulates, populates);
}

TEST_F(TreeFixture, ContextMenuPlacesTheFolderCommands)
{
    CShellTreeCtrl tree;
    tree.InitRoot(Path());
    ASSERT_TRUE(Settle(tree));
    QTreeWidgetItem* a = Child(tree.currentItem(), "a");
    ASSERT_NE(a, nullptr);

    // without Control: the folder's commands at the top, then the refresh item
    std::unique_ptr<QMenu> menu(tree.BuildContextMenu(a, false));
    ASSERT_TRUE(menu);
    QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->data().toUInt(), CShellTreeCtrl::kFirstShellId);
    EXPECT_EQ(items[1]->data().toUInt(), CShellTreeCtrl::kFirstShellId + 1);
    EXPECT_EQ(items[2]->data().toUInt(), unsigned(ID_BROWSER_REFRESH));
    EXPECT_EQ(tree.ContextMenu().LastId(), CShellTreeCtrl::kFirstShellId + 1);

    // with Control: in the "&Shell" sub-menu, a separator after it
    menu.reset(tree.BuildContextMenu(a, true));
    items = menu->actions();
    ASSERT_EQ(items.size(), 3);
    ASSERT_NE(items[0]->menu(), nullptr);
    EXPECT_EQ(items[0]->menu()->actions().size(), 2);
    EXPECT_TRUE(items[1]->isSeparator());

    // copy path puts the folder's path on the clipboard; ids outside the range do nothing
    QString help;
    EXPECT_TRUE(tree.ContextMenu().GetHelpText(CShellTreeCtrl::kFirstShellId + 1, help));
    EXPECT_FALSE(help.isEmpty());
    EXPECT_TRUE(tree.OnShellCommand(CShellTreeCtrl::kFirstShellId + 1));
    EXPECT_EQ(QApplication::clipboard()->text(), Path("a"));
    EXPECT_FALSE(tree.OnShellCommand(CShellTreeCtrl::kFirstShellId + 5));
    EXPECT_FALSE(tree.ContextMenu().GetHelpText(19999, help));
    // beside the items: no menu
    EXPECT_EQ(tree.BuildContextMenu(nullptr, false), nullptr);
}

TEST(BrowserPane, LayoutKeepsTheTreeWidthSideBySideAndStacksAt150)
{
    CDlgBrowserPane pane;
    pane.resize(600, 300);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    EXPECT_TRUE(pane.XBar()->isVisible());
    EXPECT_FALSE(pane.YBar()->isVisible());
    EXPECT_EQ(pane.Grid()->x(), pane.XBar()->geometry().right() + 1);
    EXPECT_EQ(pane.Tree()->height(), 300 - 24);
    // a width the user gave with the bar is kept across resizes
    pane.XBar()->move(250, 0);
    pane.XBar()->Relayout();
    pane.resize(700, 320);
    QApplication::processEvents();
    EXPECT_EQ(pane.XBar()->x(), 249);
    pane.SetStacked(true);
    EXPECT_FALSE(pane.XBar()->isVisible());
    EXPECT_TRUE(pane.YBar()->isVisible());
    EXPECT_EQ(pane.Tree()->height(), 150);
    EXPECT_EQ(pane.Grid()->y(), 154);
    EXPECT_EQ(pane.Progress()->y(), 320 - 22);
}

TEST_F(TreeFixture, DeepStartFolderShowsItsWholeNameInANarrowTree)
{
    // deep and long names: a narrow tree scrolls sideways rather than cutting them
    fs::path deep = root;
    for (const char* d : {"a_rather_long_folder_name", "another_long_folder", "yet_one_more_level", "photos_2026"})
        deep /= d;
    fs::create_directories(deep);
    CDlgBrowserPane pane;
    pane.resize(420, 300);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    CShellTreeCtrl* tree = pane.Tree();
    tree->InitRoot(QString::fromStdString(deep.string()));
    ASSERT_TRUE(Settle(*tree));
    QTreeWidgetItem* item = tree->currentItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(0), QStringLiteral("photos_2026"));
    // the sideways scroll bar that the wide column brings does not cover the
    // chosen row, which scrolling it into view left at the bottom
    const auto rowIsInView = [&] {
        QCoreApplication::processEvents();
        const QRect r = tree->visualItemRect(item);
        return r.top() >= 0 && r.bottom() < tree->viewport()->height();
    };
    EXPECT_TRUE(rowIsInView());
    EXPECT_TRUE(tree->horizontalScrollBar()->isVisible());
    // no name of the opened path is elided: the column holds the widest
    for (QTreeWidgetItem* it = item; it; it = it->parent())
        EXPECT_GE(tree->columnWidth(0), tree->visualItemRect(it).left() + tree->horizontalScrollBar()->value() +
                                             tree->sizeHintForIndex(tree->indexFromItem(it)).width() - 1)
            << it->text(0).toStdString();
    // a lower pane keeps the chosen row in view
    pane.resize(420, 200);
    EXPECT_TRUE(rowIsInView());
    // the row at the bottom of a tree wide enough for every name; then the
    // tree narrows and the sideways bar appears where the row was
    const int frameWidth = tree->width() - tree->viewport()->width();
    tree->resize(tree->columnWidth(0) + frameWidth, tree->height());
    QCoreApplication::processEvents();
    ASSERT_FALSE(tree->horizontalScrollBar()->isVisible());
    tree->scrollToItem(item, QAbstractItemView::PositionAtBottom);
    ASSERT_TRUE(rowIsInView());
    // and the chosen folder's name lies within the visible part, also when
    // the tree is too narrow for the name and its expand button together
    tree->resize(tree->sizeHintForIndex(tree->indexFromItem(item)).width() + tree->indentation() / 2 + frameWidth,
                 tree->height());
    QCoreApplication::processEvents();
    const QRect r = tree->visualItemRect(item);
    const int textRight = r.left() + tree->sizeHintForIndex(tree->indexFromItem(item)).width();
    EXPECT_GE(r.left(), 0);
    EXPECT_LE(textRight, tree->viewport()->width());
    EXPECT_TRUE(rowIsInView());
}

// What the tree lists as a folder: folders and links to folders, each link
// marked; a link to a FIFO, a socket, a file or nothing is left out as the
// grid leaves it out, and a folder holding only such links shows no expand
// button.
TEST_F(TreeFixture, OnlyFoldersAndLinksToFoldersAreListed)
{
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
    ASSERT_TRUE(MakeSocket(root / "sock"));
    fs::create_directories(root / "only-links");
    fs::create_directories(root / "with-folder-link");
    fs::create_symlink("../pipe", root / "only-links" / "to-pipe");
    fs::create_symlink("../sock", root / "only-links" / "to-sock");
    fs::create_symlink("../a", root / "with-folder-link" / "to-a");
    struct Case {
        const char* name;
        const char* target; // a link to it; null: made above
        bool listed;
        bool expandable;
    };
    const Case cases[] = {
        {"a", nullptr, true, true},
        {"link-dir", "a", true, true},
        {"link-fifo", "pipe", false, false},
        {"link-sock", "sock", false, false},
        {"link-file", "file.jpg", false, false},
        {"link-none", "missing", false, false},
        {"pipe", nullptr, false, false},
        {"sock", nullptr, false, false},
        {"only-links", nullptr, true, false},
        {"with-folder-link", nullptr, true, true},
    };
    for (const Case& c : cases)
        if (c.target)
            fs::create_symlink(c.target, root / c.name);
    CShellTreeCtrl tree;
    tree.InitRoot(Path());
    ASSERT_TRUE(Settle(tree));
    QTreeWidgetItem* node = tree.currentItem();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTreeWidgetItem* item = Child(node, c.name);
        ASSERT_EQ(item != nullptr, c.listed);
        if (item) {
            EXPECT_EQ(item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator, c.expandable);
        }
    }
    EXPECT_NE(Child(node, "link-dir")->icon(0).cacheKey(), Child(node, "a")->icon(0).cacheKey())
        << "a linked folder is marked";
}

// A folder is read off the window's thread: "Loading..." stands in until
// its sub-folders come, and a folder of thousands goes in a part at a time,
// the event loop turning between. A click in the tree while the start
// folder is read keeps the user's choice.
TEST_F(TreeFixture, FoldersAreReadOffTheWindowsThreadAndGoInAPartAtATime)
{
    constexpr int kMany = 5000;
    const fs::path folders = scratch::MemoryFolder() / "many";
    fs::remove_all(folders);
    fs::create_directories(folders);
    for (int i = 0; i < kMany; ++i)
        fs::create_directory(folders / ("f" + std::to_string(i)));
    fs::create_directory_symlink(folders, root / "many");
    CShellTreeCtrl tree;
    tree.resize(300, 300);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    tree.InitRoot(Path());
    QTreeWidgetItem* top = tree.topLevelItem(0);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(tree.currentItem(), nullptr) << "nothing is read before the event loop turns";
    ASSERT_TRUE(Settle(tree));
    QTreeWidgetItem* many = Child(tree.currentItem(), "many");
    ASSERT_NE(many, nullptr);
    int parts = 0;
    QObject::connect(tree.model(), &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex& parent) { parts += parent.data().toString() == QLatin1String("many"); });
    many->setExpanded(true);
    ASSERT_EQ(many->childCount(), 1);
    EXPECT_EQ(many->child(0)->text(0), tree.m_strLoading);
    ASSERT_TRUE(Settle(tree));
    ASSERT_EQ(many->childCount(), kMany);
    EXPECT_GE(parts, 3) << "parts the folders went in";
    EXPECT_EQ(Names(many).mid(0, 3), (QStringList{"f0", "f1", "f2"}));
    EXPECT_EQ(many->child(10)->text(0), QStringLiteral("f10"));

    // a click on the root while the start folder is read
    tree.InitRoot(Path("a/inner"));
    top = tree.topLevelItem(0);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(top).center());
    ASSERT_TRUE(Settle(tree));
    EXPECT_EQ(tree.currentItem(), top);
}
