// A scrolling grid of equal thumbnail cells (the brush texture picker and
// the colour mixer's texture page), and the brush texture picker itself.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QAbstractScrollArea>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QWidget>

#include "controls/popup.h"
#include "models/thumb_grid.h"

class Bitmap;

class BrushLibrary;

class CThumbFillWnd : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CThumbFillWnd(QWidget* parent = nullptr);

    void SetImageSize(int cx, int cy);
    // Appends an item; the owner appends its thumbnail to m_imageList.
    bool AddItem(const QString& name);
    void Clear();
    int GetCount() const { return int(m_arrNames.size()); }

    QList<QImage> m_imageList;
    QStringList m_arrNames;
    int m_nSelected = 0;
    ThumbGridGeometry m_geometry;

signals:
    // After every left press: the selection (changed on a hit, kept otherwise).
    void itemClicked(int selected);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void UpdateScrollSizes();
};

// The 34 x 34 thumbnail of an image file (button face around it), or a null
// image when the file cannot be read.
QImage MakeFitThumbnail(const QString& path, const QColor& face);

// The image files of a texture folder and their thumbnails (null for a file
// that cannot be read), read off the window's thread (ReadUserFile); empty
// when the user gave the read up. folderFound (may be null) is set to
// whether the folder is there, unless the read was given up.
std::vector<std::pair<QString, QImage>> ReadTextureThumbnails(const QString& folder, const QColor& face,
                                                               bool* folderFound = nullptr);
// The same with each thumbnail made by thumbnail(path), on that thread.
std::vector<std::pair<QString, QImage>> ReadTextureThumbnails(const QString& folder,
                                                               std::function<QImage(const QString&)> thumbnail,
                                                               bool* folderFound = nullptr);
// A texture file read off the window's thread as 24 bits; false when it could
// not be read or the user gave the read up.
bool ReadTexture(const QString& path, Bitmap& out);

// The brush texture picker: lists the images of a folder, and a choice
// becomes the library's texture (its red channel).
class CTextureWnd : public QWidget, public CPopupClient {
    Q_OBJECT
public:
    CTextureWnd(BrushLibrary& library, QWidget* parent = nullptr);

    // Lists folder's bmp, jpg and tif files and loads the first as the
    // texture. False (and the message once) when the folder is missing.
    bool FillTextureList(const QString& folder);
    // Loads item index as the texture; a file that cannot be read keeps the old one.
    bool LoadTexture(int index);
    CThumbFillWnd* Grid() const { return m_pGrid; }
    bool m_bHasTextures = false;
    // The chosen image as loaded (the page's texture picture).
    QImage m_imgTexture;

    // CPopupClient
    bool OnInit() override { return true; }
    void OnShow() override { setFocus(); }
    void OnHide(bool) override {}
    int OnKeyDown(UINT key, UINT, UINT) override;
    int OnLButtonDown(UINT, QPoint) override { return POPUP_CONTINUE; }
    int OnLButtonUp(UINT, QPoint) override { return POPUP_CONTINUE; }
    CPopupClient* GetClientForWindow(QWidget*) override { return nullptr; }

signals:
    void textureChosen();

private:
    void OnTextureChosen();
    BrushLibrary& m_library;
    CThumbFillWnd* m_pGrid = nullptr;
};
