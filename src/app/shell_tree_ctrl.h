// The image browser's folder tree: folders only (hidden ones left out), in
// natural order, each read when first opened; a right click offers the
// folder's own commands and a refresh.
#pragma once

#include <QTreeWidgetItem>

#include "app/loading_tree_ctrl.h"
#include "app/shell_context_menu.h"
#include "platform/shell_pidl.h"

class QMenu;

// The record every folder item carries.
class CShellTreeItem : public QTreeWidgetItem {
public:
    CShellTreeItem(const CShellPidl& pidl, unsigned options) : m_pidl(pidl), m_nOptions(options) {}
    const CShellPidl& Pidl() const { return m_pidl; }
    unsigned Options() const { return m_nOptions; }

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

    // The root (the file system), then the start folder (home by default)
    // opened and chosen.
    void InitRoot(const QString& start = QString());
    // Opens the folders down to path and selects it; false when it is not in the tree.
    bool SelectPath(const QString& path);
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
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool EnumerateFolder(QTreeWidgetItem* parent, const CShellPidl& list, unsigned options);
    CShellTreeItem* InsertFolderItem(QTreeWidgetItem* parent, const CShellPidl& list, const QString& name,
                                     unsigned options);
    void FillItemInfo(CShellTreeItem* item) const;
    void RunMenuCommand(QAction* action);
    // Scrolls the column sideways to item's name, then item's row into view.
    void ShowItemName(QTreeWidgetItem* item);
    // Scrolls item's row into view without moving sideways.
    void ScrollToRow(QTreeWidgetItem* item);

    CDesktopFolderRef m_desktop;
    CShellContextMenu m_menu;
};
