/*
 * Lets the user pick a colour by hue, saturation, value, red, green or blue, and keeps the HSV and
 * RGB numbers in step. One channel is current: the strip and its slider vary it, while the square
 * field varies the two that PickerLayout() names. A slider move, a typed number, a click in the
 * field or an arrow key changes one or two channels, converts to the other colour model and
 * invalidates what shows the colour. Writing a text field signals a change itself, so m_bUpdating
 * is raised around such writes to keep OnChangeEdit() from acting on them.
 */
#include "panels/dlg_color_picker_qt.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <algorithm>

#include "controls/bitmap_slider.h"
#include "controls/key_area.h"
#include "controls/num_edit.h"
#include "platform/art_qt.h"
#include "platform/bitmap_qt.h"
#include "platform/fonts_qt.h"
#include "platform/message_sink.h"
#include "platform/string_table_qt.h"
#include "platform/wintypes_qt.h"
#include "string_ids.h"

namespace {

constexpr UINT kSliderThumb = 5000;
constexpr UINT kFieldCursor = 903;
// These tables are indexed by channel, in the order hue, saturation, value, red, green, blue; a
// change of order must be made in all of them, and in kRanges and kUnits below.
constexpr int kSliderIds[PICKER_CHANNELS] = {20043, 20044, 20045, 20046, 20047, 20048};
constexpr int kEditIds[PICKER_CHANNELS] = {20031, 20032, 20033, 20034, 20035, 20036};
constexpr int kRadioIds[PICKER_CHANNELS] = {20037, 20038, 20039, 20040, 20041, 20042};
const char* const kRadioText[PICKER_CHANNELS] = {"H:", "S:", "V:", "R:", "G:", "B:"};
// Radio and edit rectangles, by channel.
constexpr QRect kRadioRects[PICKER_CHANNELS] = {
    Ltrb(337, 80, 375, 93), Ltrb(337, 102, 375, 115), Ltrb(337, 120, 375, 135),
    Ltrb(337, 140, 375, 155), Ltrb(337, 160, 375, 175), Ltrb(337, 180, 375, 195),
};
constexpr QRect kEditRects[PICKER_CHANNELS] = {
    Ltrb(375, 80, 420, 98), Ltrb(375, 100, 420, 118), Ltrb(375, 120, 420, 138),
    Ltrb(375, 140, 420, 158), Ltrb(375, 160, 420, 178), Ltrb(375, 180, 420, 198),
};

// A one-pixel frame: top and left in one colour, bottom and right in another.
void Frame3d(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}

} // namespace

CDlgColorPicker::CDlgColorPicker(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setWindowTitle(LoadQString(IDS_COLOR_PICKER_TITLE));
    // 450 x 322 outside, the client inside a tool window's thin frame and caption.
    setFixedSize(444, 298);
    setMouseTracking(true);
    m_bUpdating = TRUE;
    const QFont font = MakeWindowsFont(LoadQString(IDS_UI_FONT_FACE), 12);

    static constexpr int kRanges[PICKER_CHANNELS] = {360, 100, 100, 255, 255, 255};
    for (int ch = 0; ch < PICKER_CHANNELS; ++ch) {
        auto* s = new CBitmapSlider(this);
        s->setObjectName(QString::number(kSliderIds[ch]));
        // All six sliders lie on the same spot; setVisible() leaves just the current channel's in
        // view.
        s->setGeometry(Ltrb(302, 24, 322, 290));
        s->SetRange(0, kRanges[ch]);
        s->SetPos(0);
        s->SetUp(0, kSliderThumb, kSliderThumb, kSliderThumb, 0, 0, 0, 6, 11);
        s->setVisible(ch == PICKER_HUE);
        connect(s, &CBitmapSlider::scrolled, this, [this, ch](int, int pos) { OnVScroll(ch, pos); });
        m_sliderChannel[std::size_t(ch)] = s;
    }
    m_stcPrompt = new QLabel(QStringLiteral("원하는 색상을 선택하세요:"), this);
    m_stcPrompt->setObjectName(QStringLiteral("20053"));
    m_stcPrompt->setGeometry(Ltrb(10, 10, 300, 23));
    m_stcPrompt->setFont(font);

    static constexpr int kUnits[PICKER_CHANNELS] = {NUMEDIT_UNIT_DEGREE, NUMEDIT_UNIT_PERCENT, NUMEDIT_UNIT_PERCENT,
                                                    NUMEDIT_UNIT_NONE, NUMEDIT_UNIT_NONE, NUMEDIT_UNIT_NONE};
    for (int ch = 0; ch < PICKER_CHANNELS; ++ch) {
        auto* radio = new QRadioButton(QString::fromLatin1(kRadioText[ch]), this);
        radio->setObjectName(QString::number(kRadioIds[ch]));
        radio->setGeometry(kRadioRects[ch]);
        radio->setFont(font);
        radio->setChecked(ch == PICKER_HUE);
        // setChecked() does not emit clicked, so OnInitDialog() and OnChannel() can set the
        // buttons without being called back.
        connect(radio, &QRadioButton::clicked, this, [this, ch] { OnChannel(ch); });
        m_btnChannel[std::size_t(ch)] = radio;

        auto* edit = new CNumEdit(this);
        edit->setObjectName(QString::number(kEditIds[ch]));
        edit->setGeometry(kEditRects[ch]);
        edit->setAlignment(Qt::AlignRight);
        edit->setFont(font);
        edit->setText(QStringLiteral("0"));
        edit->SetUnit(kUnits[ch]);
        edit->SetDecimals(0);
        edit->SetRange(0.0f, float(kRanges[ch]));
        connect(edit, &QLineEdit::textChanged, this, [this, ch] { OnChangeEdit(ch); });
        m_editChannel[std::size_t(ch)] = edit;
    }

    // The field by keys: the arrows move the marker a pixel (Shift: eight).
    CKeyArea::Keys keys;
    keys.step = [this](int dx, int dy, bool big) {
        const int n = big ? 8 : 1;
        // The upper limit is left + width, one past the last pixel: a side of 255 pixels gives 256
        // marker positions, offsets 0 to 255.
        m_ptMarker.x = std::clamp(int(m_ptMarker.x) + dx * n, kField.left(), kField.left() + kField.width());
        m_ptMarker.y = std::clamp(int(m_ptMarker.y) + dy * n, kField.top(), kField.top() + kField.height());
        SetAxesAt(m_ptMarker);
        InvalidateField();
    };
    m_pFieldKeys = new CKeyArea(this, kField, std::move(keys));

    m_btnOk = new QPushButton(LoadQString(IDS_OK), this);
    m_btnOk->setObjectName(QStringLiteral("1"));
    m_btnOk->setGeometry(Ltrb(340, 240, 430, 260));
    m_btnOk->setFont(font);
    m_btnOk->setDefault(true);
    connect(m_btnOk, &QPushButton::clicked, this, &CDlgColorPicker::accept);
    auto* cancel = new QPushButton(LoadQString(IDS_CANCEL), this);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->setGeometry(Ltrb(340, 270, 430, 290));
    cancel->setFont(font);
    connect(cancel, &QPushButton::clicked, this, &CDlgColorPicker::reject);
    m_bUpdating = FALSE;
}

// Initialisation happens here or in showEvent(), whichever comes first, and m_bInitDone keeps it
// to one run, so the starting colour must be in m_nRed, m_nGreen and m_nBlue before that.
int CDlgColorPicker::DoModal()
{
    if (!m_bInitDone)
        OnInitDialog();
    CentreOverOwner();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgColorPicker::CentreOverOwner()
{
    // Left to the window manager's placement, the window sometimes went to
    // the screen's corner, over the menus: an explicit place is kept.
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible())
        return;
    QRect place(QPoint(), frameGeometry().size());
    place.moveCenter(owner->frameGeometry().center());
    if (QScreen* screen = owner->screen()) {
        const QRect area = screen->availableGeometry();
        // On an area 1920 wide starting at 0, a window 450 wide may start at 0 to 1470. The inner
        // max() keeps the upper limit from falling below the lower one, which std::clamp does not
        // allow; a window wider than the area then starts at its left edge.
        place.moveLeft(std::clamp(place.left(), area.left(), std::max(area.left(), area.right() + 1 - place.width())));
        place.moveTop(std::clamp(place.top(), area.top(), std::max(area.top(), area.bottom() + 1 - place.height())));
    }
    move(place.topLeft());
}

void CDlgColorPicker::showEvent(QShowEvent* event)
{
    if (!m_bInitDone)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgColorPicker::OnInitDialog()
{
    m_bInitDone = true;
    m_bUpdating = TRUE;
    // Only the low byte of each counts: 256 becomes 0 and 300 becomes 44.
    m_nRed &= 0xFF;
    m_nGreen &= 0xFF;
    m_nBlue &= 0xFF;
    m_crColor = RGB(m_nRed, m_nGreen, m_nBlue);
    // There and back: the RGB values come from the integer HSV ones.
    UpdateHsvFromRgb();
    // Whole-number HSV has at most 361 x 101 x 101, about 3.7 million, combinations against 16.7
    // million RGB colours, so this step can shift the given colour slightly.
    UpdateRgbFromHsv();
    m_nChannel = PICKER_HUE;
    for (int ch = 0; ch < PICKER_CHANNELS; ++ch) {
        Slider(ch)->setVisible(ch == PICKER_HUE);
        ChannelButton(ch)->setChecked(ch == PICKER_HUE);
    }
    m_ptMarker = PickerMarkerPoint(Values(), PICKER_HUE);
    SyncSlider();
    m_bUpdating = FALSE;
}

PickerColor CDlgColorPicker::Values() const
{
    return PickerColor{m_nHue, m_nSaturation, m_nValue, m_nRed, m_nGreen, m_nBlue};
}

// Stores the numbers only; rewriting the text fields and repainting are left to the caller.
void CDlgColorPicker::SetValues(const PickerColor& c)
{
    m_nHue = c.hue;
    m_nSaturation = c.saturation;
    m_nValue = c.value;
    m_nRed = c.red;
    m_nGreen = c.green;
    m_nBlue = c.blue;
}

void CDlgColorPicker::WriteEdit(int channel)
{
    const int v = Values().Channel(channel);
    QString text = QString::number(v);
    if (channel == PICKER_HUE)
        text += QStringLiteral("°");
    else if (channel == PICKER_SATURATION || channel == PICKER_VALUE)
        text += QLatin1Char('%');
    // The earlier state is put back instead of FALSE, because callers such as OnVScroll() still
    // need the guard after this returns.
    const BOOL was = m_bUpdating;
    m_bUpdating = TRUE;
    // Unchanged text is left alone, since setText() would move the cursor and drop a selection.
    if (Edit(channel)->text() != text)
        Edit(channel)->setText(text);
    m_bUpdating = was;
}

// Takes HSV as the source and rewrites just the three RGB fields, so an HSV field the user is
// typing in keeps its text and cursor. UpdateHsvFromRgb() does the same the other way round.
void CDlgColorPicker::UpdateRgbFromHsv()
{
    PickerColor c = Values();
    ::UpdateRgbFromHsv(c);
    SetValues(c);
    for (int ch : {PICKER_RED, PICKER_GREEN, PICKER_BLUE})
        WriteEdit(ch);
}

void CDlgColorPicker::UpdateHsvFromRgb()
{
    PickerColor c = Values();
    ::UpdateHsvFromRgb(c);
    SetValues(c);
    for (int ch : {PICKER_HUE, PICKER_SATURATION, PICKER_VALUE})
        WriteEdit(ch);
}

// The channel tells which model was just edited and so is the source; a change to red recomputes
// hue, saturation and value.
void CDlgColorPicker::ConvertByModel(int channel)
{
    if (PickerIsHsvChannel(channel))
        UpdateRgbFromHsv();
    else
        UpdateHsvFromRgb();
}

void CDlgColorPicker::DrawField() { DrawPickerField(m_bmpField[std::size_t(m_nChannel)], Values(), m_nChannel); }

// Takes the channel but no colour values, so the strip needs repainting for a new channel, not for
// a new colour.
void CDlgColorPicker::DrawStrip() { DrawPickerStrip(m_bmpStrip[std::size_t(m_nChannel)], m_nChannel); }

// The visible slider shows its channel's value. Done when the value changes,
// not while painting: a paint can run while the slider's own queued
// notification is still on its way.
void CDlgColorPicker::SyncSlider()
{
    CBitmapSlider* s = Slider(m_nChannel);
    if (s->GetPos() != Values().Channel(m_nChannel)) {
        s->SetPos(Values().Channel(m_nChannel));
        s->update();
    }
}

void CDlgColorPicker::InvalidateField()
{
    update(kField);
    update(kUpperSwatch);
}

void CDlgColorPicker::OnChannel(int channel)
{
    if (channel < 0 || channel >= PICKER_CHANNELS)
        return;
    m_nChannel = channel;
    for (int ch = 0; ch < PICKER_CHANNELS; ++ch)
        Slider(ch)->setVisible(ch == channel);
    if (!ChannelButton(channel)->isChecked())
        ChannelButton(channel)->setChecked(true);
    // The colour is unchanged, but the field's axes now stand for other channels, so the same
    // colour lies at another point.
    m_ptMarker = PickerMarkerPoint(Values(), channel);
    // The strip changes with the channel; Qt paints only what is invalidated.
    update(kField);
    update(kStrip);
    // Field moves bring only the visible slider up to date, so the one just shown may still stand
    // at an old value.
    SyncSlider();
}

void CDlgColorPicker::OnVScroll(int channel, int position)
{
    if (channel < 0 || channel >= PICKER_CHANNELS)
        return;
    m_bUpdating = TRUE;
    PickerColor c = Values();
    c.Channel(channel) = ClampPickerChannel(channel, position);
    SetValues(c);
    WriteEdit(channel);
    ConvertByModel(m_nChannel);
    m_crColor = RGB(m_nRed, m_nGreen, m_nBlue);
    m_bUpdating = FALSE;
    InvalidateField();
}

// Runs on each change of the text, not just at the end of an entry. The edited field itself is not
// rewritten here, which would disturb the typing.
void CDlgColorPicker::OnChangeEdit(int channel)
{
    if (m_bUpdating)
        return;
    // Text that came without a keystroke (paste, Delete) escaped the edit's
    // own check: hold it to the channel's range here.
    const int v = ClampPickerChannel(channel, ReadLeadingInt(Edit(channel)->text().toStdString()));
    PickerColor c = Values();
    c.Channel(channel) = v;
    SetValues(c);
    Slider(channel)->SetPos(v);
    Slider(channel)->update();
    m_bUpdating = TRUE;
    // The edited channel decides the direction, not the current one: with hue current, typing in
    // red still recomputes HSV.
    ConvertByModel(channel);
    m_bUpdating = FALSE;
    m_ptMarker = PickerMarkerPoint(Values(), m_nChannel);
    SyncSlider();
    InvalidateField();
}

// Turns a field position into the values of its two channels and recomputes the other model.
// Moving the marker and repainting are left to the callers.
void CDlgColorPicker::SetAxesAt(CPoint point)
{
    m_bUpdating = TRUE;
    PickerColor c = Values();
    const PickerAxes axes = PickerLayout(m_nChannel);
    c.Channel(axes.x) = ClampPickerChannel(axes.x, PickerValueAt(point.x, kPickerFieldLeft, PickerChannelMax(axes.x)));
    c.Channel(axes.y) = ClampPickerChannel(axes.y, PickerValueAt(point.y, kPickerFieldTop, PickerChannelMax(axes.y)));
    SetValues(c);
    WriteEdit(axes.x);
    WriteEdit(axes.y);
    // Converting by the current channel relies on PickerLayout() giving axes of the same model;
    // otherwise the values just set would be overwritten.
    ConvertByModel(m_nChannel);
    m_crColor = RGB(m_nRed, m_nGreen, m_nBlue);
    SyncSlider();
    m_bUpdating = FALSE;
}

void CDlgColorPicker::mousePressEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !kField.contains(pt)) {
        QDialog::mousePressEvent(event);
        return;
    }
    m_bCapture = true;
    m_pFieldKeys->setFocus(Qt::MouseFocusReason);
    m_ptMarker = ToCPoint(pt);
    SetAxesAt(m_ptMarker);
    InvalidateField();
    event->accept();
}

void CDlgColorPicker::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    // Without a drag the move only sets the cursor; such moves arrive because the constructor
    // turned mouse tracking on.
    if (!m_bCapture) {
        if (kField.contains(pt))
            setCursor(LoadArtCursor(kFieldCursor, -1, -1, Qt::CrossCursor));
        else
            unsetCursor();
        QDialog::mouseMoveEvent(event);
        return;
    }
    // Dragging past an edge holds the marker there, with the same limits as the arrow keys.
    const int x = std::clamp(pt.x(), kField.left(), kField.left() + kField.width());
    const int y = std::clamp(pt.y(), kField.top(), kField.top() + kField.height());
    // Ctrl keeps the marker's row, Shift its column.
    if (event->modifiers() & Qt::ControlModifier)
        m_ptMarker.x = x;
    else if (event->modifiers() & Qt::ShiftModifier)
        m_ptMarker.y = y;
    else
        m_ptMarker = CPoint(x, y);
    SetAxesAt(m_ptMarker);
    InvalidateField();
    event->accept();
}

void CDlgColorPicker::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_bCapture = false;
    QDialog::mouseReleaseEvent(event);
}

void CDlgColorPicker::accept()
{
    // Built again from the RGB numbers, because OnChangeEdit() changes them without setting
    // m_crColor.
    m_crColor = RGB(m_nRed & 0xFF, m_nGreen & 0xFF, m_nBlue & 0xFF);
    QDialog::accept();
}

void CDlgColorPicker::DrawMarker(const CPoint& point, QPainter& painter)
{
    painter.save();
    // Cuts the marker off at the field's edge, and IntersectClip keeps the paint event's region in
    // force; restore() below lifts the cut so that the swatches can be painted.
    painter.setClipRect(kField, Qt::IntersectClip);
    // A bump edge: raised outside, sunken inside.
    const QRect outer(point.x - 6, point.y - 6, 12, 12);
    const QPalette& pal = palette();
    // The outer ring is a 12 x 12 square, from 6 pixels before the point to 5 after it; the second
    // ring sits one pixel further in.
    Frame3d(painter, outer, pal.color(QPalette::Midlight), pal.color(QPalette::Shadow));
    Frame3d(painter, outer.adjusted(1, 1, -1, -1), pal.color(QPalette::Dark), pal.color(QPalette::Light));
    painter.restore();
}

void CDlgColorPicker::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setClipRegion(event->region());
    DrawStrip();
    DrawField();
    // The pictures have 256 rows for 255 pixels: the last row is left out.
    DrawBitmap(p, kStrip, m_bmpStrip[std::size_t(m_nChannel)], QRect(0, 0, kStrip.width(), kStrip.height()));
    DrawBitmap(p, kField, m_bmpField[std::size_t(m_nChannel)], QRect(0, 0, kField.width(), kField.height()));
    // Drawn after the field's picture, which would otherwise cover it.
    DrawMarker(m_ptMarker, p);
    const QColor rgb = ToQColor(RGB(m_nRed, m_nGreen, m_nBlue));
    // Both swatches take the current colour, but changes invalidate only the
    // upper one: the lower keeps the colour it had when it was last exposed.
    p.fillRect(kLowerSwatch, rgb);
    p.fillRect(kUpperSwatch, rgb);
    const QPalette& pal = palette();
    // Each rectangle gets two rings: a plain one and, one pixel outside it, a sunken edge. The
    // first is 269 - 12 = 257 wide, which leaves 255 pixels inside for the field.
    for (const QRect& r : {Ltrb(12, 29, 269, 286), Ltrb(279, 29, 301, 286), Ltrb(339, 28, 416, 70)}) {
        Frame3d(p, r, pal.color(QPalette::Shadow), pal.color(QPalette::Shadow));
        Frame3d(p, r.adjusted(-1, -1, 1, 1), pal.color(QPalette::Dark), pal.color(QPalette::Light));
    }
}
