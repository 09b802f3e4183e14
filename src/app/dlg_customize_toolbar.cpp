/*
 * Builds a two-list dialog for arranging the main toolbar and keeps the bar in step with it. Fill
 * loads both lists from the bar's current layout; each row carries its command number under
 * kCommandRole, with 0 standing for a separator. OnAdd, OnRemove and OnMove edit the rows first,
 * then Apply reads the right-hand list from top to bottom and hands it to the bar, so that list is
 * the working copy. OnReset goes the other way: the bar changes first and the lists are filled
 * from it.
 */
#include "app/dlg_customize_toolbar.h"

#include <algorithm>

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/art_qt.h"
#include "platform/shell_commands_qt.h"
#include "platform/string_table_qt.h"
#include "string_ids.h"

namespace {

constexpr int kCommandRole = Qt::UserRole + 1;

// A null item gives 0, the same value as a separator, so callers check that there is an item
// before they trust the result.
UINT CommandOf(const QListWidgetItem* item) { return item ? item->data(kCommandRole).toUInt() : 0; }

} // namespace

CDlgCustomizeToolbar::CDlgCustomizeToolbar(CMainToolBar& bar, QWidget* parent) : QDialog(parent), m_bar(bar)
{
    setWindowTitle(LoadQString(IDS_TOOLBAR_CUSTOMIZE_TITLE));
    auto* grid = new QGridLayout(this);
    // A fixed frame: a resizable one gets the window manager's resize handle,
    // a strip of frame lines along the bottom edge.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    auto* availableLabel = new QLabel(LoadQString(IDS_TOOLBAR_AVAILABLE), this);
    auto* currentLabel = new QLabel(LoadQString(IDS_TOOLBAR_CURRENT), this);
    m_pAvailable = new QListWidget(this);
    m_pCurrent = new QListWidget(this);
    availableLabel->setBuddy(m_pAvailable);
    currentLabel->setBuddy(m_pCurrent);
    for (QListWidget* list : {m_pAvailable, m_pCurrent}) {
        list->setIconSize(QSize(24, 24));
        list->setMinimumSize(190, 260);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
    }

    // In the order of ButtonId, since one index picks both the text and the slot in m_buttons.
    const UINT texts[kButtonCount] = {IDS_TOOLBAR_ADD,    IDS_TOOLBAR_REMOVE, IDS_TOOLBAR_MOVE_UP,
                                      IDS_TOOLBAR_MOVE_DOWN, IDS_TOOLBAR_RESET, IDS_TOOLBAR_CLOSE};
    for (int i = 0; i < kButtonCount; ++i) {
        m_buttons[i] = new QPushButton(LoadQString(texts[i]), this);
        // Push buttons in a dialog are auto-default by themselves, and the one with the focus
        // would take the default mark away from Close.
        m_buttons[i]->setAutoDefault(false);
    }
    m_buttons[Close]->setDefault(true);

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(m_buttons[Add]);
    middle->addWidget(m_buttons[Remove]);
    middle->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(m_buttons[Close]);
    right->addWidget(m_buttons[Reset]);
    right->addStretch();
    right->addWidget(m_buttons[MoveUp]);
    right->addWidget(m_buttons[MoveDown]);
    right->addStretch();
    grid->addWidget(availableLabel, 0, 0);
    grid->addWidget(currentLabel, 0, 2);
    grid->addWidget(m_pAvailable, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(m_pCurrent, 1, 2);
    grid->addLayout(right, 1, 3);

    connect(m_buttons[Add], &QPushButton::clicked, this, &CDlgCustomizeToolbar::OnAdd);
    connect(m_buttons[Remove], &QPushButton::clicked, this, &CDlgCustomizeToolbar::OnRemove);
    connect(m_buttons[MoveUp], &QPushButton::clicked, this, [this] { OnMove(-1); });
    connect(m_buttons[MoveDown], &QPushButton::clicked, this, [this] { OnMove(1); });
    connect(m_buttons[Reset], &QPushButton::clicked, this, &CDlgCustomizeToolbar::OnReset);
    connect(m_buttons[Close], &QPushButton::clicked, this, &QDialog::accept);
    // A double-click moves a button to the other list.
    connect(m_pAvailable, &QListWidget::itemDoubleClicked, this, &CDlgCustomizeToolbar::OnAdd);
    connect(m_pCurrent, &QListWidget::itemDoubleClicked, this, &CDlgCustomizeToolbar::OnRemove);
    connect(m_pAvailable, &QListWidget::currentRowChanged, this, &CDlgCustomizeToolbar::UpdateButtons);
    connect(m_pCurrent, &QListWidget::currentRowChanged, this, &CDlgCustomizeToolbar::UpdateButtons);
    Fill();
}

// The item is made without a list; whichever list it is added to then owns it.
QListWidgetItem* CDlgCustomizeToolbar::MakeItem(UINT command) const
{
    QIcon icon;
    if (command) {
        icon = LoadToolbarIcon(command);
    } else { // a blank of the icons' size keeps the names in one column
        QPixmap blank(24, 24);
        blank.fill(Qt::transparent);
        icon = QIcon(blank);
    }
    auto* item = new QListWidgetItem(icon, command ? CShellCommands::Tip(command) : LoadQString(IDS_TOOLBAR_SEPARATOR));
    item->setData(kCommandRole, command);
    return item;
}

void CDlgCustomizeToolbar::Fill()
{
    const CMainToolBar::Layout layout = m_bar.CurrentLayout();
    m_pAvailable->clear();
    m_pCurrent->clear();
    // A separator can always be added; the buttons the bar does not show
    // follow in their first order.
    m_pAvailable->addItem(MakeItem(0));
    for (const CMainToolBar::Button& b : CMainToolBar::kButtons)
        if (b.command && std::find(layout.begin(), layout.end(), b.command) == layout.end())
            m_pAvailable->addItem(MakeItem(b.command));
    for (UINT command : layout)
        m_pCurrent->addItem(MakeItem(command));
    m_pAvailable->setCurrentRow(0);
    // Row -1 means no current row, for a bar with nothing on it.
    m_pCurrent->setCurrentRow(m_pCurrent->count() ? 0 : -1);
    UpdateButtons();
}

// Rebuilds the whole layout from the rows, separators included as 0, so the list must be in its
// final order before this is called.
void CDlgCustomizeToolbar::Apply()
{
    CMainToolBar::Layout layout;
    for (int i = 0; i < m_pCurrent->count(); ++i)
        layout.push_back(CommandOf(m_pCurrent->item(i)));
    m_bar.SetLayout(layout);
}

void CDlgCustomizeToolbar::UpdateButtons()
{
    const int row = m_pCurrent->currentRow();
    // Separators count towards the limit too, each being a row of its own.
    const bool full = std::size_t(m_pCurrent->count()) >= CMainToolBar::kMaxEntries;
    m_buttons[Add]->setEnabled(m_pAvailable->currentItem() != nullptr && !full);
    m_buttons[Remove]->setEnabled(row >= 0);
    m_buttons[MoveUp]->setEnabled(row > 0);
    m_buttons[MoveDown]->setEnabled(row >= 0 && row + 1 < m_pCurrent->count());
}

void CDlgCustomizeToolbar::OnAdd()
{
    QListWidgetItem* chosen = m_pAvailable->currentItem();
    if (!chosen || std::size_t(m_pCurrent->count()) >= CMainToolBar::kMaxEntries)
        return;
    // Read now, because the chosen item may be deleted below.
    const UINT command = CommandOf(chosen);
    // Before the chosen button of the bar, at its end when none is chosen.
    const int at = m_pCurrent->currentRow() >= 0 ? m_pCurrent->currentRow() : m_pCurrent->count();
    m_pCurrent->insertItem(at, MakeItem(command));
    if (command) { // the separator stays available
        const int row = m_pAvailable->row(chosen);
        delete m_pAvailable->takeItem(row);
        // The row that moved up becomes current; after the last one goes, the new last. Taking row
        // 5 of 6 leaves 5 rows, and min(5, 4) selects row 4.
        m_pAvailable->setCurrentRow(std::min(row, m_pAvailable->count() - 1));
    }
    // The new button becomes current, so the next one lands before it: with A B and B current,
    // adding X then Y gives A Y X B.
    m_pCurrent->setCurrentRow(at);
    Apply();
    UpdateButtons();
}

void CDlgCustomizeToolbar::OnRemove()
{
    const int row = m_pCurrent->currentRow();
    if (row < 0)
        return;
    const UINT command = CommandOf(m_pCurrent->item(row));
    // takeItem gives up the list's ownership, so the item is deleted here.
    delete m_pCurrent->takeItem(row);
    if (command) {
        // Back to its place among the available buttons, in the first order.
        int at = 1;
        for (const CMainToolBar::Button& b : CMainToolBar::kButtons) {
            if (b.command == command)
                break;
            // Steps past each available button that comes earlier in kButtons. With separator, P,
            // R listed and the order P, Q, R, removing Q finds P at 1, moves to 2 and stops at Q,
            // which goes in between P and R. This relies on the list keeping that order, as Fill
            // and this insertion do.
            if (at < m_pAvailable->count() && CommandOf(m_pAvailable->item(at)) == b.command && b.command)
                ++at;
        }
        m_pAvailable->insertItem(at, MakeItem(command));
        m_pAvailable->setCurrentRow(at);
    }
    m_pCurrent->setCurrentRow(std::min(row, m_pCurrent->count() - 1));
    Apply();
    UpdateButtons();
}

void CDlgCustomizeToolbar::OnMove(int step)
{
    const int row = m_pCurrent->currentRow();
    const int to = row + step;
    if (row < 0 || to < 0 || to >= m_pCurrent->count())
        return;
    QListWidgetItem* item = m_pCurrent->takeItem(row);
    // Once the item is out, the target index holds for both directions: moving B down in A B C
    // leaves A C, and inserting at 2 gives A C B.
    m_pCurrent->insertItem(to, item);
    m_pCurrent->setCurrentRow(to);
    Apply();
    UpdateButtons();
}

void CDlgCustomizeToolbar::OnReset()
{
    // The bar comes first, as Fill reads the layout back from it.
    m_bar.SetLayout(CMainToolBar::DefaultLayout());
    Fill();
}
