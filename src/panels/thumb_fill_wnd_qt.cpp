/*
 * Provides a scrolling thumbnail grid, the reading of picture files for it, and a texture page
 * built on both. The grid lays itself out from names and images its owner fills in, and reports
 * left clicks with the selected index. File reads run as jobs given to ReadUserFile, which put
 * their results in a shared block that the caller looks at only when the call returns true. The
 * page fills its grid from a folder, loads the first texture, and on a click puts the chosen one
 * into the library before emitting textureChosen.
 */
#include "panels/thumb_fill_wnd_qt.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <sys/stat.h>

#include <memory>

#include "models/brush_library.h"
#include "platform/bitmap.h"
#include "platform/bitmap_qt.h"
#include "platform/codecs.h"
#include "platform/message_sink.h"
#include "platform/parallel_rows.h"
#include "platform/string_table.h"
#include "platform/user_file_reads_qt.h"
#include "platform/user_path_qt.h"
#include "platform/wintypes_qt.h"
#include "string_ids.h"

CThumbFillWnd::CThumbFillWnd(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::Box);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void CThumbFillWnd::SetImageSize(int cx, int cy)
{
    m_geometry.image = CSize(cx, cy);
    // The pitch comes from m_geometry, so the image size has to be stored first; one scroll step
    // is then one row of cells.
    verticalScrollBar()->setSingleStep(m_geometry.Pitch().cy);
    viewport()->update();
}

bool CThumbFillWnd::AddItem(const QString& name)
{
    // Adds the name only. The owner pushes the matching image onto m_imageList itself, and entry i
    // of both lists must belong to the same file.
    m_arrNames.push_back(name);
    viewport()->update();
    return true;
}

void CThumbFillWnd::Clear()
{
    // m_nSelected stays as it was; whoever refills the grid resets it.
    m_arrNames.clear();
    m_imageList.clear();
    viewport()->update();
}

void CThumbFillWnd::UpdateScrollSizes()
{
    const CSize pitch = m_geometry.Pitch();
    m_geometry.columns = ThumbGridGeometry::ColumnsFor(viewport()->width(), pitch);
    // Rounds up so that a partly filled last row counts: 13 items in 5 columns give (13 + 4) / 5 =
    // 3 rows. The column count must be at least 1.
    const int rows = (GetCount() + m_geometry.columns - 1) / m_geometry.columns;
    verticalScrollBar()->setPageStep(std::max(int(pitch.cy), viewport()->height()));
    verticalScrollBar()->setRange(0, std::max(0, rows * int(pitch.cy) - viewport()->height()));
}

void CThumbFillWnd::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollSizes();
}

void CThumbFillWnd::paintEvent(QPaintEvent*)
{
    // AddItem and Clear only ask for a repaint, so the columns and scroll range are brought up to
    // date here, before anything is placed by them.
    UpdateScrollSizes();
    QPainter p(viewport());
    const QPalette pal = palette();
    p.fillRect(viewport()->rect(), pal.color(QPalette::Button));
    // From here on drawing uses content coordinates, the same ones mousePressEvent gets by adding
    // the scroll position before its hit test.
    p.translate(0, -verticalScrollBar()->value());
    const CSize img = m_geometry.image;
    for (int i = 0; i < GetCount(); ++i) {
        const CPoint o = m_geometry.ImageOrigin(i);
        // a sunken double frame around the image box
        const QRect outer(o.x - 2, o.y - 2, img.cx + 4, img.cy + 4);
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(outer.topLeft(), outer.topRight());
        p.drawLine(outer.topLeft(), outer.bottomLeft());
        p.setPen(pal.color(QPalette::Shadow));
        p.drawLine(outer.bottomLeft(), outer.bottomRight());
        p.drawLine(outer.topRight(), outer.bottomRight());
        if (i < m_imageList.size())
            p.drawImage(ToQPoint(o), m_imageList[i]);
    }
    // The selection can be 0 while the grid is empty, so it is checked against the count before a
    // frame is drawn.
    if (m_nSelected >= 0 && m_nSelected < GetCount()) {
        const CRect f = m_geometry.SelectionFrame(m_nSelected);
        p.setPen(QPen(QColor(255, 0, 0), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(ToQRect(f));
    }
}

void CThumbFillWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    UpdateScrollSizes(); // columns for the current width
    const QPoint pt = event->position().toPoint();
    const int hit = m_geometry.HitTest(CPoint(pt.x(), pt.y() + verticalScrollBar()->value()), GetCount());
    if (hit >= 0) {
        m_nSelected = hit;
        viewport()->update();
    }
    setFocus();
    // Emitted even when the click hit no cell, with the selection unchanged. In an empty grid that
    // index names no item, so receivers must check its range.
    emit itemClicked(m_nSelected);
}

QImage MakeFitThumbnail(const QString& path, const QColor& face)
{
    Bitmap bmp;
    // An unreadable file yields a null image, which each caller handles its own way: the mixer's
    // page shows a plain cell, CTextureWnd leaves the file out.
    if (LoadBitmapFile(UserPathBytes(path), bmp, nullptr, 24) != BITMAP_SUCCESS || !bmp.IsAllocated())
        return {};
    QImage cell(34, 34, QImage::Format_RGB32);
    // The fitted picture need not cover the whole cell, so the remainder shows the face colour.
    cell.fill(face);
    const CRect r = ThumbFitRect(bmp.GetWidth(), bmp.GetHeight());
    QPainter p(&cell);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(ToQRect(r), BitmapImageView(bmp));
    return cell;
}

std::vector<std::pair<QString, QImage>> ReadTextureThumbnails(const QString& folder, const QColor& face,
                                                               bool* folderFound)
{
    // The colour is captured by value, so the job holds no reference to the caller's argument.
    return ReadTextureThumbnails(
        folder, [face](const QString& path) { return MakeFitThumbnail(path, face); }, folderFound);
}

std::vector<std::pair<QString, QImage>> ReadTextureThumbnails(const QString& folder,
                                                               std::function<QImage(const QString&)> thumbnail,
                                                               bool* folderFound)
{
    struct Read {
        std::vector<std::pair<QString, QImage>> thumbs;
        bool found = false;
    };
    // The job and this function share ownership of the block, so it stays valid for whichever of
    // them lets go last.
    auto read = std::make_shared<Read>();
    if (!ReadUserFile([read, dir = UserPathBytes(folder), thumbnail = std::move(thumbnail)] {
            struct stat st;
            // The folder test is itself file access, so it runs inside the job too. An empty path
            // counts as not found.
            read->found = !dir.empty() && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            if (!read->found)
                return;
            for (const std::string& path : ListImageFiles(dir, {"bmp", "jpg", "tif"})) {
                // Checked before each file, so a cancelled job stops without decoding the rest of
                // the folder.
                if (CancelScope::Cancelled())
                    return;
                const QString name = UserPathFromBytes(path);
                read->thumbs.emplace_back(name, thumbnail(name));
            }
        }))
        return {};
    // Written only after a completed read; when ReadUserFile returns false the caller's initial
    // value stands.
    if (folderFound)
        *folderFound = read->found;
    // The explicit move is needed because a member reached through a pointer would otherwise be
    // copied, images and all.
    return std::move(read->thumbs);
}

bool ReadTexture(const QString& path, Bitmap& out)
{
    struct Read {
        Bitmap bmp;
        // Starts as an error, so a result that the load never set cannot pass for success.
        int rc = BITMAP_ERROR_NO_MEMORY;
    };
    auto read = std::make_shared<Read>();
    if (!ReadUserFile([read, file = UserPathBytes(path)] { read->rc = LoadBitmapFile(file, read->bmp, nullptr, 24); }))
        return false;
    if (read->rc != BITMAP_SUCCESS || !read->bmp.IsAllocated())
        return false;
    // The output is replaced only once every check has passed, so on failure the caller's bitmap
    // is unchanged.
    out = std::move(read->bmp);
    return true;
}

CTextureWnd::CTextureWnd(BrushLibrary& library, QWidget* parent) : QWidget(parent), m_library(library)
{
    setFixedSize(190, 125);
    m_pGrid = new CThumbFillWnd(this);
    m_pGrid->setGeometry(0, 0, 188, 123);
    m_pGrid->SetImageSize(34, 34);
    connect(m_pGrid, &CThumbFillWnd::itemClicked, this, &CTextureWnd::OnTextureChosen);
}

bool CTextureWnd::FillTextureList(const QString& folder)
{
    m_pGrid->Clear();
    // (A read the user gave up lists nothing and is not said as missing.)
    bool found = true;
    // found starts as true and stays so when the read is given up, which is why that case skips
    // the message box below and ends as an empty grid.
    auto thumbs = ReadTextureThumbnails(folder, palette().color(QPalette::Button), &found);
    m_bHasTextures = found;
    if (!m_bHasTextures) {
        AfxMessageBox(LoadStringRes(IDS_TEXTURE_FILE_MISSING), MB_OK | MB_ICONERROR);
        return false;
    }
    for (auto& [name, thumb] : thumbs) {
        if (thumb.isNull())
            continue; // an unreadable file is not listed
        m_pGrid->AddItem(name);
        m_pGrid->m_imageList.push_back(std::move(thumb));
    }
    m_pGrid->m_nSelected = 0;
    // The outcome of this load is ignored and textureChosen is not emitted: a true result tells
    // that the folder was not found missing, not that a texture is ready.
    if (m_pGrid->GetCount() > 0)
        LoadTexture(0);
    return true;
}

bool CTextureWnd::LoadTexture(int index)
{
    if (index < 0 || index >= m_pGrid->GetCount())
        return false;
    Bitmap bmp;
    if (!ReadTexture(m_pGrid->m_arrNames[index], bmp))
        return false;
    auto texture = TextureFromBitmap(bmp);
    if (!texture)
        return false;
    // The texture and its size are replaced together, after reading and conversion have both
    // succeeded, so the library never pairs new pixels with old dimensions.
    m_library.m_pTexture = std::move(texture);
    m_library.m_nTextureWidth = bmp.GetWidth();
    m_library.m_nTextureHeight = bmp.GetHeight();
    m_imgTexture = BitmapToImage(bmp);
    return true;
}

void CTextureWnd::OnTextureChosen()
{
    // The signal follows the library update, so a receiver already finds the new texture there; a
    // failed load keeps the old one and stays silent.
    if (LoadTexture(m_pGrid->m_nSelected))
        emit textureChosen();
}

int CTextureWnd::OnKeyDown(UINT key, UINT, UINT)
{
    return key == 0x0D ? POPUP_CLOSE : POPUP_CONTINUE; // Enter closes
}
