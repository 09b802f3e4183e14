/*
 * Keeps a list widget in step with the undo history of one image. SetDocument registers the panel
 * as the image's observer and fills the list; after that the image's history events add, drop and
 * select rows one at a time. In the other direction a row chosen in the list goes through
 * OnSelChange to MoveHistoryTo, which walks the image there. Both directions change the list's
 * current row, so code that changes it sets m_bFilling first, and the row signal is then ignored.
 * List rows and history indexes are the same numbers, and the drawing relies on that too: rows
 * after the current one are grey.
 */
#include "app/history_bar.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "controls/tool_art.h"
#include "image/paint_image.h"
#include "image/undo_step.h"
#include "platform/string_table.h"
#include "app/paint_doc.h"
#include "image/undo.h"
#include "platform/message_sink.h"
#include "platform/string_table_qt.h"
#include "res/menus/command_ids.h"
#include "string_ids.h"
#include "view/paint_view.h"

// ------------------------------------------------------------------ row model

std::vector<HistoryRow> BuildHistoryRows(const CPaintImage& image)
{
    std::vector<HistoryRow> rows;
    // The order of the codes is kept, because Fill selects the row numbered m_nHistoryIndex and a
    // chosen row number is handed back as a history index.
    for (int code : image.GetHistoryCodes())
        rows.push_back({GetUndoActionName(code), GetUndoActionIcon(code)});
    return rows;
}

// The jump comes before the test of outOfMemory, so a caller that passes null still gets the move.
// The flag is set on failure but not cleared on success: the caller starts it at false. The index
// is read again after the jump, so the result is where the image really stands.
int MoveHistoryTo(CPaintImage& image, int sel, bool* outOfMemory)
{
    // No row chosen (-1) must not walk back to the first step.
    if (sel >= 0 && sel != image.m_nHistoryIndex && !JumpToHistoryRow(&image, sel) && outOfMemory)
        *outOfMemory = true;
    return image.m_nHistoryIndex;
}

// ------------------------------------------------------------------ icons

namespace {

// The tool whose picture each icon cell shows; 0 for cell 0 (blank) and for
// cell 1, the picture of a whole-image command (paste, copy, filters, sizes).
constexpr UINT kIconTools[24] = {
    0,                      // 0 blank
    0,                      // 1 image commands
    ID_TOOL_RECT_SELECT,    // 2 rectangle selection
    ID_TOOL_ELLIPSE_SELECT, // 3 ellipse selection
    ID_TOOL_POLYGON_SELECT, // 4 polygon selection
    ID_TOOL_LASSO_SELECT,   // 5 free-hand selection
    ID_TOOL_MAGIC_WAND,     // 6 magic wand
    ID_TOOL_MOVE,           // 7 selection moved
    ID_TOOL_PENCIL,         // 8
    ID_TOOL_BRUSH,          // 9
    ID_TOOL_ERASER,         // 10
    ID_TOOL_AIRBRUSH,       // 11
    ID_TOOL_STAMP,          // 12 clone stamp
    ID_TOOL_PHOTO_BRUSH,    // 13 effect brush
    ID_TOOL_BLUR,           // 14
    ID_TOOL_SHARPEN,        // 15
    ID_TOOL_LIGHTEN,        // 16
    ID_TOOL_DARKEN,         // 17
    ID_TOOL_SMUDGE,         // 18
    ID_TOOL_GRADIENT,       // 19
    ID_TOOL_BUCKET,         // 20
    ID_TOOL_SEL_DISTORT,    // 21 selection transformed
    ID_TOOL_CROP,           // 22
    ID_TOOL_TEXT,           // 23
};

// A small framed landscape: the picture of a command on the whole image.
QImage ImageCommandPicture()
{
    QImage img(23, 22, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The half coordinates put the one-pixel outline on whole pixels: the left edge at 3.5 fills
    // column 3, the right edge at 3.5 + 16 = 19.5 fills column 19. On whole coordinates
    // antialiasing would smear it over two columns.
    const QRectF frame(3.5, 4.5, 16, 13);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(170, 210, 245));
    p.drawRect(frame);
    p.setBrush(QColor(245, 200, 40));
    p.drawEllipse(QPointF(15, 8.5), 2, 2);
    p.setBrush(QColor(50, 150, 70));
    p.drawPolygon(QPolygonF() << QPointF(3.5, 17.5) << QPointF(9, 10) << QPointF(13, 14.5) << QPointF(15, 12.5)
                              << QPointF(19.5, 17.5));
    // The outline comes last, so that sky and hill do not cover its inner half.
    p.setPen(QPen(QColor(30, 30, 30), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
    return img;
}

// The redo rows' picture: grey and lighter, the transparency kept.
QImage Greyed(QImage img)
{
    // Out of the premultiplied form first: there no colour may exceed its alpha, and the greys
    // written below are 128 or more even where a pixel is transparent.
    img = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // Maps grey 0..255 to 128..255: black gives 128, 100 gives 178, white gives 128 + 127
            // = 255, so the sum cannot overflow a byte.
            const int v = 128 + qGray(row[x]) / 2;
            row[x] = qRgba(v, v, v, qAlpha(row[x]));
        }
    }
    return img;
}

// Draws one cell of a strip. The index is not checked against kIconTools, so it must lie in 0..23,
// as the loop in HistoryIcons keeps it.
QPixmap MakeIcon(int index, bool grey)
{
    QImage cell;
    if (index == 1)
        cell = ImageCommandPicture();
    else if (index > 1)
        cell = ToolPicture(kIconTools[index]).scaled(23, 22, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Reached by cell 0 and by a tool whose picture came back null. A transparent cell keeps the
    // later icons at their own index.
    if (cell.isNull()) {
        cell = QImage(23, 22, QImage::Format_ARGB32_Premultiplied);
        cell.fill(Qt::transparent);
    }
    return QPixmap::fromImage(grey ? Greyed(cell) : cell);
}

} // namespace

// Each strip is made at its first use and kept in a function static, so the list box can hold a
// pointer to it. The first call needs the application object, as pixmaps do.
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

// Draws the rows and answers their tips. It keeps no row data: text, icon and greyness are asked
// of the list at each paint, so a moved selection needs only a repaint.
class HistoryDelegate : public QStyledItemDelegate {
public:
    explicit HistoryDelegate(CIconListBox* list) : QStyledItemDelegate(list), m_list(list) {}

    // Rows are as wide as the list shows them: a name longer than that ends
    // in an ellipsis, and its tip gives it whole.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {IconWidth() + 7, 22};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row();
        const bool selected = option.state & QStyle::State_Selected;
        const bool grey = m_list->IsRowGrey(row);
        const std::vector<QPixmap>* icons = grey ? m_list->GreyIcons() : m_list->NormalIcons();
        const int iconWidth = IconWidth();
        QRect r = option.rect;
        // QRect's right edge is inclusive: a viewport 150 wide gives 149. This stretches the
        // narrow hint of sizeHint to the whole row.
        r.setRight(std::max(r.right(), m_list->viewport()->width() - 1));
        p->save();
        // The highlight starts after the icon column, so the picture keeps its plain background.
        if (selected)
            p->fillRect(r.adjusted(iconWidth, 0, 0, 0), option.palette.highlight());
        const int icon = m_list->GetItemIcon(row);
        // Skips -1 (no such row or no icon) and the blank cell 0, and keeps an index past the
        // strip's end from being read.
        if (icons && icon > 0 && icon < int(icons->size()))
            p->drawPixmap(r.topLeft(), (*icons)[std::size_t(icon)]);
        QColor text = option.palette.color(QPalette::WindowText);
        if (selected)
            text = option.palette.color(QPalette::HighlightedText);
        // Tested after the selection, so grey wins if both hold.
        if (grey)
            text = option.palette.color(QPalette::Disabled, QPalette::WindowText);
        p->setPen(text);
        p->setFont(option.font);
        p->drawText(r.adjusted(iconWidth + 7, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                    m_list->ShownText(row));
        p->restore();
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString whole = index.data(Qt::DisplayRole).toString();
        // Compares with the text as drawn, so the tip appears just for names that were cut and
        // goes with the list's present width.
        if (m_list->ShownText(index.row()) != whole)
            QToolTip::showText(event->globalPos(), whole, view);
        else
            QToolTip::hideText();
        return true;
    }

private:
    int IconWidth() const { return m_list->IconWidth(); }

    CIconListBox* m_list;
};

// The icon is stored as an index under a role of its own, not as a picture, so that paint can pick
// the normal or the grey strip.
constexpr int kIconRole = Qt::UserRole + 1;

} // namespace

CIconListBox::CIconListBox(QWidget* parent) : QListWidget(parent)
{
    // The view does not take ownership of a delegate; being the list's child is what frees it.
    setItemDelegate(new HistoryDelegate(this));
    // All rows are 22 high and as wide as the list.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::StyledPanel);
    // Greying follows the selection: repaint every row when it moves.
    connect(this, &QListWidget::currentRowChanged, viewport(), qOverload<>(&QWidget::update));
}

QItemSelectionModel::SelectionFlags CIconListBox::selectionCommand(const QModelIndex& index,
                                                                  const QEvent* event) const
{
    const QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, event);
    // A command on no row, or one that would deselect, becomes NoUpdate, which leaves the
    // selection alone.
    if (!index.isValid() || (flags & QItemSelectionModel::Deselect))
        return QItemSelectionModel::NoUpdate;
    return flags;
}

int CIconListBox::AddString(const std::string& text, int icon)
{
    auto* item = new QListWidgetItem(QString::fromStdString(text));
    item->setData(kIconRole, icon);
    addItem(item);
    return count() - 1;
}

QString CIconListBox::ShownText(int row) const
{
    const QListWidgetItem* it = item(row);
    if (!it)
        return {};
    // Takes off the icon column, the 7-pixel gap that paint leaves and 2 pixels at the right: 150
    // wide with icons leaves 150 - 23 - 7 - 2 = 118. A list narrower than that gives 0 instead of
    // a negative width.
    const int room = viewport()->width() - IconWidth() - 7 - 2;
    return QFontMetrics(font()).elidedText(it->text(), Qt::ElideRight, std::max(0, room));
}

int CIconListBox::GetItemIcon(int row) const
{
    const QListWidgetItem* it = item(row);
    return it ? it->data(kIconRole).toInt() : -1;
}

// Keeps the pointers, not copies: both strips must outlive the list or be replaced here first.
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
    QFont font(
        QString::fromStdString(HasStringRes(IDS_UI_FONT_FACE) ? LoadStringRes(IDS_UI_FONT_FACE) : std::string("돋음")));
    const QScreen* screen = this->screen();
    // 12 pixels at 96 dpi or with no screen, 10 at any other density.
    font.setPixelSize(screen && qRound(screen->logicalDotsPerInchY()) != 96 ? 10 : 12);
    m_pList->setFont(font);
    m_pList->SetImageLists(&HistoryIcons(false), &HistoryIcons(true));
    m_pList->setGeometry(0, 4, width(), height() - 4);
    connect(m_pList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_bFilling)
            OnSelChange(row);
    });
}

// Without this the image would go on calling an observer that is gone.
CDlgHistory::~CDlgHistory() { Detach(); }

void CDlgHistory::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_pList->setGeometry(0, 4, std::max(0, width() - 4), std::max(0, height() - 8));
}

// Rebuilds everything under m_bFilling, since clearing and selecting both emit currentRowChanged.
// The row is selected after all are added, as it must exist by then. A null image or an empty undo
// list leaves the list empty.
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
    // Otherwise the end of a document no longer shown would empty the list of the one that is.
    disconnect(m_docGone);
    m_pDoc = nullptr;
}

void CDlgHistory::SetDocument(CPaintDoc* doc)
{
    CPaintImage* image = doc ? doc->GetImage() : nullptr;
    // Both are compared: the same document may have been given a new image, which must then be
    // observed in place of the old one.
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
            // Cleared before Fill and without RemoveObserver: destroyed comes from QObject's
            // destructor, when the document's own part no longer exists.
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
    bool outOfMemory = false;
    // Kept to tell, after a failure, whether the image came back to where it began.
    const int start = image->m_nHistoryIndex;
    const int reached = MoveHistoryTo(*image, sel, &outOfMemory);
    // The list already stands on the chosen row. If the image is at 7, row 3 is chosen and the
    // jump fails back to 7, this puts the highlight on 7 again.
    if (reached != m_pList->currentRow()) {
        m_bFilling = true;
        m_pList->setCurrentRow(reached);
        m_bFilling = false;
    }
    m_pList->viewport()->update();
    CheckImageRules(image);
    // A jump whose way back was refused too leaves the image on another row.
    if (outOfMemory)
        ReportOutOfMemory(reached == start);
}

CHistoryBar::CHistoryBar(QWidget* parent) : CSizingControlBarG(parent)
{
    setWindowTitle(LoadQString(IDS_HISTORY_BOX_TITLE));
    m_pDlg = new CDlgHistory(this);
    setWidget(m_pDlg);
}

void CHistoryBar::OnNcLButtonUp(int hitCode, QPoint pt)
{
    // The flag is set together with 138 and cleared together with 24, so clicks alternate between
    // them. A bar with the flag set but another height, say 200, is sent to 138 first. The base
    // class gets the event in every case.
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
    // takeItem hands the item over, so it is deleted here. With 5 rows and a limit of 3, rows 4
    // and 3 go. A negative limit counts as 0; without that the loop would never end, as a count of
    // 0 is still greater than -1.
    while (m_pList->count() > std::max(rows, 0))
        delete m_pList->takeItem(m_pList->count() - 1);
    m_bFilling = false;
}

void CDlgHistory::OnHistoryRowAppended(int code)
{
    // Appends without selecting: the current row moves when OnHistoryIndexChanged comes.
    m_bFilling = true;
    m_pList->AddString(GetUndoActionName(code), GetUndoActionIcon(code));
    m_bFilling = false;
}

void CDlgHistory::OnHistoryFirstRowDropped()
{
    if (m_pList->count() == 0)
        return;
    // The rows left move up by one, so old row 5 is now 4, matching an undo list that lost its
    // oldest step. The guard keeps a change of current row caused by the removal from being taken
    // for a choice.
    m_bFilling = true;
    delete m_pList->takeItem(0);
    m_bFilling = false;
}

void CDlgHistory::OnHistoryIndexChanged(int row)
{
    // This event also comes while OnSelChange is walking the image; unguarded, the row signal
    // would call OnSelChange again from inside the step.
    m_bFilling = true;
    m_pList->setCurrentRow(row);
    m_bFilling = false;
    // Asked for outright, because selecting the row that is already current emits no signal and so
    // brings no repaint.
    m_pList->viewport()->update();
}
