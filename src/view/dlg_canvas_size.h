// The Canvas Size dialog: a new canvas width and height, each in its own
// unit, and the anchor the old picture keeps; OK records the history step
// and rebuilds the image on a canvas of the background colour.
#pragma once

#include <QDialog>
#include <QImage>

#include "controls/tip_ctrl.h"
#include "platform/wintypes.h"

class CPaintImage;
class CNumEdit;
class QComboBox;
class QGroupBox;
class QLabel;

// The anchor picture of index 0..35 (9 x group + cell), 61 x 61: a 3 x 3
// grid with the anchor cell white and arrows away from it along growing
// axes, towards it along shrinking ones.
QImage CanvasAnchorPicture(int index);

class CDlgCanvasSize : public QDialog {
    Q_OBJECT
public:
    CDlgCanvasSize(CPaintImage* image, COLORREF background, QWidget* parent = nullptr);

    void accept() override;

    int m_nCurWidth = 0;
    int m_nCurHeight = 0;
    int m_nBits = 24;
    int m_nNewWidth = 0;
    int m_nNewHeight = 0;
    int m_nWidthUnit = 0;
    int m_nHeightUnit = 0;
    int m_nPicture = 4;

    // The anchor cell under a client point, or -1.
    static int CellAt(QPoint p);

private:
    class CAnchorGrid;
    // The anchor cell chosen (-1: none, the anchor stays).
    void ChooseCell(int cell);
    void ComputeNewSize();
    void OnEditChanged();
    void OnUnitChanged(bool widthAxis);
    QString CurrentSizeText(bool widthAxis) const;

    CPaintImage* m_pImage;
    COLORREF m_crBackground;
    CTipCtrl m_tip;
    QGroupBox* m_groupCurrent = nullptr;
    QGroupBox* m_groupNew = nullptr;
    QLabel* m_labelWidth = nullptr;
    QLabel* m_labelHeight = nullptr;
    CNumEdit* m_editWidth = nullptr;
    CNumEdit* m_editHeight = nullptr;
    QComboBox* m_listWidthUnit = nullptr;
    QComboBox* m_listHeightUnit = nullptr;
    QWidget* m_pAnchorGrid = nullptr;
};
