// The image browser box docking panel (bar id 5002): a folder tree beside a
// grid of the chosen folder's image thumbnails; a double-click opens one.
#pragma once

#include <QImage>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "app/shell_tree_ctrl.h"
#include "controls/percent_progress.h"
#include "controls/sizing_control_bar.h"
#include "controls/splitter_bar.h"

class CThumbViewWnd;
class PreviewQueue;
class QLabel;

// The box a thumbnail is fitted into (never enlarged), decoded as the Open
// dialog's preview is: a picture beyond its budget gets an empty cell.
constexpr int kThumbnailBox = 150;

class CDlgBrowserPane : public QWidget {
    Q_OBJECT
public:
    explicit CDlgBrowserPane(QWidget* parent = nullptr);
    ~CDlgBrowserPane() override;

    // Lists a folder's image files and starts loading their thumbnails in the
    // background, a few at a time by their cost; a new listing stops the old
    // one's decodes. The listing itself is read by a worker too (a folder
    // that cannot be read lists nothing). False when it could not be started.
    bool LoadFolder(const QString& folder);
    // The folder's listing has not come yet.
    bool IsListing() const { return m_bListing; }
    // While the panel is closed its decodes stop; opened again, it loads the
    // thumbnails still missing.
    void SetLoadingActive(bool active);
    // Stacked (docked left or right) or side by side.
    void SetStacked(bool stacked);
    bool IsStacked() const { return m_bStacked; }

    CShellTreeCtrl* Tree() const { return m_pTree; }
    CThumbViewWnd* Grid() const { return m_pGrid; }
    CPercentProgressCtrl* Progress() const { return m_pProgress; }
    CXSplitterBar* XBar() const { return m_pXBar; }
    CYSplitterBar* YBar() const { return m_pYBar; }

    // Opens a file as a document (replaceable in tests).
    std::function<void(const QString& path)> m_openFile;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();
    void OnFolderSelChanged();
    void OnThumbOpen(int index);
    void SubmitMore();
    void Submit(int index);
    void CancelLoading();
    // The listing under way, and the checks of its metafiles, are given up.
    void CancelListing();
    // Fills the grid with the names listed and starts their thumbnails.
    void ShowListing(const QStringList& names, const QStringList& unsure);
    // A file found after the listing showed takes its place among the names.
    void ShowLate(const QString& name);
    // The files added to the grid get their cells and thumbnails.
    void ShowAdded();
    void OnThumbnailLoaded(int generation, int index, const QImage& image);
    void UpdateProgress();

    CShellTreeCtrl* m_pTree = nullptr;
    CThumbViewWnd* m_pGrid = nullptr;
    CPercentProgressCtrl* m_pProgress = nullptr;
    QLabel* m_pPath = nullptr;
    CXSplitterBar* m_pXBar = nullptr; // between tree and grid side by side
    CYSplitterBar* m_pYBar = nullptr; // between tree and grid stacked
    bool m_bStacked = false;
    bool m_bActive = true;
    int m_nGeneration = 0;
    int m_nSubmitted = 0; // the next file to look at
    int m_nInFlight = 0;
    std::vector<bool> m_done;     // a file's thumbnail came (or failed)
    std::vector<bool> m_decoding; // a file's decode is under way
    std::shared_ptr<std::atomic<bool>> m_cancel; // the running decodes'
    std::unique_ptr<PreviewQueue> m_queue;       // their workers, under m_cancel
    int m_nListing = 0; // the listing under way, and whose metafiles are being checked
    bool m_bListing = false;
    std::shared_ptr<std::atomic<bool>> m_listCancel;
    std::unique_ptr<PreviewQueue> m_listQueue; // the metafiles' checks, under m_listCancel
    // The bar repaints at once when it moves: while thumbnails pour in it
    // follows them at a frame's pace, not at each one.
    QTimer m_progressTick;
};

class CBrowserBar : public CSizingControlBarG {
public:
    explicit CBrowserBar(QWidget* parent = nullptr);
    // Refills the selected folder of the tree (F5).
    void RefreshFolders();
    CDlgBrowserPane* Pane() const { return m_pPane; }
    // The collapse button: the caption alone, or the grid's cell height
    // (from the settings, read at each press) plus room for the names.
    void OnNcLButtonUp(int hitCode, QPoint pt) override;
    int ExpandedHeight() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CDlgBrowserPane* m_pPane = nullptr;
};
