#include "app/dlg_open_image.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStorageInfo>
#include <QSysInfo>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/browser_logic.h"
#include "platform/file_dialog_qt.h"
#include "platform/fonts_qt.h"
#include "platform/regular_file.h"
#include "platform/string_table.h"
#include "platform/string_table_qt.h"
#include "platform/user_file_reads_qt.h"
#include "platform/user_path_qt.h"
#include "string_ids.h"
#include "view/dlg_support.h"

using dlg::Dlu;
using dlg::SetId;

namespace {

std::string ReadTextFile(const char* path)
{
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

namespace {

// The name of a preview's worker in the system's thread list.
constexpr char kPreviewThreadName[] = "paint-preview";
// The worker that looks at what the selection is, and at the free space.
constexpr char kLookThreadName[] = "paint-look";

} // namespace

// ---------------------------------------------------------------- frame

CPreviewFrame::CPreviewFrame(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

void CPreviewFrame::SetState(State state, const QImage& image, const QString& message)
{
    m_state = state;
    m_image = state == State::Picture ? image : QImage();
    m_message = state == State::NoPreview ? message : QString();
    update();
}

QString CPreviewFrame::Message() const
{
    if (m_state != State::NoPreview)
        return {};
    return m_message.isEmpty() ? QString::fromUtf8("미리보기 없음") : m_message;
}

void CPreviewFrame::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    const QRect area = PreviewRect();
    switch (m_state) {
    case State::Empty: break;
    case State::Crossed: {
        const QRect r = contentsRect().adjusted(0, 0, -1, -1);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawRect(r);
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
        break;
    }
    case State::Picture: {
        p.fillRect(area, palette().color(QPalette::Light));
        const QSize s = m_image.size();
        p.drawImage(QPoint(area.left() + (area.width() - s.width()) / 2, area.top() + (area.height() - s.height()) / 2),
                    m_image);
        break;
    }
    case State::NoPreview:
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, Message());
        break;
    }
}

// ---------------------------------------------------------------- names Qt drops

// Qt's file system model drops every name that is not UTF-8 (CP949 or
// Latin-1 ones). The files of the folder shown whose names it dropped are
// rows of this model after its own, read as they show, their paths kept as
// bytes; the dialog's own code sees no file behind them (no source index).
class CRawNameRows : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    void setSourceModel(QAbstractItemModel* source) override
    {
        QIdentityProxyModel::setSourceModel(source);
        if (!source)
            return;
        // Its own handling of a new order (the model sorts after it has
        // read a folder) keeps an index by its source, which ours have none
        // of: a row of ours chosen would be lost. Done here, ours kept.
        disconnect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, nullptr);
        disconnect(source, &QAbstractItemModel::layoutChanged, this, nullptr);
        connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
                [this](const QList<QPersistentModelIndex>& parents, LayoutChangeHint hint) {
                    emit layoutAboutToBeChanged(ProxyParents(parents), hint);
                    m_kept = persistentIndexList();
                    m_keptSource.clear();
                    m_keptOurs.clear();
                    for (const QModelIndex& index : m_kept) {
                        const bool ours = IsOurs(index);
                        m_keptSource << QPersistentModelIndex(ours ? QModelIndex() : mapToSource(index));
                        m_keptOurs << (ours ? QPoint(index.row() - SourceRows(), index.column()) : QPoint(-1, -1));
                    }
                });
        connect(source, &QAbstractItemModel::layoutChanged, this,
                [this](const QList<QPersistentModelIndex>& parents, LayoutChangeHint hint) {
                    QModelIndexList now;
                    const QModelIndex folder = m_folder.isValid() ? mapFromSource(m_folder) : QModelIndex();
                    for (qsizetype i = 0; i < m_kept.size(); ++i)
                        now << (m_keptOurs[i].x() >= 0
                                    ? index(SourceRows() + m_keptOurs[i].x(), m_keptOurs[i].y(), folder)
                                    : mapFromSource(m_keptSource[i]));
                    changePersistentIndexList(m_kept, now);
                    m_kept.clear();
                    m_keptSource.clear();
                    m_keptOurs.clear();
                    emit layoutChanged(ProxyParents(parents), hint);
                });
    }

    // The rows under the source model's index of a folder (none: empty).
    void SetRows(const QModelIndex& sourceFolder, const QStringList& paths)
    {
        if (!m_paths.isEmpty()) {
            const QModelIndex parent = mapFromSource(m_folder);
            const int first = SourceRows();
            if (m_folder.isValid())
                beginRemoveRows(parent, first, first + int(m_paths.size()) - 1);
            m_paths.clear();
            if (m_folder.isValid())
                endRemoveRows();
        }
        m_folder = sourceFolder;
        if (paths.isEmpty() || !m_folder.isValid())
            return;
        const int first = SourceRows();
        beginInsertRows(mapFromSource(m_folder), first, first + int(paths.size()) - 1);
        m_paths = paths;
        endInsertRows();
    }
    bool IsOurs(const QModelIndex& index) const
    {
        return index.isValid() && index.model() == this && index.internalPointer() == &m_paths;
    }
    QString PathOf(const QModelIndex& index) const
    {
        return IsOurs(index) ? m_paths.value(index.row() - SourceRows()) : QString();
    }

    int rowCount(const QModelIndex& parent) const override
    {
        if (IsOurs(parent))
            return 0;
        return QIdentityProxyModel::rowCount(parent) + (IsFolder(parent) ? int(m_paths.size()) : 0);
    }
    bool hasChildren(const QModelIndex& parent) const override
    {
        return !IsOurs(parent) && (IsFolder(parent) || QIdentityProxyModel::hasChildren(parent));
    }
    bool canFetchMore(const QModelIndex& parent) const override
    {
        return !IsOurs(parent) && QIdentityProxyModel::canFetchMore(parent);
    }
    QModelIndex index(int row, int column, const QModelIndex& parent) const override
    {
        if (IsOurs(parent))
            return {};
        if (IsFolder(parent)) {
            const int first = SourceRows();
            if (row >= first && row < first + int(m_paths.size()) && column >= 0 && column < columnCount(parent))
                return createIndex(row, column, &m_paths);
        }
        return QIdentityProxyModel::index(row, column, parent);
    }
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override
    {
        return this->index(row, column, parent(index));
    }
    QModelIndex parent(const QModelIndex& child) const override
    {
        return IsOurs(child) ? mapFromSource(m_folder) : QIdentityProxyModel::parent(child);
    }
    QModelIndex mapToSource(const QModelIndex& proxy) const override
    {
        return IsOurs(proxy) ? QModelIndex() : QIdentityProxyModel::mapToSource(proxy);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (IsOurs(index))
            return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
        // (in place of the dialog's own proxy, whose flags ask nothing of the disk)
        return index.isValid() ? ListingFlags(mapToSource(index)) : Qt::NoItemFlags;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!IsOurs(index))
            return QIdentityProxyModel::data(index, role);
        const QString path = PathOf(index);
        const QString name = path.section(QLatin1Char('/'), -1);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return index.column() == 0 ? UserPathDisplay(name) : QVariant();
        case Qt::DecorationRole: {
            static const QIcon file = QFileIconProvider().icon(QFileIconProvider::File);
            return index.column() == 0 ? QVariant(file) : QVariant();
        }
        case QFileSystemModel::FilePathRole: return path;
        case QFileSystemModel::FileNameRole: return name;
        default: return QVariant();
        }
    }

private:
    bool IsFolder(const QModelIndex& parent) const
    {
        return !m_paths.isEmpty() && parent.isValid() && !IsOurs(parent) && mapToSource(parent) == m_folder;
    }
    int SourceRows() const { return sourceModel() && m_folder.isValid() ? sourceModel()->rowCount(m_folder) : 0; }

    QList<QPersistentModelIndex> ProxyParents(const QList<QPersistentModelIndex>& sourceParents) const
    {
        QList<QPersistentModelIndex> out;
        for (const QPersistentModelIndex& p : sourceParents)
            out << QPersistentModelIndex(p.isValid() ? mapFromSource(p) : QModelIndex());
        return out;
    }

    QPersistentModelIndex m_folder;
    QStringList m_paths;
    // Across a new order: the indexes kept, by their source or, for ours, by place among ours.
    QModelIndexList m_kept;
    QList<QPersistentModelIndex> m_keptSource;
    QList<QPoint> m_keptOurs;
};

namespace {

// The name of the worker that lists the names Qt drops, or finds a typed one.
constexpr char kNamesThreadName[] = "paint-names";

// The patterns of a name filter ("BMP (*.bmp *.dib)"), for the names Qt drops.
QList<QRegularExpression> FilterPatterns(const QString& filter)
{
    QString patterns = filter;
    const qsizetype open = filter.lastIndexOf(QLatin1Char('(')), close = filter.lastIndexOf(QLatin1Char(')'));
    if (open >= 0 && close > open)
        patterns = filter.mid(open + 1, close - open - 1);
    QList<QRegularExpression> out;
    for (const QString& p : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out << QRegularExpression(QRegularExpression::wildcardToRegularExpression(p),
                                  QRegularExpression::CaseInsensitiveOption);
    return out;
}

} // namespace

// ---------------------------------------------------------------- dialog

std::function<ImagePreviewResult(const QString&, const QSize&)> CDlgImageFile::s_decode;
std::function<void(CDlgImageInfo&)> CDlgImageFile::s_runInfo;

CDlgImageFile::CDlgImageFile(bool bOpen, const QString& defExt, const QString& fileName, const QString& filter,
                             QWidget* parent)
    : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog, true);
    KeepFileDialogOffTheDisk(*this);
    setAcceptMode(bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(bOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!defExt.isEmpty())
        setDefaultSuffix(defExt);
    if (!filter.isEmpty())
        setNameFilters(filter.split(QStringLiteral(";;")));
    if (!fileName.isEmpty())
        selectFile(fileName);

    auto* panel = new QWidget(this);
    SetId(panel, 3119);
    // "MS Sans Serif": 12 pixels on a 96-dpi screen, else 10.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? qRound(screen->logicalDotsPerInchY()) : 96;
    panel->setFont(MakeWindowsFont(QStringLiteral("MS Sans Serif"), dpi == 96 ? 12 : 10));
    panel->setFixedSize(Dlu(0, 0, 103, 136).size());
    m_checkPreview = new QCheckBox(LoadQString(IDS_PREVIEW_CHECK), panel);
    m_checkPreview->setGeometry(Dlu(11, 3, 72, 10));
    SetId(m_checkPreview, 505);
    m_btnInfo = new QPushButton(LoadQString(IDS_INFO_BUTTON), panel);
    m_btnInfo->setGeometry(Dlu(11, 16, 85, 14));
    SetId(m_btnInfo, 286);
    m_pPreviewFrame = new CPreviewFrame(panel);
    m_pPreviewFrame->setGeometry(Dlu(11, 33, 85, 98));
    SetId(m_pPreviewFrame, 1325);
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        const int column = grid->columnCount();
        grid->addWidget(panel, 0, column, grid->rowCount(), 1, Qt::AlignTop);
        // Extra width goes to the file list, not to the panel.
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(column, 0);
    }

    resize(800, 440);
    m_bPreview = true;
    m_checkPreview->setChecked(true);
    connect(m_checkPreview, &QCheckBox::clicked, this, [this] { OnPreviewToggled(); });
    connect(m_btnInfo, &QPushButton::clicked, this, [this] { OnInformation(); });
    connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) { OnFileNameChange(path); });

    if (bOpen) {
        m_pRawRows = new CRawNameRows(this);
        setProxyModel(m_pRawRows);
        // (after the dialog's own handlers, which turn the Open button off for what its model lacks)
        for (const char* name : {"listView", "treeView"})
            if (auto* view = findChild<QAbstractItemView*>(QLatin1String(name))) {
                view->installEventFilter(this);
                view->viewport()->installEventFilter(this);
                if (QItemSelectionModel* selection = view->selectionModel(); selection && name[0] == 'l') {
                    connect(selection, &QItemSelectionModel::currentChanged, this, [this] { UpdateRawChoice(); });
                    connect(selection, &QItemSelectionModel::selectionChanged, this, [this] {
                        auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                        const QString raw = RawSelection();
                        if (edit && !raw.isEmpty() && !edit->hasFocus())
                            edit->setText(UserPathDisplay(raw.section(QLatin1Char('/'), -1)));
                        UpdateRawChoice();
                    });
                }
            }
        if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            connect(edit, &QLineEdit::textChanged, this, [this] { UpdateRawChoice(); });
        // (a folder typed into the name box is entered without directoryEntered)
        if (auto* model = qobject_cast<QFileSystemModel*>(m_pRawRows->sourceModel()))
            connect(model, &QFileSystemModel::rootPathChanged, this, [this] { ListRawNames(); });
        connect(this, &QFileDialog::filterSelected, this, [this] { ListRawNames(); });
        ListRawNames();
    }
}

void CDlgImageFile::ListRawNames()
{
    const int listing = ++m_nRawListing;
    m_pRawRows->SetRows(QModelIndex(), {});
    const QString folder = directory().absolutePath();
    const QList<QRegularExpression> patterns = FilterPatterns(selectedNameFilter());
    auto raw = std::make_shared<QStringList>();
    AskUserFiles(
        kNamesThreadName, this,
        [raw, folder, patterns] {
            QStringList names;
            if (ListUserFolderFiles(folder, names))
                for (const QString& name : names) {
                    const QString shown = UserPathDisplay(name);
                    if (UserPathHasRawBytes(name)
                        && std::any_of(patterns.begin(), patterns.end(),
                                       [&](const QRegularExpression& p) { return p.match(shown).hasMatch(); }))
                        *raw << name;
                }
        },
        [this, listing, folder, raw] { OnRawNamesListed(listing, folder, *raw); });
}

void CDlgImageFile::OnRawNamesListed(int listing, const QString& folder, const QStringList& names)
{
    auto* model = qobject_cast<QFileSystemModel*>(m_pRawRows->sourceModel());
    if (listing != m_nRawListing || !model || names.isEmpty())
        return;
    QStringList paths;
    for (const QString& name : names)
        paths << JoinFolderPath(folder, name);
    m_pRawRows->SetRows(model->index(folder), paths);
}

QString CDlgImageFile::RawSelection() const
{
    const auto* list = findChild<QListView*>(QStringLiteral("listView"));
    const QModelIndexList rows = list && list->selectionModel() ? list->selectionModel()->selectedRows() : QModelIndexList();
    return rows.size() == 1 ? m_pRawRows->PathOf(rows.front()) : QString();
}

void CDlgImageFile::UpdateRawChoice()
{
    auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
    if (!open || open->isEnabled())
        return;
    if (!RawSelection().isEmpty()) {
        open->setEnabled(true);
        return;
    }
    // A name typed as one of them shows: looked for off the window's thread.
    const QString typed = selectedFiles().value(0);
    if (!typed.startsWith(QLatin1Char('/')))
        return;
    if (typed == m_strTypedFor) {
        open->setEnabled(!m_strTypedFound.isEmpty());
        return;
    }
    const int check = ++m_nTypedCheck;
    auto found = std::make_shared<QString>();
    AskUserFiles(
        kNamesThreadName, this,
        [found, typed] {
            const QString path = UserPathFromShown(typed);
            if (UserPathHasRawBytes(path))
                *found = path;
        },
        [this, check, typed, found] {
            if (check != m_nTypedCheck)
                return;
            m_strTypedFor = typed;
            m_strTypedFound = *found;
            UpdateRawChoice();
        });
}

bool CDlgImageFile::eventFilter(QObject* watched, QEvent* event)
{
    // The dialog would take a row without a file behind it for the root of
    // everything: a double click or Return on one of ours chooses it here.
    const bool click = event->type() == QEvent::MouseButtonDblClick;
    const bool key = event->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                                                           static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
    auto* view = qobject_cast<QAbstractItemView*>(click ? watched->parent() : watched);
    if (m_pRawRows && view && (click || key)) {
        const QModelIndex index =
            click ? view->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()) : view->currentIndex();
        if (m_pRawRows->IsOurs(index)) {
            view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            accept();
            return true;
        }
    }
    return QFileDialog::eventFilter(watched, event);
}

CDlgImageFile::~CDlgImageFile()
{
    // A preview still decoding stops: nobody will see it.
    CancelPreview();
}

void CDlgImageFile::CancelPreview()
{
    ++m_nGeneration;
    if (m_cancel)
        DecodeTurns::Preview().Cancel(*m_cancel);
    m_cancel.reset();
}

void CDlgImageFile::accept()
{
    m_strChosen.clear();
    if (const QString raw = m_pRawRows ? RawSelection() : QString(); !raw.isEmpty()) {
        m_strChosen = raw;
        QDialog::accept();
        return;
    }
    // Qt's model knows a name only as UTF-8 text: one typed as the program
    // shows a CP949 or Latin-1 name is found by its bytes here, and chosen.
    const QString typed = acceptMode() == QFileDialog::AcceptOpen ? selectedFiles().value(0) : QString();
    if (typed.startsWith(QLatin1Char('/'))) {
        auto found = std::make_shared<QString>();
        if (!ReadUserFile([found, typed] {
                const QString path = UserPathFromShown(typed);
                struct stat st {};
                if (UserPathHasRawBytes(path) && ::stat(UserPathBytes(path).c_str(), &st) == 0 && S_ISREG(st.st_mode))
                    *found = path;
            }))
            return; // given up: the dialog stays
        if (!found->isEmpty()) {
            m_strChosen = *found;
            QDialog::accept();
            return;
        }
    }
    QFileDialog::accept();
    if (result() == QDialog::Accepted)
        m_strChosen = selectedFiles().value(0);
}

void CDlgImageFile::OnFileNameChange(const QString& path)
{
    // Whether it is a file at all a worker looks at (the folder may lie on a
    // slow mount); the preview waits for that.
    const int selection = ++m_nSelection;
    m_strPath.clear();
    if (m_bPreview)
        MakePreview(QString());
    if (path.isEmpty())
        return;
    auto file = std::make_shared<bool>(false);
    const std::string name = UserPathBytes(path);
    if (!AskUserFiles(
            kLookThreadName, this, [file, name] { *file = IsRegularFile(name); },
            [this, selection, file, path] {
                if (selection != m_nSelection)
                    return;
                m_strPath = *file ? path : QString();
                if (m_bPreview)
                    MakePreview(m_strPath);
            }))
        return; // no thread to look with: as for a folder, nothing to preview
}

void CDlgImageFile::MakePreview(const QString& path)
{
    // The preview before is of no use any more, finished or not.
    CancelPreview();
    m_pPreviewFrame->SetState(CPreviewFrame::State::Empty);
    if (path.isEmpty())
        return;
    // The information box describes what the preview holds: nothing until
    // this file is loaded.
    m_last = ImagePreviewResult();
    const int generation = m_nGeneration;
    const QSize box = m_pPreviewFrame->PreviewRect().size();
    auto decode = s_decode ? s_decode : DecodeImagePreview;
    const bool metafile = QFileInfo(path).suffix().toLower() == QLatin1String("wmf");
    QPointer<CDlgImageFile> self(this);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancel = cancel;
    // The header too is read by the worker: the file may lie on a slow mount.
    const bool started = StartPreviewDecode(
        kPreviewThreadName, DecodeTurns::Preview(), cancel, [path, box] { return ImagePreviewCost(path, box); },
        [decode, path, box, metafile] {
            if (metafile && !WmfHeaderOk(path)) {
                // Said in the preview: moving through a folder must not stop at a box.
                ImagePreviewResult unusable;
                unusable.message = QString::fromUtf8("올바른 파일 형식이 아닙니다.");
                return unusable;
            }
            return decode(path, box);
        },
        [self, generation](const ImagePreviewResult& result) {
            if (self)
                self->OnPreviewDecoded(generation, result);
        });
    if (!started) // no thread or no room for one: no preview
        OnPreviewDecoded(generation, ImagePreviewResult());
}

void CDlgImageFile::OnPreviewDecoded(int generation, const ImagePreviewResult& result)
{
    if (generation != m_nGeneration || !m_bPreview)
        return;
    if (result.ok) {
        m_last = result;
        m_pPreviewFrame->SetState(CPreviewFrame::State::Picture, result.image);
    } else {
        m_pPreviewFrame->SetState(CPreviewFrame::State::NoPreview, QImage(), result.message);
    }
    emit previewReady();
}

void CDlgImageFile::OnPreviewToggled()
{
    m_bPreview = !m_bPreview;
    m_checkPreview->setChecked(m_bPreview);
    if (m_bPreview) {
        MakePreview(m_strPath);
    } else {
        CancelPreview();
        m_pPreviewFrame->SetState(CPreviewFrame::State::Crossed);
    }
}

void CDlgImageFile::OnInformation()
{
    if (m_strPath.isEmpty())
        return;
    // The volume's free space is asked by a worker; the box shows once it is known.
    auto free = std::make_shared<QString>();
    const QString path = m_strPath;
    const ImagePreviewResult last = m_last;
    AskUserFiles(
        kLookThreadName, this, [free, path] { *free = CDlgImageInfo::FreeDiskText(path); },
        [this, free, path, last] {
            if (path != m_strPath || (!isVisible() && !s_runInfo))
                return; // chosen again meanwhile, or closed
            CDlgImageInfo info(this);
            info.Fill(path, last.bits, last.width, last.height, last.xResolution, last.yResolution, *free);
            if (s_runInfo)
                s_runInfo(info);
            else
                info.exec();
        });
}

// ---------------------------------------------------------------- information

namespace {

struct InfoRow {
    int labelId;
    UINT labelText;
    int valueId;
    int y;
    int h;
};

constexpr InfoRow kInfoRows[] = {
    {4606, IDS_FILE_NAME_LABEL, 888, 7, 16},       {4609, IDS_INFO_IMAGE_SIZE, 11028, 29, 8},
    {4607, IDS_INFO_BITS_PER_PIXEL, 11026, 41, 8}, {4608, IDS_INFO_RESOLUTION, 11029, 52, 8},
    {4610, IDS_INFO_FORMAT, 11030, 65, 8},         {4611, IDS_INFO_COMPRESSION, 11031, 78, 8},
    {4612, IDS_INFO_PROCESSOR, 284, 95, 8},        {4613, IDS_INFO_FREE_MEMORY, 281, 107, 8},
    {4614, IDS_INFO_FREE_DISK, 282, 119, 8},       {4615, IDS_INFO_SCREEN_RESOLUTION, 283, 131, 8},
};

} // namespace

CDlgImageInfo::CDlgImageInfo(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LoadQString(IDS_IMAGE_SYSTEM_INFO_TITLE));
    setFont(MakePointFont(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(Dlu(0, 0, 277, 180).size());
    for (const InfoRow& row : kInfoRows) {
        auto* label = new QLabel(LoadQString(row.labelText), this);
        label->setGeometry(Dlu(5, row.y, 64, 8));
        SetId(label, row.labelId);
        auto* value = new QLabel(this);
        value->setGeometry(Dlu(71, row.y, 201, row.h));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        SetId(value, row.valueId);
    }
    if (auto* path = findChild<QLabel*>(QStringLiteral("888")))
        path->setWordWrap(true);
    auto* ok = new QPushButton(QString::fromUtf8("확인"), this);
    ok->setGeometry(Dlu(105, 161, 72, 13));
    ok->setDefault(true);
    SetId(ok, 1);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QString CDlgImageInfo::ValueText(int id) const
{
    const auto* l = findChild<QLabel*>(QString::number(id));
    return l ? l->text() : QString();
}

unsigned long long CDlgImageInfo::ParseMemAvailableKB(const std::string& meminfo)
{
    std::istringstream in(meminfo);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("MemAvailable:", 0) != 0)
            continue;
        unsigned long long kb = 0;
        std::istringstream(line.substr(13)) >> kb;
        return kb;
    }
    return 0;
}

QString CDlgImageInfo::ParseProcessorName(const std::string& cpuinfo)
{
    std::istringstream in(cpuinfo);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) != 0)
            continue;
        const auto colon = line.find(':');
        if (colon != std::string::npos)
            return QString::fromStdString(line.substr(colon + 1)).trimmed();
    }
    return QSysInfo::currentCpuArchitecture();
}

QString CDlgImageInfo::FreeDiskText(const QString& path)
{
    // Linux has no drive letters: the volume of the chosen file, by its mount point.
    const QFileInfo fi(path);
    QStorageInfo storage(fi.isDir() ? fi.absoluteFilePath() : fi.absolutePath());
    if (!storage.isValid() || !storage.isReady())
        return LoadQString(IDS_INFO_UNREADABLE);
    const unsigned long free = static_cast<unsigned long>(static_cast<unsigned long long>(storage.bytesAvailable()) / 1024);
    return QString::asprintf(LoadStringRes(IDS_INFO_KB_AT).c_str(), free, storage.rootPath().toLocal8Bit().constData());
}

void CDlgImageInfo::Fill(const QString& path, int bits, int width, int height, int xRes, int yRes,
                         const QString& freeDisk)
{
    auto set = [this](int id, const QString& text) {
        if (auto* l = findChild<QLabel*>(QString::number(id)))
            l->setText(text);
    };
    set(888, UserPathDisplay(path));
    set(11026, QString::asprintf("%ld bit per pixel", long(bits)));
    set(11028, QString::asprintf("%ld x %ld pixels", long(width), long(height)));
    set(11029, QString::asprintf("%ld x %ld DPI", long(xRes), long(yRes)));
    set(11030, QString());
    set(11031, QString());
    const unsigned long memKB = static_cast<unsigned long>(ParseMemAvailableKB(ReadTextFile("/proc/meminfo")));
    set(281, QString::asprintf(LoadStringRes(IDS_INFO_KB).c_str(), memKB));
    set(282, freeDisk);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        set(283, QString::asprintf("%d x %d x %d", s->size().width(), s->size().height(), s->depth()));
    set(284, ParseProcessorName(ReadTextFile("/proc/cpuinfo")));
}

