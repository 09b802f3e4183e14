// The History panel: one row per undo step of the active document's image,
// oldest first, then the steps that can be redone (grey). Choosing a row
// undoes or redoes step by step to it. The panel follows the main frame's
// active document and hears the image's own history events.
#pragma once

#include <string>
#include <vector>

#include <QListWidget>
#include <QPixmap>
#include <QPointer>

#include "controls/sizing_control_bar.h"
#include "image/image_observer.h"

class CPaintDoc;
class CPaintImage;

struct HistoryRow {
    std::string text;
    int icon; // index into the icon strips, 0 = none
};

// Rows of an image: the undo list from its oldest step, then the redo list
// from the step that would be redone first.
std::vector<HistoryRow> BuildHistoryRows(const CPaintImage& image);

// Moves image to history row sel step by step; never undoes the first step
// and stops when a list runs out. Returns the row reached (the image's
// m_nHistoryIndex); sel < 0 changes nothing. A step that cannot be restored
// for want of memory sets *outOfMemory, the image back at its row as far as
// memory allows.
int MoveHistoryTo(CPaintImage& image, int sel, bool* outOfMemory = nullptr);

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
    // The row's name as drawn: cut with an ellipsis to what the list shows.
    QString ShownText(int row) const;
    // A row after the current selection is shown grey.
    bool IsRowGrey(int row) const { return currentRow() >= 0 && row > currentRow(); }
    void SetImageLists(const std::vector<QPixmap>* normal, const std::vector<QPixmap>* grey);
    const std::vector<QPixmap>* NormalIcons() const { return m_pNormal; }
    const std::vector<QPixmap>* GreyIcons() const { return m_pGrey; }
    // The icon column's width (none without icons).
    int IconWidth() const { return m_pNormal && !m_pNormal->empty() ? 23 : 0; }

protected:
    // The highlight is the image's current step: only a row chosen moves it,
    // nothing takes it away (a click below the rows, Ctrl+click, Ctrl+Space).
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    const std::vector<QPixmap>* m_pNormal = nullptr;
    const std::vector<QPixmap>* m_pGrey = nullptr;
};

class CDlgHistory : public QWidget, public ImageObserver {
    Q_OBJECT
public:
    explicit CDlgHistory(QWidget* parent = nullptr);
    ~CDlgHistory() override;

    // Shows the rows of doc's image and follows its events; null empties the list.
    void SetDocument(CPaintDoc* doc);
    CPaintDoc* ShownDocument() const;
    // Rebuilds the rows of the shown image.
    void Rebuild();
    // The user chose row sel.
    void OnSelChange(int sel);

    // ---- ImageObserver: the shown image's history changed
    void OnHistoryRowsTruncated(int nRows) override;
    void OnHistoryRowAppended(int nCode) override;
    void OnHistoryFirstRowDropped() override;
    void OnHistoryIndexChanged(int nRow) override;

    CIconListBox* List() const { return m_pList; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Fill(CPaintImage* image);
    void Detach();

    CIconListBox* m_pList = nullptr;
    QPointer<CPaintDoc> m_pDoc;
    CPaintImage* m_pImage = nullptr; // the shown document's image, observed
    QMetaObject::Connection m_docGone;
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
