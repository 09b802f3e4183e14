// The scrolling image view of one document window: paints the zoomed image
// centred on grey with the marching ants and the overlay of tracking
// figures, forwards input to the current tool, owns the zoom and the
// conversions between client and image pixels, Undo/Redo and printing.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>

#include "controls/mouse_grab.h"
#include "image/image_observer.h"
#include "image/metafile_dc.h"
#include "platform/command_target.h"
#include "res/menus/command_ids.h"
#include "tools/paint_tool.h"
#include "tools/tool_host.h"
#include "tools/view_overlay.h"
#include "view/view_document.h"

class CPaintImage;
struct UndoStep;
class CSelectionMarquee;
class QPainter;
class QPrinter;

// Status pane the view writes the file name into.
constexpr UINT ID_INDICATOR_FILENAME = 205; // status pane 3

// Update hint of the zoom operations.
constexpr long HINT_ZOOM = 1025;

class CPaintView : public QAbstractScrollArea, public CommandTarget, public ToolHost, public ImageObserver {
    Q_OBJECT
public:
    explicit CPaintView(CViewDocument* doc, QWidget* parent = nullptr);
    ~CPaintView() override;

    CViewDocument* GetDocument() const { return m_pDoc; }
    // The view of the active document window (null when none is active).
    static CPaintView* GetActiveView();

    // ---- ToolHost
    CPaintImage* GetViewImage() const override;
    CPoint GetImageOrigin() const override;
    CPoint ClientToImage(CPoint p) const override;
    CPoint ImageToClient(CPoint p) const override;
    CRect ClientRectToImage(const CRect& r) const override;
    CRect ImageRectToClient(const CRect& r) const override;
    float GetZoom() const override { return m_fZoom; }
    CRect GetClientRect() const override;
    CPoint GetScrollPosition() const override;
    void ScrollToPosition(CPoint p) override;
    void SetCapture() override
    {
        m_bCapture = true;
        m_grab.Begin();
    }
    void ReleaseCapture() override
    {
        m_bCapture = false;
        m_grab.End();
    }
    bool HasCapture() const override { return m_bCapture; }
    void SetToolCursor(int cursorId) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void SetTimer(UINT id, UINT milliseconds) override;
    void KillTimer(UINT id) override;
    ViewOverlay& Overlay() override { return m_overlay; }
    void Invalidate() override;
    void InvalidateRect(const CRect& r) override;
    void RepaintNow(const CRect& r) override;
    void SuspendMarquee() override;
    void ResumeMarquee() override;
    std::vector<OutlineSegment> GetMarqueeOutline() const override;
    int MessageBox(const std::string& text, UINT type) override;
    int GetEffectKind() const override { return m_nEffectKind; }
    void SetStatusMessage(const std::string& text) override;
    // (paint_view_tools.cpp)
    bool HasScrollBar(int bar) const override;
    void ZoomAtClientPoint(BOOL zoomIn, CPoint client) override;
    void RefreshViewRulers() override;
    bool IsCursorInClient() const override;

    // ---- ImageObserver: the image of the view's document reports its own changes
    void OnImageResized(int nWidth, int nHeight) override;
    void OnAreaChanged(const CRect& rcImage) override;
    void OnHistoryIndexChanged(int nRow) override;
    void OnHistoryRowAppended(int nCode) override;

    // ---- CommandTarget
    bool OnCommand(UINT id) override;
    bool OnUpdateCommandUI(CCmdUI& cmdUI) override;
    bool HasCommandHandler(UINT id) const override;

    // ---- Document and activation
    void OnInitialUpdate();
    // Keeps the image colour globals in step with the active view.
    void OnActivateView(bool activate);
    // The document changed (hint 1025 after a zoom): scroll sizes, frame fit, title, repaint.
    void OnUpdate(QObject* sender, long hint);
    void OnIdleUpdateCmdUI();
    // Status pane 3: the image's file name (empty when there is no image).
    std::string GetFileNameText() const;

    // ---- Zoom
    void SetZoom(float zoom);
    void SetZoomAndCenter(float zoom);
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomToFit();
    void OnZoomActualSize();
    void ZoomAtPoint(BOOL zoomIn, int x, int y);
    void UpdateZoomText(float zoom);
    CSize GetTotalSize() const; // zoomed image size (scroll extent)
    // After a crop, a turn or a step back or forth that changed the size:
    // the document window shrinks, along each side where it shows more
    // than the image, to the image and the scroll bars it still needs.
    // It never grows.
    void ShrinkFrameToImage();

    // ---- Input as the tools see it (client point, MK_ flags, virtual keys)
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    // nFlags bit KF_REPEAT marks an auto-repeated key.
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    // True when the tool set the cursor.
    bool OnSetCursor();
    void OnTimer(UINT id);
    // One tool command (true when id is one).
    bool OnSelectTool(UINT id);
    // The transform commands' frame round the floating selection of the active view.
    void DrawTransformFrame();
    // Position text of status pane 1 for a client point: image pixels,
    // (0, 0) outside the image.
    BOOL GetCursorImageOffset(CPoint client, int* x, int* y) const;
    BOOL GetCursorImageOffset(int* x, int* y) const;

    // ---- Undo and Redo; a step that cannot be restored for want of memory
    // changes nothing, stays to be tried again, and the user is told.
    void OnEditUndo();
    void OnEditRedo();
    bool CanUndo() const;
    bool CanRedo() const;

    // ---- Whole-image commands (filters, colour adjustments, colour count)
    // The common finish of the filters: the filtered floating selection is
    // blended through its mask into the displayed image, or without one the
    // base becomes the displayed image.
    void MergeFloatingResult();
    void OnFilterBlur();
    // A filter without a dialog, or an id that only merges and repaints.
    void OnSimpleFilter(UINT id);
    // A filter with a dialog (the id is the current command): the dialog runs;
    // after OK one undo step is recorded, then the filter applies (or the
    // dialog writes the image) and the result is merged. Cancel changes nothing.
    void OnFilterDialog(UINT id);
    void OnCameraEnhance();
    void OnColorCount();

    // ---- Image dialogs (fill, image size, canvas size, colour modes, palette)
    void OnEditFill();
    void OnImageSize();
    void OnCanvasSize();
    // The five colour-mode commands (the id says which mode).
    void OnColorMode(UINT id);
    void OnEditPalette();
    // The brush tip editor on its own defaults; what is entered is not kept.
    void OnEditBrush();

    // ---- Rulers and guides
    void RedrawTopRuler();
    void RedrawLeftRuler();
    void RefreshRulers();
    // Repaints the view, whose paint draws the document's guides last.
    void DrawGuides();

    // ---- Canvas rotate and flip, edit commands, text insertion, drag and drop (edit_commands.cpp)
    void OnRotateLeft();
    void OnRotateRight();
    void OnRotate180();
    void OnFlipCanvasHorz();
    void OnFlipCanvasVert();
    void OnFlipSelectionHorz();
    void OnFlipSelectionVert();
    void OnEditClear();
    void OnEditCut();
    void OnEditCopy();
    void OnPasteInto();
    void OnUpdatePasteInto(CCmdUI& cmdUI);
    // The text tool's click: asks for the text and makes its letters the selection.
    void InsertText(CPoint client) override;
    // Drags the whole displayed image out (move tool, nothing floating, button down).
    void StartImageDrag();
    // A drop of files or image data: pasted as a floating selection at (0, 0).
    bool OnDrop(const class QMimeData* data);

    // ---- Printing
    // Prints the image on printer, the one the user chose; false when there is nothing to print.
    bool PrintImage(QPrinter& printer);
    void OnFilePrint();
    void OnFilePrintPreview();

    // ---- Painting
    // Paints the client rectangle dirty (client coordinates) as the screen
    // shows it into back (RGB32, dirty's size), in two halves: the
    // background and the picture, then the ants, guides and overlay over them.
    void PaintClient(QImage& back, const QRect& dirty);
    void PaintUnder(QPainter& painter, const QRect& dirty);
    void PaintOver(QImage& back, const QRect& dirty);
    // Guides shown or tool figures in the overlay: drawn over the ants.
    bool HasGuidesOrOverlay();
    // The marquee's tick: repaint its outline only.
    void RepaintMarquee(const QRegion& strips);
    // A message met while painting: shown once the paint has returned, never
    // as a modal box from inside it. Each call shows one box.
    void ShowMessageAfterPaint(const std::string& text);
    CSelectionMarquee* GetMarquee() const { return m_pMarquee.get(); }
    // Cursor id the current tool set (0 = default).
    int CurrentCursorId() const { return m_nCursorId; }

    // Members the other parts of the view and the tools use.
    ToolId m_nSavedTool = TOOL_RECT_SELECT;
    BOOL m_bSpaceDown = FALSE;
    BYTE m_bLButtonDown = 0;
    CEnhMetaFileDC m_metaFile;
    float m_fZoom = 1.0f;
    CSize m_sizeFrame;
    // Effect of the effect brushes; -1 until an effect-brush command (no effect).
    int m_nEffectKind = -1;
    int m_nFreeRight = 0;
    int m_nFreeBottom = 0;

signals:
    void zoomChanged(float zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The wait cursor for as long as a long command runs, whatever happens.
    class WaitCursor {
    public:
        explicit WaitCursor(CPaintView& view) : m_view(view) { m_view.BeginWaitCursor(); }
        ~WaitCursor() { m_view.EndWaitCursor(); }
        WaitCursor(const WaitCursor&) = delete;
        WaitCursor& operator=(const WaitCursor&) = delete;

    private:
        CPaintView& m_view;
    };

    // An image with a displayed bitmap to work on.
    static bool HasPixels(const CPaintImage* image);
    // Says that a command was refused for want of memory; the image is told
    // unchanged only when no step of the command stayed in its history
    // (newestBefore: the newest undo step before the command).
    void ReportRefused(const UndoStep* newestBefore) const;
    // The whole-image commands on the command route (true when id is one of them).
    bool OnImageCommand(UINT id);
    bool OnUpdateImageCommand(CCmdUI& cmdUI);
    static bool HasImageCommandHandler(UINT id);
    bool OnEditCommand(UINT id);
    bool OnUpdateEditCommand(CCmdUI& cmdUI);
    static bool HasEditCommandHandler(UINT id);
    void TransformCanvasCommand(int op);
    void FlipSelectionCommand(bool horizontal);
    void PaintGuides(QPainter& painter, const QRect& dirty);
    // The Select menu (true when id is one of its commands).
    bool OnSelectionCommand(UINT id);
    bool OnUpdateSelectionCommand(CCmdUI& cmdUI);
    static bool HasSelectionCommandHandler(UINT id);
    bool OnImageDialogCommand(UINT id);
    bool OnUpdateImageDialogCommand(CCmdUI& cmdUI);
    static bool HasImageDialogCommandHandler(UINT id);
    void SwitchTool(ToolId id);
    // Forgets the press and clears the tool's overlay figures.
    void EndToolPress();
    // Ends a press under way in this view (the window closes).
    void EndPressForClose();
    // A press ended other than by its release: as when its window closes.
    void GrabLost();
    void UpdateScrollSizes();
    void ContentChanged();
    void PaintImage(QPainter& painter, const QRect& dirty);
    void PaintOverlay(QPainter& painter);

    QPointer<CViewDocument> m_pDoc;
    std::unique_ptr<CSelectionMarquee> m_pMarquee;
    ViewOverlay m_overlay;
    CSize m_sizeTotal; // scroll extent last set
    // The image changed size since the last step was recorded: a step back
    // or forth that follows has changed it.
    bool m_bResizedSinceRecord = false;
    bool m_bCapture = false;
    // A press that ends other than by its release (a shortcut's dialog or
    // menu, another window, Escape, the window closing) ends as a release
    // would: the stroke is recorded, or taken back, there and then.
    CMouseGrab m_grab{this, CMouseGrab::Implicit, [this] { GrabLost(); }};
    bool m_bActivationHooked = false;
    bool m_bRestartMarquee = true;
    std::vector<std::string> m_messagesAfterPaint;
    // The buffer the marching ants' strips are painted in, kept from one
    // tick to the next while nothing else repaints (a fresh one each tick
    // would be faulted in anew across the whole area the strips span).
    QImage m_stripBuffer;
    // The background and picture under the strips of m_stripsUnder, painted
    // at the first tick after a change and copied at the later ones: a tick
    // then draws the outline's pixels and nothing of the picture.
    QImage m_stripUnder;
    QRegion m_stripsUnder;
    // The strips in m_stripBuffer hold that picture and the ants alone.
    bool m_bStripsOverUnder = false;
    int m_nCursorId = 0;
    // Shift and Ctrl pressed in a view and not yet released in one. Shared by
    // all views: the tool's mode is global, and the window the key went down in
    // may be closed by it (Ctrl+W) before the key comes up.
    static inline bool s_bShiftHeld = false;
    static inline bool s_bControlHeld = false;
    int m_nWaitCursor = 0;
    std::map<int, UINT> m_timerIds; // Qt timer id -> view timer id
    std::map<UINT, int> m_qtTimers; // view timer id -> Qt timer id

    // The image's rules after a command or a tool's step (a button
    // released), through CheckImageRules.
    void CheckImageAfterCommand() const;
};


// Key flags bit of an auto-repeated key-down (the previous key state).
constexpr UINT KF_REPEAT = 0x4000;
