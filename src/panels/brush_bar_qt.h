// The brush box docking panel (bar id 5003): the brush library page and the
// picture-brush page, one shown at a time.
#pragma once

#include <QFont>

#include "controls/sizing_control_bar.h"

class BrushLibrary;
class CDlgBrushLibrary;
class CDlgPictureBrush;

// The shown page's natural height: 173 for the library, where its gallery
// shows two whole rows of tips under the page's controls, and 162 for the
// pictures. The library's is the box's first height.
constexpr int BrushBoxNaturalHeight(bool libraryShown) { return libraryShown ? 173 : 162; }
// The collapse button's rule: the natural height alternates with the caption
// alone (24). Returns the height to toggle to and sets *expanded to the new flag.
int BrushBoxCollapseHeight(bool libraryShown, int currentHeight, bool* expanded);

class CBrushBar : public CSizingControlBarG {
public:
    // Without data folders (tests) the pages start empty; StartUp loads them.
    explicit CBrushBar(QWidget* parent = nullptr);
    CBrushBar(BrushLibrary& library, QWidget* parent);

    void StartUp(const QString& brushFolder, const QString& textureFolder);
    // The page the current painting tool uses.
    void ShowLibraryPage(bool library);
    bool IsLibraryShown() const;

    void OnNcLButtonUp(int hitCode, QPoint pt) override;

    QFont m_font;
    CDlgBrushLibrary* m_pLibrary = nullptr;
    CDlgPictureBrush* m_pPictures = nullptr;

private:
    void Init(BrushLibrary& library);
};
