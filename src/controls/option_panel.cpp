/*
 * Ties each panel's controls to integer values held in m_values, which runs parallel to m_options.
 * User input flows from an edit, slider, list or check box into StoreValue, which records the
 * number and then notifies; SetValue takes the opposite way and also writes the controls. Writing
 * an edit or a list fires its change signal, so the number comes back to StoreValue, where the
 * equal-value test ends the loop. Rows live in a deque because signal handlers hold pointers to
 * them. The panel also pins itself to its place and size whenever something moves or resizes it.
 */
#include "controls/option_panel.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>
#include <QStyledItemDelegate>

#include <algorithm>

#include "controls/control_bitmaps.h"
#include "controls/drop_button.h"
#include "controls/num_edit.h"
#include "controls/popup_slider.h"
#include "controls/skin_button.h"
#include "controls/window_keys_first.h"
#include "platform/fonts_qt.h"
#include "platform/profile.h"
#include "platform/string_table_qt.h"
#include "platform/wintypes_qt.h"
#include "string_ids.h"

namespace {

// List rows of a fixed height, as the panels set it on their lists.
class RowHeightDelegate : public QStyledItemDelegate {
public:
    RowHeightDelegate(int h, QObject* parent) : QStyledItemDelegate(parent), m_h(h) {}
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        // The width stays the style's own; only the height is replaced.
        return QSize(QStyledItemDelegate::sizeHint(o, i).width(), m_h);
    }

private:
    int m_h;
};

} // namespace

// The number is padded to four places, so 5 gives three blanks, "5 %", and 100 gives one blank,
// "100 %".
QString FormatPercent(int value) { return QString::asprintf("%4d %%", value); }

// AddList stores the position of the chosen name, so in a list filled from here Multiply is 3.
// Inserting or reordering names changes what a kept number selects.
QStringList BlendModeNames()
{
    return {QStringLiteral("Normal"),   QStringLiteral("Dissolve"),   QStringLiteral("Behind"),
            QStringLiteral("Multiply"), QStringLiteral("Divide"),     QStringLiteral("Screen"),
            QStringLiteral("Overlay"),  QStringLiteral("Difference"), QStringLiteral("Addition"),
            QStringLiteral("Subtract"), QStringLiteral("Darken"),     QStringLiteral("Lighten"),
            QStringLiteral("Hue"),      QStringLiteral("Saturation"), QStringLiteral("Color"),
            QStringLiteral("Value")};
}

COptionPanel::COptionPanel(const char* section, QWidget* parent)
    : QWidget(parent), m_pszSection(section), m_pProfile(&AppProfile())
{
    // Set before any control is built, because the Add functions copy font() into what they make.
    setFont(PanelFont());
    // A null section ends the loop at once, before a string_view is made from it. Rows marked
    // Panel are left out, so a lookup of their keys counts as unknown.
    for (int i = 0; section && i < kToolOptionCount; ++i)
        if (std::string_view(kToolOptions[i].section) == section && kToolOptions[i].kept != ToolOptionKept::Panel)
            m_options.push_back(ToolOptionId::At(i));
    // Stored settings are outside input: held to their ranges when read.
    for (ToolOptionId option : m_options) {
        const ToolOptionDef& v = option.Def();
        const int value = v.kept == ToolOptionKept::Profile ? m_pProfile->GetProfileInt(v.section, v.key, v.defaultValue)
                                                            : v.defaultValue;
        // One push per option, in the same order: index i must mean the same option in m_values
        // and m_options.
        m_values.push_back(std::clamp(value, v.minimum, v.maximum));
    }
    m_tip.Create(this);
    setGeometry(0, 0, 800, m_nHeight);
    // The main window's shortcut keys act on the picture while a field here has the focus.
    m_pWindowKeys = new CWindowKeysFirst(this, [this] { return window(); });
}

// Needs the profile to be alive still, as the values are written here. It reads m_values and no
// control.
COptionPanel::~COptionPanel() { SaveValues(); }

void COptionPanel::SaveValues()
{
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        const ToolOptionDef& v = m_options[i].Def();
        // The number goes out as it stands, even outside its range; the clamp in the constructor
        // brings it back at the next start. With a maximum of 100, a stored 250 is read as 100.
        if (v.kept == ToolOptionKept::Profile)
            m_pProfile->WriteProfileInt(v.section, v.key, m_values[i]);
    }
}

QFont COptionPanel::PanelFont(int pixelHeight) const
{
    return MakeWindowsFont(LoadQString(IDS_UI_FONT_FACE), pixelHeight);
}

int COptionPanel::Slot(std::string_view key) const
{
    for (std::size_t i = 0; i < m_options.size(); ++i)
        if (key == m_options[i].Def().key)
            return int(i);
    // Noted once per key, however often it is looked up. The list is mutable because const getters
    // come through here.
    if (std::find(m_unknownKeys.begin(), m_unknownKeys.end(), key) == m_unknownKeys.end())
        m_unknownKeys.emplace_back(key);
    return -1;
}

const ToolOptionDef* COptionPanel::ValueOf(std::string_view key) const
{
    const int slot = Slot(key);
    return slot < 0 ? nullptr : &m_options[slot].Def();
}

int COptionPanel::GetValue(std::string_view key) const
{
    const int slot = Slot(key);
    // An unknown key gives 0, which the caller can't tell from a stored 0; ValueOf tells them
    // apart.
    return slot < 0 ? 0 : m_values[slot];
}

int COptionPanel::GetClampedValue(std::string_view key) const
{
    const ToolOptionDef* value = ValueOf(key);
    return value ? std::clamp(GetValue(key), value->minimum, value->maximum) : 0;
}

// Unlike the lookup by key, an option the panel doesn't hold yields its table default and is not
// noted as unknown.
int COptionPanel::GetClampedValue(ToolOptionId option) const
{
    for (std::size_t i = 0; i < m_options.size(); ++i)
        if (m_options[i] == option)
            return std::clamp(m_values[i], option.Def().minimum, option.Def().maximum);
    return option.Def().defaultValue;
}

void COptionPanel::StoreValue(std::string_view key, int value)
{
    const int i = Slot(key);
    if (i < 0 || m_values[i] == value)
        return;
    // Stored before anyone is told, so that OnValueChanged and the slots of valueChanged already
    // read the new number.
    m_values[i] = value;
    OnValueChanged(key);
    // The name comes from the table because it is a terminated string, which a string_view need
    // not be.
    emit valueChanged(QString::fromLatin1(m_options[i].Def().key));
}

// The value is not held to its range here. It is stored first because RewriteEdit takes its number
// from the store, not from the argument.
void COptionPanel::SetValue(std::string_view key, int value)
{
    StoreValue(key, value);
    if (Row* row = FindRow(key))
        RewriteEdit(*row);
    // An index beyond the list leaves the box without a selection and reports -1, which the
    // handler from AddList ignores, so the stored value stays.
    if (auto it = m_lists.find(key); it != m_lists.end())
        it->second->setCurrentIndex(value);
    // setChecked doesn't emit clicked, so the toggling handler from AddCheck doesn't run.
    if (auto it = m_checks.find(key); it != m_checks.end())
        it->second->setChecked(value != 0);
}

int COptionPanel::GetDlgItemInt(UINT id) const
{
    // An id that is not registered, or that belongs to something other than a line edit, gives 0.
    if (auto* edit = qobject_cast<QLineEdit*>(Item(id)))
        return ReadLeadingInt(edit->text().toStdString());
    return 0;
}

QWidget* COptionPanel::Item(UINT id) const
{
    const auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : it->second;
}

void COptionPanel::Register(UINT id, QWidget* w)
{
    if (id)
        m_items[id] = w;
}

COptionPanel::Row* COptionPanel::FindRow(std::string_view key)
{
    for (Row& r : m_rows)
        if (r.key == key)
            return &r;
    return nullptr;
}

void COptionPanel::SetPanelHeight(int h)
{
    // Must precede setGeometry: resizeEvent compares against m_nHeight and would put the old
    // height back.
    m_nHeight = h;
    setGeometry(0, 0, 800, h);
}

void COptionPanel::SetIconBitmap(UINT bitmapId)
{
    if (m_pIcon)
        m_pIcon->SetSkin(bitmapId, bitmapId, 0, 0, 0, 0, 0, FALSE, 0);
}

// ------------------------------------------------------------------ building

CSkinButton* COptionPanel::CreateIcon(UINT bitmapId, bool radio)
{
    m_pIcon = new CSkinButton(radio ? SKIN_RADIO : SKIN_PUSH, this);
    m_pIcon->Create(QString(), WS_VISIBLE | (radio ? BS_AUTORADIOBUTTON : BS_PUSHBUTTON), 0, 1,
                    QRegion(0, 0, 23, 22), this, 1111);
    // A click on the icon must not take the keyboard from an edit.
    m_pIcon->setFocusPolicy(Qt::NoFocus);
    SetIconBitmap(bitmapId);
    Register(1111, m_pIcon);
    return m_pIcon;
}

QLabel* COptionPanel::AddLabel(UINT id, const QRect& r, const QString& text, Qt::Alignment align)
{
    auto* l = new QLabel(text, this);
    l->setGeometry(r);
    l->setAlignment(align | Qt::AlignTop);
    l->setFont(font());
    Register(id, l);
    return l;
}

QLabel* COptionPanel::AddSunkenFrame(const QRect& r)
{
    auto* f = new QLabel(this);
    f->setGeometry(r);
    f->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    f->setLineWidth(1);
    // Every frame shares this id, so Item(1478) finds the one made last.
    Register(1478, f);
    return f;
}

CNumEdit* COptionPanel::AddEdit(UINT id, const QRect& r, bool tabStop)
{
    auto* e = new CNumEdit(this);
    e->setGeometry(r);
    e->setFont(font());
    e->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    // Lets eventFilter see the edit lose the focus. An edit that belongs to no row passes through
    // there without effect.
    e->installEventFilter(this);
    Register(id, e);
    return e;
}

QComboBox* COptionPanel::AddList(UINT id, const QRect& r, const QStringList& items, std::string_view key, int itemHeight)
{
    auto* c = new QComboBox(this);
    c->setFont(font());
    // The rectangle's height is that of the opened list; the box itself is one row.
    c->setGeometry(r.left(), r.top(), r.width(), 21);
    c->addItems(items);
    // The view doesn't own its delegate, so the combo box is made its parent and deletes it.
    if (itemHeight > 0)
        c->view()->setItemDelegate(new RowHeightDelegate(itemHeight, c));
    // A rectangle 149 high with rows of 16 leaves 128 below the box, which shows 8 rows. The lower
    // bounds keep a zero item height from dividing by zero and a flat rectangle from showing no
    // row.
    c->setMaxVisibleItems(std::max(1, (r.height() - 21) / std::max(16, itemHeight)));
    // The handler outlives the caller's view, so it needs a copy of the key.
    const std::string k(key);
    // Done before the signal is connected: addItems selects the first entry by itself, and a
    // connected handler would store that 0 over the value.
    if (Slot(k) >= 0)
        c->setCurrentIndex(GetValue(k));
    connect(c, &QComboBox::currentIndexChanged, this, [this, k](int index) {
        if (index >= 0)
            StoreValue(k, index);
    });
    m_lists[k] = c;
    Register(id, c);
    return c;
}

QCheckBox* COptionPanel::AddCheck(UINT id, const QRect& r, const QString& text, std::string_view key)
{
    auto* c = new QCheckBox(text, this);
    c->setGeometry(r);
    c->setFont(font());
    const std::string k(key);
    c->setChecked(GetValue(k) != 0);
    // Qt has already flipped the box when this runs, but the stored value decides: 1 becomes 0,
    // anything else becomes 1, and the box is set to match. A stored 2 shows as checked and stays
    // checked after one click, now as 1.
    connect(c, &QCheckBox::clicked, this, [this, k, c] {
        const int v = GetValue(k) == 1 ? 0 : 1;
        StoreValue(k, v);
        c->setChecked(v != 0);
    });
    m_checks[k] = c;
    Register(id, c);
    return c;
}

// Builds the controls from back to front, then connects them, then writes the first text. A key
// that is none of the panel's values gets the range 0 to 0 and shows 0.
COptionPanel::Row& COptionPanel::AddValueRow(const ValueRowDecl& decl)
{
    const ToolOptionDef* option = ValueOf(decl.key);
    const int minimum = option ? option->minimum : 0;
    const int maximum = option ? option->maximum : 0;
    const ValueRowControls& ids = decl.controls;
    const int F = decl.frameLeft;
    QLabel* label = ids.label ? AddLabel(ids.label, Ltrb(decl.labelLeft, 6, F - 4, 21), LoadQString(decl.labelText))
                              : nullptr;
    m_rows.push_back(Row{});
    Row& row = m_rows.back();
    row.key = decl.key;
    row.reportMin = decl.reportMin.value_or(minimum);
    row.reportMax = maximum;
    row.unit = QString::fromUtf8(decl.suffix);
    row.rewriteOnFocusOut = decl.rewriteOnFocusOut;
    // Made before the edit and the button, since later siblings are stacked above earlier ones.
    if (ids.drop)
        AddSunkenFrame(Ltrb(F, 2, F + 56, 21));
    row.edit = AddEdit(ids.edit, decl.editRect.isNull() ? Ltrb(F + 1, 3, F + 42, 20) : decl.editRect, decl.tabStop);
    row.edit->SetUnit(decl.editUnit);
    if (decl.ranged)
        row.edit->SetRange(float(minimum), float(maximum));
    if (decl.rightAligned)
        row.edit->setAlignment(Qt::AlignRight);
    // A bare edit leaves drop and slider null, which the mouse and slider code tests for.
    if (ids.drop) {
        row.drop = new CDropButton(this);
        row.drop->setGeometry(Ltrb(F + 41, 4, F + 55, decl.dropBottom));
        row.drop->SetBitmaps(IDB_DROP_UP, IDB_DROP_DOWN);
        Register(ids.drop, row.drop);
        row.slider = new CPopupSlider(this);
        row.slider->Create(QRect(0, 0, 117, 18), this, ids.slider);
        row.slider->SetRange(decl.sliderMin.value_or(minimum), maximum);
        row.slider->SetPos(GetValue(decl.key));
        row.slider->SetUp(0, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, 0, 5, 1, 11, 6);
        row.slider->hide();
        Register(ids.slider, row.slider);
        Row* r = &row; // deque elements stay put
        connect(row.slider, &CPopupSlider::popupChanged, this, [this, r] { OnSliderReport(*r); });
    }
    Row* r = &row;
    // Connected before the first text is set, so that text is read back too. A first format must
    // therefore begin with the value itself, or the stored number changes while the row is being
    // built.
    connect(row.edit, &QLineEdit::textChanged, this, [this, r] { OnEditChanged(*r); });
    // The format is handed one int, so it must hold exactly one matching conversion.
    if (decl.firstFormat)
        row.edit->setText(QString::asprintf(decl.firstFormat, GetValue(decl.key)));
    else
        RewriteEdit(row);
    if (label && !decl.labelTip.isEmpty())
        m_tip.AddTool(label, decl.labelTip);
    // For a range of 1 to 100, "%1 - %2" becomes "1 - 100". Text without a place marker is used as
    // it is, since arg() warns when it finds none.
    if (!decl.editTip.isEmpty())
        m_tip.AddTool(row.edit, decl.editTip.contains(QLatin1String("%1")) ? decl.editTip.arg(minimum).arg(maximum)
                                                                          : decl.editTip);
    return row;
}

// ------------------------------------------------------------------ handlers

void COptionPanel::RewriteEdit(Row& row)
{
    if (row.edit)
        row.edit->setText(QString::asprintf("%4d", GetValue(row.key)) + row.unit);
}

// Runs on every change of the text and applies no range: typing 250 stores 2, then 25, then 250,
// and an emptied edit stores 0.
void COptionPanel::OnEditChanged(Row& row) { StoreValue(row.key, ReadLeadingInt(row.edit->text().toStdString())); }

// Brings the text back to the padded form with its unit: a bare "7" regains its suffix, and an
// empty edit shows 0. The number itself is not changed.
void COptionPanel::OnEditFocusOut(Row& row)
{
    if (row.rewriteOnFocusOut)
        RewriteEdit(row);
}

// With a slider that starts at 0 and a reportMin of 1, position 0 stores 1. The edit is rewritten
// even when the number is unchanged, because StoreValue leaves the controls alone.
void COptionPanel::OnSliderReport(Row& row)
{
    // Only the slider that moved speaks for its value: a number typed into
    // another edit stays as typed.
    StoreValue(row.key, std::clamp(row.slider->GetPos(), row.reportMin, row.reportMax));
    RewriteEdit(row);
}

// Disabling a row's edit thus also keeps its slider shut.
bool COptionPanel::CanOpenSlider(const Row& row) const { return row.edit && row.edit->isEnabled(); }

void COptionPanel::OpenSlider(Row& row)
{
    if (!row.slider || !row.drop)
        return;
    // Taken from the text, so the slider opens at what the user sees, even where an override of
    // OnEditChanged has not stored it. The number is passed on without a clamp.
    const int value = ReadLeadingInt(row.edit->text().toStdString());
    StoreValue(row.key, value);
    row.slider->OpenUnder(row.drop, value);
}

void COptionPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint p = event->position().toPoint();
        for (Row& row : m_rows) {
            // Hidden buttons are passed over, so a hidden row can't catch a press meant for
            // another row at the same place.
            if (!row.drop || !row.drop->isVisible())
                continue;
            // left and top edges inside, right and bottom outside
            if (row.drop->geometry().contains(p)) {
                if (CanOpenSlider(row))
                    OpenSlider(row);
                // Accepted even when the slider may not open, so that the press doesn't travel on
                // to the parent.
                event->accept();
                return;
            }
        }
    }
    QWidget::mousePressEvent(event);
}

void COptionPanel::keyPressEvent(QKeyEvent* event)
{
    // Enter and Esc never close or hide a panel.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: event->accept(); return;
    default: QWidget::keyPressEvent(event);
    }
}

void COptionPanel::KeepShortcutKeys()
{
    delete m_pWindowKeys;
    // showEvent tests this pointer, so it must not keep the deleted object's address.
    m_pWindowKeys = nullptr;
}

// The fields are gathered at each show because the constructor runs before a derived panel has
// built its controls.
void COptionPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Every field, also one inside a list, offers its keys to the window.
    if (m_pWindowKeys)
        m_pWindowKeys->WatchAll(this);
}

bool COptionPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        for (Row& row : m_rows)
            if (row.edit == watched) {
                OnEditFocusOut(row);
                break;
            }
    // The event is watched, not consumed, so the edit still handles its own loss of focus.
    return QWidget::eventFilter(watched, event);
}

void COptionPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A dark line with a light one to its right looks like a groove. The default 24 uses columns
    // 24 and 25, just past the icon, which ends at 22. Lines longer than the panel is high are
    // clipped.
    for (int x : m_separators) {
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(x, 0, x, 32);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(x + 1, 0, x + 1, 32);
    }
}

void COptionPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // setGeometry leads back into this handler; the test is false once size and place fit, which
    // ends the recursion.
    if (size() != QSize(800, m_nHeight) || pos() != QPoint(0, 0))
        setGeometry(0, 0, 800, m_nHeight);
}

void COptionPanel::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // The same test stops move() from calling itself without end.
    if (pos() != QPoint(0, 0))
        move(0, 0);
}
