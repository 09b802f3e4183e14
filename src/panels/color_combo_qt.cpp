/*
 * Fills a combo box with named colours and one custom entry, and paints the drop-down rows and the
 * closed box with the same routine, DrawItem. The colour travels as a uint in each entry's item
 * data: AddColor and SetItemColor write it, GetItemColor reads it back, and DrawItem turns it into
 * the swatch. Rows reach DrawItem through an item delegate, the closed face through paintEvent.
 */
#include "panels/color_combo_qt.h"

#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include "models/named_colors.h"
#include "platform/wintypes_qt.h"

namespace {

// All bits set, 0xFFFFFFFF; RGB() leaves the top byte zero, so no colour made by it equals this
// value.
constexpr COLORREF kCbErr = static_cast<COLORREF>(-1);

class ColorItemDelegate : public QStyledItemDelegate {
public:
    // The combo is also the delegate's QObject parent, so the delegate is deleted with it.
    explicit ColorItemDelegate(CColorCombo* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_combo->DrawItem(*p, option.rect, index.row(), option.state & QStyle::State_Selected,
                          option.state & QStyle::State_HasFocus, !(option.state & QStyle::State_Enabled));
    }

private:
    CColorCombo* m_combo;
};

} // namespace

CColorCombo::CColorCombo(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new ColorItemDelegate(this));
    InitColors();
}

void CColorCombo::InitColors()
{
    // Emptying the list first lets InitColors run again without doubling the entries.
    clear();
    for (const NamedColor& c : g_namedColors())
        AddColor(QString::fromStdString(c.strName), c.crColor);
    AddColor(QString::fromUtf8(kCustomColorName), kCustomColorStart);
    setCurrentIndex(0);
}

void CColorCombo::AddColor(const QString& name, COLORREF color)
{
    addItem(name);
    const int index = count() - 1;
    if (index >= 0)
        setItemData(index, QVariant::fromValue<uint>(color));
}

COLORREF CColorCombo::GetItemColor(int index) const
{
    if (index < 0 || index >= count())
        return kCbErr;
    return itemData(index).value<uint>();
}

void CColorCombo::SetItemColor(int index, COLORREF color)
{
    if (index >= 0 && index < count())
        setItemData(index, QVariant::fromValue<uint>(color));
    update();
}

COLORREF CColorCombo::GetSelectedColor() const { return GetItemColor(currentIndex()); }

void CColorCombo::DrawItem(QPainter& p, const QRect& rect, int index, bool selected, bool focus, bool disabled) const
{
    const QPalette& pal = palette();
    const QColor window = pal.color(QPalette::Base);
    const QColor highlight = pal.color(QPalette::Highlight);
    const QColor windowText = pal.color(QPalette::Text);
    QColor text = windowText;
    if (selected) {
        // Selected text is the inverse of the normal text colour, so black (0, 0, 0) becomes white
        // (255, 255, 255).
        text = QColor(255 - windowText.red(), 255 - windowText.green(), 255 - windowText.blue());
        p.fillRect(rect, highlight);
    } else {
        p.fillRect(rect, window);
    }
    if (focus) {
        p.setPen(QPen(windowText, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    // The background and focus frame are already drawn, so index -1 (no selection) leaves an empty
    // face.
    if (index < 0 || index >= count())
        return;
    // The layout takes exclusive edges: left 10 and width 20 pass 30, where rect.right() would be
    // 29.
    const ColorComboItemLayout l = ColorComboLayout(rect.left(), rect.top(), rect.left() + rect.width(),
                                                    rect.top() + rect.height());
    QColor swatch = ToQColor(GetItemColor(index));
    if (disabled)
        swatch = text = pal.color(QPalette::Disabled, QPalette::Text);
    p.setPen(text);
    p.drawText(QRect(l.textX, l.textY, rect.right() - l.textX, rect.height() - 4), Qt::AlignLeft | Qt::AlignVCenter,
               itemText(index));
    const QRect sw(l.swatchLeft, l.swatchTop, l.swatchRight - l.swatchLeft, l.swatchBottom - l.swatchTop);
    if (sw.width() > 0 && sw.height() > 0) {
        p.fillRect(sw, swatch);
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(sw.adjusted(0, 0, -1, -1));
    }
}

void CColorCombo::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // The style paints the control without text or icon; DrawItem then fills the edit field on top
    // of it.
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect edit = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    DrawItem(p, edit, currentIndex(), false, false, !isEnabled());
}

void DDX_ColorCombo(bool saveAndValidate, const CColorCombo& combo, COLORREF& color)
{
    if (saveAndValidate)
        color = combo.GetSelectedColor();
}
