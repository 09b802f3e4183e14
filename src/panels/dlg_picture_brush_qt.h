// The picture-brush page of the brush box: a grid of the pictures found in
// "BrushPicture" and the brush size (10..200) they are scaled to. The
// chosen picture and its scaled frames go to ThePictureBrush(), which the
// photo brush reads.
#pragma once

#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QImage>
#include <QWidget>

#include "controls/tip_ctrl.h"
#include "models/picture_brush.h"

class QLabel;
class QLineEdit;
class CImageSlider;

// The scrolling grid of 35 x 35 cells with 30 x 30 thumbnails.
class CPictureWnd : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CPictureWnd(QWidget* parent = nullptr);

    void SetPictures(std::vector<PictureBrush> pictures);
    const std::vector<PictureBrush>& Pictures() const { return m_pictures; }
    // The cell under a viewport point, or -1.
    int IndexAt(QPoint point) const;
    // Columns from the width: at least 1.
    void OnInitialUpdate();

    static constexpr int kCell = 35;
    int m_nSelected = 0;
    int m_nColumns = 1;

signals:
    // A picture was chosen (a click), or the selection is announced again (every repaint).
    void pictureChosen(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateScrollSizes();
    std::vector<PictureBrush> m_pictures;
    std::vector<QImage> m_thumbs;
};

class CDlgPictureBrush : public QWidget {
    Q_OBJECT
public:
    explicit CDlgPictureBrush(QWidget* parent = nullptr);
    ~CDlgPictureBrush() override;

    // Reads the folder's pictures into the grid and chooses the first.
    void LoadPictures(const std::string& folder);
    void OnPictureChosen(int index);
    // The chosen picture scaled to the brush size.
    void RescalePicture();
    // One pending rescale at most: a new request replaces it.
    void ScheduleRescale(int milliseconds);
    bool IsRescalePending() const { return m_rescale.isActive(); }

    void OnSizeEditChange();
    void OnSizeEditKillFocus();
    void OnHScroll(int position);

    CPictureWnd* m_pPictureWnd = nullptr;
    QLineEdit* m_pSizeEdit = nullptr;
    CImageSlider* m_pSlider = nullptr;
    QLabel* m_pLabel = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetSizeText(int size);
    QBasicTimer m_rescale;
    CTipCtrl m_tip;
    bool m_bSettingText = false;
};
