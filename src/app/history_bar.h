// The History panel: one row per undo step of the active image, oldest
// first, then the steps that can be redone (grey). Choosing a row undoes or
// redoes step by step to it.
#pragma once

#include <string>
#include <vector>

#include <QListWidget>
#include <QPixmap>
#include <QPointer>

#include "controls/sizing_control_bar.h"

class CPaintImage;
class CPaintView;

struct HistoryRow {
    std::string text;
    int icon; // index into the icon strips, 0 = none
};

// Rows of an image: the undo list from its oldest step, then the redo list
// from the step that would be redone first.
std::vector<HistoryRow> BuildHistoryRows(const CPaintImage& image);

// Moves image to history row sel step by step; never undoes the first step
// and stops when a list runs out. Returns the row reached (the image's
// m_nHistoryIndex); sel < 0 changes nothing.
int MoveHistoryTo(CPaintImage& image, int sel);

// The icon strips: 24 cells of 23 x 22, cell 0 blank; grey gives the
// greyed pictures of the rows that can be redone.
const std::vector<QPixmap>& HistoryIcons(bool grey);

class CIconListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CIconListBox(QWidget* parent = nullptr);
    // Appends a row with its icon index (-1 for none); returns the row index.
    int AddString(const std::string& text, int icon);
    int GetItemIcon(int row) const;
    // A row after the current selection is shown grey.
    bool IsRowGrey(int row) const { return currentRow() >= 0 && row > currentRow(); }
    void SetImageLists(const std::vector<QPixmap>* normal, const std::vector<QPixmap>* grey);
    const std::vector<QPixmap>* NormalIcons() const { return m_pNormal; }
    const std::vector<QPixmap>* GreyIcons() const { return m_pGrey; }

private:
    const std::vector<QPixmap>* m_pNormal = nullptr;
    const std::vector<QPixmap>* m_pGrey = nullptr;
};

class CDlgHistory : public QWidget {
    Q_OBJECT
public:
    explicit CDlgHistory(QWidget* parent = nullptr);
    ~CDlgHistory() override;

    // The main frame's History panel (the last one made), or null.
    static CDlgHistory* Current();

    // Rebuilds the list when the active view is not the one shown last;
    // empties it when no view is active.
    void Refresh();
    // Rebuilds for the active view whatever was shown.
    void Rebuild();
    // Follows the image's history position (after Undo or Redo in the view).
    void SyncSelection();
    // The user chose row sel.
    void OnSelChange(int sel);

    // The shown image's history changed (its view forwards the image's observer calls).
    void OnRowsTruncated(CPaintView* view, int rows);
    void OnRowAppended(CPaintView* view, int code);
    void OnFirstRowDropped(CPaintView* view);
    void OnIndexChanged(CPaintView* view, int row);

    CIconListBox* List() const { return m_pList; }
    CPaintView* ShownView() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Fill(CPaintImage* image);

    CIconListBox* m_pList = nullptr;
    QPointer<QObject> m_pShownView; // the view shown last, compared by identity
    bool m_bFilling = false;
};

class CHistoryBar : public CSizingControlBarG {
    Q_OBJECT
public:
    explicit CHistoryBar(QWidget* parent = nullptr);
    CDlgHistory* Dialog() const { return m_pDlg; }

    // The collapse button switches the floating bar between 138 pixels high
    // and its caption alone (24).
    void OnNcLButtonUp(int hitCode, QPoint pt) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    CDlgHistory* m_pDlg = nullptr;
};
