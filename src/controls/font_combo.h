// Drop-down list of the installed scalable font families, each listed once
// and sorted, with a preview of the highlighted family beside the open list.
#pragma once

#include <functional>

#include <QCollator>
#include <QComboBox>
#include <QFont>
#include <QImage>
#include <QTimer>

#include "platform/wintypes.h"

// The families to list: scalable ones only, each once, in collation order.
QStringList BuildFontFamilyList(const QStringList& families, const std::function<bool(const QString&)>& isScalable,
                                const QCollator& collator);

// The preview: the family's name written in that family, 20 pixels high.
class CTipWnd : public QWidget {
    Q_OBJECT
public:
    CTipWnd();
    // Shows `name` at (x, y) in screen coordinates; nothing when it is the
    // name already shown.
    void SetText(int x, int y, const QString& name);
    QString Text() const { return m_text; }
    int PaintCount() const { return m_nPaints; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
    QString m_text;
    int m_nPaints = 0;
};

class CFontCombo : public QComboBox {
    Q_OBJECT
public:
    // Fills itself with the installed families at once.
    explicit CFontCombo(QWidget* parent = nullptr);
    ~CFontCombo() override;

    // Places the control: the rectangle's width, and its height as the height
    // of the dropped list (the text dialog passes 160 x 380).
    BOOL Create(const QRect& rect, QWidget* parent, UINT id);
    // Replaces the list (the installed families by default).
    void Fill(const QStringList& families);

    // Selects a face by name; a Windows face that is not installed (the text
    // dialog asks for "굴림체") selects the installed face it maps to.
    // Returns the index selected, -1 when neither is listed.
    int SelectFace(const QString& face);

    CTipWnd* Preview() { return &m_preview; }
    // One tick of the preview timer (every 500 ms).
    void CheckPreview();

    void showPopup() override;
    void hidePopup() override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void RestoreIfNoSelection();

    CTipWnd m_preview;
    QString m_textAtFocus;
    QImage m_typeIcon;
    QTimer m_timer;
    UINT m_nID = 0;
    bool m_bNoSelection = false; // the list opened without a current item
    bool m_bPicked = false;      // the user chose a row while it was open
};
