#include "app/loading_tree_ctrl.h"

#include "platform/thread_entry.h"

CLoadingTreeCtrl::CLoadingTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    connect(this, &QTreeWidget::itemExpanded, this, &CLoadingTreeCtrl::OnExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &CLoadingTreeCtrl::OnCollapsed);
}

CLoadingTreeCtrl::~CLoadingTreeCtrl()
{
    if (m_worker.joinable())
        StopWorker();
}

void CLoadingTreeCtrl::OnExpanded(QTreeWidgetItem* node)
{
    BeginLoading(node);
    FinishLoading(node);
}

void CLoadingTreeCtrl::OnCollapsed(QTreeWidgetItem* node)
{
    if (node && WantsRepopulate(node))
        qDeleteAll(node->takeChildren());
}

namespace {

// The type of the "Loading..." child, told apart from the derived class's items.
constexpr int kPlaceholderType = QTreeWidgetItem::UserType + 1;

} // namespace

void CLoadingTreeCtrl::BeginLoading(QTreeWidgetItem* node)
{
    QTreeWidgetItem* parent = node ? node : invisibleRootItem();
    if (parent->childCount() > 0) {
        if (!WantsRepopulate(node)) {
            m_hLoading = nullptr; // read once
            return;
        }
        qDeleteAll(parent->takeChildren());
    }
    m_hLoading = parent;
    setUpdatesEnabled(false);
    new QTreeWidgetItem(parent, QStringList(m_strLoading), kPlaceholderType);
    m_nTotal = 1;
    m_nPos = 0;
}

void CLoadingTreeCtrl::FinishLoading(QTreeWidgetItem* node)
{
    if (!m_hLoading)
        return;
    m_hLoading = nullptr;
    if (StartReading(node)) {
        setUpdatesEnabled(true); // the placeholder shows while they are read
        return;
    }
    ItemRead(node);
}

bool CLoadingTreeCtrl::IsReading(const QTreeWidgetItem* node)
{
    for (int i = 0; node && i < node->childCount(); ++i)
        if (node->child(i)->type() == kPlaceholderType)
            return true;
    return false;
}

void CLoadingTreeCtrl::BeginPopulating(QTreeWidgetItem* placeholder)
{
    if (m_nPopulating++ > 0)
        return;
    StartWorker(placeholder);
    // no flicker while many items go in: the picture stays as it was
    setUpdatesEnabled(false);
    m_bFrozen = true;
}

void CLoadingTreeCtrl::EndPopulating()
{
    if (--m_nPopulating > 0)
        return;
    StopWorker();
    m_bFrozen = false;
    setUpdatesEnabled(true);
}

void CLoadingTreeCtrl::ItemRead(QTreeWidgetItem* node)
{
    QTreeWidgetItem* parent = node ? node : invisibleRootItem();
    QTreeWidgetItem* placeholder = nullptr;
    for (int i = 0; i < parent->childCount() && !placeholder; ++i)
        if (parent->child(i)->type() == kPlaceholderType)
            placeholder = parent->child(i);
    BeginPopulating(placeholder);
    delete placeholder;
    const bool ok = PopulateItem(node);
    if (node) {
        const bool hasChild = node->childCount() > 0;
        if (ok) {
            // an empty folder loses its expand button
            node->setChildIndicatorPolicy(hasChild ? QTreeWidgetItem::ShowIndicator
                                                   : QTreeWidgetItem::DontShowIndicator);
        } else if (!hasChild) {
            // kept expandable for another try
            const QSignalBlocker quiet(this);
            node->setExpanded(false);
        }
    }
    EndPopulating();
    if (m_nPopulating > 0)
        return; // one of many filled at once: their caller shows what it wants
    // bring the new children into view while the node itself stays visible
    // (not those of a node closed while they were read: that would open it)
    for (QTreeWidgetItem* up = node; up; up = up->parent())
        if (!up->isExpanded())
            return;
    for (int i = 0; i < parent->childCount(); ++i) {
        if (node && itemAt(0, 0) == node)
            break;
        scrollToItem(parent->child(i));
    }
}

void CLoadingTreeCtrl::RefreshItem(QTreeWidgetItem* node)
{
    if (!node || node->childIndicatorPolicy() == QTreeWidgetItem::DontShowIndicator)
        return;
    setUpdatesEnabled(false);
    qDeleteAll(node->takeChildren());
    BeginLoading(node);
    FinishLoading(node);
    setUpdatesEnabled(true);
}

void CLoadingTreeCtrl::SetProgress(int total, int position)
{
    m_nTotal = total;
    m_nPos = position;
    Signal(false);
}

void CLoadingTreeCtrl::OffsetProgress(int delta)
{
    m_nPos += delta;
    Signal(false);
}

int CLoadingTreeCtrl::GetProgress(int* total) const
{
    if (total)
        *total = m_nTotal;
    return m_nPos;
}

void CLoadingTreeCtrl::Signal(bool tick)
{
    {
        const std::lock_guard lock(m_mutex);
        (tick ? m_bTick : m_bProgress) = true;
    }
    m_wake.notify_one();
}

void CLoadingTreeCtrl::StartWorker(QTreeWidgetItem* placeholder)
{
    OnBeginLoading(placeholder);
    m_bStop = false;
    {
        // both start signalled: the hook runs once as a tick and once as progress
        const std::lock_guard lock(m_mutex);
        m_bTick = m_bProgress = true;
    }
    try {
        // Short of memory part way, the progress stops where it was.
        m_worker = std::thread([this] { RunThreadBody("paint-tree", [this] { WorkerLoop(); }); });
    } catch (...) { // no thread: the folders load without progress
    }
}

void CLoadingTreeCtrl::WorkerLoop()
{
    // the opening tick is always delivered, however short the population
    {
        const std::lock_guard lock(m_mutex);
        m_bTick = false;
    }
    OnLoadingProgress(true, m_nTotal, m_nPos);
    while (!m_bStop) {
        bool tick = false;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_bTick || m_bProgress || m_bStop; });
            if (m_bStop)
                break;
            tick = m_bTick; // a tick wins the wait first, as with two events
            (tick ? m_bTick : m_bProgress) = false;
        }
        OnLoadingProgress(tick, m_nTotal, m_nPos);
    }
}

void CLoadingTreeCtrl::StopWorker()
{
    m_bStop = true;
    Signal(false);
    if (m_worker.joinable())
        m_worker.join();
    {
        const std::lock_guard lock(m_mutex);
        m_bTick = m_bProgress = false;
    }
    OnEndLoading();
}
