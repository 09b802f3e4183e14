/*
 * Builds the option bars of the painting tools, one constructor per tool, from COptionPanel's
 * helpers for labels, lists, check boxes and value rows. The string given to the base names the
 * panel, and the key given to a helper names one value, which the getters in the header read by
 * the same key. Control numbers repeat across panels: 1466 is the blend mode list wherever a panel
 * has one. Tips that look their control up by number are added after that control exists. After
 * construction, the brush panel switches its fade controls and the art brush panel takes new
 * captions; the others add no behaviour here.
 */
#include "controls/paint_option_panels.h"

#include "controls/drop_button.h"
#include "controls/num_edit.h"
#include "controls/popup_slider.h"
#include "platform/string_table_qt.h"
#include "platform/wintypes_qt.h"
#include "string_ids.h"

namespace {

// The brush panel's tips; the pencil, stamp and eraser panels show them with
// their tool's word in place of "붓".
const char* const kOpacityTip = "붓 도구 적용시 불투명도를 설정합니다.";
// %1 and %2 stand for the lowest and highest value. The eraser's opacity row fills them itself
// with arg(1).arg(100), which reads "1에서 100 사이"; the other users hand the text on with both
// markers still in it.
const char* const kOpacityEditTip = "붓 도구 적용시 불투명도를 설정합니다.\n%1에서 %2 사이의 값을 입력하십시오.\n"
                                    "옆의 버튼을 누르면 슬라이더바가 나타납니다.";
// This text does not contain "붓", so WordTip returns it unchanged and the pencil, stamp and eraser
// show the same words as the brush.
const char* const kSpacingTip = "브러시 사이의 간격을 설정합니다.";
const char* const kSpacingEditTip = "붓 도구 적용시 브러시 사이의 간격을 설정합니다.\n%1에서 %2 사이의 값을 입력하십시오.\n"
                                    "옆의 버튼을 누르면 슬라이더바가 나타납니다.";

// Replaces each "붓" in the UTF-8 text with the tool's word and leaves %1 and %2 alone for a later
// arg. With "연필" the opacity tip starts "연필 도구 적용시".
QString WordTip(const char* text, const char* word)
{
    return QString::fromUtf8(text).replace(QString::fromUtf8("붓"), QString::fromUtf8(word));
}

// The mode label's and list's tips of the brush family.
void AddModeTips(COptionPanel* panel, CTipCtrl& tip)
{
    // The controls are looked up by number, so call this after the label 1477 and the list 1466
    // have been added.
    tip.AddTool(panel->Item(1477), QString::fromUtf8("바탕 이미지와 연산 방법을 선택할 수 있습니다."));
    tip.AddTool(panel->Item(1466), QString::fromUtf8("목록에서 연산 방법을 선택하십시오."));
}

// Pairs of control number and string number. A control the panel does not have is skipped
// silently, so a call made before the controls exist would add no tips.
void AddStringTips(COptionPanel* panel, CTipCtrl& tip, std::initializer_list<std::pair<UINT, UINT>> tips)
{
    for (const auto& [control, string] : tips)
        if (QWidget* w = panel->Item(control))
            tip.AddTool(w, string);
}

// The order is the D Mode numbering, 0 for highlights to 2 for shadows, so reordering the names
// would change what a stored value means.
QStringList RangeNames()
{
    return {QString::fromUtf8("밝은 부분"), QString::fromUtf8("중간 부분"), QString::fromUtf8("어두운 부분")};
}

} // namespace

CDlgPencilOpt::CDlgPencilOpt(QWidget* parent)
    : COptionPanel("Pencil", parent)
{
    CreateIcon(330);
    // The parts are placed by hand from left to right: the list ends at 150 and the opacity label
    // starts at 155. Widening one part means moving those after it.
    AddLabel(1477, Ltrb(40, 6, 70, 21), LoadQString(IDS_MODE));
    AddList(1466, Ltrb(74, 1, 150, 350), BlendModeNames(), "Mode");
    // In the panels with an opacity row the frame stands 59 right of its label, here 155 to 214,
    // and 67 in the art brush panel. Spacing and pressure labels use 49, as in 275 to 324.
    AddValueRow({.key = "Opacity", .controls = kOpacityRow, .labelText = IDS_OPACITY, .labelLeft = 155,
                 .frameLeft = 214, .labelTip = WordTip(kOpacityTip, "연필"),
                 .editTip = WordTip(kOpacityEditTip, "연필")});
    AddValueRow({.key = "Space", .controls = kSpacingRow, .labelText = IDS_SPACING_LABEL, .labelLeft = 275,
                 .frameLeft = 324, .labelTip = WordTip(kSpacingTip, "연필"),
                 .editTip = WordTip(kSpacingEditTip, "연필")});
    AddModeTips(this, m_tip);
}

CDlgPaintBrushOpt::CDlgPaintBrushOpt(QWidget* parent)
    : COptionPanel("Paint Brush", parent)
{
    CreateIcon(222);
    AddLabel(1477, Ltrb(40, 6, 70, 21), LoadQString(IDS_MODE));
    // The key here is "P Mode", not the pencil's "Mode". Mode() reads the same spelling, so both
    // have to change together.
    AddList(1466, Ltrb(74, 1, 160, 350), BlendModeNames(), "P Mode");
    AddValueRow({.key = "Opacity", .controls = kOpacityRow, .labelText = IDS_OPACITY, .labelLeft = 160,
                 .frameLeft = 219, .tabStop = true, .labelTip = QString::fromUtf8(kOpacityTip),
                 .editTip = QString::fromUtf8(kOpacityEditTip)});
    AddValueRow({.key = "Space", .controls = kSpacingRow, .labelText = IDS_SPACING_LABEL, .labelLeft = 275,
                 .frameLeft = 324, .labelTip = QString::fromUtf8(kSpacingTip),
                 .editTip = QString::fromUtf8(kSpacingEditTip)});
    // The fade check box stands where the third row's label would.
    AddValueRow({.key = "Pressure", .controls = {.edit = 1462, .drop = 1471, .slider = 2023}, .frameLeft = 464,
                 .editTip = QString::fromUtf8("페이드 적용시 페이드되는 길이를 설정합니다.\n%1에서 %2 사이의 값을 "
                                              "입력하십시오.\n옆의 버튼을 누르면 슬라이더바가 나타납니다.")});
    AddCheck(1486, Ltrb(395, 3, 460, 20), QString::fromUtf8("페이드"), "Fade");
    // Has to follow both the pressure row and the check box: it reads the Fade value and looks up
    // the edit and drop button by number. It gives them the right state before the user touches
    // the box.
    EnableFade();
    AddModeTips(this, m_tip);
    m_tip.AddTool(Item(1486), QString::fromUtf8("선택하면 페이드가 적용됩니다."));
}

// Makes the fade length editable only while Fade is exactly 1. The constructor calls it once and
// OnValueChanged calls it again on each change of the box. The stored length is left as it is, so
// it is there again when fade is switched back on.
void CDlgPaintBrushOpt::EnableFade()
{
    const bool on = GetValue("Fade") == 1;
    if (QWidget* e = Item(1462))
        e->setEnabled(on);
    if (QWidget* d = Item(1471))
        d->setEnabled(on);
}

bool CDlgPaintBrushOpt::CanOpenSlider(const Row& row) const
{
    // Keeps the length slider shut while Fade is 0, in step with the disabled edit and button.
    // Other rows, and this one with fade on, follow the base class's rule.
    if (row.key == "Pressure" && GetValue("Fade") == 0)
        return false;
    return COptionPanel::CanOpenSlider(row);
}

void CDlgPaintBrushOpt::OnValueChanged(std::string_view key)
{
    // Other keys need no action, since no other value of this panel decides whether a control is
    // enabled.
    if (key == "Fade")
        EnableFade();
}

CDlgEraserOpt::CDlgEraserOpt(QWidget* parent)
    : COptionPanel("Eraser", parent)
{
    CreateIcon(326);
    // The caption comes from the transparent string, but the value is kept under "Hard", the key
    // that Hard() reads.
    AddCheck(1485, Ltrb(40, 3, 148, 20), LoadQString(IDS_TRANSPARENT), "Hard");
    // The edits take any number; the sliders run from 0 and a report raises
    // their 0 to 1. The opacity tip's 1 is the design's own.
    AddValueRow({.key = "Opacity", .controls = kOpacityRow, .labelText = IDS_OPACITY, .labelLeft = 155,
                 .frameLeft = 214, .dropBottom = 20, .ranged = false, .reportMin = 1,
                 .labelTip = WordTip(kOpacityTip, "지우개"), .editTip = WordTip(kOpacityEditTip, "지우개").arg(1).arg(100)});
    AddValueRow({.key = "Space", .controls = kSpacingRow, .labelText = IDS_SPACING_LABEL, .labelLeft = 275,
                 .frameLeft = 324, .dropBottom = 20, .ranged = false, .sliderMin = 0,
                 .labelTip = WordTip(kSpacingTip, "지우개"), .editTip = WordTip(kSpacingEditTip, "지우개")});
    m_tip.AddTool(Item(1485), QString::fromUtf8("선택하면 엔티에일리어싱이 적용됩니다."));
}

CDlgAirBrushOpt::CDlgAirBrushOpt(QWidget* parent)
    : COptionPanel("Air Brush", parent)
{
    CreateIcon(5021);
    AddLabel(1477, Ltrb(40, 6, 70, 21), LoadQString(IDS_MODE));
    AddList(1466, Ltrb(74, 1, 160, 350), BlendModeNames(), "Mode");
    // The airbrush reads its edits; a typed value stays as typed.
    AddValueRow({.key = "Opacity", .controls = kOpacityRow, .labelText = IDS_OPACITY, .labelLeft = 160,
                 .frameLeft = 219, .rewriteOnFocusOut = false, .labelTip = LoadQString(IDS_TIP_TOOL_OPACITY),
                 .editTip = LoadQString(IDS_TIP_TOOL_OPACITY_EDIT)});
    // rewriteOnFocusOut is off in all three rows of this panel. Leaving it out of one would make
    // that row handle typed text differently from its neighbours.
    AddValueRow({.key = "Space", .controls = kSpacingRow, .labelText = IDS_SPACING_LABEL, .labelLeft = 275,
                 .frameLeft = 324, .rewriteOnFocusOut = false, .labelTip = LoadQString(IDS_TIP_TOOL_SPACING),
                 .editTip = LoadQString(IDS_TIP_TOOL_SPACING_EDIT)});
    AddValueRow({.key = "Pressure", .controls = kThirdRow, .labelText = IDS_PRESSURE_LABEL, .labelLeft = 385,
                 .frameLeft = 434, .rewriteOnFocusOut = false, .labelTip = LoadQString(IDS_TIP_TOOL_PRESSURE),
                 .editTip = LoadQString(IDS_TIP_TOOL_PRESSURE_EDIT)});
    // Comes last because the lookup needs the mode label and list to exist already.
    AddStringTips(this, m_tip, {{1477, IDS_TIP_BLEND_MODE}, {1466, IDS_TIP_BLEND_MODE_LIST}});
}

CDlgTubeOpt::CDlgTubeOpt(QWidget* parent)
    : COptionPanel("Tube", parent)
{
    setFont(PanelFont());
    // With no mode list, the rows move left into its place. The gaps from label to frame stay as
    // elsewhere: 40 to 99 and 160 to 209.
    CreateIcon(394);
    // As the eraser's: edits without a range, sliders from 0, reports from 1.
    AddValueRow({.key = "Opacity", .controls = kOpacityRow, .labelText = IDS_OPACITY, .labelLeft = 40,
                 .frameLeft = 99, .dropBottom = 20, .ranged = false, .reportMin = 1});
    AddValueRow({.key = "Space", .controls = kSpacingRow, .labelText = IDS_SPACING_LABEL, .labelLeft = 160,
                 .frameLeft = 209, .dropBottom = 20, .ranged = false, .sliderMin = 0});
}

CDlgStampOpt::CDlgStampOpt(QWidget* parent)
    : COptionPanel("Stamp", parent)
{
    // Same layout and keys as the pencil panel, down to the coordinates; the icon, the panel name
    // and the word in the tips differ. A change to the pencil's layout probably belongs here too.
    CreateIcon(331);
    AddLabel(1477, Ltrb(40, 6, 70, 21), LoadQString(IDS_MODE));
    AddList(1466, Ltrb(74, 1, 150, 350), BlendModeNames(), "Mode");
    AddValueRow({.key = "Opacity", .controls = kOpacityRow, .labelText = IDS_OPACITY, .labelLeft = 155,
                 .frameLeft = 214, .labelTip = WordTip(kOpacityTip, "도장"),
                 .editTip = WordTip(kOpacityEditTip, "도장")});
    AddValueRow({.key = "Space", .controls = kSpacingRow, .labelText = IDS_SPACING_LABEL, .labelLeft = 275,
                 .frameLeft = 324, .labelTip = WordTip(kSpacingTip, "도장"),
                 .editTip = WordTip(kSpacingEditTip, "도장")});
    AddModeTips(this, m_tip);
}

CDlgConvolveOpt::CDlgConvolveOpt(QWidget* parent)
    : COptionPanel("ConvolveB", parent)
{
    CreateIcon(276);
    // The design's tips say 0 where the edits start at 1.
    AddValueRow({.key = "Opacity", .controls = kOpacityRow, .labelText = IDS_OPACITY, .labelLeft = 40,
                 .frameLeft = 99, .tabStop = true, .labelTip = LoadQString(IDS_TIP_OPACITY),
                 .editTip = LoadQString(IDS_TIP_OPACITY_EDIT).arg(0).arg(100)});
    // The first arg fills the lowest-numbered marker in the loaded text and the second fills the
    // next, so the low bound has to come before the high one.
    AddValueRow({.key = "Space", .controls = kSpacingRow, .labelText = IDS_SPACING_LABEL, .labelLeft = 155,
                 .frameLeft = 204, .labelTip = LoadQString(IDS_TIP_SPACING),
                 .editTip = LoadQString(IDS_TIP_SPACING_EDIT).arg(0).arg(100)});
    AddValueRow({.key = "Pressure", .controls = kThirdRow, .labelText = IDS_PRESSURE_LABEL, .labelLeft = 265,
                 .frameLeft = 314, .labelTip = LoadQString(IDS_TIP_PRESSURE),
                 .editTip = LoadQString(IDS_TIP_PRESSURE_EDIT).arg(0).arg(100)});
}

CDlgSmudgeOpt::CDlgSmudgeOpt(QWidget* parent)
    : COptionPanel("Smudge", parent)
{
    CreateIcon(274);
    AddValueRow({.key = "Opacity", .controls = kOpacityRow, .labelText = IDS_OPACITY, .labelLeft = 40,
                 .frameLeft = 99, .dropBottom = 20, .tabStop = true});
    // Pressure stands at 155, where the ConvolveB panel has spacing, but it keeps the control
    // numbers of kThirdRow. Code that finds an edit by number therefore goes by its meaning and
    // not by its position.
    AddValueRow({.key = "Pressure", .controls = kThirdRow, .labelText = IDS_PRESSURE_LABEL, .labelLeft = 155,
                 .frameLeft = 204, .tabStop = true});
}

CDlgDodgeOpt::CDlgDodgeOpt(QWidget* parent)
    : COptionPanel("Dodge", parent)
{
    CreateIcon(325);
    AddLabel(1477, Ltrb(40, 6, 70, 21), LoadQString(IDS_MODE));
    // This panel has two lists with separate keys: "P Mode" for blending, which Mode() returns,
    // and "D Mode" further down for the tonal range.
    AddList(1466, Ltrb(74, 1, 160, 280), BlendModeNames(), "P Mode", 0);
    AddValueRow({.key = "Opacity", .controls = kOpacityRow, .labelText = IDS_OPACITY, .labelLeft = 160,
                 .frameLeft = 219, .tabStop = true, .labelTip = LoadQString(IDS_TIP_TOOL_OPACITY),
                 .editTip = LoadQString(IDS_TIP_TOOL_OPACITY_EDIT)});
    AddValueRow({.key = "Space", .controls = kSpacingRow, .labelText = IDS_SPACING_LABEL, .labelLeft = 275,
                 .frameLeft = 324, .labelTip = LoadQString(IDS_TIP_TOOL_SPACING),
                 .editTip = LoadQString(IDS_TIP_TOOL_SPACING_EDIT)});
    // The design's exposure tip says 0 where the edit starts at 1.
    AddValueRow({.key = "Pressure", .controls = kThirdRow, .labelText = IDS_EXPOSURE_LABEL, .labelLeft = 385,
                 .frameLeft = 434, .labelTip = LoadQString(IDS_TIP_EXPOSURE),
                 .editTip = LoadQString(IDS_TIP_EXPOSURE_EDIT).arg(0).arg(100)});
    AddLabel(1482, Ltrb(495, 6, 540, 21), LoadQString(IDS_RANGE_LABEL));
    AddList(1467, Ltrb(544, 1, 634, 280), RangeNames(), "D Mode", 0);
    // Has to follow the range label and list as well as the mode pair, since all four are looked
    // up by number.
    AddStringTips(this, m_tip,
                  {{1477, IDS_TIP_BLEND_MODE}, {1466, IDS_TIP_BLEND_MODE_LIST}, {1482, IDS_TIP_RANGE},
                   {1467, IDS_TIP_RANGE_LIST}});
}

CDlgArtBrushOpt::CDlgArtBrushOpt(QWidget* parent)
    : COptionPanel("Art1", parent)
{
    // The separator at 99 falls in the gap between the title, which ends at 96, and the opacity
    // label at 102. This panel has no icon, so the title starts at 5.
    SetSeparators({99});
    AddLabel(1541, Ltrb(5, 6, 96, 21), QString::fromUtf8("회색계조"), Qt::AlignLeft);
    AddValueRow({.key = "Opacity", .controls = kOpacityRow, .labelText = IDS_OPACITY, .labelLeft = 102,
                 .frameLeft = 169, .tabStop = true});
    // Only a label and an edit are named, with no drop button or slider. SetEffectTexts finds the
    // two by the numbers 1480 and 1462 given here.
    AddValueRow({.key = "Intensity", .controls = {.label = 1480, .edit = 1462}, .labelText = IDS_INTENSITY_LABEL,
                 .labelLeft = 225, .frameLeft = 274, .tabStop = true, .rightAligned = true, .suffix = ""});
}

void CDlgArtBrushOpt::SetEffectTexts(const QString& title, const QString* caption, bool captionShown)
{
    // qobject_cast gives null for a missing control as well as for one that is not a QLabel, so
    // either case is passed over.
    if (auto* t = qobject_cast<QLabel*>(Item(1541)))
        t->setText(title);
    auto* label = qobject_cast<QLabel*>(Item(1480));
    // A null caption keeps the present text, while a pointer to an empty string blanks it.
    if (label && caption)
        label->setText(*caption);
    // Visibility is set even when the caption was null, so a caller can hide or show the pair
    // without touching the text.
    if (label)
        label->setVisible(captionShown);
    // Hiding the edit does not reset the value, and Intensity() still returns what is stored.
    if (QWidget* e = Item(1462))
        e->setVisible(captionShown);
}
