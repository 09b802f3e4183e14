// The two dialogs of the colour-mode commands: the indexed-colour options
// (palette and dithering for 16 and 256 colours) and the read-only palette.
#pragma once

#include <cstdint>
#include <vector>

#include <QDialog>

#include "platform/wintypes.h"

class CKeyArea;
class QComboBox;
class QRadioButton;

class CDlgIndexColor : public QDialog {
    Q_OBJECT
public:
    // bits: 4 or 8; the web palette is offered for 8 only.
    explicit CDlgIndexColor(int bits, QWidget* parent = nullptr);

    // Dither flag of a list index (the list shows "Clustered" before "Ordered").
    static std::uint32_t DitherFlagFor(int index);

    std::uint32_t m_dwDither = 0x10000;
    int m_nPalette = 0;
    std::uint32_t m_dwPalette = 2;
    int m_nBits = 8;

private:
    QComboBox* m_listDither = nullptr;
    QRadioButton* m_radio[3] = {};
};

class CDlgPalette : public QDialog {
    Q_OBJECT
public:
    // colors: count entries of red, green, blue.
    CDlgPalette(const std::vector<BYTE>& colors, unsigned count, QWidget* parent = nullptr);

    // The cell index under a client point, or -1 in a gap or past the last full row.
    int CellAt(QPoint p) const;
    int m_nSelected = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect CellRect(int index) const;
    std::vector<BYTE> m_colors;
    unsigned m_nCount = 0;
    CKeyArea* m_pCellKeys = nullptr;
};
