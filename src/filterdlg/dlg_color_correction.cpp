/*
 * Lays out fifteen captioned thumbnails beside the range, measure and strength controls, and turns
 * clicks and keys into changes of the model. The constructor samples the image, places everything
 * from the thumbnail size and makes its own controls without calling the base's OnInitDialog, so
 * the base's value rows, zoom buttons and preview bitmaps do not exist here. A press changes the
 * model's shifts, the release renders the variations again, and painting shows whatever bitmaps
 * the model holds. ApplyToImage has the model write the correction into the image.
 */
#include "filterdlg/dlg_color_correction.h"

#include <algorithm>

#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <qdrawutil.h>

#include "controls/control_bitmaps.h"
#include "controls/image_slider.h"
#include "controls/key_area.h"
#include "controls/num_edit.h"
#include "filters/dialog_text.h"
#include "filters/filter_commands.h"
#include "image/paint_image.h"
#include "platform/bitmap_qt.h"
#include "platform/fonts_qt.h"
#include "platform/string_table_qt.h"
#include "platform/wintypes_qt.h"
#include "res/menus/command_ids.h"
#include "string_ids.h"

namespace {

// Captions by position: a string id, or the text itself.
struct Caption {
    // Zero means there is no string id and the UTF-8 text is used.
    UINT id;
    const char* text;
};
// The same position indexes this table, the layout's thumb array and ColorVariations::kPlaces, so
// the three must keep one order.
const Caption kCaptions[15] = {
    {IDS_ORIGINAL_CAPTION, nullptr}, {IDS_CORRECTED_CAPTION, nullptr}, {IDS_MORE_GREEN, nullptr},
    {IDS_MORE_YELLOW, nullptr},      {IDS_MORE_CYAN, nullptr},         {IDS_CORRECTED_CAPTION, nullptr},
    {IDS_MORE_RED, nullptr},         {IDS_MORE_BLUE, nullptr},         {IDS_MORE_MAGENTA, nullptr},
    {IDS_LIGHTER, nullptr},          {IDS_CORRECTED_CAPTION, nullptr}, {IDS_DARKER, nullptr},
    {0, "채도 감소"},                {0, "수정본"},                    {0, "채도 증가"}};

// These four positions show the corrected picture. They get a sunken frame in the constructor and
// no raised panel in paintEvent.
bool IsCurrent(int pos) { return pos == 1 || pos == 5 || pos == 10 || pos == 13; }

} // namespace

CDlgColorCorrection::CDlgColorCorrection(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_COLOR_CORRECTION, image, PreviewLayout{}, {}, parent)
{
    // No zoomable preview here: the thumbnails are the preview.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_font = MakeWindowsFont(QStringLiteral("MS Sans Serif"), 13);
    setFont(m_font);
    setWindowTitle(LoadQString(m_desc.nTitleId));
    // Sampling comes before the layout, which is computed from the thumbnail size it leaves in the
    // model.
    if (m_pImage)
        m_model.SampleSource(*m_pImage);
    const int tw = m_model.m_nThumbWidth, th = m_model.m_nThumbHeight;
    m_place = filters::ComputeColorCorrectionLayout(tw, th);
    const auto& l = m_place;
    const int g = l.g;

    // The frames grow with the thumbnails: with th at 60 the top one ends at y = 100 and the other
    // three are 3 * 60 + 60 = 240 high.
    for (const QRect& rc : {Ltrb(15, 10, l.A, th + 40), Ltrb(15, l.T, l.B, l.T + 3 * th + 60),
                            Ltrb(l.B + 15, l.T, l.B + tw + 2 * g + 15, l.T + 3 * th + 60),
                            Ltrb(l.C + 15, l.T, l.C + tw + 2 * g + 15, l.T + 3 * th + 60)}) {
        auto* frame = new QFrame(this);
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        frame->setGeometry(rc);
    }
    for (int pos = 0; pos < 15; ++pos) {
        const QRect place = ToQRect(l.thumb[pos]);
        if (IsCurrent(pos)) {
            // A child widget paints over the dialog, but a QFrame draws just its border, so the
            // thumbnail painted by the dialog shows through.
            auto* sunken = new QFrame(this);
            sunken->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            sunken->setGeometry(place.adjusted(-2, -2, 2, 2));
        }
        const Caption& c = kCaptions[pos];
        auto* caption = new QLabel(c.id ? LoadQString(c.id) : QString::fromUtf8(c.text), this);
        caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // QRect's bottom() and right() are the last pixels inside, hence the + 1. The caption
        // starts 3 pixels under the picture and reaches half a gap past it on both sides.
        caption->setGeometry(Ltrb(place.left() - g / 2, place.bottom() + 1 + 3, place.right() + 1 + g / 2,
                               place.bottom() + 1 + 15));
    }
    const int A = l.A;
    auto* rangeBox = new QGroupBox(this);
    rangeBox->setGeometry(Ltrb(A + 10, 10, A + 150, 95));
    // All six radio buttons are children of the dialog, and Qt would make such siblings exclude
    // one another. The two button groups keep range and measure apart, and their ids are what
    // OnRange and OnSelectBy receive.
    auto* rangeGroup = new QButtonGroup(this);
    const char* ranges[3] = {"어두운 부분(&A)", "중간 부분(&M)", "밝은 부분(&I)"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(ranges[i]), this);
        b->setGeometry(Ltrb(A + 20, 30 + 20 * i, A + 145, 45 + 20 * i));
        rangeGroup->addButton(b, i);
        m_btnRange[static_cast<std::size_t>(i)] = b;
    }
    auto* measureBox = new QGroupBox(this);
    measureBox->setGeometry(Ltrb(A + 160, 10, A + 300, 95));
    auto* measureGroup = new QButtonGroup(this);
    const char* measures[3] = {"색조(&H)", "채도(&S)", "색상값(&V)"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(measures[i]), this);
        b->setGeometry(Ltrb(A + 170, 30 + 20 * i, A + 295, 45 + 20 * i));
        measureGroup->addButton(b, i);
        m_btnSelectBy[static_cast<std::size_t>(i)] = b;
    }
    auto* ok = new QPushButton(LoadQString(IDS_OK), this);
    ok->setGeometry(Ltrb(A + 160, 100, A + 220, 120));
    ok->setDefault(true);
    auto* cancel = new QPushButton(LoadQString(IDS_CANCEL), this);
    cancel->setGeometry(Ltrb(A + 240, 100, A + 300, 120));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* amount = new QLabel(QString::fromUtf8("적용도(&R):"), this);
    amount->setGeometry(Ltrb(A + 20, 98, A + 70, 113));
    m_editAmount = new CNumEdit(this);
    m_editAmount->setGeometry(Ltrb(A + 85, 98, A + 125, 113));
    m_editAmount->setAlignment(Qt::AlignRight);
    m_editAmount->SetUnit(NUMEDIT_UNIT_NONE);
    m_editAmount->SetDecimals(0);
    m_editAmount->SetRange(0.0f, 10.0f);
    amount->setBuddy(m_editAmount);
    m_sliderAmount = new CImageSlider(this);
    m_sliderAmount->setGeometry(Ltrb(A, 115, A + 161, 130));
    m_sliderAmount->SetRange(0, 10);
    m_sliderAmount->SetPos(m_model.m_nAmount);
    m_sliderAmount->SetUp(0, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, 10, 5, 1, 11, 6);
    connect(m_sliderAmount, &CImageSlider::scrolled, this, [this](int, int pos) { OnAmountScrolled(pos); });
    connect(m_editAmount, &QLineEdit::textChanged, this, &CDlgColorCorrection::OnChangeAmount);
    connect(rangeGroup, &QButtonGroup::idClicked, this, &CDlgColorCorrection::OnRange);
    connect(measureGroup, &QButtonGroup::idClicked, this, &CDlgColorCorrection::OnSelectBy);

    // Set after the connections, so the new text runs OnChangeAmount, which puts the same amount
    // back into the model.
    m_editAmount->setText(QString::number(m_model.m_nAmount));
    // setChecked does not emit idClicked, so the model is set by direct calls and the buttons are
    // checked separately: hue and midtones to start with.
    OnSelectBy(0);
    OnRange(1);
    m_btnSelectBy[0]->setChecked(true);
    m_btnRange[1]->setChecked(true);
    setFixedSize(l.window.cx - 6, l.window.cy - 26);
    // Sorts the children that exist by now. The key area is made later and has to be linked in by
    // hand below.
    OrderTabs();
    // The pictures by keys: the arrows go to the next one that way, Space
    // clicks it. Met after the values, before the buttons.
    QRect pictures;
    for (const CRect& r : l.thumb)
        pictures |= ToQRect(r);
    CKeyArea::Keys keys;
    // The unnamed argument asks for a big step; here it moves by one picture too.
    keys.step = [this](int dx, int dy, bool) { MoveKeyThumb(dx, dy); };
    keys.press = [this] {
        // A press and its release in one go: no release event follows a key, so the pressed state
        // is dropped before the repaint that Render schedules.
        m_model.m_bTouched[m_model.m_nSelectBy] = TRUE;
        PressThumb(m_nKeyThumb);
        m_bPressed = false;
        Render();
    };
    m_pThumbKeys = new CKeyArea(this, pictures.adjusted(-6, -6, 6, 6), std::move(keys));
    m_pThumbKeys->lower(); // under the captions and frames it covers: the mouse goes through anyway
    setTabOrder(m_sliderAmount, m_pThumbKeys);
}

// Needed after a change of range, measure, strength or shifts, since the thumbnails are stored
// bitmaps that paintEvent merely copies.
void CDlgColorCorrection::Render()
{
    m_model.RenderVariations();
    update();
}

void CDlgColorCorrection::OnRange(int range)
{
    if (range < 0 || range > 2)
        return;
    m_model.m_nRange = range;
    Render();
}

void CDlgColorCorrection::OnSelectBy(int measure)
{
    // The measure also indexes m_bTouched on a press, so nothing outside 0 to 2 may reach the
    // model.
    if (measure < 0 || measure > 2)
        return;
    m_model.m_nSelectBy = measure;
    Render();
}

void CDlgColorCorrection::OnChangeAmount()
{
    // The thumbnails keep the old strength until the next render.
    m_model.m_nAmount = std::clamp(
        filters::DialogTextInt(NumEditStripUnit(m_editAmount->text().toStdString(), NUMEDIT_UNIT_NONE)), 0, 10);
    // A typed 25 is held as 10 and the slider goes to 10. The field is not rewritten here, which
    // also keeps OnAmountScrolled from looping through it.
    m_sliderAmount->SetPos(m_model.m_nAmount);
    m_sliderAmount->update();
}

void CDlgColorCorrection::OnAmountScrolled(int position)
{
    m_model.m_nAmount = std::clamp(position, 0, 10);
    // A changed text runs OnChangeAmount, which stores the same amount again; the thumbnails still
    // need the Render that follows.
    m_editAmount->setText(QString::number(m_model.m_nAmount));
    Render();
}

void CDlgColorCorrection::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    for (int pos = 0; pos < 15; ++pos) {
        const QRect place = ToQRect(m_place.thumb[pos]);
        if (!IsCurrent(pos)) {
            const QRect edge = place.adjusted(-3, -3, 3, 3);
            // The pressed picture is recognised by its rectangle, so this margin of 3 must equal
            // the one in PressThumb or no panel would look pressed.
            qDrawWinPanel(&p, edge, palette(), m_bPressed && edge == m_rcPressed);
        }
        const Bitmap& thumb = m_model.m_bmpThumb[static_cast<std::size_t>(pos)];
        if (thumb.IsAllocated())
            DrawBitmap(p, place, thumb, QRect(0, 0, thumb.GetWidth(), thumb.GetHeight()));
    }
    if (m_pThumbKeys && m_pThumbKeys->hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // Two pixels outside the panel's edge, and drawn last so that no thumbnail covers it.
        focus.rect = ToQRect(m_place.thumb[m_nKeyThumb]).adjusted(-5, -5, 5, 5);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void CDlgColorCorrection::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    m_model.m_bTouched[m_model.m_nSelectBy] = TRUE;
    const QPoint pt = event->position().toPoint();
    const int pos = filters::ColorCorrectionHit(m_place, pt.x(), pt.y());
    if (pos < 0)
        return;
    // The keys carry on from the picture last clicked.
    m_nKeyThumb = pos;
    m_pThumbKeys->setFocus(Qt::MouseFocusReason);
    PressThumb(pos);
}

// Expects a position from 0 to 14 and does not check it. Position 0, the source, clears the shifts
// and renders at once; for the others the caller's later Render brings the variations up to date.
void CDlgColorCorrection::PressThumb(int pos)
{
    m_rcPressed = ToQRect(m_place.thumb[pos]).adjusted(-3, -3, 3, 3);
    m_bPressed = true;
    if (pos == 0) {
        m_model.ClearShifts();
        m_model.RenderVariations();
    } else {
        const auto& place = filters::ColorVariations::kPlaces[pos];
        m_model.ApplyVariation(place.kind, place.step);
    }
    update();
}

// Scores each candidate by its distance ahead plus twice its distance aside, and the lowest wins.
// Going right from (100, 100), a picture at (160, 100) scores 60 and one at (130, 140) scores 30 +
// 2 * 40 = 110, so the first is taken. On a tie the lower position stays.
void CDlgColorCorrection::MoveKeyThumb(int dx, int dy)
{
    // The nearest picture a click takes, ahead that way.
    const QPoint from = ToQRect(m_place.thumb[m_nKeyThumb]).center();
    int best = -1, bestDistance = 0;
    for (int pos = 0; pos < 15; ++pos) {
        // Running a picture's own centre through the mouse's hit test limits the keys to pictures
        // that a click would accept.
        const QPoint c = ToQRect(m_place.thumb[pos]).center();
        if (filters::ColorCorrectionHit(m_place, c.x(), c.y()) != pos)
            continue;
        const QPoint d = c - from;
        // The sign of the step turns the offset into a forward distance: going left, an offset of
        // -60 times -1 gives 60. Zero or less is beside or behind.
        const int ahead = dx ? d.x() * dx : d.y() * dy;
        const int aside = dx ? std::abs(d.y()) : std::abs(d.x());
        if (ahead <= 0)
            continue;
        const int distance = ahead + 2 * aside;
        if (best < 0 || distance < bestDistance) {
            best = pos;
            bestDistance = distance;
        }
    }
    // With nothing ahead the keys stay where they are; there is no wrapping round.
    if (best >= 0) {
        m_nKeyThumb = best;
        update();
    }
}

void CDlgColorCorrection::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The second release of a double-click ends here too, and renders without having added a step.
    m_bPressed = false;
    Render();
}

void CDlgColorCorrection::ApplyToImage(const filters::RecordUndoFn& recordUndo)
{
    // A source width of zero means there is no sampled picture to work from.
    if (m_pImage == nullptr || m_model.m_nSrcWidth <= 0)
        return;
    // The undo step has to be recorded while the image still holds its old pixels.
    if (recordUndo)
        recordUndo(*m_pImage, m_desc.nHistoryCode);
    m_model.ApplyToImage(*m_pImage);
    filters::MergeFloatingResult(*m_pImage);
}
