/*
 * Builds the brush box as a stack of two pages, the brush library and the pictures, and switches
 * between them. Init makes both pages before anything is loaded into them. The shown page also
 * decides the height that the collapse button returns to.
 */
#include "panels/brush_bar_qt.h"

#include <QStackedWidget>

#include "models/brush_library.h"
#include "panels/dlg_brush_library_qt.h"
#include "panels/dlg_picture_brush_qt.h"
#include "platform/data_paths.h"
#include "platform/fonts_qt.h"
#include "platform/string_table_qt.h"
#include "platform/user_path_qt.h"
#include "string_ids.h"

int BrushBoxCollapseHeight(bool libraryShown, int currentHeight, bool* expanded)
{
    return CSizingControlBarG::CollapseHeight(BrushBoxNaturalHeight(libraryShown), currentHeight, expanded);
}

CBrushBar::CBrushBar(QWidget* parent) : CSizingControlBarG(parent)
{
    // Init must come first: it creates the pages that the loading below dereferences.
    Init(TheBrushLibrary());
    // The brush box makes its library at once, so the dab exists before the
    // first stroke. Without a program folder (tests) there is nothing to load.
    if (!DataRootDir().empty()) {
        StartUp(UserPathFromBytes(DataPath("Brushes")), UserPathFromBytes(DataPath("BrushTexture")));
        m_pPictures->LoadPictures(DataPath("BrushPicture"));
    } else
        m_pLibrary->EnsureDab();
}

CBrushBar::CBrushBar(BrushLibrary& library, QWidget* parent) : CSizingControlBarG(parent) { Init(library); }

void CBrushBar::Init(BrushLibrary& library)
{
    m_font = MakeWindowsFont(LoadQString(IDS_UI_FONT_FACE), 12);
    auto* pages = new QStackedWidget(this);
    m_pLibrary = new CDlgBrushLibrary(library, pages);
    m_pPictures = new CDlgPictureBrush(pages);
    pages->addWidget(m_pLibrary);
    pages->addWidget(m_pPictures);
    pages->setCurrentWidget(m_pPictures); // the picture page first, as the box starts
    setWidget(pages);
}

void CBrushBar::StartUp(const QString& brushFolder, const QString& textureFolder)
{
    m_pLibrary->StartUp(brushFolder, textureFolder);
}

void CBrushBar::ShowLibraryPage(bool library)
{
    // The stack is not kept in a member but found again through widget(), so a call without one
    // does nothing.
    if (auto* pages = qobject_cast<QStackedWidget*>(widget()))
        pages->setCurrentWidget(library ? static_cast<QWidget*>(m_pLibrary) : static_cast<QWidget*>(m_pPictures));
}

bool CBrushBar::IsLibraryShown() const
{
    auto* pages = qobject_cast<QStackedWidget*>(widget());
    // Compares with the page really on top, so there is no separate flag to keep in step.
    return pages && pages->currentWidget() == m_pLibrary;
}

void CBrushBar::OnNcLButtonUp(int hitCode, QPoint pt)
{
    // The height is looked up at the click, because it differs by page: 173 for the library, 162
    // for the pictures.
    if (hitCode == HT_COLLAPSE)
        CollapseOrExpand(BrushBoxNaturalHeight(IsLibraryShown()));
    CSizingControlBarG::OnNcLButtonUp(hitCode, pt);
}
