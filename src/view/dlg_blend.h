// The Image Composite dialog: the active image and a second image from a
// file (at first a copy of the first) are joined side by side. The user
// drags the join marker inside the second preview to choose the overlap and
// the row that lines up with the first image's middle; OK computes the
// joined picture, which the caller opens as a new document.
#pragma once

#include <functional>
#include <vector>

#include <QDialog>
#include <QString>

#include "controls/tip_ctrl.h"
#include "image/image_commands.h"
#include "platform/bitmap.h"

class CImageSlider;
class CKeyArea;
class CNumEdit;
class CPaintImage;
class QLineEdit;

class CDlgBlend : public QDialog {
    Q_OBJECT
public:
    explicit CDlgBlend(CPaintImage* image, QWidget* parent = nullptr);

    void accept() override;

    // Asks for the second file; the caller installs the program's open dialog.
    std::function<QString()> promptPath;
    // Loads path as the second image; false (after the message) keeps the old one.
    bool LoadSecondImage(const QString& path);
    // Moves the join point (client coordinates, kept inside the second preview).
    void SetJoinPoint(QPoint p);
    QPoint JoinPoint() const { return m_ptJoin; }
    QRect SecondPreview() const;

    int m_nOpacity = 100;
    QString m_strPath;
    // The result after OK: m_result.width x m_result.height, rows of red, green, blue.
    imagecmd::CompositeResult m_result;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnBrowse();
    void PlaceSecond();

    Bitmap m_bmpFirst;
    Bitmap m_bmpSecond;
    std::vector<BYTE> m_first, m_second; // red-green-blue rows
    imagecmd::PreviewPlace m_place1, m_place2;
    QPoint m_ptJoin;
    bool m_bDragging = false;
    CTipCtrl m_tip;
    CNumEdit* m_editOpacity = nullptr;
    CImageSlider* m_slider = nullptr;
    QLineEdit* m_editPath = nullptr;
    CKeyArea* m_pJoinKeys = nullptr;
};
