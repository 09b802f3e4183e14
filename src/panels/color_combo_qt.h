// A drop-down list of nine named colours and a custom entry; every entry is
// drawn as a framed swatch followed by its name, and carries its colour as
// item data.
#pragma once

#include <QComboBox>
#include <QString>

#include "platform/wintypes.h"

class QPainter;
class QStyleOptionViewItem;

class CColorCombo : public QComboBox {
public:
    explicit CColorCombo(QWidget* parent = nullptr);

    // The nine table entries, then the custom entry (white); selects entry 0.
    void InitColors();
    void AddColor(const QString& name, COLORREF color);
    // The selected entry's colour; CB_ERR (as a COLORREF) with no selection.
    COLORREF GetSelectedColor() const;
    COLORREF GetItemColor(int index) const;
    void SetItemColor(int index, COLORREF color);

    // Draws one entry into rect (also the closed box's face).
    void DrawItem(QPainter& p, const QRect& rect, int index, bool selected, bool focus, bool disabled) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Data exchange of a colour combo: saving reads the selected colour into
// color; loading does nothing (the owner selects the entry itself).
void DDX_ColorCombo(bool saveAndValidate, const CColorCombo& combo, COLORREF& color);
