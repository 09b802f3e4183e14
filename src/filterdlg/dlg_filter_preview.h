// The frame every preview filter dialog shares: a live preview of the image
// (floating selection pasted in) that can be zoomed and panned, value rows of
// label, numeric edit and slider kept in step, one debounced re-render, the
// profile on OK. A dialog is its descriptor (filters/filter_descriptors.h),
// its rows and its layout; the opener applies the filter after OK with the
// dialog's bitmaps and values.
#pragma once

#include <atomic>
#include <climits>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

#include <QDialog>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>

#include "filters/filter_descriptors.h"
#include "filters/preview_viewport.h"
#include "platform/bitmap.h"

class CImageSlider;
class CNumEdit;
class CPaintImage;
class QButtonGroup;
class QPainter;
class QPalette;
class QFrame;
class QRadioButton;
class QLabel;
class QPushButton;

struct PreviewLayout {
    QSize client;      // fixed client size
    QRect rcOK, rcCancel;
    int nBox = 150;    // side of the preview box
    bool bTwoBitmaps = false; // no pristine copy: a pan shows the source
    QPoint ptBox{10, 10}; // the box's top-left corner
    // The zoom buttons and label (a press on the label resets the zoom).
    QRect rcZoomIn{45, 165, 14, 14}, rcZoomLabel{70, 165, 30, 15}, rcZoomOut{111, 165, 14, 14};
};

// A frame of the filter table in dialog coordinates.
PreviewLayout ToPreviewLayout(const FormLayout& form);
PreviewLayout TallLayout();
PreviewLayout WideLayout();

class CDlgFilterPreview : public QDialog {
    Q_OBJECT
public:
    ~CDlgFilterPreview() override;

    const filters::FilterDescriptor& Descriptor() const { return m_desc; }
    // The values the filter gets (clamped into their ranges).
    const filters::FilterValues& Values() const { return m_values; }
    double Value(int param) const { return m_values.at(param); }
    // Replaces the filter call (tests count and inspect renders).
    void SetFilterCall(filters::FilterFunction call) { m_call = std::move(call); }

    // OK: stores the values (the dialog's SaveSettings) and closes.
    void accept() override;

    // After OK: records the undo step, applies the filter to the image with
    // this dialog's bitmaps and values, merges the result.
    virtual void ApplyToImage(const filters::RecordUndoFn& recordUndo);

    // Re-render after ms (replacing a pending one); the render itself.
    void ArmRefresh(int ms);
    bool IsRefreshPending() const { return m_refreshTimer.isActive(); }
    int RefreshInterval() const { return m_refreshTimer.interval(); }
    void OnTimer();
    // The filter runs off the user-interface thread, so typing and the slider
    // never wait for it; a change during a render renders once more after it.
    bool IsRendering() const { return m_renderThread.joinable(); }
    // Waits for a running render (and the one it left due) and shows it.
    void WaitForRender();

    void OnZoomIn();
    void OnZoomOut();
    const filters::PreviewViewport& Viewport() const { return m_view; }
    bool IsPreviewDragging() const { return m_bPreviewDrag; }

    int RowCount() const { return static_cast<int>(m_rows.size()); }
    CNumEdit* Edit(int row) const { return m_edits.at(row); }
    CImageSlider* Slider(int row) const { return m_sliders.at(row); }
    QLabel* ZoomLabel() const { return m_stcZoom; }
    QPushButton* OkButton() const { return m_btnOK; }
    QWidget* PreviewBox() const { return m_pBox; }

    Bitmap m_bmpPreview;  // what the box shows; the filter's preview writes its window here
    Bitmap m_bmpSource;   // the image with the floating pixels pasted in; the filter reads it
    Bitmap m_bmpOriginal; // the image as shown, without the paste; what a pan shows

protected:
    CDlgFilterPreview(UINT nID, CPaintImage* image, const PreviewLayout& layout, std::vector<ValueRow> rows,
                      QWidget* parent);
    // A dialog whose filter no command names.
    CDlgFilterPreview(const filters::FilterDescriptor& desc, CPaintImage* image, const PreviewLayout& layout,
                      std::vector<ValueRow> rows, QWidget* parent);
    // Builds controls and bitmaps and arms the first render; the most derived
    // constructor calls it last.
    void OnInitDialog();

    // Hooks for dialogs with more than value rows.
    virtual void CreateExtraControls() {}
    virtual void RenderPreview(int x, int y, int w, int h);
    virtual void SaveSettings();
    virtual void OnEditChanged(int row);
    virtual void OnSliderScrolled(int row, int position);
    // After a zoom step, a reset or the end of a pan.
    virtual void OnViewChanged() { ArmRefresh(50); }

    // The row's text read by its rule (before clamping).
    double ReadRowText(int row) const;
    // Writes the value into the row's edit (its change handler runs).
    void WriteEditValue(int row);
    void SetSliderToValue(int row);
    void SetValue(int param, double value);
    void UpdateZoomLabel();
    // The Tab order and first focus: values in reading order, then buttons.
    void OrderTabs();
    // Keys for a pane that shows the preview: the arrows pan as a drag on it
    // does. (Shift: half a box.)
    void AddPanKeys(const QRect& pane);
    // Gives a control the width its text needs and the dialog room for it on
    // the right (call from CreateExtraControls, before the size is fixed).
    void FitWidth(QWidget* control);
    // The "수평 방향" / "수직 방향" radio pair at the two boxes, fitted, in one
    // group whose ids are 0 (horizontal) and 1 (vertical).
    QButtonGroup* AddDirectionButtons(const QRect& horizontal, const QRect& vertical, QRadioButton*& h,
                                      QRadioButton*& v);
    // A sunken well around rc: dark outline, then shadow top-left and
    // highlight bottom-right one pixel out.
    static void DrawSunkenFrame(QPainter& p, const QRect& rc, const QPalette& pal);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    void done(int result) override;

    const filters::FilterDescriptor& m_desc;
    CPaintImage* m_pImage;
    filters::FilterValues m_values;
    std::vector<ValueRow> m_rows;
    PreviewLayout m_layout;
    filters::PreviewViewport m_view;
    filters::FilterFunction m_call;
    QFont m_font;
    bool m_bInitializing = false;
    bool m_bAsyncRender = true; // false: the render runs at once, on this thread

private:
    class CPreviewBox;
    friend class CPreviewBox;
    void BuildBitmaps();
    // Widens the zoom label to its longest text (moving "-" if need be).
    void FitZoomLabel();
    void PaintPicture();
    void StartRender(const CRect& window);
    void FinishRender(unsigned ticket);
    // The work bitmap gives its own pixels back between renders.
    void ReleaseWork();
    // A render that ran out of memory: the window shows the picture without
    // the filter, and the first time the message says why.
    void ShowUnfiltered(const CRect& rc);

    std::vector<CNumEdit*> m_edits;
    std::vector<CImageSlider*> m_sliders;
    QWidget* m_pBox = nullptr; // a CPreviewBox
    QFrame* m_stcFrame = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QPushButton* m_btnZoomIn = nullptr;
    QPushButton* m_btnZoomOut = nullptr;
    QLabel* m_stcZoom = nullptr;
    QTimer m_refreshTimer;
    bool m_bPreviewDrag = false;

    Bitmap m_bmpWork;          // where a render off this thread writes its window
    std::thread m_renderThread;
    CRect m_rcRendering;       // the window of the running render
    unsigned m_nTicket = 0;    // of the running render
    bool m_bRenderAgain = false;
    bool m_bDiscardRender = false; // a pan started: the running render is not shown
    std::atomic<bool> m_bRenderFailed{false}; // the running render threw
    std::atomic<bool> m_bRenderEnded{false};  // the running render's thread is done
    bool m_bOutOfMemoryShown = false;
};
