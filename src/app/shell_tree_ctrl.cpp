#include "app/shell_tree_ctrl.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/user_file_reads_qt.h"
#include "platform/user_path_qt.h"
#include "res/menus/menus.h"

// One sub-folder as the read found it.
struct ShellFolderEntry {
    std::string name; // as the file system has it
    QString text;     // as the tree shows it
    bool link = false;
    // It holds a sub-folder, or lies on removable media (which may be
    // inserted later): it shows an expand button.
    bool expandable = false;
};

struct ShellFolderListing {
    bool ok = false;        // the folder could be read
    bool removable = false; // it lies on removable media
    std::vector<ShellFolderEntry> entries; // in natural order
};

namespace {

// The name of a folder read in the system's thread list.
constexpr char kFolderThreadName[] = "paint-folders";

// Whether a directory entry is listed as a folder, following a link; a
// link to anything else (a file, a FIFO, a socket) or to nothing is left
// out, as the grid leaves them out. Hidden ones (a leading dot) too.
bool IsListedFolder(int dirFd, const dirent* e, bool* link)
{
    if (e->d_name[0] == '.')
        return false;
    unsigned char type = e->d_type;
    struct stat st {};
    if (type == DT_UNKNOWN) { // file systems that do not tell in the listing
        if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        type = S_ISLNK(st.st_mode) ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
    }
    if (link)
        *link = type == DT_LNK;
    if (type == DT_DIR)
        return true;
    return type == DT_LNK && ::fstatat(dirFd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

bool HasSubfolder(int parentFd, const char* name, const std::atomic<bool>& cancel)
{
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool found = false;
    while (!found && !cancel.load(std::memory_order_relaxed))
        if (const dirent* e = ::readdir(dir))
            found = IsListedFolder(fd, e, nullptr);
        else
            break;
    ::closedir(dir);
    return found;
}

// The devices mounted on removable media (media mounted by the desktop,
// which can be inserted later: an empty listing there keeps the node
// expandable), from the kernel's table, read once per read of the tree.
std::vector<dev_t> RemovableDevices()
{
    std::vector<dev_t> devices;
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        // id, parent id, major:minor, root, mount point (a blank and the like as \ooo)
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        if (!(fields >> id >> parent >> device >> root >> point))
            continue;
        if (point.rfind("/media/", 0) != 0 && point.rfind("/run/media/", 0) != 0)
            continue;
        unsigned major = 0, minor = 0;
        if (std::sscanf(device.c_str(), "%u:%u", &major, &minor) == 2)
            devices.push_back(makedev(major, minor));
    }
    return devices;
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

// Reads the sub-folders of the folder open as fd (taken over), sorted, each
// with what its item shows (runs off the window's thread; stops early once
// cancel is set).
ShellFolderListing ReadFolderListing(int fd, const std::vector<dev_t>& removable, const std::atomic<bool>& cancel)
{
    ShellFolderListing listing;
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return listing;
    }
    const auto onRemovable = [&](int at, const char* name) {
        struct stat st {};
        return !removable.empty() && ::fstatat(at, name, &st, 0) == 0 &&
               std::find(removable.begin(), removable.end(), st.st_dev) != removable.end();
    };
    while (!cancel.load(std::memory_order_relaxed)) {
        const dirent* e = ::readdir(dir);
        if (!e)
            break;
        ShellFolderEntry entry;
        if (!IsListedFolder(fd, e, &entry.link))
            continue;
        entry.name = e->d_name;
        entry.text = UserPathDisplay(UserPathFromBytes(entry.name));
        listing.entries.push_back(std::move(entry));
    }
    // sorted once, before inserting
    std::sort(listing.entries.begin(), listing.entries.end(),
              [](const ShellFolderEntry& a, const ShellFolderEntry& b) { return NaturalLess(a.text, b.text); });
    listing.removable = onRemovable(fd, ".");
    for (ShellFolderEntry& entry : listing.entries) {
        if (cancel.load(std::memory_order_relaxed))
            break;
        entry.expandable = onRemovable(fd, entry.name.c_str()) || HasSubfolder(fd, entry.name.c_str(), cancel);
    }
    ::closedir(dir);
    listing.ok = true;
    return listing;
}

int OpenFolder(int at, const std::string& name)
{
    return ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

// Where the reads hand their listings over: to the tree while it lives (its
// destructor lets go of it under the lock, so a read that ends later hands
// nothing over), and the flag that stops them.
struct CShellTreeCtrl::Inbox {
    std::mutex lock;
    CShellTreeCtrl* tree = nullptr;
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
};

CShellTreeCtrl::CShellTreeCtrl(QWidget* parent) : CLoadingTreeCtrl(parent), m_inbox(std::make_shared<Inbox>())
{
    m_inbox->tree = this;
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

CShellTreeCtrl::~CShellTreeCtrl()
{
    const std::lock_guard<std::mutex> hold(m_inbox->lock);
    m_inbox->tree = nullptr;
    *m_inbox->cancel = true;
}

void CShellTreeCtrl::InitRoot(const QString& start)
{
    clear();
    InsertFolderItem(invisibleRootItem(), CShellPidl::FromPath("/"), nullptr, 0);
    SelectPath(start.isEmpty() ? QDir::homePath() : start);
}

CShellTreeItem* CShellTreeCtrl::InsertFolderItem(QTreeWidgetItem* parent, const CShellPidl& list,
                                                 const ShellFolderEntry* entry, unsigned options)
{
    CShellPidl absolute = list;
    if (entry)
        absolute.Set(list.Bytes(), CShellPidl::Element(entry->name).Bytes());
    auto* item = new CShellTreeItem(absolute, options);
    FillItemInfo(item, entry);
    if (parent)
        parent->addChild(item);
    return item;
}

void CShellTreeCtrl::FillItemInfo(CShellTreeItem* item, const ShellFolderEntry* entry) const
{
    // The read told all the item shows: nothing of the disk is asked here.
    static const QIcon folder = QFileIconProvider().icon(QFileIconProvider::Folder);
    static const QIcon linked = LinkIcon(folder);
    item->setText(0, entry ? entry->text : QStringLiteral("/"));
    item->setIcon(0, entry && entry->link ? linked : folder);
    item->setChildIndicatorPolicy(!entry || entry->expandable ? QTreeWidgetItem::ShowIndicator
                                                              : QTreeWidgetItem::DontShowIndicator);
}

bool CShellTreeCtrl::StartReading(QTreeWidgetItem* node)
{
    auto* record = dynamic_cast<CShellTreeItem*>(node);
    if (!record)
        return false;
    const std::uint64_t read = ++m_nLastRead;
    record->m_nRead = read;
    record->m_listing.reset();
    try {
        m_reads.emplace(read, QPersistentModelIndex(indexFromItem(node)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    const PanelReadBegun begun = BeginPanelRead();
    const bool started = StartUserFileThread(
        kFolderThreadName,
        [inbox = m_inbox, read, begun, path = record->Pidl().GetPath()] {
            // Short of memory, nothing is listed: the folder stays to be tried again.
            std::shared_ptr<const ShellFolderListing> listing;
            try {
                listing = std::make_shared<const ShellFolderListing>(
                    ReadFolderListing(OpenFolder(AT_FDCWD, path), RemovableDevices(), *inbox->cancel));
            } catch (const std::bad_alloc&) {
            }
            const std::lock_guard<std::mutex> hold(inbox->lock);
            if (CShellTreeCtrl* tree = inbox->tree)
                QMetaObject::invokeMethod(
                    tree, [tree, read, begun, listing] { tree->OnFolderRead(read, begun, listing); },
                    Qt::QueuedConnection);
        },
        m_inbox->cancel);
    if (!started)
        m_reads.erase(read); // no thread to spare: the folder stays to be tried again
    return started;
}

void CShellTreeCtrl::OnFolderRead(std::uint64_t read, PanelReadBegun begun,
                                  std::shared_ptr<const ShellFolderListing> listing)
{
    const auto at = m_reads.find(read);
    if (at == m_reads.end())
        return;
    const QPersistentModelIndex index = at->second;
    m_reads.erase(at);
    // (An item gone meanwhile, or read again since, takes nothing from it.)
    auto* record = index.isValid() ? dynamic_cast<CShellTreeItem*>(itemFromIndex(index)) : nullptr;
    if (record && record->m_nRead == read) {
        TellPanelRead(begun, !listing); // refused memory, the folder stays to be tried again
        record->m_nRead = 0;
        record->m_listing = std::move(listing);
        ItemRead(record);
    }
}

bool CShellTreeCtrl::PopulateItem(QTreeWidgetItem* node)
{
    ++m_nPopulates;
    auto* record = dynamic_cast<CShellTreeItem*>(node);
    if (!record)
        return true;
    const std::shared_ptr<const ShellFolderListing> listing = record->m_listing;
    if (!listing)
        return false; // not read: kept for another try
    if (!listing->ok) {
        record->m_listing.reset();
        return true;
    }
    record->m_nFilled = 0;
    EnumerateFolder(record);
    // an empty listing on removable media keeps the node expandable
    return !listing->removable;
}

void CShellTreeCtrl::EnumerateFolder(CShellTreeItem* parent)
{
    // So many at a time: the rest go in at the next turns of the event loop,
    // so that a folder of a hundred thousand never holds the window.
    constexpr std::size_t kBatch = 2000;
    const std::shared_ptr<const ShellFolderListing> listing = parent->m_listing;
    const std::vector<ShellFolderEntry>& entries = listing->entries;
    const std::size_t end = std::min(entries.size(), parent->m_nFilled + kBatch);
    SetProgress(int(entries.size()), int(parent->m_nFilled));
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(end - parent->m_nFilled));
    for (std::size_t i = parent->m_nFilled; i < end; ++i) {
        items.append(InsertFolderItem(nullptr, parent->Pidl(), &entries[i], parent->Options()));
        OffsetProgress(1);
    }
    parent->addChildren(items); // at once: one change of the tree, not one per folder
    parent->m_nFilled = end;
    if (end == entries.size()) {
        parent->m_listing.reset();
        SetProgress(1, 1);
        return;
    }
    ++m_nFilling;
    QMetaObject::invokeMethod(
        this,
        [this, index = QPersistentModelIndex(indexFromItem(parent)), listing] {
            --m_nFilling;
            // (not for an item gone meanwhile, or read again since)
            auto* record = index.isValid() ? dynamic_cast<CShellTreeItem*>(itemFromIndex(index)) : nullptr;
            if (!record || record->m_listing != listing)
                return;
            BeginPopulating();
            EnumerateFolder(record);
            EndPopulating();
        },
        Qt::QueuedConnection);
}

void CShellTreeCtrl::SelectPath(const QString& path)
{
    const QStringList parts =
        QDir::cleanPath(QFileInfo(path).absoluteFilePath()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const std::uint64_t walk = ++m_nLastRead;
    m_nWalk = walk;
    // The folders on the way are read in one go and come in at once: a
    // path a thousand deep is one change of the tree, not a thousand.
    std::vector<std::string> names;
    for (const QString& part : parts)
        names.push_back(UserPathBytes(part));
    const PanelReadBegun begun = BeginPanelRead();
    const bool started = StartUserFileThread(
        kFolderThreadName,
        [inbox = m_inbox, walk, names, begun] {
            std::shared_ptr<std::vector<ShellFolderListing>> chain;
            bool refused = false;
            try {
                chain = std::make_shared<std::vector<ShellFolderListing>>();
                const std::vector<dev_t> removable = RemovableDevices();
                // each folder opened from the one above it: a deep path is not walked again for each
                int at = OpenFolder(AT_FDCWD, "/");
                for (const std::string& name : names) {
                    if (at < 0 || inbox->cancel->load())
                        break;
                    const int next = OpenFolder(at, name);
                    chain->push_back(ReadFolderListing(at, removable, *inbox->cancel)); // closes at
                    at = next;
                    const std::vector<ShellFolderEntry>& entries = chain->back().entries;
                    if (std::none_of(entries.begin(), entries.end(),
                                     [&](const ShellFolderEntry& e) { return e.name == name; }))
                        break;
                }
                if (at >= 0)
                    ::close(at);
            } catch (const std::bad_alloc&) {
                chain.reset(); // the root is chosen
                refused = true;
            }
            const std::lock_guard<std::mutex> hold(inbox->lock);
            if (CShellTreeCtrl* tree = inbox->tree)
                QMetaObject::invokeMethod(
                    tree,
                    [tree, walk, names, chain, refused, begun] {
                        TellPanelRead(begun, refused);
                        tree->OnPathRead(walk, names, chain.get());
                    },
                    Qt::QueuedConnection);
        },
        m_inbox->cancel);
    if (!started)
        OnPathRead(walk, names, nullptr);
}

void CShellTreeCtrl::OnPathRead(std::uint64_t walk, const std::vector<std::string>& names,
                                std::vector<ShellFolderListing>* chain)
{
    if (walk != m_nWalk || topLevelItemCount() == 0)
        return; // left for the user's own choice, or for a later walk
    m_nWalk = 0;
    // Laid out once at the end: opened one by one, each folder on the way
    // measured every row of the column again.
    scheduleDelayedItemsLayout();
    BeginPopulating();
    QTreeWidgetItem* item = topLevelItem(0);
    bool read = false; // item was filled from the chain
    for (std::size_t k = 0; chain && k < chain->size() && k < names.size(); ++k) {
        auto* record = dynamic_cast<CShellTreeItem*>(item);
        read = record && (record->childCount() == 0 || IsReading(record));
        if (read) {
            // (a read of it under way hands nothing over: this one came first)
            record->m_nRead = 0;
            record->m_listing = std::make_shared<const ShellFolderListing>(std::move((*chain)[k]));
            ItemRead(record);
        }
        if (item->childCount() > 0)
            item->setExpanded(true);
        QTreeWidgetItem* next = nullptr;
        // by the name's bytes: two names not UTF-8 may show alike
        for (int c = 0; c < item->childCount() && !next; ++c)
            if (auto* child = dynamic_cast<CShellTreeItem*>(item->child(c)); child && child->Pidl().GetName() == names[k])
                next = child;
        if (!next)
            break;
        item = next;
        read = false;
    }
    EndPopulating();
    if (!read)
        item->setExpanded(true); // its own sub-folders are read now
    setCurrentItem(item);
    ShowItemName(item);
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
    path = UserPathFromBytes(record->Pidl().GetPath());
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

void CShellTreeCtrl::mousePressEvent(QMouseEvent* event)
{
    m_nWalk = 0; // the user's choice wins over the start folder's
    CLoadingTreeCtrl::mousePressEvent(event);
}

void CShellTreeCtrl::keyPressEvent(QKeyEvent* event)
{
    m_nWalk = 0;
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        RefreshSelected();
        return;
    }
    CLoadingTreeCtrl::keyPressEvent(event);
}
