#include "app/shell_tree_ctrl.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QDirIterator>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStorageInfo>

#include <algorithm>

#include "res/menus/menus.h"

namespace {

constexpr QDir::Filters kFolderFilter = QDir::Dirs | QDir::NoDotAndDotDot; // hidden ones left out

bool HasSubfolder(const QString& path)
{
    QDirIterator it(path, kFolderFilter);
    return it.hasNext();
}

// Media mounted by the desktop can be inserted later: an empty listing there
// keeps the node expandable.
bool IsRemovableMount(const QString& path)
{
    const QStorageInfo storage(path);
    const QString root = storage.rootPath();
    return root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/"));
}

// Natural order, as file managers sort: runs of digits compare by value,
// letters without regard to case (the same in every locale).
bool NaturalLess(const QString& a, const QString& b)
{
    int i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            int ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // compare the values without leading zeros: first by length, then digit by digit
            QStringView da = QStringView(a).mid(i, ei - i), db = QStringView(b).mid(j, ej - j);
            while (da.size() > 1 && da[0] == u'0')
                da = da.mid(1);
            while (db.size() > 1 && db[0] == u'0')
                db = db.mid(1);
            if (da.size() != db.size())
                return da.size() < db.size();
            if (const int c = da.compare(db); c != 0)
                return c < 0;
            i = ei;
            j = ej;
            continue;
        }
        const QChar ca = a[i].toCaseFolded(), cb = b[j].toCaseFolded();
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    if ((a.size() - i) != (b.size() - j))
        return a.size() - i < b.size() - j;
    return a < b; // names equal but for case: a stable order all the same
}

QIcon LinkIcon(const QIcon& base)
{
    // a small arrow in the corner marks a linked folder
    QPixmap pm = base.pixmap(16, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(0, 9, 7, 7), Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(QRect(0, 9, 6, 6));
    p.drawLine(2, 13, 5, 10);
    p.drawLine(3, 10, 5, 10);
    p.drawLine(5, 10, 5, 12);
    return QIcon(pm);
}

// Builds the tree's pop-up from the menu table (one level of nesting).
QMenu* BuildTreeMenu(QWidget* parent)
{
    QMenu* top = nullptr;
    QList<QMenu*> stack;
    for (const menus::Entry& e : menus::kMenu130) {
        switch (e.kind) {
        case menus::Kind::Popup: {
            auto* m = stack.isEmpty() ? new QMenu(parent) : stack.back()->addMenu(QString::fromUtf8(e.text));
            m->setTitle(QString::fromUtf8(e.text));
            if (!top)
                top = m;
            stack.append(m);
            break;
        }
        case menus::Kind::Item: {
            QString text = QString::fromUtf8(e.text);
            const int tab = text.indexOf(QLatin1Char('\t'));
            QAction* a = stack.back()->addAction(tab >= 0 ? text.left(tab) : text);
            if (tab >= 0)
                a->setShortcut(QKeySequence(text.mid(tab + 1)));
            a->setData(e.id);
            break;
        }
        case menus::Kind::Separator: stack.back()->addSeparator(); break;
        case menus::Kind::End: stack.removeLast(); break;
        }
    }
    return top;
}

// The first action whose text is `text`, searching sub-menus too; its menu in *holder.
QAction* FindMenuItem(QMenu* menu, const QString& text, QMenu** holder)
{
    for (QAction* a : menu->actions()) {
        if (a->text() == text) {
            *holder = menu;
            return a;
        }
        if (a->menu())
            if (QAction* found = FindMenuItem(a->menu(), text, holder))
                return found;
    }
    return nullptr;
}

} // namespace

CShellTreeCtrl::CShellTreeCtrl(QWidget* parent) : CLoadingTreeCtrl(parent)
{
    setColumnCount(1);
    header()->hide();
    // Names are never cut to "...": the column is as wide as its widest
    // name and the tree scrolls sideways instead.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void CShellTreeCtrl::InitRoot(const QString& start)
{
    clear();
    InsertFolderItem(invisibleRootItem(), CShellPidl::FromPath("/"), QString(), 0);
    SelectPath(start.isEmpty() ? QDir::homePath() : start);
}

CShellTreeItem* CShellTreeCtrl::InsertFolderItem(QTreeWidgetItem* parent, const CShellPidl& list,
                                                 const QString& name, unsigned options)
{
    CShellPidl absolute = list;
    if (!name.isEmpty())
        absolute.Set(list.Bytes(), CShellPidl::Element(name.toStdString()).Bytes());
    auto* item = new CShellTreeItem(absolute, options);
    FillItemInfo(item);
    parent->addChild(item);
    return item;
}

void CShellTreeCtrl::FillItemInfo(CShellTreeItem* item) const
{
    const QString path = QString::fromStdString(item->Pidl().GetPath());
    const QString name = QString::fromStdString(item->Pidl().GetName());
    item->setText(0, name.isEmpty() ? QStringLiteral("/") : name);
    item->setToolTip(0, path);
    static const QFileIconProvider icons;
    const QFileInfo info(path);
    const QIcon folder = icons.icon(QFileIconProvider::Folder);
    item->setIcon(0, info.isSymLink() ? LinkIcon(folder) : folder);
    item->setChildIndicatorPolicy(IsRemovableMount(path) || HasSubfolder(path) ? QTreeWidgetItem::ShowIndicator
                                                                              : QTreeWidgetItem::DontShowIndicator);
}

bool CShellTreeCtrl::PopulateItem(QTreeWidgetItem* node)
{
    ++m_nPopulates;
    auto* record = dynamic_cast<CShellTreeItem*>(node);
    if (!record)
        return true;
    if (!EnumerateFolder(node, record->Pidl(), record->Options()))
        return true;
    // an empty listing on removable media keeps the node expandable
    return !IsRemovableMount(QString::fromStdString(record->Pidl().GetPath()));
}

bool CShellTreeCtrl::EnumerateFolder(QTreeWidgetItem* parent, const CShellPidl& list, unsigned options)
{
    const QDir dir(QString::fromStdString(list.GetPath()));
    if (!dir.exists() || !dir.isReadable())
        return false;
    QStringList names = dir.entryList(kFolderFilter, QDir::NoSort);
    SetProgress(0, 0);
    // sorted once, before inserting
    std::sort(names.begin(), names.end(), NaturalLess);
    for (const QString& name : names) {
        InsertFolderItem(parent, list, name, options);
        OffsetProgress(1);
    }
    SetProgress(1, 1);
    return true;
}

bool CShellTreeCtrl::SelectPath(const QString& path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QTreeWidgetItem* item = topLevelItemCount() > 0 ? topLevelItem(0) : nullptr;
    if (!item)
        return false;
    for (const QString& part : clean.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        item->setExpanded(true); // reads the children the first time
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < item->childCount() && !next; ++i)
            if (item->child(i)->text(0) == part)
                next = item->child(i);
        if (!next)
            break;
        item = next;
    }
    item->setExpanded(true);
    setCurrentItem(item);
    ShowItemName(item);
    QString found;
    return GetItemPath(item, found) && found == clean;
}

void CShellTreeCtrl::ShowItemName(QTreeWidgetItem* item)
{
    // A deep folder lies right of a narrow tree: scroll sideways until its
    // name is in view, and its expand button too when there is room; then
    // its row.
    header()->resizeSections(QHeaderView::ResizeToContents);
    QScrollBar* bar = horizontalScrollBar();
    const QRect r = visualItemRect(item);
    const int left = r.left() - indentation();
    const int right = r.left() + sizeHintForIndex(indexFromItem(item)).width();
    // the button only as far as the name stays whole, so that a second call
    // leaves what the first one did
    const int overflow = right - viewport()->width();
    const int shift = overflow > 0 ? std::min(overflow, r.left()) : std::min(0, std::max(left, overflow));
    bar->setValue(bar->value() + shift);
    ScrollToRow(item);
}

void CShellTreeCtrl::ScrollToRow(QTreeWidgetItem* item)
{
    // scrollToItem also scrolls sideways, to the column's start; keep the name in view
    QScrollBar* bar = horizontalScrollBar();
    const int x = bar->value();
    scrollToItem(item);
    bar->setValue(x);
}

void CShellTreeCtrl::resizeEvent(QResizeEvent* event)
{
    // Also called when only the viewport changes: the sideways bar shows
    // after the column widened and takes the viewport's bottom rows.
    CLoadingTreeCtrl::resizeEvent(event);
    if (QTreeWidgetItem* item = currentItem())
        ShowItemName(item);
}

bool CShellTreeCtrl::GetItemPath(QTreeWidgetItem* item, QString& path) const
{
    auto* record = dynamic_cast<CShellTreeItem*>(item);
    if (!record)
        return false;
    path = QString::fromStdString(record->Pidl().GetPath());
    return true;
}

bool CShellTreeCtrl::GetSelectedPath(QString& path) const { return GetItemPath(currentItem(), path); }

QMenu* CShellTreeCtrl::BuildContextMenu(QTreeWidgetItem* item, bool withCtrl)
{
    QString path;
    if (!GetItemPath(item, path))
        return nullptr;
    QMenu* menu = BuildTreeMenu(this);
    QMenu* holder = nullptr;
    QAction* shell = FindMenuItem(menu, QStringLiteral("&Shell"), &holder);
    QMenu* target = menu;
    QAction* at = menu->actions().value(0);
    if (shell) {
        if (withCtrl && shell->menu()) {
            // the folder's commands go into the sub-menu, a separator after it
            holder->insertSeparator(holder->actions().value(holder->actions().indexOf(shell) + 1));
            target = shell->menu();
            at = target->actions().value(0);
        } else {
            target = holder;
            at = shell;
        }
    }
    QAction* after = at ? target->actions().value(target->actions().indexOf(at) + 1) : nullptr;
    if (at) {
        target->removeAction(at);
        if (at != shell)
            delete at;
    }
    if (m_menu.QueryFromItem(path))
        m_menu.FillMenu(target, after, kFirstShellId, kLastShellId);
    connect(menu, &QMenu::triggered, this, &CShellTreeCtrl::RunMenuCommand);
    return menu;
}

void CShellTreeCtrl::RunMenuCommand(QAction* action)
{
    const unsigned id = action->data().toUInt();
    if (id == ID_BROWSER_REFRESH)
        RefreshSelected();
    else if (id >= kFirstShellId && id <= kLastShellId)
        OnShellCommand(id); // a failed folder command is not reported
}

void CShellTreeCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    // only over an item's icon or label
    QTreeWidgetItem* item = itemAt(event->pos());
    if (!item || !visualItemRect(item).contains(event->pos()))
        return;
    const bool ctrl = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
    QMenu* menu = BuildContextMenu(item, ctrl);
    if (!menu)
        return;
    menu->exec(event->globalPos());
    menu->deleteLater();
}

void CShellTreeCtrl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        RefreshSelected();
        return;
    }
    CLoadingTreeCtrl::keyPressEvent(event);
}
