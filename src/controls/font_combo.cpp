/*
 * Fills a combo box with filtered, sorted font families and shows a sample of the highlighted one
 * beside the open list. A timer polls the list through CheckPreview, which hands the row's name
 * and screen position to the CTipWnd; hidePopup takes the sample away. A second path guards the
 * selection: the text held at focus-in is remembered, and RestoreIfNoSelection brings it back when
 * the list closes or the focus leaves with nothing selected.
 */
#include "controls/font_combo.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QPainter>
#include <QStyledItemDelegate>

#include "controls/control_bitmaps.h"
#include "platform/art_qt.h"
#include "platform/fonts_qt.h"

QStringList BuildFontFamilyList(const QStringList& families, const std::function<bool(const QString&)>& isScalable,
                                const QCollator& collator)
{
    QStringList out;
    for (const QString& f : families) {
        // The scalability test comes last, so empty and repeated names never cost a font query.
        // The duplicate test is case-sensitive.
        if (f.isEmpty() || out.contains(f) || !isScalable(f)) continue;
        // Before the first entry that collates after it, so equal names keep
        // their order.
        const auto at = std::find_if(out.begin(), out.end(), [&](const QString& e) { return collator.compare(e, f) > 0; });
        // With B, A, C as input, A goes in before B, and C finds no greater entry, so it lands at
        // the end.
        out.insert(at, f);
    }
    return out;
}

// ---------------------------------------------------------------- preview

CTipWnd::CTipWnd() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void CTipWnd::SetText(int x, int y, const QString& name)
{
    // The timer asks again every tick, so an unchanged name must not repaint. It is also not
    // moved; a hidden window passes this test and is shown again.
    if (name == m_text && isVisible()) return;
    m_text = name;
    m_font = QFont(name);
    m_font.setPixelSize(20);
    m_font.setWeight(QFont::Normal);
    const QFontMetrics fm(m_font);
    const QSize extent(fm.horizontalAdvance(name), fm.height());
    // The 8 extra pixels leave 4 on each side of the centred text, room for the border.
    setGeometry(x, y, extent.width() + 8, extent.height() + 8);
    show();
    raise();
    repaint();
}

void CTipWnd::paintEvent(QPaintEvent*)
{
    ++m_nPaints;
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    p.setPen(palette().color(QPalette::ToolTipText));
    // A one-pixel pen draws the right and bottom edges just outside the given rectangle, so it is
    // shrunk by one to keep them in the window.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setFont(m_font);
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
}

// ---------------------------------------------------------------- list items

namespace {

class FontItemDelegate : public QStyledItemDelegate {
public:
    FontItemDelegate(const QImage& icon, QObject* parent) : QStyledItemDelegate(parent), m_icon(icon) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        // The scalable-font icon is the second 15 x 12 picture.
        p->drawImage(option.rect.topLeft(), m_icon, QRect(15, 0, 15, 12));
        p->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        p->setFont(option.font);
        // The text starts after the 15-pixel icon and a 2-pixel gap; sizeHint adds the same 17
        // pixels to the width.
        p->drawText(option.rect.adjusted(17, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    index.data(Qt::DisplayRole).toString());
        p->restore();
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.rect = option.rect;
            focus.palette = option.palette;
            if (const QWidget* w = option.widget) w->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, p, w);
        }
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Create divides by this same row height of 16 to work out how many rows fit, so the two
        // must change together.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width() + 17, 16);
    }

private:
    QImage m_icon;
};

} // namespace

// ---------------------------------------------------------------- combo

CFontCombo::CFontCombo(QWidget* parent) : QComboBox(parent)
{
    m_typeIcon = ApplyColorKey(LoadBitmapRes(IDB_FONT_TYPES), QColor::fromRgb(kMagentaKey));
    // The delegate keeps its own QImage, so the colour key has to be applied before it is built.
    setItemDelegate(new FontItemDelegate(m_typeIcon, this));
    // Qt names a family found at several foundries "Name [Foundry]"; the
    // list shows each family once, by the name fonts are created with.
    QStringList all;
    for (QString f : QFontDatabase::families()) {
        // "Name [X]" becomes "Name". Requiring a position above 0 keeps a name from being cut to
        // nothing. Repeats that this creates are dropped by BuildFontFamilyList.
        const qsizetype bracket = f.lastIndexOf(QStringLiteral(" ["));
        if (bracket > 0 && f.endsWith(QLatin1Char(']'))) f.truncate(bracket);
        all << f;
    }
    Fill(BuildFontFamilyList(
        all, [](const QString& f) { return QFontDatabase::isSmoothlyScalable(f) && !QFontDatabase::isPrivateFamily(f); },
        QCollator()));
    // The timer runs for the life of the combo; CheckPreview returns early while the list is
    // closed.
    connect(&m_timer, &QTimer::timeout, this, &CFontCombo::CheckPreview);
    // Qt emits activated for a choice by the user but not for setCurrentIndex, so selections made
    // in code do not count as picks.
    connect(this, &QComboBox::activated, this, [this] { m_bPicked = true; });
    m_timer.start(500);
}

CFontCombo::~CFontCombo() { m_timer.stop(); }

BOOL CFontCombo::Create(const QRect& rect, QWidget* parent, UINT id)
{
    // setParent hides a widget, which is one reason for the show() below.
    if (parent != parentWidget()) setParent(parent);
    m_nID = id;
    setGeometry(rect.x(), rect.y(), rect.width(), sizeHint().height());
    // height() is the closed height set just above. With a 380-pixel rectangle and a 24-pixel
    // control, (380 - 24) / 16 gives 22 rows; a rectangle that is too short still gives one.
    setMaxVisibleItems(std::max(1, (rect.height() - height()) / 16));
    show();
    return TRUE;
}

void CFontCombo::Fill(const QStringList& families)
{
    clear();
    // Qt selects the first row when items are added to an empty combo, so call SelectFace after
    // this, not before.
    addItems(families);
}

int CFontCombo::SelectFace(const QString& face)
{
    int index = findText(face, Qt::MatchExactly);
    if (index < 0) index = findText(MapFontFace(face), Qt::MatchExactly);
    // An index of -1 clears the selection instead of keeping the previous face.
    setCurrentIndex(index);
    return index;
}

void CFontCombo::CheckPreview()
{
    QAbstractItemView* list = view();
    if (!list || !list->isVisible()) return;
    const QModelIndex current = list->currentIndex();
    if (!current.isValid()) return;
    const QModelIndex top = list->indexAt(QPoint(1, 1));
    // A current row above the first visible one has been scrolled out of sight.
    if (top.isValid() && current.row() < top.row()) return;
    // Only while the highlighted row is in sight; otherwise the preview stays.
    const QRect row = list->visualRect(current);
    // The top left corner decides, so a last row that is cut off at the bottom still gets a
    // preview.
    if (!list->viewport()->rect().contains(row.topLeft())) return;
    const QRect popup = list->window()->geometry();
    const QPoint rowTop = list->viewport()->mapToGlobal(row.topLeft());
    // The pop-up is a top-level window, so its geometry is already in screen coordinates, while
    // the row's had to be mapped. A list at x = 100 that is 160 wide puts the preview at 265.
    m_preview.SetText(popup.x() + popup.width() + 5, rowTop.y(), current.data(Qt::DisplayRole).toString());
}

void CFontCombo::showPopup()
{
    // Qt highlights a row of its own when the list opens without a current
    // item; only a row the user picks counts as a selection.
    m_bNoSelection = currentIndex() < 0;
    m_bPicked = false;
    QComboBox::showPopup();
}

void CFontCombo::hidePopup()
{
    QComboBox::hidePopup();
    // Going back to -1 first lets RestoreIfNoSelection see that nothing is selected and look up
    // the text from focus-in.
    if (m_bNoSelection && !m_bPicked) setCurrentIndex(-1);
    m_bNoSelection = false;
    RestoreIfNoSelection();
    m_preview.hide();
}

void CFontCombo::RestoreIfNoSelection()
{
    if (currentIndex() >= 0) return;
    if (findText(currentText(), Qt::MatchExactly) >= 0) return;
    // If the remembered text is no longer listed, findText gives -1 and the combo stays without a
    // selection.
    setCurrentIndex(findText(m_textAtFocus, Qt::MatchExactly));
}

void CFontCombo::focusInEvent(QFocusEvent* event)
{
    // The list's own pop-up moves the focus back and forth; that is no new visit.
    if (event->reason() != Qt::PopupFocusReason) m_textAtFocus = currentText();
    QComboBox::focusInEvent(event);
}

void CFontCombo::focusOutEvent(QFocusEvent* event)
{
    // Opening the list takes the focus with this reason; restoring then would select a row before
    // the user has chosen.
    if (event->reason() != Qt::PopupFocusReason) RestoreIfNoSelection();
    QComboBox::focusOutEvent(event);
}
