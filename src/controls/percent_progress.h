// A progress bar that paints itself: the filled part and the rest in two
// colours, with a centred text drawn in the other part's colour on each side.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "platform/wintypes.h"

// The filled width of a bar width pixels wide: trunc(width * ratio), kept
// within the bar when the position lies outside the range; 0 for an empty range.
int ProgressFilledWidth(int pos, int lower, int upper, int width);
// The text over the bar: the set text, or the percentage trunc(ratio * 100).
QString ProgressLabel(const QString& text, int pos, int lower, int upper);

class CPercentProgressCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr COLORREF kDefault = 0xFF000000; // CLR_DEFAULT: the system colours

    explicit CPercentProgressCtrl(QWidget* parent = nullptr);

    // The bounds as two unsigned 16-bit words, as the old range message took them.
    void SetRange(int lower, int upper);
    void SetRange32(int lower, int upper);
    int GetRange(bool lower) const { return lower ? m_nLower : m_nUpper; }
    // Each returns the previous position (or step).
    int SetPos(int pos);
    int DeltaPos(int delta) { return SetPos(m_nPos + delta); }
    int SetStep(int step);
    int StepIt() { return SetPos(m_nPos + m_nStep); }
    int GetPos() const { return m_nPos; }
    // Each returns the previous colour.
    COLORREF SetBarColor(COLORREF color);
    COLORREF SetBackColor(COLORREF color);
    COLORREF SetLabelColor(COLORREF color);
    void ShowPercentText(bool show);
    // The window text shown in place of the percentage; empty for the percentage.
    void SetWindowText(const QString& text);
    QString LabelText() const { return ProgressLabel(m_text, m_nPos, m_nLower, m_nUpper); }

    int m_nPaints = 0; // how often it painted (for the repaint rule)

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QColor Resolve(COLORREF color, QPalette::ColorRole role) const;

    COLORREF m_crText = kDefault;
    int m_nPos = 0;
    int m_nStep = 1;
    int m_nUpper = 100;
    int m_nLower = 0;
    QString m_text;
    bool m_bShowText = true;
    int m_nLastWidth = -1;
    COLORREF m_crBar = kDefault;
    COLORREF m_crBack = kDefault;
};
