#include "app/browser_bar.h"

#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QStandardPaths>
#include <QTreeView>

#include "controls/panel_placeholder.h"

CBrowserBar::CBrowserBar(QWidget* parent) : CSizingControlBarG(parent)
{
    auto* pane = new QWidget;
    auto* lay = new QHBoxLayout(pane);
    lay->setContentsMargins(2, 2, 2, 2);
    auto* model = new QFileSystemModel(pane);
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model->setRootPath(QDir::homePath());
    auto* tree = new QTreeView;
    tree->setObjectName(QStringLiteral("FolderTree"));
    tree->setModel(model);
    for (int c = 1; c < model->columnCount(); ++c)
        tree->hideColumn(c);
    tree->header()->hide();
    tree->setRootIndex(model->index(QDir::homePath()));
    tree->setFixedWidth(200);
    lay->addWidget(tree);
    lay->addWidget(new CPanelPlaceholder([](QPainter& p, const QRect& r) { p.fillRect(r, Qt::white); }), 1);
    setWidget(pane);
}

void CBrowserBar::RefreshFolders()
{
    auto* tree = findChild<QTreeView*>(QStringLiteral("FolderTree"));
    if (!tree || !tree->currentIndex().isValid())
        return;
    const QModelIndex idx = tree->currentIndex();
    tree->collapse(idx);
    tree->expand(idx);
}
