/*
 * Joins a thumbnail grid to the colour mixer. A click in the grid reads the chosen file again, not
 * its thumbnail, into m_bmpTexture, which is then assigned to the mixer's pattern before
 * LoadPatternPixels is called. Filling the list only preloads the first texture into the page and
 * leaves the mixer alone.
 */
#include "panels/texture_picker_qt.h"

#include <QPainter>

#include "panels/color_mixer_qt.h"
#include "panels/thumb_fill_wnd_qt.h"
#include "models/thumb_grid.h"
#include "platform/codecs.h"

CDlgTextures::CDlgTextures(CDlgColorMixer* mixer, QWidget* parent) : QWidget(parent), m_pMixer(mixer)
{
    hide();
    m_pGrid = new CThumbFillWnd(this);
    m_pGrid->setGeometry(0, 0, 185, 120);
    m_pGrid->SetImageSize(34, 34);
    connect(m_pGrid, &CThumbFillWnd::itemClicked, this, [this] { OnTextureSelected(); });
    resize(190, 125);
}

void CDlgTextures::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_pGrid->setGeometry(0, 0, std::max(1, width() - 2), std::max(1, height() - 2));
}

void CDlgTextures::FillTextureList(const QString& folder)
{
    m_pGrid->Clear();
    m_pGrid->m_nSelected = 0;
    const QColor face = palette().color(QPalette::Button);
    for (auto& [name, thumb] : ReadTextureThumbnails(folder, face)) {
        // Skipping the image while keeping the name would shift the later thumbnails, because the
        // grid pairs names and images by index.
        if (thumb.isNull()) { // listed all the same, as a plain cell
            thumb = QImage(34, 34, QImage::Format_RGB32);
            thumb.fill(face);
        }
        m_pGrid->AddItem(name);
        m_pGrid->m_imageList.push_back(thumb);
    }
    // Freed first because a failed ReadTexture leaves its output untouched, and the previous
    // folder's texture would otherwise remain.
    m_bmpTexture.Free();
    if (m_pGrid->GetCount() > 0)
        ReadTexture(m_pGrid->m_arrNames[0], m_bmpTexture);
}

bool CDlgTextures::OnTextureSelected()
{
    const int sel = m_pGrid->m_nSelected;
    if (sel < 0 || sel >= m_pGrid->GetCount())
        return false;
    Bitmap loaded;
    if (!ReadTexture(m_pGrid->m_arrNames[sel], loaded))
        return false;
    // Reached only after a successful read, so a failed one keeps the earlier texture. Without a
    // mixer the page still holds the new one.
    m_bmpTexture = std::move(loaded);
    if (m_pMixer) {
        m_pMixer->m_bmpPattern = m_bmpTexture;
        m_pMixer->LoadPatternPixels();
    }
    return true;
}

bool CDlgTextures::OnInit()
{
    // The pop-up shows the page with a border.
    return true;
}
