// The Fill dialog: what to fill with, the blend mode and the opacity. It
// changes nothing itself; the view's fill command reads the answers. The
// opacity is remembered under "Fill"/"Opacity".
#pragma once

#include <QDialog>

#include "controls/tip_ctrl.h"

class CNumEdit;
class QComboBox;

class CDlgFill : public QDialog {
    Q_OBJECT
public:
    explicit CDlgFill(QWidget* parent = nullptr);

    void accept() override;

    int m_nOpacity = 100; // percent
    int m_nContents = 0;  // 0 foreground, 1 background, 2 black, 3 grey, 4 white
    int m_nMode = 0;      // blend mode 0..15

private:
    CTipCtrl m_tip;
    CNumEdit* m_editOpacity = nullptr;
    QComboBox* m_listContents = nullptr;
    QComboBox* m_listMode = nullptr;
};
