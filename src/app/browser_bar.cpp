#include "app/browser_bar.h"

#include <algorithm>
#include <new>

#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>

#include "app/browser_logic.h"
#include "app/doc_manager.h"
#include "app/image_preview.h"
#include "app/paint_app.h"
#include "app/paint_settings.h"
#include "app/thumb_view_wnd.h"
#include "platform/preview_file.h"
#include "platform/fonts_qt.h"
#include "platform/parallel_rows.h"
#include "platform/profile.h"
#include "platform/regular_file.h"
#include "platform/string_table_qt.h"
#include "platform/user_path_qt.h"
#include "platform/user_file_reads_qt.h"
#include "platform/wintypes_qt.h"
#include "string_ids.h"

namespace {

// The name of a thumbnail's worker in the system's thread list.
constexpr char kThumbThreadName[] = "paint-thumb";
// The worker that reads the metafiles' headers of a listing.
constexpr char kListThreadName[] = "paint-list";
// Decodes a pane has started per thumbnail turn (all panes together take no
// more turns than there are): one waiting behind each running one keeps
// every core busy, and a cheap one may pass costly ones that wait for bytes.
constexpr int kThumbsInFlightPerTurn = 2;

bool IsMetafileName(const QString& name) { return name.endsWith(QLatin1String(".wmf"), Qt::CaseInsensitive); }

} // namespace

CDlgBrowserPane::CDlgBrowserPane(QWidget* parent) : QWidget(parent)
{
    setFont(MakeWindowsFont(LoadQString(IDS_UI_FONT_FACE), 12));
    // Children placed by hand (Layout): the tree, one of two splitter bars,
    // the grid, and the path strip that the progress bar covers while loading.
    m_pTree = new CShellTreeCtrl(this);
    m_pTree->setObjectName(QStringLiteral("1331"));
    m_pTree->setGeometry(0, 0, 180, 120);
    m_pGrid = new CThumbViewWnd(this);
    m_pGrid->setObjectName(QStringLiteral("1334"));
    m_pGrid->setGeometry(0, 120, 179, 200);
    m_pXBar = new CXSplitterBar(this);
    m_pXBar->BindToStatic(this, 1333);
    m_pXBar->setGeometry(180, 1, 4, 200);
    m_pXBar->SetMinSizes(50, 50);
    m_pXBar->AddLeftControl(1331);
    m_pXBar->AddRightControl(1334);
    m_pXBar->Relayout();
    m_pYBar = new CYSplitterBar(this);
    m_pYBar->BindToStatic(this, 1332);
    m_pYBar->setGeometry(1, 150, 179, 4);
    m_pYBar->SetMinSizes(50, 50);
    m_pYBar->AddTopControl(1331);
    m_pYBar->AddBottomControl(1334);
    m_pYBar->Relayout();
    m_pYBar->hide();
    m_pPath = new QLabel(this);
    m_pPath->setObjectName(QStringLiteral("1336"));
    m_pPath->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_pProgress = new CPercentProgressCtrl(this);
    m_pProgress->setObjectName(QStringLiteral("1335"));
    const QColor face = palette().color(QPalette::Button);
    m_pProgress->SetBackColor(ToColorRef(face));
    m_pProgress->hide();
    connect(m_pXBar, &CSplitterBarBase::moved, m_pGrid, [this] { m_pGrid->viewport()->update(); });
    connect(m_pYBar, &CSplitterBarBase::moved, m_pGrid, [this] { m_pGrid->viewport()->update(); });

    Profile& profile = AppProfile();
    m_pPath->setText(QString::fromStdString(profile.GetProfileString("Browser", "Path", "  ")));
    CPaintSettings preference;
    preference.LoadPreference(profile);
    m_pGrid->SetCellSize(preference.m_nThumbWidth, preference.m_nThumbHeight);
    m_pGrid->SetHighlightColor(ToQColor(preference.m_crThumbColor));

    connect(m_pGrid, &CThumbViewWnd::openRequested, this, &CDlgBrowserPane::OnThumbOpen);
    connect(m_pGrid, &CThumbViewWnd::scrollStarted, this, [this] {
        m_pGrid->m_bPaused = true;
        UpdateProgress();
    });
    // scrolled back to cells whose thumbnails were let go: decoded again
    connect(m_pGrid, &CThumbViewWnd::viewMoved, this, &CDlgBrowserPane::SubmitMore);
    connect(m_pGrid, &CThumbViewWnd::scrollEnded, this, [this] {
        m_pGrid->m_bPaused = false;
        SubmitMore();
    });
    m_openFile = [](const QString& path) {
        theApp.m_bImageSupplied = TRUE;
        theApp.m_pDocManager->OpenDocumentFile(path);
        theApp.m_bImageSupplied = FALSE;
    };
    connect(m_pTree, &QTreeWidget::currentItemChanged, this, &CDlgBrowserPane::OnFolderSelChanged);
    m_progressTick.setSingleShot(true);
    m_progressTick.setInterval(16);
    connect(&m_progressTick, &QTimer::timeout, this, &CDlgBrowserPane::UpdateProgress);
}

CDlgBrowserPane::~CDlgBrowserPane()
{
    CancelLoading(); // nobody will see those thumbnails
    CancelListing();
}

void CDlgBrowserPane::CancelLoading()
{
    ++m_nGeneration;
    if (m_cancel)
        DecodeTurns::Thumbnails().Cancel(*m_cancel);
    m_queue.reset(); // its workers leave with what they decode
    m_cancel.reset();
    m_nInFlight = 0;
    m_decoding.assign(m_decoding.size(), false);
}

void CDlgBrowserPane::SetLoadingActive(bool active)
{
    if (active == m_bActive)
        return;
    m_bActive = active;
    if (!active) {
        CancelLoading();
    } else {
        m_nSubmitted = 0; // the ones cancelled on the way are looked at again
        SubmitMore();
    }
    UpdateProgress();
}

void CDlgBrowserPane::SetStacked(bool stacked)
{
    m_bStacked = stacked;
    Layout();
}

void CDlgBrowserPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

void CDlgBrowserPane::Layout()
{
    const int W = width(), H = height();
    const int body = std::max(1, H - 24);
    if (m_bStacked) {
        // stacked: the tree is 150 high after every resize
        m_pXBar->hide();
        m_pYBar->show();
        m_pTree->setGeometry(0, 0, std::max(1, W - 4), 150);
        m_pYBar->setGeometry(0, 150, std::max(1, W - 4), 4);
        m_pGrid->setGeometry(0, 154, std::max(1, W - 4), std::max(1, H - 154 - 24));
    } else {
        // side by side: the tree keeps the width the user gave it
        m_pYBar->hide();
        const int treeRight = std::clamp(m_pTree->geometry().right() + 1, 50, std::max(50, W - 58));
        m_pTree->setGeometry(0, 0, treeRight, body);
        m_pXBar->show();
        m_pXBar->setGeometry(treeRight, 0, 4, body);
        m_pGrid->setGeometry(treeRight + 4, 0, std::max(1, W - treeRight - 8), body);
    }
    m_pGrid->viewport()->update();
    m_pProgress->setGeometry(0, H - 22, std::max(1, W - 4), 19);
    m_pPath->setGeometry(0, H - 22, std::max(1, W - 4), 19);
}

void CDlgBrowserPane::OnFolderSelChanged()
{
    QString path;
    if (!m_pTree->GetSelectedPath(path))
        return;
    LoadFolder(path);
    m_pPath->setText(UserPathDisplay(path));
}

bool CDlgBrowserPane::LoadFolder(const QString& folder)
{
    // no change of the current directory: everything by absolute path
    m_pGrid->Clear();
    CancelLoading();
    CancelListing();
    m_nSubmitted = 0;
    m_done.clear();
    m_decoding.clear();
    m_pGrid->m_folder = QDir::cleanPath(QDir(folder).absolutePath());
    // The folder is listed by a worker: it may lie on a slow mount. The
    // names show as the listing tells their types; whether a file can be
    // read is the thumbnail's read to find, which opens it anyway.
    m_listCancel = std::make_shared<std::atomic<bool>>(false);
    const int listing = ++m_nListing;
    const QString root = m_pGrid->m_folder;
    struct Listed {
        QStringList names;
        QStringList unsure; // links and untold types, looked at after
        bool refused = false;
    };
    auto listed = std::make_shared<Listed>();
    const PanelReadBegun begun = BeginPanelRead();
    m_bListing = AskUserFiles(
        kListThreadName, this,
        // by the names' bytes: a name that is not UTF-8 is listed too
        [listed, root, cancel = m_listCancel] {
            try {
                ListUserFolderFiles(root, listed->names, &listed->unsure, cancel.get());
            } catch (const std::bad_alloc&) {
                listed->names.clear();
                listed->unsure.clear();
                listed->refused = true;
            }
        },
        [this, listing, listed, begun] {
            if (listing != m_nListing)
                return;
            TellPanelRead(begun, listed->refused); // a listing refused memory is said, once
            ShowListing(listed->names, listed->unsure);
        },
        m_listCancel);
    UpdateProgress();
    return m_bListing;
}

void CDlgBrowserPane::CancelListing()
{
    ++m_nListing;
    m_bListing = false;
    if (m_listCancel)
        DecodeTurns::Thumbnails().Cancel(*m_listCancel);
    m_listQueue.reset(); // the metafiles' checks leave with what they read
    m_listCancel.reset();
}

void CDlgBrowserPane::ShowListing(const QStringList& names, const QStringList& unsure)
{
    m_bListing = false;
    // A metafile is listed for a usable header alone, and an entry whose
    // type the listing did not tell once it is found to be a file, which a
    // worker reads: each takes its place among the names as it is known
    // (one that never answers holds back nobody).
    std::vector<std::pair<QString, bool>> late; // name, whether its type is known
    for (const QString& name : names) {
        if (IsMetafileName(name))
            late.emplace_back(name, true);
        else if (IsBrowsableImage(name))
            m_pGrid->AddFile(name);
    }
    for (const QString& name : unsure)
        if (IsBrowsableImage(name) || IsMetafileName(name))
            late.emplace_back(name, false);
    ShowAdded();
    if (late.empty() || !m_listCancel)
        return;
    m_listQueue = std::make_unique<PreviewQueue>(kListThreadName, DecodeTurns::Thumbnails(), m_listCancel);
    QPointer<CDlgBrowserPane> self(this);
    const int listing = m_nListing;
    const QString root = m_pGrid->m_folder;
    for (const auto& [name, typed] : late) {
        const QString path = JoinFolderPath(root, name);
        const PanelReadBegun begun = BeginPanelRead();
        const bool metafile = IsMetafileName(name);
        // (No thread or no room to read one: that file is left out.)
        m_listQueue->Push([] { return std::int64_t(0); },
                          [path, typed, metafile] {
                              ImagePreviewResult usable;
                              usable.ok = (typed || IsRegularFile(UserPathBytes(path))) && (!metafile || WmfHeaderOk(path));
                              return usable;
                          },
                          [self, listing, name, begun](const ImagePreviewResult& usable) {
                              if (self && listing == self->m_nListing)
                                  TellPanelRead(begun, usable.code == BITMAP_ERROR_NO_MEMORY);
                              if (self && listing == self->m_nListing && usable.ok)
                                  self->ShowLate(name);
                          });
    }
}

void CDlgBrowserPane::ShowLate(const QString& name)
{
    const int at = m_pGrid->InsertFile(name);
    m_done.insert(m_done.begin() + at, false);
    m_decoding.insert(m_decoding.begin() + at, false);
    m_nSubmitted = std::min(m_nSubmitted, at); // the cells from it on are looked at again
    ShowAdded();
}

void CDlgBrowserPane::ShowAdded()
{
    m_pGrid->m_nFiles = m_pGrid->GetCount();
    m_done.resize(std::size_t(m_pGrid->m_nFiles), false);
    m_decoding.resize(std::size_t(m_pGrid->m_nFiles), false);
    m_pGrid->viewport()->update();
    SubmitMore();
    UpdateProgress();
}

void CDlgBrowserPane::SubmitMore()
{
    const int most = kThumbsInFlightPerTurn * DecodeTurns::Thumbnails().Turns();
    if (!m_bActive || m_pGrid->m_bPaused)
        return;
    // First the cells scrolled back to whose thumbnail was let go, then the
    // files not looked at yet.
    for (const int index : m_pGrid->DroppedNearView())
        if (m_nInFlight < most && !m_decoding[std::size_t(index)])
            Submit(index);
    while (m_nInFlight < most && m_nSubmitted < m_pGrid->m_nFiles) {
        const int index = m_nSubmitted++;
        if (!m_done[std::size_t(index)] && !m_decoding[std::size_t(index)])
            Submit(index);
    }
}

void CDlgBrowserPane::Submit(int index)
{
    if (!m_queue) {
        m_cancel = std::make_shared<std::atomic<bool>>(false);
        m_queue = std::make_unique<PreviewQueue>(kThumbThreadName, DecodeTurns::Thumbnails(), m_cancel);
    }
    const QString path = JoinFolderPath(m_pGrid->m_folder, m_pGrid->m_names[index]);
    const int generation = m_nGeneration;
    QPointer<CDlgBrowserPane> self(this);
    const QSize box(kThumbnailBox, kThumbnailBox);
    // the file's head read once, for its cost and its decode
    const auto file = std::make_shared<PreviewFile>(UserPathBytes(path));
    const PanelReadBegun begun = BeginPanelRead();
    const bool started = m_queue->Push(
        [file, box] { return PreviewFileCost(*file, box); },
        [file, box] { return DecodePreviewFile(*file, box); },
        // by name: a late file put before it moves its cell on
        [self, generation, name = m_pGrid->m_names[index], begun](const ImagePreviewResult& result) {
            if (!self)
                return;
            if (generation == self->m_nGeneration)
                TellPanelRead(begun, result.code == BITMAP_ERROR_NO_MEMORY);
            self->OnThumbnailLoaded(generation, self->m_pGrid->IndexOf(name), result.image);
        });
    if (started) {
        ++m_nInFlight;
        m_decoding[std::size_t(index)] = true;
    } else { // no room or no thread to spare: an empty cell
        m_done[std::size_t(index)] = true;
        m_pGrid->ThumbnailLoaded(index, QImage());
    }
}

void CDlgBrowserPane::OnThumbnailLoaded(int generation, int index, const QImage& image)
{
    if (generation != m_nGeneration || index < 0 || index >= int(m_done.size()))
        return;
    --m_nInFlight;
    m_done[std::size_t(index)] = true;
    m_decoding[std::size_t(index)] = false;
    m_pGrid->ThumbnailLoaded(index, image); // a file that failed stays an empty cell
    SubmitMore();
    if (!m_pGrid->IsLoading())
        UpdateProgress(); // the bar goes with the last one
    else if (!m_progressTick.isActive())
        m_progressTick.start();
}

void CDlgBrowserPane::UpdateProgress()
{
    const int n = m_pGrid->m_nLoaded, total = m_pGrid->m_nFiles;
    if (n < total && !m_pGrid->m_bPaused) {
        m_pPath->hide();
        m_pProgress->show();
        m_pProgress->ShowPercentText(true);
        m_pProgress->SetRange32(0, total);
        m_pProgress->SetPos(n);
        m_pProgress->SetWindowText(ThumbProgressText(n, total));
    } else {
        m_pProgress->SetPos(0);
        m_pProgress->hide();
        m_pPath->show();
    }
}

void CDlgBrowserPane::OnThumbOpen(int index)
{
    if (index < 0 || index >= m_pGrid->GetCount() || !m_openFile)
        return;
    m_openFile(JoinFolderPath(m_pGrid->m_folder, m_pGrid->m_names[index]));
}

CBrowserBar::CBrowserBar(QWidget* parent) : CSizingControlBarG(parent)
{
    m_pPane = new CDlgBrowserPane(this);
    setWidget(m_pPane);
    // Closed, the panel decodes nothing.
    connect(this, &QDockWidget::visibilityChanged, m_pPane, [this](bool visible) { m_pPane->SetLoadingActive(visible); });
    m_pPane->Tree()->InitRoot();
}

void CBrowserBar::resizeEvent(QResizeEvent* event)
{
    CSizingControlBarG::resizeEvent(event);
    // docked at the left or right edge: tree above the grid
    bool stacked = false;
    if (auto* frame = qobject_cast<QMainWindow*>(parentWidget()); frame && !isFloating()) {
        const Qt::DockWidgetArea area = frame->dockWidgetArea(this);
        stacked = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
    }
    if (stacked != m_pPane->IsStacked())
        m_pPane->SetStacked(stacked);
}

int CBrowserBar::ExpandedHeight() const { return theApp.m_settings.m_nThumbHeight + 72; }

void CBrowserBar::OnNcLButtonUp(int hitCode, QPoint pt)
{
    // An open browser collapses whatever its height: its first floating
    // height is not the one the cells give.
    if (hitCode == HT_COLLAPSE)
        CollapseOrExpand(m_bExpanded ? height() : ExpandedHeight());
    CSizingControlBarG::OnNcLButtonUp(hitCode, pt);
}

void CBrowserBar::RefreshFolders() { m_pPane->Tree()->RefreshSelected(); }
