#include "platform/file_dialog_qt.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileIconProvider>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "platform/data_paths.h"
#include "platform/message_sink.h"
#include "platform/profile.h"
#include "platform/string_table_qt.h"
#include "platform/user_file_reads_qt.h"
#include "platform/user_path_qt.h"
#include "string_ids.h"

namespace {

// The worker that lists a folder and looks at a typed name.
constexpr char kThreadName[] = "paint-filedlg";
// Names in the first piece of a listing (on screen at once), then in each after.
constexpr std::size_t kFirstPiece = 256;
constexpr std::size_t kPiece = 4096;

const char kFileNotFound[] = "%1\n파일을 찾을 수 없습니다.\n경로와 파일 이름을 확인하십시오.";
const char kFolderNotFound[] = "%1\n디렉터리를 찾을 수 없습니다.\n경로와 파일 이름을 확인하십시오.";
const char kFileDenied[] = "%1\n이 파일에 접근할 권한이 없습니다.";
const char kFolderDenied[] = "%1\n이 디렉터리를 읽을 권한이 없습니다.";
const char kFolderUnreadable[] = "%1\n이 디렉터리를 읽을 수 없습니다.";

// The settings' section of the choosers' last folders, an entry each.
constexpr char kChooserSection[] = "File Dialogs";
constexpr struct {
    FileChooser chooser;
    const char* entry;
} kChooserEntries[] = {{FileChooser::OpenImage, "Open"},
                       {FileChooser::SaveImage, "Save"},
                       {FileChooser::Composite, "Composite"},
                       {FileChooser::Gradients, "Gradients"},
                       {FileChooser::Brushes, "Brushes"}};

// Each chooser's last folder, as the program's settings gave it at the start.
std::map<FileChooser, QString>& ChooserFolders()
{
    static std::map<FileChooser, QString> folders;
    return folders;
}

QString WorkingFolder()
{
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? UserPathFromBytes(buffer) : QStringLiteral("/");
}

QString Join(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString Parent(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString LastName(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

// An absolute path without "." and ".." parts or doubled slashes.
QString Clean(const QString& path)
{
    QString clean = QDir::cleanPath(path);
    return clean.isEmpty() ? QStringLiteral("/") : clean;
}

struct FolderEntry {
    QString name; // its own bytes
    QString shown;
    QString natural; // shown without regard to case, numbers by value (NaturalKey)
    bool folder = false;
    int width = -1; // of shown in the list's font, once measured
};

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// key as it sorts with runs of digits by the number they make (img2 before
// img10): each run, without its leading zeros, after a '0' and a code unit
// of its length. Made on the worker, so that each comparison on the window's
// thread is a plain one.
QString NaturalKey(const QString& key)
{
    QString out;
    out.reserve(key.size() + 8);
    for (qsizetype i = 0; i < key.size();) {
        if (!IsDigit(key[i])) {
            out += key[i++];
            continue;
        }
        while (i < key.size() && key[i] == QLatin1Char('0'))
            ++i;
        const qsizetype start = i;
        while (i < key.size() && IsDigit(key[i]))
            ++i;
        out += QLatin1Char('0');
        out += QChar(char16_t(std::min<qsizetype>(i - start, 0xFFFF)));
        out += QStringView(key).mid(start, i - start);
    }
    return out;
}

// Folders first, then by name without regard to case, numbers by value.
bool Before(const FolderEntry& a, const FolderEntry& b)
{
    if (a.folder != b.folder)
        return a.folder;
    if (const int c = a.natural.compare(b.natural))
        return c < 0;
    return a.name < b.name; // ("img02" and "img2")
}

// Whether a name typed is a pattern of names rather than a name.
bool IsPattern(const QString& name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

// The globs of a name filter; none: every file.
QList<QRegularExpression> FilterPatterns(const QString& filter)
{
    QString globs = filter;
    const qsizetype open = filter.lastIndexOf(QLatin1Char('(')), close = filter.lastIndexOf(QLatin1Char(')'));
    if (open >= 0 && close > open)
        globs = filter.mid(open + 1, close - open - 1);
    QList<QRegularExpression> patterns;
    static const QRegularExpression separators(QStringLiteral("[ ;]"));
    for (const QString& glob : globs.split(separators, Qt::SkipEmptyParts)) {
        if (glob == QLatin1String("*") || glob == QLatin1String("*.*"))
            return {};
        patterns << QRegularExpression(QRegularExpression::wildcardToRegularExpression(glob),
                                       QRegularExpression::CaseInsensitiveOption);
    }
    return patterns;
}

} // namespace

// The folder shown: its rows sorted as they come in, those the filter
// leaves out kept for another filter, and the widest name shown.
class UserFolderModel : public QAbstractListModel {
public:
    UserFolderModel(const QFont& font, QObject* parent) : QAbstractListModel(parent), m_metrics(font) {}

    void Clear(const QString& folder)
    {
        beginResetModel();
        m_folder = folder;
        m_all.clear();
        m_allSorted = false;
        m_rows.clear();
        m_widest = -1;
        endResetModel();
    }
    void SetPatterns(const QList<QRegularExpression>& patterns)
    {
        if (!m_allSorted) { // kept in order from now on
            std::sort(m_all.begin(), m_all.end(), Before);
            m_allSorted = true;
        }
        beginResetModel();
        m_patterns = patterns;
        m_rows.clear();
        m_widest = -1;
        for (const FolderEntry& e : m_all)
            if (Shows(e)) {
                m_rows.push_back(e);
                Widen(m_rows.size() - 1);
            }
        endResetModel();
    }
    // A piece of the listing, sorted.
    void Add(std::vector<FolderEntry>& piece)
    {
        std::vector<FolderEntry> shown;
        for (const FolderEntry& e : piece)
            if (Shows(e))
                shown.push_back(e);
        // All of it kept for another filter, in order once one has been
        // chosen (another filter takes its rows from it).
        const std::size_t had = m_all.size();
        std::move(piece.begin(), piece.end(), std::back_inserter(m_all));
        if (m_allSorted)
            std::inplace_merge(m_all.begin(), m_all.begin() + std::ptrdiff_t(had), m_all.end(), Before);
        if (shown.empty())
            return;
        const int first = int(m_rows.size());
        beginInsertRows(QModelIndex(), first, first + int(shown.size()) - 1);
        std::move(shown.begin(), shown.end(), std::back_inserter(m_rows));
        for (std::size_t i = std::size_t(first); i < m_rows.size(); ++i)
            Widen(i);
        endInsertRows();
        if (first == 0 || !Before(m_rows[std::size_t(first)], m_rows[std::size_t(first) - 1]))
            return;
        // Merged into place; the rows chosen or current stay with their names.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        std::vector<FolderEntry> kept;
        for (const QModelIndex& index : before)
            kept.push_back(m_rows[std::size_t(index.row())]);
        const FolderEntry widestEntry = m_rows[std::size_t(m_widest)];
        std::inplace_merge(m_rows.begin(), m_rows.begin() + first, m_rows.end(), Before);
        const auto at = [&](const FolderEntry& e) {
            return int(std::lower_bound(m_rows.begin(), m_rows.end(), e, Before) - m_rows.begin());
        };
        m_widest = at(widestEntry);
        QModelIndexList after;
        for (std::size_t i = 0; i < kept.size(); ++i)
            after << index(at(kept[i]), before[qsizetype(i)].column());
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
    // The widest name shown (empty when none is).
    QString Widest() const { return m_widest >= 0 ? m_rows[std::size_t(m_widest)].shown : QString(); }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(m_rows.size()))
            return {};
        const FolderEntry& e = m_rows[std::size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return e.shown;
        case Qt::DecorationRole: {
            // The generic icons by type alone: nothing per file is looked at.
            static const QIcon folder = QFileIconProvider().icon(QFileIconProvider::Folder);
            static const QIcon file = QFileIconProvider().icon(QFileIconProvider::File);
            return e.folder ? folder : file;
        }
        case UserFileDialog::PathRole: return Join(m_folder, e.name);
        case UserFileDialog::FolderRole: return e.folder;
        default: return {};
        }
    }

private:
    // The widest row so far, row taken in. A name is laid out (shaped) only
    // when the sum of its characters' widths comes near the widest: most are
    // summed from widths kept by character, which keeps a folder of 100,000
    // names cheap on the window's thread. (Pairs kerned or shaped together
    // differ from the sum by far less than the margin.)
    void Widen(std::size_t row)
    {
        FolderEntry& e = m_rows[row];
        if (m_widest >= 0 && e.width < 0) {
            const int estimate = Estimate(e.shown);
            if (estimate + estimate / 8 + 4 <= m_rows[std::size_t(m_widest)].width)
                return;
        }
        if (e.width < 0)
            e.width = m_metrics.horizontalAdvance(e.shown);
        if (m_widest < 0 || e.width > m_rows[std::size_t(m_widest)].width)
            m_widest = int(row);
    }
    int Estimate(const QString& text)
    {
        if (m_advances.empty())
            m_advances.assign(0x10000, -1);
        int sum = 0;
        for (const QChar c : text) {
            if (c.isSurrogate())
                return std::numeric_limits<int>::max() / 2; // laid out whole
            int& advance = m_advances[c.unicode()];
            if (advance < 0)
                advance = m_metrics.horizontalAdvance(c);
            sum += advance;
        }
        return sum;
    }

    bool Shows(const FolderEntry& e) const
    {
        return e.folder || m_patterns.isEmpty()
               || std::any_of(m_patterns.begin(), m_patterns.end(),
                              [&](const QRegularExpression& p) { return p.match(e.shown).hasMatch(); });
    }

    QString m_folder;
    QList<QRegularExpression> m_patterns;
    std::vector<FolderEntry> m_all;
    bool m_allSorted = false; // (only once another filter has been chosen)
    std::vector<FolderEntry> m_rows;
    int m_widest = -1; // row
    QFontMetrics m_metrics;
    std::vector<int> m_advances; // by character, -1 until asked
};

namespace {

// Every row as wide as the widest name shown, but no wider than the list:
// the list lays all rows out at one size, which keeps a folder of 100,000
// names cheap, and no name is cut short of the list's own width.
class WidestNameDelegate : public QStyledItemDelegate {
public:
    WidestNameDelegate(const UserFolderModel* model, QListView* list) : QStyledItemDelegate(list), m_model(model), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem widest = option;
        initStyleOption(&widest, index);
        widest.text = m_model->Widest();
        const QWidget* widget = option.widget ? option.widget : m_list;
        QSize size = widget->style()->sizeFromContents(QStyle::CT_ItemViewItem, &widest, QSize(), widget);
        size.setWidth(std::min(size.width(), std::max(1, m_list->viewport()->width() - 2 * m_list->spacing())));
        return size;
    }

private:
    const UserFolderModel* m_model;
    QListView* m_list;
};

} // namespace

// A folder's listing under way: the worker of each piece goes on where the
// one before stopped.
struct UserFileDialog::Listing {
    std::string folder;
    PanelReadBegun begun{};
    DIR* dir = nullptr;
    bool done = false;
    bool refused = false;
    int error = 0; // why the folder could not be read (whole)
    std::vector<FolderEntry> piece;
    ~Listing()
    {
        if (dir)
            ::closedir(dir);
    }

    // On the worker.
    void ReadPiece()
    {
        piece.clear();
        const std::size_t size = dir ? kPiece : kFirstPiece;
        try {
            if (!dir && !(dir = ::opendir(folder.c_str()))) {
                error = errno;
                done = true;
                return;
            }
            while (piece.size() < size) {
                errno = 0;
                const dirent* e = ::readdir(dir);
                if (!e) {
                    error = errno;
                    done = true;
                    break;
                }
                if (e->d_name[0] == '.') // hidden, and the folder and its parent
                    continue;
                bool isFolder = e->d_type == DT_DIR;
                if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
                    struct stat st {};
                    isFolder = ::fstatat(::dirfd(dir), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
                }
                FolderEntry entry;
                entry.name = UserPathFromBytes(e->d_name);
                entry.shown = UserPathDisplay(entry.name);
                entry.natural = NaturalKey(entry.shown.toCaseFolded());
                entry.folder = isFolder;
                piece.push_back(std::move(entry));
            }
            std::sort(piece.begin(), piece.end(), Before);
        } catch (const std::bad_alloc&) {
            piece.clear();
            refused = done = true;
        }
        if (done && dir) {
            ::closedir(dir);
            dir = nullptr;
        }
    }
};

// A name typed, looked at on a worker: what it is, and its path.
struct UserFileDialog::Look {
    enum Kind { Unknown, Folder, File, Missing, NoFolder, Denied };
    // asked
    QString folder, typed, fieldShown, fieldName, suffix;
    bool save = false;
    AlsoWritten alsoWritten;
    // found
    Kind kind = Unknown;
    QString path;
    QStringList alsoThere; // of those a save writes besides path

    // As typed, else as the name it reads as (one not UTF-8); st its look.
    // 0 when found, else why not (EACCES: a folder on its way may not be
    // entered, so whether it is there cannot be told).
    static int Find(QString& path, struct stat& st)
    {
        if (::stat(UserPathBytes(path).c_str(), &st) == 0)
            return 0;
        if (errno == EACCES)
            return EACCES;
        const QString found = UserPathFromShown(path);
        if (found.isEmpty())
            return ENOENT;
        if (::stat(UserPathBytes(found).c_str(), &st) != 0)
            return errno;
        path = found;
        return 0;
    }

    void LookBeside()
    {
        if (!save || !alsoWritten)
            return;
        for (const QString& also : alsoWritten(path))
            if (struct stat st {}; ::lstat(UserPathBytes(also).c_str(), &st) == 0)
                alsoThere << also;
    }

    // On the worker.
    void Run()
    {
        QString at;
        if (!fieldName.isEmpty() && typed == fieldShown)
            at = Join(folder, fieldName);
        else if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/")))
            at = QDir::homePath() + typed.mid(1);
        else
            at = typed.startsWith(QLatin1Char('/')) ? typed : Join(folder, typed);
        at = Clean(at);
        struct stat st {};
        int why = Find(at, st);
        const QString name = LastName(at);
        // A name saved without an extension is saved with the suffix: that
        // file is the one looked at (and asked about), not one without it.
        if (save && !suffix.isEmpty() && !name.contains(QLatin1Char('.')) && !(why == 0 && S_ISDIR(st.st_mode))) {
            at += QLatin1Char('.') + suffix;
            why = Find(at, st);
        }
        if (why == EACCES) {
            path = at;
            kind = Denied;
            return;
        }
        if (why == 0) {
            path = at;
            kind = S_ISDIR(st.st_mode) ? Folder : File;
            // A file to be opened that may not be read is told now, not as
            // a failed read later.
            if (kind == File && !save && ::faccessat(AT_FDCWD, UserPathBytes(at).c_str(), R_OK, AT_EACCESS) != 0
                && errno == EACCES)
                kind = Denied;
            if (kind == File)
                LookBeside();
            return;
        }
        QString parent = Parent(at);
        if (Find(parent, st) == 0 && S_ISDIR(st.st_mode)) {
            path = Join(parent, LastName(at));
            kind = Missing;
            LookBeside();
        } else {
            path = parent;
            kind = NoFolder;
        }
    }
};

UserFileDialog::UserFileDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter,
                               FileChooser chooser)
    : QDialog(parent), m_chooser(chooser)
{
    setWindowTitle(caption);
    m_bOwnTitle = caption.isEmpty();
    m_model = new UserFolderModel(font(), this);

    auto* lookInLabel = new QLabel(QStringLiteral("찾는 위치:"), this);
    m_lookIn = new QComboBox(this);
    m_lookIn->setObjectName(QStringLiteral("lookInCombo"));
    m_lookIn->setEditable(true);
    m_lookIn->setInsertPolicy(QComboBox::NoInsert);
    m_lookIn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    lookInLabel->setBuddy(m_lookIn);
    m_toParent = new QToolButton(this);
    m_toParent->setObjectName(QStringLiteral("toParentButton"));
    m_toParent->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    m_toParent->setToolTip(QStringLiteral("부모 디렉터리로 이동"));
    m_toParent->setAutoRaise(true);

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("listView"));
    m_list->setModel(m_model);
    m_list->setViewMode(QListView::ListMode);
    m_list->setFlow(QListView::TopToBottom);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setUniformItemSizes(true);
    m_list->setItemDelegate(new WidestNameDelegate(m_model, m_list));
    m_list->setLayoutMode(QListView::Batched);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* nameLabel = new QLabel(QStringLiteral("파일 이름(&N):"), this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("fileNameEdit"));
    nameLabel->setBuddy(m_name);
    auto* typeLabel = new QLabel(QStringLiteral("파일 형식:"), this);
    m_types = new QComboBox(this);
    m_types->setObjectName(QStringLiteral("fileTypeCombo"));
    typeLabel->setBuddy(m_types);
    m_buttons = new QDialogButtonBox(Qt::Vertical, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    m_buttons->addButton(QDialogButtonBox::Open);
    m_buttons->addButton(QDialogButtonBox::Cancel)->setText(QStringLiteral("취소"));
    setAcceptMode(AcceptOpen);

    m_grid = new QGridLayout(this);
    auto* lookInRow = new QHBoxLayout;
    lookInRow->addWidget(m_lookIn);
    lookInRow->addWidget(m_toParent);
    m_grid->addWidget(lookInLabel, 0, 0);
    m_grid->addLayout(lookInRow, 0, 1, 1, 2);
    m_grid->addWidget(m_list, 1, 0, 1, 3);
    m_grid->addWidget(nameLabel, 2, 0);
    m_grid->addWidget(m_name, 2, 1);
    m_grid->addWidget(typeLabel, 3, 0);
    m_grid->addWidget(m_types, 3, 1);
    m_grid->addWidget(m_buttons, 2, 2, 2, 1);
    m_grid->setColumnStretch(1, 1);
    m_grid->setRowStretch(1, 1);
    resize(560, 360);

    // The dialog opens on the name; Tab goes on to its type, the folder and
    // its list, and the buttons last.
    setTabOrder(m_name, m_types);
    setTabOrder(m_types, m_lookIn);
    setTabOrder(m_lookIn, m_toParent);
    setTabOrder(m_toParent, m_list);
    setTabOrder(m_list, m_buttons->button(QDialogButtonBox::Open));
    setTabOrder(m_buttons->button(QDialogButtonBox::Open), m_buttons->button(QDialogButtonBox::Cancel));
    m_name->setFocus();

    m_list->installEventFilter(this);
    m_name->installEventFilter(this);
    m_lookIn->installEventFilter(this);
    m_lookIn->lineEdit()->installEventFilter(this);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &UserFileDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &UserFileDialog::reject);
    connect(m_toParent, &QToolButton::clicked, this, [this] { GoToParent(); });
    connect(m_lookIn, &QComboBox::activated, this, [this](int index) {
        if (index > 0)
            EnterFolder(m_lookIn->itemData(index).toString());
    });
    // What the field shows is what a look at it answers for.
    connect(m_name, &QLineEdit::textChanged, this, [this] { DropNameLook(); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) { Activate(index); });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { OnCurrentRow(index); });
    connect(m_types, &QComboBox::currentIndexChanged, this, [this] {
        ApplyFilter();
        emit filterSelected(selectedNameFilter());
    });

    setNameFilters(filter.isEmpty() ? QStringList() : filter.split(QStringLiteral(";;")));
    const QString last = ChooserFolders()[chooser];
    setDirectory(!folder.isEmpty() ? folder : chooser != FileChooser::None && !last.isEmpty() ? last : WorkingFolder());
    m_bStarting = true;
}

UserFileDialog::~UserFileDialog()
{
    // A listing still under way stops at its next piece.
    if (m_listCancel)
        m_listCancel->store(true);
}

void UserFileDialog::setAcceptMode(AcceptMode mode)
{
    m_acceptMode = mode;
    if (QPushButton* ok = m_buttons->button(QDialogButtonBox::Open)) {
        ok->setText(mode == AcceptSave ? QStringLiteral("저장(&S)") : QStringLiteral("열기(&O)"));
        ok->setDefault(true);
    }
    if (m_bOwnTitle)
        setWindowTitle(mode == AcceptSave ? QStringLiteral("다른 이름으로 저장") : QStringLiteral("열기"));
}

void UserFileDialog::setNameFilters(const QStringList& filters)
{
    const QSignalBlocker quiet(m_types);
    m_types->clear();
    m_types->addItems(filters.isEmpty() ? QStringList{QStringLiteral("모든 파일 (*)")} : filters);
    ApplyFilter();
}

QStringList UserFileDialog::nameFilters() const
{
    QStringList filters;
    for (int i = 0; i < m_types->count(); ++i)
        filters << m_types->itemText(i);
    return filters;
}

void UserFileDialog::selectNameFilter(const QString& filter)
{
    if (const int index = m_types->findText(filter); index >= 0)
        m_types->setCurrentIndex(index);
}

QString UserFileDialog::selectedNameFilter() const { return m_types->currentText(); }

void UserFileDialog::ApplyFilter() { m_model->SetPatterns(FilterPatterns(selectedNameFilter())); }

void UserFileDialog::setDirectory(const QString& folder)
{
    const QString clean = Clean(folder.startsWith(QLatin1Char('/')) ? folder : Join(m_folder, folder));
    m_folder = clean;
    m_bStarting = false;
    FillLookIn();
    // What is on its way for the folder before is of no use any more.
    if (m_listCancel)
        m_listCancel->store(true);
    m_listCancel = std::make_shared<std::atomic<bool>>(false);
    const int generation = ++m_nListing;
    m_model->Clear(clean);
    auto listing = std::make_shared<Listing>();
    listing->folder = UserPathBytes(clean);
    listing->begun = BeginPanelRead();
    m_bListing = true;
    ListPiece(generation, listing);
}

void UserFileDialog::ListPiece(int generation, std::shared_ptr<Listing> listing)
{
    Listing* read = listing.get();
    if (!AskUserFiles(
            kThreadName, this, [read] { read->ReadPiece(); },
            [this, generation, listing] { OnPiece(generation, listing); }, m_listCancel)) {
        m_bListing = false; // no thread: the folder shows empty
        emit directoryLoaded(m_folder);
    }
}

void UserFileDialog::OnPiece(int generation, const std::shared_ptr<Listing>& listing)
{
    if (generation != m_nListing)
        return;
    m_model->Add(listing->piece);
    if (!listing->done) {
        ListPiece(generation, listing);
        return;
    }
    m_bListing = false;
    TellPanelRead(listing->begun, listing->refused);
    emit directoryLoaded(m_folder);
    // A start folder gone since (removed, or a drive taken away): the
    // working folder instead, as for a dialog that remembers none.
    if ((listing->error == ENOENT || listing->error == ENOTDIR) && m_bStarting && m_folder != WorkingFolder()) {
        setDirectory(WorkingFolder());
        return;
    }
    // A folder that could not be read is not shown as empty without a word.
    if (const int error = listing->error) {
        const char* text = error == EACCES || error == EPERM      ? kFolderDenied
                           : error == ENOENT || error == ENOTDIR ? kFolderNotFound
                                                                  : kFolderUnreadable;
        AfxMessageBox(QString::fromUtf8(text).arg(UserPathDisplay(m_folder)).toStdString(), MB_OK | MB_ICONWARNING);
    }
}

void UserFileDialog::FillLookIn()
{
    const QSignalBlocker quiet(m_lookIn);
    m_lookIn->clear();
    for (QString at = m_folder;; at = Parent(at)) {
        m_lookIn->addItem(UserPathDisplay(at), at);
        if (at == QLatin1String("/"))
            break;
    }
    m_lookIn->setCurrentIndex(0);
    m_toParent->setEnabled(m_folder != QLatin1String("/"));
}

// A folder the user goes to. The name of a file to open, taken from the
// folder left, goes with it; a name to save under, or a pattern, stays.
void UserFileDialog::EnterFolder(const QString& folder)
{
    setDirectory(folder);
    if (m_acceptMode == AcceptOpen && !IsPattern(m_name->text())) {
        m_name->clear();
        m_fieldName.clear();
        m_fieldShown.clear();
    }
}

void UserFileDialog::GoToParent()
{
    if (m_folder != QLatin1String("/"))
        EnterFolder(Parent(m_folder));
}

// PageUp and PageDown: a page of the list back or on, a page being the
// columns it shows whole (one at least).
void UserFileDialog::MovePage(int direction)
{
    const int rows = m_model->rowCount({});
    if (rows == 0)
        return;
    // A long folder is laid out in batches: only the rows laid out so far
    // have a place (they come in order).
    const auto placed = [&](int row) { return m_list->visualRect(m_model->index(row)).isValid(); };
    int laidOut = rows - 1;
    if (!placed(laidOut)) {
        int below = 0, above = laidOut;
        while (above - below > 1)
            (placed((below + above) / 2) ? below : above) = (below + above) / 2;
        laidOut = below;
    }
    const QRect first = m_list->visualRect(m_model->index(0));
    int perColumn = 1;
    while (perColumn <= laidOut && m_list->visualRect(m_model->index(perColumn)).left() == first.left())
        ++perColumn;
    const int columns = std::max(1, m_list->viewport()->width() / std::max(1, first.width() + 2 * m_list->spacing()));
    const QModelIndex current = m_list->currentIndex();
    const int from = current.isValid() ? current.row() : 0;
    const int to = std::clamp(from + direction * perColumn * columns, 0, laidOut);
    m_list->setCurrentIndex(m_model->index(to));
    m_list->scrollTo(m_model->index(to));
}

void UserFileDialog::GoToTyped(const QString& shown)
{
    if (const int index = m_lookIn->findText(shown); index >= 0) {
        EnterFolder(m_lookIn->itemData(index).toString());
        return;
    }
    StartLook(shown, true);
}

void UserFileDialog::selectFile(const QString& name)
{
    QString file = name;
    if (name.startsWith(QLatin1Char('/'))) {
        setDirectory(Parent(name));
        file = LastName(name);
    }
    m_fieldName = file;
    m_fieldShown = UserPathDisplay(file);
    m_name->setText(m_fieldShown);
}

QString UserFileDialog::NameAsTyped() const
{
    const QString typed = m_name->text();
    if (!m_fieldName.isEmpty() && typed == m_fieldShown)
        return m_fieldName;
    return typed;
}

QStringList UserFileDialog::selectedFiles() const
{
    if (!m_chosen.isEmpty())
        return {m_chosen};
    const QString typed = NameAsTyped();
    if (typed.isEmpty())
        return {};
    return {typed.startsWith(QLatin1Char('/')) ? typed : Join(m_folder, typed)};
}

void UserFileDialog::AddSidePanel(QWidget* panel)
{
    m_grid->addWidget(panel, 0, 3, 4, 1, Qt::AlignTop);
    // Tab reaches its controls after the list, before the buttons.
    QWidget* before = m_list;
    for (QWidget* w : panel->findChildren<QWidget*>())
        if (w->focusPolicy() & Qt::TabFocus) {
            setTabOrder(before, w);
            before = w;
        }
    setTabOrder(before, m_buttons->button(QDialogButtonBox::Open));
}

bool UserFileDialog::IsBusy() const { return m_bListing || m_bLooking; }

void UserFileDialog::Activate(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    if (index.data(FolderRole).toBool()) {
        EnterFolder(index.data(PathRole).toString());
        return;
    }
    selectFile(LastName(index.data(PathRole).toString()));
    accept();
}

void UserFileDialog::OnCurrentRow(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    DropNameLook();
    const QString path = index.data(PathRole).toString();
    if (!index.data(FolderRole).toBool())
        selectFile(LastName(path));
    emit currentChanged(path);
}

void UserFileDialog::accept()
{
    if (m_name->text().isEmpty()) {
        // Nothing typed: 열기 on a folder of the list enters it.
        const QModelIndex current = m_list->currentIndex();
        if (current.isValid() && current.data(FolderRole).toBool())
            EnterFolder(current.data(PathRole).toString());
        return;
    }
    StartLook(m_name->text(), false);
}

// The field or the row changed while its name was looked at: the answer,
// about a name no longer shown, is not to be taken.
void UserFileDialog::DropNameLook()
{
    if (!m_bLooking || !m_bNameLook)
        return;
    ++m_nLook;
    m_bLooking = m_bNameLook = false;
    unsetCursor();
}

void UserFileDialog::StartLook(const QString& typed, bool folderOnly)
{
    const int check = ++m_nLook;
    auto look = std::make_shared<Look>();
    look->folder = m_folder;
    look->typed = typed;
    if (!folderOnly) {
        look->fieldShown = m_fieldShown;
        look->fieldName = m_fieldName;
        look->save = m_acceptMode == AcceptSave;
        look->suffix = m_defaultSuffix;
        look->alsoWritten = m_alsoWritten;
    }
    Look* asked = look.get();
    m_bLooking = AskUserFiles(
        kThreadName, this, [asked] { asked->Run(); },
        [this, check, look, folderOnly] { OnLook(check, *look, folderOnly); });
    m_bNameLook = m_bLooking && !folderOnly;
    if (!m_bLooking) {
        ReportOutOfMemory(false);
        return;
    }
    // A mount slow to answer: the dialog shows that it waits.
    setCursor(Qt::BusyCursor);
}

void UserFileDialog::OnLook(int check, const Look& look, bool folderOnly)
{
    if (check != m_nLook)
        return; // a later look, or the dialog closed meanwhile
    m_bLooking = m_bNameLook = false;
    unsetCursor();
    const auto tell = [](const char* text, const QString& path) {
        AfxMessageBox(QString::fromUtf8(text).arg(UserPathDisplay(path)).toStdString(), MB_OK | MB_ICONWARNING);
    };
    switch (look.kind) {
    case Look::Unknown: ReportOutOfMemory(false); return;
    case Look::Denied: tell(folderOnly ? kFolderDenied : kFileDenied, look.path); return;
    case Look::Folder:
        if (folderOnly) {
            EnterFolder(look.path);
            return;
        }
        // (the field named the folder)
        setDirectory(look.path);
        m_name->clear();
        m_fieldName.clear();
        m_fieldShown.clear();
        return;
    case Look::NoFolder:
        tell(kFolderNotFound, folderOnly ? look.typed : look.path);
        FillLookIn();
        return;
    case Look::Missing:
    case Look::File: break;
    }
    if (folderOnly) {
        tell(kFolderNotFound, look.typed);
        FillLookIn();
        return;
    }
    // "*.bmp": the files the list shows, in the folder it names.
    if (look.kind == Look::Missing && IsPattern(LastName(look.path))) {
        if (Parent(look.path) != m_folder)
            setDirectory(Parent(look.path));
        m_model->SetPatterns(FilterPatterns(LastName(look.path)));
        m_name->setText(LastName(look.path));
        return;
    }
    if (look.kind == Look::Missing && m_fileMode == ExistingFile) {
        tell(kFileNotFound, look.path);
        return;
    }
    if (m_acceptMode == AcceptSave && (look.kind == Look::File || !look.alsoThere.isEmpty())
        && !AskToReplaceUserFiles(look.path, (look.kind == Look::File ? QStringList{look.path} : QStringList()) + look.alsoThere))
        return;
    m_chosen = look.path;
    if (m_chooser != FileChooser::None)
        ChooserFolders()[m_chooser] = Parent(m_chosen);
    QDialog::accept();
}

void UserFileDialog::done(int result)
{
    // Answers still on their way find the dialog gone.
    ++m_nLook;
    ++m_nListing;
    m_bLooking = m_bListing = m_bNameLook = false;
    unsetCursor();
    if (m_listCancel)
        m_listCancel->store(true);
    if (result != QDialog::Accepted)
        m_chosen.clear();
    QDialog::done(result);
}

bool UserFileDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == m_list && enter) {
        Activate(m_list->currentIndex());
        return true;
    }
    if (watched == m_list && (key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
        MovePage(key == Qt::Key_PageDown ? 1 : -1);
        return true;
    }
    if ((watched == m_list || (watched == m_name && m_name->text().isEmpty())) && key == Qt::Key_Backspace) {
        GoToParent();
        return true;
    }
    if ((watched == m_lookIn || watched == m_lookIn->lineEdit()) && enter) {
        GoToTyped(m_lookIn->currentText());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

namespace {

// Whether folder lies in the program's own data folders, which go with the
// program (and are often not the user's to write).
bool InProgramFolders(const QString& folder)
{
    const QString root = UserPathFromBytes(DataRootDir());
    if (root.isEmpty() || folder.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(folder);
    return clean == root || clean.startsWith(root + QLatin1Char('/'));
}

} // namespace

QString ChooseUserFile(QWidget* parent, const QString& title, bool save, const QString& filter, const QString& folder,
                       const QString& defaultSuffix, FileChooser chooser)
{
    // What the user saves is theirs: kept in their own folder (the chooser's
    // last one, else home), not in the program's.
    QString start = folder;
    if (save && InProgramFolders(folder))
        start = chooser != FileChooser::None && !ChooserFolders()[chooser].isEmpty() ? QString() : QDir::homePath();
    UserFileDialog dialog(parent, title, start, filter, chooser);
    dialog.setAcceptMode(save ? UserFileDialog::AcceptSave : UserFileDialog::AcceptOpen);
    dialog.setFileMode(save ? UserFileDialog::AnyFile : UserFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.setWindowModality(Qt::ApplicationModal);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

bool AskToReplaceUserFile(const QString& path) { return AskToReplaceUserFiles(path, {path}); }

bool AskToReplaceUserFiles(const QString& path, const QStringList& there)
{
    if (there.isEmpty())
        return true;
    const auto shown = [](const QString& p) { return QDir::toNativeSeparators(UserPathDisplay(p)); };
    QString text;
    if (there == QStringList{path}) {
        text = LoadQString(IDS_FILE_REPLACE).arg(shown(path));
    } else {
        QStringList lines;
        for (const QString& p : there)
            lines << shown(p);
        text = LoadQString(IDS_FILES_REPLACE).arg(shown(path), lines.join(QLatin1Char('\n')));
    }
    return AfxMessageBox(text.toStdString(), MB_YESNO | MB_ICONWARNING) == IDYES;
}

void LoadFileChooserFolders(Profile& profile)
{
    for (const auto& e : kChooserEntries)
        ChooserFolders()[e.chooser] = UserPathFromProfile(profile.GetProfileString(kChooserSection, e.entry));
}

void SaveFileChooserFolders(Profile& profile)
{
    for (const auto& e : kChooserEntries)
        profile.WriteProfileString(kChooserSection, e.entry, UserPathToProfile(ChooserFolders()[e.chooser]));
}
