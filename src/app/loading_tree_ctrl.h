// A tree whose nodes read their children the first time they are opened. A
// placeholder child "Loading..." stands in until the derived class's
// PopulateItem fills the node; a short-lived worker thread drives the
// progress hook meanwhile. A node is read once, unless refreshed. A derived
// class may read a node's children off the window's thread (StartReading):
// the placeholder shows until it hands them over (ItemRead).
#pragma once

#include <QTreeWidget>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class CLoadingTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CLoadingTreeCtrl(QWidget* parent = nullptr);
    ~CLoadingTreeCtrl() override;

    // Reads a node's children again (nothing for a node shown without children).
    void RefreshItem(QTreeWidgetItem* node);

    // For PopulateItem: the progress the worker reports.
    void SetProgress(int total, int position);
    void OffsetProgress(int delta);
    int GetProgress(int* total = nullptr) const;

    QString m_strLoading = QStringLiteral("Loading...");

protected:
    virtual void OnBeginLoading(QTreeWidgetItem* placeholder) { (void)placeholder; }
    // Runs on the worker thread: the tree cannot paint meanwhile.
    virtual void OnLoadingProgress(bool tick, int total, int position)
    {
        (void)tick;
        (void)total;
        (void)position;
    }
    virtual void OnEndLoading() {}
    // True: the children are dropped on collapse and read on every expansion.
    virtual bool WantsRepopulate(QTreeWidgetItem* node)
    {
        (void)node;
        return false;
    }
    // Fills node (null for the invisible root); false keeps an empty node expandable.
    virtual bool PopulateItem(QTreeWidgetItem* node) = 0;
    // Starts reading node's children off the window's thread; the derived
    // class calls ItemRead(node) once they are in. False: nothing to wait
    // for, PopulateItem runs at once.
    virtual bool StartReading(QTreeWidgetItem* node)
    {
        (void)node;
        return false;
    }
    // node's children are in: the placeholder goes and PopulateItem fills it.
    void ItemRead(QTreeWidgetItem* node);
    // Nodes filled between these two (nested calls count) share one progress
    // worker and one frozen picture, and are not scrolled into view.
    void BeginPopulating(QTreeWidgetItem* placeholder = nullptr);
    void EndPopulating();
    // Whether node shows the placeholder (its children are being read).
    static bool IsReading(const QTreeWidgetItem* node);

    void BeginLoading(QTreeWidgetItem* node);
    void FinishLoading(QTreeWidgetItem* node);

private:
    void OnExpanded(QTreeWidgetItem* node);
    void OnCollapsed(QTreeWidgetItem* node);
    void StartWorker(QTreeWidgetItem* placeholder);
    void StopWorker();
    void WorkerLoop();
    void Signal(bool tick);

    std::thread m_worker;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bTick = false;     // the two auto-reset events
    bool m_bProgress = false;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nTotal{1};
    std::atomic<int> m_nPos{0};
    bool m_bFrozen = false;
    int m_nPopulating = 0;
    QTreeWidgetItem* m_hLoading = nullptr;
};
