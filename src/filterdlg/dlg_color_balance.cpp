/*
 * Edits colour levels on three axes for shadows, midtones and highlights, and maps the image
 * through look-up tables built from them. The model holds the levels and the luminosity flag;
 * edits and sliders only show the range picked in m_nRange. A change on either side is written to
 * the model first, and the other control is then set from the model's value. Preview and final
 * application use the same tables and row mapping, so both follow the same settings.
 */
#include "filterdlg/dlg_color_balance.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "controls/control_bitmaps.h"
#include "controls/image_slider.h"
#include "controls/num_edit.h"
#include "controls/skin_button.h"
#include "filters/adjust_map.h"
#include "filters/dialog_text.h"
#include "filters/filter_commands.h"
#include "platform/string_table_qt.h"
#include "platform/wintypes_qt.h"
#include "res/menus/command_ids.h"
#include "string_ids.h"

namespace {

// The six bitmaps must have consecutive ids in this order, since the swatch loop adds its index to
// this one.
constexpr UINT IDB_SWATCH_FIRST = 5060; // cyan, magenta, yellow, red, green, blue

PreviewLayout ColorBalanceLayout()
{
    PreviewLayout layout;
    layout.client = QSize(464, 191);
    layout.rcOK = Ltrb(190, 167, 250, 187);
    layout.rcCancel = Ltrb(390, 167, 450, 187);
    return layout;
}

} // namespace

CDlgColorBalance::CDlgColorBalance(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_COLOR_BALANCE, image, ColorBalanceLayout(), {}, parent)
{
    m_bAsyncRender = false; // three table look-ups a pixel
    OnInitDialog();
    // Needs the edits and sliders, so it comes after OnInitDialog.
    ShowRange();
}

void CDlgColorBalance::CreateExtraControls()
{
    auto* label = new QLabel(LoadQString(IDS_COLOR_LEVELS), this);
    label->setGeometry(Ltrb(190, 10, 270, 28));
    for (int k = 0; k < 3; ++k) {
        auto* edit = new CNumEdit(this);
        edit->setGeometry(Ltrb(275 + 32 * k, 8, 305 + 32 * k, 28));
        edit->setAlignment(Qt::AlignRight);
        edit->SetUnit(NUMEDIT_UNIT_NONE);
        edit->SetDecimals(0);
        edit->SetRange(-100.0f, 100.0f);
        m_edits[static_cast<std::size_t>(k)] = edit;
    }
    label->setBuddy(m_edits[0]);
    for (int k = 0; k < 6; ++k) {
        auto* swatch = new CSkinButton(SKIN_PUSH, this);
        // Swatches 0 to 2 stand left of the sliders and 3 to 5 right, opposite ends of an axis
        // sharing a row: number 4 lies at x 436, y 30 + 30 * 1 = 60.
        const int x = k < 3 ? 190 : 436;
        swatch->Create(QString(), BS_PUSHBUTTON | WS_VISIBLE, x, 30 + 30 * (k % 3), QRegion(0, 0, 15, 15), this,
                       20199 + k);
        swatch->SetSkin(IDB_SWATCH_FIRST + k, IDB_SWATCH_FIRST + k, 0, 0, 0, 0, 0, FALSE, 0);
        swatch->setFocusPolicy(Qt::NoFocus);
    }
    for (int k = 0; k < 3; ++k) {
        auto* slider = new CImageSlider(this);
        slider->setGeometry(Ltrb(205, 40 + 30 * k, 435, 55 + 30 * k));
        slider->SetRange(-100, 100);
        slider->SetUp(0, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, 10, 5, 1, 11, 6);
        slider->SetPos(0);
        m_sliders[static_cast<std::size_t>(k)] = slider;
        connect(slider, &CImageSlider::scrolled, this, [this, k](int, int pos) { OnLevelScrolled(k, pos); });
        // Unlike a user-only signal, textChanged also fires when code calls setText with a
        // different text, so OnLevelChange runs after OnLevelScrolled and ShowRange as well.
        connect(m_edits[static_cast<std::size_t>(k)], &QLineEdit::textChanged, this, [this, k] { OnLevelChange(k); });
    }
    m_chkLuminosity = new QCheckBox(LoadQString(IDS_LUMINOSITY), this);
    m_chkLuminosity->setGeometry(Ltrb(190, 125, 290, 140));
    connect(m_chkLuminosity, &QCheckBox::clicked, this, &CDlgColorBalance::OnPreserveLuminosity);
    auto* group = new QButtonGroup(this);
    const UINT texts[3] = {IDS_SHADOWS, IDS_MIDTONES, IDS_HIGHLIGHTS};
    // Side by side from 190 to 460, each as wide as its text needs (fixed
    // widths cut the middle one short), with what is left between them.
    int needed = 0;
    for (int r = 0; r < 3; ++r) {
        auto* radio = new QRadioButton(LoadQString(texts[r]), this);
        needed += radio->sizeHint().width();
        group->addButton(radio, r);
        m_radios[static_cast<std::size_t>(r)] = radio;
    }
    // Two gaps share what the texts leave of 270 pixels, held to 0..8: texts of 240 leave 15 each
    // and get 8, texts of 260 get 5, and texts of 280 get 0 rather than overlapping.
    const int gap = std::clamp((460 - 190 - needed) / 2, 0, 8);
    for (int r = 0, left = 190; r < 3; ++r) {
        QRadioButton* radio = m_radios[static_cast<std::size_t>(r)];
        radio->setGeometry(left, 145, radio->sizeHint().width(), 15);
        left += radio->sizeHint().width() + gap;
    }
    m_radios[0]->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this, &CDlgColorBalance::OnRange);
    m_btnReset = new QPushButton(LoadQString(IDS_RESET), this);
    m_btnReset->setGeometry(Ltrb(290, 167, 350, 187));
    m_btnReset->setAutoDefault(false);
    connect(m_btnReset, &QPushButton::clicked, this, &CDlgColorBalance::OnReset);
}

void CDlgColorBalance::ShowRange()
{
    for (int k = 0; k < 3; ++k) {
        const int level = m_model.Level(m_nRange, k);
        m_sliders[static_cast<std::size_t>(k)]->SetPos(level);
        m_sliders[static_cast<std::size_t>(k)]->update();
        CNumEdit* edit = m_edits[static_cast<std::size_t>(k)];
        const QString text = QString::number(level);
        // Replacing the text calls OnLevelChange, which writes the same level back to the range
        // shown. Skipping equal text avoids that detour and leaves the caret where it is.
        if (edit->text() != text)
            edit->setText(text);
    }
}

void CDlgColorBalance::OnLevelChange(int axis)
{
    // Typed levels outside -100..100 are cut to it by the model.
    const int level = filters::DialogTextInt(
        NumEditStripUnit(m_edits[static_cast<std::size_t>(axis)]->text().toStdString(), NUMEDIT_UNIT_NONE));
    m_model.SetLevel(m_nRange, axis, level);
    // Read back from the model, not taken from level: a typed 150 puts the slider at 100. The
    // edit's text isn't rewritten here, so typing goes on undisturbed.
    m_sliders[static_cast<std::size_t>(axis)]->SetPos(m_model.Level(m_nRange, axis));
    m_sliders[static_cast<std::size_t>(axis)]->update();
    ArmRefresh(150);
}

void CDlgColorBalance::OnLevelScrolled(int axis, int position)
{
    m_model.SetLevel(m_nRange, axis, position);
    // When this changes the text, OnLevelChange stores the same level again; the chain ends there,
    // because setting an edit to the text it already has emits nothing.
    m_edits[static_cast<std::size_t>(axis)]->setText(QString::number(m_model.Level(m_nRange, axis)));
    ArmRefresh(150);
}

void CDlgColorBalance::OnRange(int range)
{
    if (range < 0 || range > 2)
        return;
    // Must be set before ShowRange, which reads the levels of m_nRange and, through the edits,
    // writes to that range.
    m_nRange = range;
    m_radios[static_cast<std::size_t>(range)]->setChecked(true);
    ShowRange();
    ArmRefresh(150);
}

void CDlgColorBalance::OnReset()
{
    // The chosen range stays as it is; ShowRange is needed because the controls don't watch the
    // model.
    m_model.ResetLevels();
    ShowRange();
    ArmRefresh(150);
}

void CDlgColorBalance::OnPreserveLuminosity()
{
    m_model.m_bPreserveLuminosity = !m_model.m_bPreserveLuminosity;
    // The box is set from the model's flag, so the two agree after each click; setChecked emits no
    // clicked signal and can't toggle the flag again.
    m_chkLuminosity->setChecked(m_model.m_bPreserveLuminosity);
    ArmRefresh(50);
}

void CDlgColorBalance::RenderPreview(int x, int y, int w, int h)
{
    if (m_pImage == nullptr || !m_bmpPreview.IsAllocated())
        return;
    // Built once per call and then shared by each row. No range is passed, so m_nRange decides
    // only which levels the controls edit.
    const auto tables = m_model.BuildLookupTables();
    filters::MapPixels(*m_pImage, &m_bmpPreview, &m_bmpSource, x, y, w, h, FALSE,
                       [&](BYTE* bgr, int n) { m_model.MapRow(tables, bgr, n); });
}

void CDlgColorBalance::ApplyToImage(const filters::RecordUndoFn& recordUndo)
{
    if (m_pImage == nullptr || !m_bmpPreview.IsAllocated())
        return;
    // Recorded before MapPixels runs, so that the undo step is taken from the unchanged image. An
    // empty function skips the recording and the filter is still applied.
    if (recordUndo)
        recordUndo(*m_pImage, m_desc.nHistoryCode);
    const auto tables = m_model.BuildLookupTables();
    filters::MapPixels(*m_pImage, &m_bmpPreview, &m_bmpSource, 0, 0, m_bmpPreview.GetWidth(),
                       m_bmpPreview.GetHeight(), TRUE, [&](BYTE* bgr, int n) { m_model.MapRow(tables, bgr, n); });
    // Comes last because it works on the mapped result.
    filters::MergeFloatingResult(*m_pImage);
}
