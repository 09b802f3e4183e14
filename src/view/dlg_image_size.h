// The Image Size dialog: shows the image's resolution, size and memory,
// takes a new size in pixels or as a document size in centimetres (the
// ratio kept on request) and a resampling mode; OK records the history step
// and resizes the image.
#pragma once

#include <QDialog>

#include "controls/tip_ctrl.h"

class CPaintImage;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class CDlgImageSize : public QDialog {
    Q_OBJECT
public:
    explicit CDlgImageSize(CPaintImage* image, QWidget* parent = nullptr);

    void accept() override;

    // Size flag of a resampling list index (0 plain, 2 averaging, 4 bicubic).
    static unsigned SizeFlagFor(int index);

    int m_nCurWidth = 0;
    int m_nCurHeight = 0;
    int m_nXRes = 72;
    int m_nYRes = 72;
    int m_nBits = 24;
    int m_nCurMemory = 0;
    int m_nNewWidth = 0;
    int m_nNewHeight = 0;
    float m_fDocWidth = 0;
    float m_fDocHeight = 0;
    int m_nResample = 0;
    bool m_bKeepRatio = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Field { PixelWidth, PixelHeight, DocWidth, DocHeight };
    // Reads every field; one that does not parse shows the message and keeps its value.
    void ReadAll();
    // Writes every value into its field, except the one being typed in.
    void WriteAll(QLineEdit* skip);
    // typed: the user's own value, held to the limit (the current size is not).
    void OnFieldChanged(Field field, bool typed = true);
    void SetMemoryLabel(bool sameSize, bool widthSide);

    CPaintImage* m_pImage;
    CTipCtrl m_tip;
    QGroupBox* m_groupMemory = nullptr;
    QLineEdit* m_edit[4] = {};
    QComboBox* m_listResample = nullptr;
    QCheckBox* m_checkRatio = nullptr;
};
