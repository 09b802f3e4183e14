#include "app/history_bar.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QStyledItemDelegate>

#include "image/paint_image.h"
#include "image/undo_step.h"
#include "platform/string_table.h"
#include "app/paint_doc.h"
#include "image/undo.h"

// ------------------------------------------------------------------ row model

std::vector<HistoryRow> BuildHistoryRows(const CPaintImage& image)
{
    std::vector<HistoryRow> rows;
    for (int code : image.GetHistoryCodes())
        rows.push_back({GetUndoActionName(code), GetUndoActionIcon(code)});
    return rows;
}

int MoveHistoryTo(CPaintImage& image, int sel)
{
    // No row chosen (-1) must not walk back to the first step.
    if (sel >= 0 && sel != image.m_nHistoryIndex)
        JumpToHistoryRow(&image, sel);
    return image.m_nHistoryIndex;
}

// ------------------------------------------------------------------ icons

static QPixmap MakeIcon(int index, bool grey)
{
    QPixmap cell(23, 22);
    cell.fill(Qt::transparent);
    if (index == 0)
        return cell;
    // Simple generated glyphs: a shape per family of actions, a hue per index.
    QPainter p(&cell);
    p.setRenderHint(QPainter::Antialiasing);
    QColor colour = QColor::fromHsv((index * 47) % 360, 160, 200);
    if (grey) {
        const int v = qGray(colour.rgb());
        colour = QColor(v, v, v).lighter(130);
    }
    const QColor outline = grey ? QColor(150, 150, 150) : QColor(60, 60, 60);
    p.setPen(QPen(outline, 1));
    p.setBrush(colour);
    switch (index % 4) {
    case 0: p.drawRect(5, 4, 13, 13); break;
    case 1: p.drawEllipse(5, 4, 13, 13); break;
    case 2: p.drawPolygon(QPolygon({QPoint(11, 3), QPoint(19, 17), QPoint(3, 17)})); break;
    default: p.drawRoundedRect(4, 6, 15, 10, 3, 3); break;
    }
    return cell;
}

const std::vector<QPixmap>& HistoryIcons(bool grey)
{
    static std::vector<QPixmap> normal, greyed;
    std::vector<QPixmap>& strip = grey ? greyed : normal;
    if (strip.empty())
        for (int i = 0; i < 24; ++i)
            strip.push_back(MakeIcon(i, grey));
    return strip;
}

// ------------------------------------------------------------------ list

namespace {

class HistoryDelegate : public QStyledItemDelegate {
public:
    explicit HistoryDelegate(CIconListBox* list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 22};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row();
        const bool selected = option.state & QStyle::State_Selected;
        const bool grey = m_list->IsRowGrey(row);
        const std::vector<QPixmap>* icons = grey ? m_list->GreyIcons() : m_list->NormalIcons();
        const int iconWidth = m_list->NormalIcons() && !m_list->NormalIcons()->empty() ? 23 : 0;
        const QRect r = option.rect;
        p->save();
        if (selected)
            p->fillRect(r.adjusted(iconWidth, 0, 0, 0), option.palette.highlight());
        const int icon = m_list->GetItemIcon(row);
        if (icons && icon > 0 && icon < int(icons->size()))
            p->drawPixmap(r.topLeft(), (*icons)[std::size_t(icon)]);
        QColor text = option.palette.color(QPalette::WindowText);
        if (selected)
            text = option.palette.color(QPalette::HighlightedText);
        if (grey)
            text = option.palette.color(QPalette::Disabled, QPalette::WindowText);
        p->setPen(text);
        p->setFont(option.font);
        p->drawText(r.adjusted(iconWidth + 7, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                    index.data(Qt::DisplayRole).toString());
        p->restore();
    }

private:
    CIconListBox* m_list;
};

constexpr int kIconRole = Qt::UserRole + 1;

} // namespace

CIconListBox::CIconListBox(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new HistoryDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::StyledPanel);
    // Greying follows the selection: repaint every row when it moves.
    connect(this, &QListWidget::currentRowChanged, viewport(), qOverload<>(&QWidget::update));
}

int CIconListBox::AddString(const std::string& text, int icon)
{
    auto* item = new QListWidgetItem(QString::fromStdString(text));
    item->setData(kIconRole, icon);
    addItem(item);
    return count() - 1;
}

int CIconListBox::GetItemIcon(int row) const
{
    const QListWidgetItem* it = item(row);
    return it ? it->data(kIconRole).toInt() : -1;
}

void CIconListBox::SetImageLists(const std::vector<QPixmap>* normal, const std::vector<QPixmap>* grey)
{
    m_pNormal = normal;
    m_pGrey = grey;
    viewport()->update();
}

// ------------------------------------------------------------------ panel

CDlgHistory::CDlgHistory(QWidget* parent) : QWidget(parent)
{
    m_pList = new CIconListBox(this);
    QFont font(QString::fromStdString(HasStringRes(10011) ? LoadStringRes(10011) : std::string("돋음")));
    const QScreen* screen = this->screen();
    font.setPixelSize(screen && qRound(screen->logicalDotsPerInchY()) != 96 ? 10 : 12);
    m_pList->setFont(font);
    m_pList->SetImageLists(&HistoryIcons(false), &HistoryIcons(true));
    m_pList->setGeometry(0, 4, width(), height() - 4);
    connect(m_pList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_bFilling)
            OnSelChange(row);
    });
}

CDlgHistory::~CDlgHistory() { Detach(); }

void CDlgHistory::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_pList->setGeometry(0, 4, std::max(0, width() - 4), std::max(0, height() - 8));
}

void CDlgHistory::Fill(CPaintImage* image)
{
    m_bFilling = true;
    m_pList->clear();
    if (image && !image->m_undoList.empty()) {
        for (const HistoryRow& row : BuildHistoryRows(*image))
            m_pList->AddString(row.text, row.icon);
        m_pList->setCurrentRow(image->m_nHistoryIndex);
    }
    m_bFilling = false;
    m_pList->viewport()->update();
}

void CDlgHistory::Detach()
{
    // An image its document has already replaced is gone: nothing to detach from.
    if (m_pImage && m_pDoc && m_pDoc->GetImage() == m_pImage)
        m_pImage->RemoveObserver(this);
    m_pImage = nullptr;
    disconnect(m_docGone);
    m_pDoc = nullptr;
}

void CDlgHistory::SetDocument(CPaintDoc* doc)
{
    CPaintImage* image = doc ? doc->GetImage() : nullptr;
    if (doc == m_pDoc && image == m_pImage)
        return;
    Detach();
    if (doc) {
        m_pDoc = doc;
        m_pImage = image;
        if (image)
            image->AddObserver(this);
        // The image goes with its document: never touch it afterwards.
        m_docGone = connect(doc, &QObject::destroyed, this, [this] {
            m_pImage = nullptr;
            Fill(nullptr);
        });
    }
    Fill(m_pImage);
}

void CDlgHistory::Rebuild() { Fill(m_pImage); }

CPaintDoc* CDlgHistory::ShownDocument() const { return m_pDoc.data(); }

void CDlgHistory::OnSelChange(int sel)
{
    CPaintImage* image = m_pImage;
    if (!image || sel < 0 || sel == image->m_nHistoryIndex)
        return;
    // Every step tells the views what it changed; the rows follow the index events.
    const int reached = MoveHistoryTo(*image, sel);
    if (reached != m_pList->currentRow()) {
        m_bFilling = true;
        m_pList->setCurrentRow(reached);
        m_bFilling = false;
    }
    m_pList->viewport()->update();
}

CHistoryBar::CHistoryBar(QWidget* parent) : CSizingControlBarG(parent)
{
    setWindowTitle(QString::fromStdString(LoadStringRes(61446)));
    m_pDlg = new CDlgHistory(this);
    setWidget(m_pDlg);
}

void CHistoryBar::OnNcLButtonUp(int hitCode, QPoint pt)
{
    if (hitCode == HT_COLLAPSE && m_pDlg) {
        if (!IsCollapsed()) {
            ToggleCollapse(138);
            SetCollapsed(TRUE);
        } else if (height() == 138) {
            ToggleCollapse(24);
            SetCollapsed(FALSE);
        } else {
            ToggleCollapse(138);
            SetCollapsed(TRUE);
        }
    }
    CSizingControlBarG::OnNcLButtonUp(hitCode, pt);
}

void CHistoryBar::mousePressEvent(QMouseEvent* event)
{
    CSizingControlBarG::mousePressEvent(event);
    if (m_pDlg)
        m_pDlg->setFocus();
}

// ------------------------------------------------------------------ rows kept by the undo engine

void CDlgHistory::OnHistoryRowsTruncated(int rows)
{
    m_bFilling = true;
    while (m_pList->count() > std::max(rows, 0))
        delete m_pList->takeItem(m_pList->count() - 1);
    m_bFilling = false;
}

void CDlgHistory::OnHistoryRowAppended(int code)
{
    m_bFilling = true;
    m_pList->AddString(GetUndoActionName(code), GetUndoActionIcon(code));
    m_bFilling = false;
}

void CDlgHistory::OnHistoryFirstRowDropped()
{
    if (m_pList->count() == 0)
        return;
    m_bFilling = true;
    delete m_pList->takeItem(0);
    m_bFilling = false;
}

void CDlgHistory::OnHistoryIndexChanged(int row)
{
    m_bFilling = true;
    m_pList->setCurrentRow(row);
    m_bFilling = false;
    m_pList->viewport()->update();
}
