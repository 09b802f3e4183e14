// The image browser's folder tree: folders only (hidden ones left out), in
// natural order, each read when first opened, off the window's thread (a
// folder of a hundred thousand, or one on a slow disk, never holds the
// window); a right click offers the folder's own commands and a refresh.
#pragma once

#include <QPersistentModelIndex>
#include <QTreeWidgetItem>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/loading_tree_ctrl.h"
#include "app/shell_context_menu.h"
#include "platform/shell_pidl.h"
#include "platform/user_file_reads_qt.h"
#include "platform/user_path_qt.h"

class QMenu;

// A folder's sub-folders as a read found them, and one of them (see
// shell_tree_ctrl.cpp).
struct ShellFolderListing;
struct ShellFolderEntry;

// The record every folder item carries.
class CShellTreeItem : public QTreeWidgetItem {
public:
    CShellTreeItem(const CShellPidl& pidl, unsigned options) : m_pidl(pidl), m_nOptions(options) {}
    const CShellPidl& Pidl() const { return m_pidl; }
    unsigned Options() const { return m_nOptions; }
    // The tooltip, the folder's path, is made when it shows: kept in every
    // item, a folder of many deep ones would hold each path twice.
    QVariant data(int column, int role) const override
    {
        if (role == Qt::ToolTipRole && column == 0)
            return UserPathDisplay(UserPathFromBytes(m_pidl.GetPath()));
        return QTreeWidgetItem::data(column, role);
    }

    // The read of its children under way (0: none), what the last one
    // found until the item is filled from it, and how many of them are in.
    std::uint64_t m_nRead = 0;
    std::shared_ptr<const ShellFolderListing> m_listing;
    std::size_t m_nFilled = 0;

private:
    CShellPidl m_pidl;
    unsigned m_nOptions;
};

class CShellTreeCtrl : public CLoadingTreeCtrl {
    Q_OBJECT
public:
    static constexpr unsigned kFirstShellId = 20000;
    static constexpr unsigned kLastShellId = 21000;

    explicit CShellTreeCtrl(QWidget* parent = nullptr);
    ~CShellTreeCtrl() override;

    // The root (the file system), then the start folder (home by default)
    // opened and chosen as the folders on the way are read.
    void InitRoot(const QString& start = QString());
    // Opens the folders down to path once they are read and selects the
    // deepest of them that is there; a click or a key in the tree meanwhile
    // leaves it.
    void SelectPath(const QString& path);
    // A read or a selection is under way (tests wait for the tree to settle).
    bool IsBusy() const { return !m_reads.empty() || m_nWalk != 0 || m_nFilling > 0; }
    bool GetItemPath(QTreeWidgetItem* item, QString& path) const;
    bool GetSelectedPath(QString& path) const;
    // Refresh of the selected folder (F5).
    void RefreshSelected() { RefreshItem(currentItem()); }

    // The context menu for an item: the folder's commands at the top, or in
    // the "&Shell" sub-menu when withCtrl; null beside the items.
    QMenu* BuildContextMenu(QTreeWidgetItem* item, bool withCtrl);
    bool OnShellCommand(unsigned id) { return m_menu.InvokeCommand(id); }
    CShellContextMenu& ContextMenu() { return m_menu; }

    // Counts PopulateItem calls (tests).
    int m_nPopulates = 0;

protected:
    bool PopulateItem(QTreeWidgetItem* node) override;
    bool StartReading(QTreeWidgetItem* node) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Inbox;
    // Inserts the next of the sub-folders parent's listing holds.
    void EnumerateFolder(CShellTreeItem* parent);
    CShellTreeItem* InsertFolderItem(QTreeWidgetItem* parent, const CShellPidl& list, const ShellFolderEntry* entry,
                                     unsigned options);
    void FillItemInfo(CShellTreeItem* item, const ShellFolderEntry* entry) const;
    void OnFolderRead(std::uint64_t read, PanelReadBegun begun, std::shared_ptr<const ShellFolderListing> listing);
    // The folders on the way to a path SelectPath was given are in: the
    // tree takes them and chooses the deepest there.
    void OnPathRead(std::uint64_t walk, const std::vector<std::string>& names, std::vector<ShellFolderListing>* chain);
    void RunMenuCommand(QAction* action);
    // Scrolls the column sideways to item's name, then item's row into view.
    void ShowItemName(QTreeWidgetItem* item);
    // Scrolls item's row into view without moving sideways.
    void ScrollToRow(QTreeWidgetItem* item);

    CDesktopFolderRef m_desktop;
    CShellContextMenu m_menu;
    std::shared_ptr<Inbox> m_inbox; // where the reads hand their listings over
    std::uint64_t m_nLastRead = 0;
    std::unordered_map<std::uint64_t, QPersistentModelIndex> m_reads; // under way, by the item read
    std::uint64_t m_nWalk = 0; // the read of SelectPath's path under way
    int m_nFilling = 0;        // folders whose items go in over several turns
};
