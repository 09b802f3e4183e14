/*
 * Edits black, gamma and white input levels and two output levels for one of four channels, beside
 * a histogram of the preview. m_shown is the channel on screen and m_levels holds all four. Fields
 * and sliders change m_shown, and StoreShown copies it into m_levels and then into the values the
 * filter gets. The handlers also place the thumbs and arm a re-render, while choosing a channel
 * reloads m_shown and refreshes the controls.
 */
#include "filterdlg/dlg_levels.h"

#include <algorithm>

#include <cmath>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPolygon>

#include "controls/control_bitmaps.h"
#include "controls/image_slider.h"
#include "filters/dialog_text.h"
#include "platform/string_table_qt.h"
#include "platform/wintypes_qt.h"
#include "res/menus/command_ids.h"
#include "string_ids.h"

namespace {

PreviewLayout LevelsLayout()
{
    PreviewLayout layout;
    layout.client = QSize(477, 249);
    layout.rcOK = Ltrb(210, 220, 270, 240);
    layout.rcCancel = Ltrb(405, 220, 465, 240);
    // From the default corner at y 10 the box ends at y 190, which leaves the zoom row at 195
    // clear of it.
    layout.nBox = 180;
    layout.rcZoomIn = Ltrb(60, 195, 74, 209);
    layout.rcZoomOut = Ltrb(126, 195, 140, 209);
    layout.rcZoomLabel = Ltrb(85, 195, 115, 210);
    return layout;
}

const QRect kHistogramBox = Ltrb(210, 30, 467, 132);
const QRect kRampFrame = Ltrb(209, 176, 466, 189);

} // namespace

CDlgLevels::CDlgLevels(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_COLOR_LEVELS, image, LevelsLayout(), {}, parent)
{
    // Has to come before OnChannelChange(0) below, which writes to the edits, sliders and combo
    // box that CreateExtraControls makes.
    OnInitDialog();
    m_ramp = QImage(255, 11, QImage::Format_RGB32);
    // Column x gets grey x + 1, so the 255 columns run from 1 to 255.
    for (int x = 0; x < 255; ++x)
        for (int y = 0; y < 11; ++y)
            m_ramp.setPixel(x, y, qRgb(x + 1, x + 1, x + 1));
    OnChannelChange(0);
}

void CDlgLevels::CreateExtraControls()
{
    auto* input = new QLabel(LoadQString(IDS_INPUT_LEVELS), this);
    input->setGeometry(Ltrb(210, 12, 278, 28));
    // Wide enough for "255.00" in the dialog's font.
    const QRect edits[5] = {Ltrb(280, 10, 326, 28), Ltrb(328, 10, 374, 28), Ltrb(376, 10, 422, 28),
                            Ltrb(300, 155, 346, 173), Ltrb(348, 155, 394, 173)};
    auto* output = new QLabel(LoadQString(IDS_OUTPUT_LEVELS), this);
    output->setGeometry(Ltrb(210, 155, 290, 173));
    for (int i = 0; i < 5; ++i) {
        auto* edit = new QLineEdit(this);
        edit->setGeometry(edits[i]);
        edit->setAlignment(Qt::AlignRight);
        m_edits[static_cast<std::size_t>(i)] = edit;
        // Only typing is read back: the dialog's own writes keep full precision.
        connect(edit, &QLineEdit::textEdited, this, [this, i] { OnLevelChange(i); });
    }
    input->setBuddy(m_edits[0]);
    output->setBuddy(m_edits[3]);
    auto* mode = new QLabel(LoadQString(IDS_MODE), this);
    mode->setGeometry(Ltrb(10, 222, 50, 238));
    m_cboChannel = new QComboBox(this);
    m_cboChannel->setGeometry(Ltrb(60, 220, 155, 240));
    for (const char* text : {"RGB", "빨강", "녹색", "파랑"})
        m_cboChannel->addItem(QString::fromUtf8(text));
    connect(m_cboChannel, &QComboBox::activated, this, &CDlgLevels::OnChannelChange);

    m_sldOutput = new C2PtSlider(this);
    m_sldOutput->setGeometry(Ltrb(204, 190, 468, 210));
    m_sldOutput->SetUp(IDB_LEVELS_BLACK, IDB_LEVELS_WHITE, 0, 5, 1, 11, 6);
    m_sldOutput->SetRange(0, 255);
    m_sldOutput->m_ptLow = QPoint(0, 0);
    m_sldOutput->m_ptHigh = QPoint(255, 0);
    m_sldInput = new CMultiSlider(this);
    m_sldInput->setGeometry(Ltrb(206, 134, 470, 154));
    m_sldInput->SetUp(IDB_LEVELS_BLACK, IDB_LEVELS_WHITE, IDB_LEVELS_GAMMA, 10, 5, 1, 11, 6);
    m_sldInput->SetRange(0, 255);
    // Starting positions only: OnChannelChange(0) moves the thumbs at the end of construction.
    // PlaceThumbs sets x alone, so the y given here stays.
    m_sldInput->m_ptBlack = QPoint(0, 2);
    m_sldInput->m_ptGamma = QPoint(127, 2);
    m_sldInput->m_ptWhite = QPoint(255, 2);
    m_sldInput->m_dGamma = 1.0;
    // Each slider is read on its own: moving the output thumbs must not
    // re-derive the gamma from the input slider.
    connect(m_sldInput, &CImageSlider::scrolled, this, [this] { OnInputSliderScrolled(); });
    connect(m_sldOutput, &CImageSlider::scrolled, this, [this] { OnOutputSliderScrolled(); });
}

// Flattens all four channels on each call, though only the current one can have changed. Anything
// that alters m_shown must call this, because OnChannelChange overwrites m_shown without saving it
// first.
void CDlgLevels::StoreShown()
{
    m_levels[static_cast<std::size_t>(m_nChannel)] = m_shown;
    filters::FilterValues values(filters::kLevelsValueCount);
    filters::LevelsToValues(m_levels, values.data());
    for (int i = 0; i < filters::kLevelsValueCount; ++i)
        SetValue(i, values[static_cast<std::size_t>(i)]);
}

void CDlgLevels::PlaceThumbs()
{
    // Converting a double outside the int range is undefined, so a huge typed output level is
    // limited first. The input levels are cast as they are and must already fit an int.
    m_sldOutput->m_ptLow.setX(static_cast<int>(std::clamp(m_shown.dOutBlack, -1e6, 1e6)));
    m_sldOutput->m_ptHigh.setX(static_cast<int>(std::clamp(m_shown.dOutWhite, -1e6, 1e6)));
    m_sldOutput->update();
    m_sldInput->m_ptBlack.setX(static_cast<int>(m_shown.dInBlack));
    m_sldInput->m_ptWhite.setX(static_cast<int>(m_shown.dInWhite));
    m_sldInput->m_ptGamma.setX(filters::GammaThumbPosition(m_shown.dInBlack, m_shown.dInWhite, m_shown.dGamma));
    m_sldInput->update();
}

// The field index follows the same order here, in OnLevelChange and in the edits' layout: input
// black, gamma, input white, output black, output white. setText does not emit textEdited, so a
// write never comes back through OnLevelChange.
void CDlgLevels::WriteField(int field)
{
    const double values[5] = {m_shown.dInBlack, m_shown.dGamma, m_shown.dInWhite, m_shown.dOutBlack,
                              m_shown.dOutWhite};
    m_edits[static_cast<std::size_t>(field)]->setText(QString::asprintf("%5.2f", values[field]));
}

void CDlgLevels::OnLevelChange(int field)
{
    const double typed = filters::DialogTextDouble(m_edits[static_cast<std::size_t>(field)]->text().toStdString());
    double* shown[5] = {&m_shown.dInBlack, &m_shown.dGamma, &m_shown.dInWhite, &m_shown.dOutBlack,
                        &m_shown.dOutWhite};
    *shown[field] = typed;
    // Bounding changes m_shown but not the text, so the field being typed in keeps what the user
    // entered.
    filters::BoundLevels(m_shown);
    StoreShown();
    PlaceThumbs();
    ArmRefresh(50);
}

void CDlgLevels::OnChannelChange(int channel)
{
    // An index out of range keeps the current channel, but the controls are still refreshed from
    // it.
    if (channel >= 0 && channel < 4)
        m_nChannel = channel;
    const filters::LevelsChannel& c = m_levels[static_cast<std::size_t>(m_nChannel)];
    // Levels drop their fraction on loading and StoreShown below makes that permanent: 12.7 comes
    // back as 12. Gamma keeps its fraction.
    m_shown.dInBlack = std::trunc(c.dInBlack);
    m_shown.dGamma = c.dGamma;
    m_shown.dInWhite = std::trunc(c.dInWhite);
    m_shown.dOutBlack = std::trunc(c.dOutBlack);
    m_shown.dOutWhite = std::trunc(c.dOutWhite);
    m_sldInput->m_dGamma = m_shown.dGamma;
    PlaceThumbs();
    for (int i = 0; i < 5; ++i)
        WriteField(i);
    m_cboChannel->setCurrentIndex(m_nChannel);
    StoreShown();
    ArmRefresh(50);
}

void CDlgLevels::OnInputSliderScrolled()
{
    const int black = m_sldInput->m_ptBlack.x();
    const int white = m_sldInput->m_ptWhite.x();
    // Only the moved thumb is read. Gamma is derived from its thumb just when that thumb moves,
    // since the thumb sits on whole positions and reading it back at other times could shift a
    // typed gamma. When black or white moves, PlaceThumbs puts the gamma thumb where the unchanged
    // gamma belongs.
    switch (m_sldInput->m_nActive) {
    case 0:
        m_shown.dInBlack = black;
        WriteField(InBlack);
        break;
    case 1:
        m_shown.dGamma = filters::GammaFromThumb(black, white, m_sldInput->m_ptGamma.x(), m_shown.dGamma);
        m_sldInput->m_dGamma = m_shown.dGamma;
        WriteField(Gamma);
        break;
    default:
        m_shown.dInWhite = white;
        WriteField(InWhite);
        break;
    }
    filters::BoundLevels(m_shown);
    StoreShown();
    PlaceThumbs();
    ArmRefresh(50);
}

void CDlgLevels::OnOutputSliderScrolled()
{
    // Both thumbs are read whichever one moved, so a typed black of 10.5 becomes 10 when white is
    // dragged.
    m_shown.dOutBlack = m_sldOutput->m_ptLow.x();
    m_shown.dOutWhite = m_sldOutput->m_ptHigh.x();
    WriteField(OutBlack);
    WriteField(OutWhite);
    StoreShown();
    PlaceThumbs();
    ArmRefresh(50);
}

void CDlgLevels::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette pal = palette();
    DrawSunkenFrame(p, kRampFrame, pal);
    p.drawImage(QPoint(210, 177), m_ramp);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    // An outline drawn with a pen comes out one pixel wider and taller than its rectangle, hence
    // the -1.
    p.drawRect(kHistogramBox.adjusted(0, 0, -1, -1));
    p.setBrush(Qt::NoBrush);
    DrawSunkenFrame(p, kHistogramBox, pal);
    // Counted afresh at every paint from the bitmap the preview writes, so a
    // repaint after a render counts the previewed pixels too.
    m_histograms = filters::CountHistograms(m_bmpPreview);
    const QColor colours[3] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    for (int c = 0; c < 3; ++c) {
        const auto& h = m_histograms[static_cast<std::size_t>(c)];
        // Each colour is scaled to its own peak, so heights cannot be compared between curves.
        // With no counts, max stays 0 and is passed on as such.
        std::int64_t max = 0;
        for (std::int64_t n : h)
            max = std::max(max, n);
        QPolygon line;
        // Levels 0 to 255 land on x 211 to 466. A height of 100 gives y 31, one pixel below the
        // top of the box at 30.
        for (int i = 0; i < 256; ++i)
            line << QPoint(211 + i, 131 - filters::HistogramHeight(h[static_cast<std::size_t>(i)], max, 100));
        p.setPen(colours[c]);
        p.drawPolyline(line);
    }
}
