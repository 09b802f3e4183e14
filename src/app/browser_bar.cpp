#include "app/browser_bar.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QSplitter>
#include <QThreadPool>
#include <QVBoxLayout>

#include "app/browser_logic.h"
#include "app/doc_manager.h"
#include "app/paint_app.h"
#include "app/thumb_view_wnd.h"
#include "platform/bitmap.h"
#include "platform/bitmap_qt.h"
#include "platform/codecs.h"
#include "platform/fonts_qt.h"
#include "platform/profile.h"
#include "platform/string_table_qt.h"

CShellTreeCtrl::CShellTreeCtrl(QWidget* parent) : QTreeView(parent)
{
    m_pModel = new QFileSystemModel(this);
    m_pModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot); // hidden folders are left out
    setModel(m_pModel);
    for (int c = 1; c < m_pModel->columnCount(); ++c)
        hideColumn(c);
    header()->hide();
}

void CShellTreeCtrl::InitRoot(const QString& start)
{
    m_pModel->setRootPath(QDir::rootPath());
    const QString home = start.isEmpty() ? QDir::homePath() : start;
    const QModelIndex idx = m_pModel->index(home);
    if (idx.isValid()) {
        expand(idx);
        scrollTo(idx);
        setCurrentIndex(idx);
    }
}

QString CShellTreeCtrl::GetItemPath(const QModelIndex& index) const
{
    return index.isValid() ? m_pModel->filePath(index) : QString();
}

bool CShellTreeCtrl::GetSelectedPath(QString& path) const
{
    path = GetItemPath(currentIndex());
    return !path.isEmpty();
}

void CShellTreeCtrl::RefreshItem()
{
    const QModelIndex idx = currentIndex();
    if (!idx.isValid())
        return;
    // the model watches opened folders; re-reading one means reopening it
    const QString path = m_pModel->filePath(idx);
    collapse(idx);
    m_pModel->setRootPath(QString());
    m_pModel->setRootPath(QDir::rootPath());
    const QModelIndex again = m_pModel->index(path);
    setCurrentIndex(again);
    expand(again);
}

CPercentProgressCtrl::CPercentProgressCtrl(QWidget* parent) : QProgressBar(parent)
{
    setAlignment(Qt::AlignCenter);
    setTextVisible(true);
}

QImage LoadThumbnailImage(const QString& path, int box)
{
    // Qt's readers can decode a reduced JPEG straight away; the rest go through our codecs.
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (reader.canRead()) {
        const QSize full = reader.size();
        if (full.isValid()) {
            reader.setScaledSize(ThumbnailSize(full.width(), full.height(), box));
            QImage img = reader.read();
            if (!img.isNull())
                return img.convertToFormat(QImage::Format_RGB32);
        }
    }
    Bitmap bmp;
    if (LoadBitmapFile(path.toStdString(), bmp, nullptr, 24) != BITMAP_SUCCESS || !bmp.IsAllocated())
        return {};
    const QSize size = ThumbnailSize(bmp.GetWidth(), bmp.GetHeight(), box);
    return BitmapToImage(bmp).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

CDlgBrowserPane::CDlgBrowserPane(QWidget* parent) : QWidget(parent), m_current(std::make_shared<std::atomic<int>>(0))
{
    setFont(MakeWindowsFont(LoadQString(10011), 12));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_pSplitter = new QSplitter(Qt::Horizontal, this);
    m_pTree = new CShellTreeCtrl(m_pSplitter);
    m_pTree->setObjectName(QStringLiteral("1331"));
    m_pGrid = new CThumbViewWnd(m_pSplitter);
    m_pGrid->setObjectName(QStringLiteral("1334"));
    m_pSplitter->addWidget(m_pTree);
    m_pSplitter->addWidget(m_pGrid);
    m_pSplitter->setStretchFactor(1, 1);
    m_pSplitter->setSizes({180, 400});
    layout->addWidget(m_pSplitter, 1);

    // the path strip, covered by the progress bar while thumbnails load
    auto* strip = new QWidget(this);
    strip->setFixedHeight(19);
    m_pPath = new QLabel(strip);
    m_pPath->setObjectName(QStringLiteral("1336"));
    m_pPath->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_pProgress = new CPercentProgressCtrl(strip);
    m_pProgress->setObjectName(QStringLiteral("1335"));
    m_pProgress->hide();
    auto* stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->addWidget(m_pPath);
    stripLayout->addWidget(m_pProgress);
    layout->addWidget(strip);

    Profile& profile = AppProfile();
    m_pPath->setText(QString::fromStdString(profile.GetProfileString("Browser", "Path", "  ")));
    m_pGrid->SetCellSize(profile.GetProfileInt("Preference", "ThumbBtn Width", 72),
                         profile.GetProfileInt("Preference", "ThumbBtn Height", 72));

    connect(m_pGrid, &CThumbViewWnd::openRequested, this, &CDlgBrowserPane::OnThumbOpen);
    connect(m_pGrid, &CThumbViewWnd::scrollStarted, this, [this] {
        m_pGrid->m_bPaused = true;
        UpdateProgress();
    });
    connect(m_pGrid, &CThumbViewWnd::scrollEnded, this, [this] {
        m_pGrid->m_bPaused = false;
        SubmitMore();
    });
    m_openFile = [](const QString& path) {
        theApp.m_bImageSupplied = TRUE;
        theApp.m_pDocManager->OpenDocumentFile(path);
        theApp.m_bImageSupplied = FALSE;
    };
    connect(m_pTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CDlgBrowserPane::OnFolderSelChanged);
}

CDlgBrowserPane::~CDlgBrowserPane()
{
    m_current->store(-1); // workers still running drop their results
}

void CDlgBrowserPane::SetStacked(bool stacked)
{
    m_bStacked = stacked;
    m_pSplitter->setOrientation(stacked ? Qt::Vertical : Qt::Horizontal);
    if (stacked)
        m_pSplitter->setSizes({150, std::max(50, height() - 150)});
}

void CDlgBrowserPane::OnFolderSelChanged()
{
    QString path;
    if (!m_pTree->GetSelectedPath(path))
        return;
    LoadFolder(path);
    m_pPath->setText(path);
}

bool CDlgBrowserPane::LoadFolder(const QString& folder)
{
    // no change of the current directory: everything by absolute path
    const QDir dir(folder);
    m_pGrid->Clear();
    m_current->store(++m_nGeneration);
    m_nSubmitted = 0;
    m_nInFlight = 0;
    if (!dir.exists() || !dir.isReadable()) {
        UpdateProgress();
        return false;
    }
    m_pGrid->m_folder = dir.absolutePath();
    const QStringList names = dir.entryList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names)
        if (IsBrowsableImage(name, &WmfHeaderOk, dir.filePath(name)))
            m_pGrid->AddFile(name);
    m_pGrid->m_nFiles = m_pGrid->GetCount();
    m_pGrid->viewport()->update();
    SubmitMore();
    UpdateProgress();
    return true;
}

void CDlgBrowserPane::SubmitMore()
{
    const int limit = std::max(2, QThreadPool::globalInstance()->maxThreadCount());
    while (!m_pGrid->m_bPaused && m_nInFlight < limit && m_nSubmitted < m_pGrid->m_nFiles) {
        const int index = m_nSubmitted++;
        ++m_nInFlight;
        const QString path = JoinFolderPath(m_pGrid->m_folder, m_pGrid->m_names[index]);
        const int generation = m_nGeneration;
        auto current = m_current;
        QPointer<CDlgBrowserPane> self(this);
        QThreadPool::globalInstance()->start([self, current, generation, index, path] {
            if (current->load() != generation)
                return; // another folder was chosen meanwhile
            QImage img = LoadThumbnailImage(path);
            if (current->load() != generation)
                return;
            QMetaObject::invokeMethod(
                qApp,
                [self, generation, index, img = std::move(img)] {
                    if (self)
                        self->OnThumbnailLoaded(generation, index, img);
                },
                Qt::QueuedConnection);
        });
    }
}

void CDlgBrowserPane::OnThumbnailLoaded(int generation, int index, const QImage& image)
{
    if (generation != m_nGeneration)
        return;
    --m_nInFlight;
    if (index >= 0 && index < m_pGrid->m_thumbs.size())
        m_pGrid->m_thumbs[index] = image; // a file that failed stays an empty cell
    ++m_pGrid->m_nLoaded;
    m_pGrid->viewport()->update();
    UpdateProgress();
    SubmitMore();
}

void CDlgBrowserPane::UpdateProgress()
{
    const int n = m_pGrid->m_nLoaded, total = m_pGrid->m_nFiles;
    if (n < total && !m_pGrid->m_bPaused) {
        m_pPath->hide();
        m_pProgress->show();
        m_pProgress->setRange(0, total);
        m_pProgress->setValue(n);
        m_pProgress->setFormat(ThumbProgressText(n, total));
    } else {
        m_pProgress->setValue(0);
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

void CBrowserBar::RefreshFolders() { m_pPane->Tree()->RefreshItem(); }
