#include "controls/paint_option_panels.h"

#include "controls/drop_button.h"
#include "controls/num_edit.h"
#include "controls/popup_slider.h"
#include "platform/string_table_qt.h"
#include "platform/wintypes_qt.h"
#include "string_ids.h"

namespace {

// The brush, pencil, stamp and eraser tips, with the tool's word in place of "붓".
void AddWordTips(COptionPanel* panel, CTipCtrl& tip, const char* word, bool withMode)
{
    auto add = [&](UINT id, const char* text) {
        if (QWidget* w = panel->Item(id))
            tip.AddTool(w, QString::fromUtf8(text).replace(QString::fromUtf8("붓"), QString::fromUtf8(word)));
    };
    if (withMode) {
        add(1477, "바탕 이미지와 연산 방법을 선택할 수 있습니다.");
        add(1466, "목록에서 연산 방법을 선택하십시오.");
    }
    add(1119, "붓 도구 적용시 불투명도를 설정합니다.");
    add(1463, "붓 도구 적용시 불투명도를 설정합니다.\n1에서 100 사이의 값을 입력하십시오.\n옆의 버튼을 누르면 슬라이더바가 나타납니다.");
    add(1479, "브러시 사이의 간격을 설정합니다.");
    add(1461, "붓 도구 적용시 브러시 사이의 간격을 설정합니다.\n1에서 100 사이의 값을 입력하십시오.\n옆의 버튼을 누르면 슬라이더바가 나타납니다.");
}

void AddStringTips(COptionPanel* panel, CTipCtrl& tip, std::initializer_list<std::pair<UINT, UINT>> tips)
{
    for (const auto& [control, string] : tips)
        if (QWidget* w = panel->Item(control))
            tip.AddTool(w, string);
}

QStringList RangeNames()
{
    return {QString::fromUtf8("밝은 부분"), QString::fromUtf8("중간 부분"), QString::fromUtf8("어두운 부분")};
}

} // namespace

CDlgPencilOpt::CDlgPencilOpt(QWidget* parent)
    : COptionPanel("Pencil", parent)
{
    CreateIcon(330);
    AddLabel(1477, Ltrb(40, 6, 70, 21), LoadQString(IDS_MODE));
    AddList(1466, Ltrb(74, 1, 150, 350), BlendModeNames(), "Mode");
    AddValueRow("Opacity", 1119, LoadQString(IDS_OPACITY), 155, 214, 19, false, 1463, 1469, 2021, true, 1, 100);
    AddValueRow("Space", 1479, LoadQString(IDS_SPACING_LABEL), 275, 324, 19, false, 1461, 1470, 2022, true, 1, 100);
    AddWordTips(this, m_tip, "연필", true);
}

CDlgPaintBrushOpt::CDlgPaintBrushOpt(QWidget* parent)
    : COptionPanel("Paint Brush", parent)
{
    CreateIcon(222);
    AddLabel(1477, Ltrb(40, 6, 70, 21), LoadQString(IDS_MODE));
    AddList(1466, Ltrb(74, 1, 160, 350), BlendModeNames(), "P Mode");
    AddValueRow("Opacity", 1119, LoadQString(IDS_OPACITY), 160, 219, 19, true, 1463, 1469, 2021, true, 1, 100);
    AddValueRow("Space", 1479, LoadQString(IDS_SPACING_LABEL), 275, 324, 19, false, 1461, 1470, 2022, true, 1, 100);
    AddValueRow("Pressure", 0, QString(), 0, 464, 19, false, 1462, 1471, 2023, true, 1, 100);
    AddCheck(1486, Ltrb(395, 3, 460, 20), QString::fromUtf8("페이드"), "Fade");
    EnableFade();
    AddWordTips(this, m_tip, "붓", true);
    m_tip.AddTool(Item(1486), QString::fromUtf8("선택하면 페이드가 적용됩니다."));
    m_tip.AddTool(Item(1462), QString::fromUtf8("페이드 적용시 페이드되는 길이를 설정합니다.\n"
                                                "1에서 100 사이의 값을 입력하십시오.\n옆의 버튼을 누르면 슬라이더바가 나타납니다."));
}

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
    if (row.key == "Pressure" && GetValue("Fade") == 0)
        return false;
    return COptionPanel::CanOpenSlider(row);
}

void CDlgPaintBrushOpt::OnValueChanged(std::string_view key)
{
    if (key == "Fade")
        EnableFade();
}

CDlgEraserOpt::CDlgEraserOpt(QWidget* parent)
    : COptionPanel("Eraser", parent)
{
    CreateIcon(326);
    AddCheck(1485, Ltrb(40, 3, 148, 20), LoadQString(IDS_TRANSPARENT), "Hard");
    AddValueRow("Opacity", 1119, LoadQString(IDS_OPACITY), 155, 214, 20, false, 1463, 1469, 2021, false, 0, 100);
    AddValueRow("Space", 1479, LoadQString(IDS_SPACING_LABEL), 275, 324, 20, false, 1461, 1470, 2022, false, 0, 100);
    AddWordTips(this, m_tip, "지우개", false);
    m_tip.AddTool(Item(1485), QString::fromUtf8("선택하면 엔티에일리어싱이 적용됩니다."));
}

CDlgAirBrushOpt::CDlgAirBrushOpt(QWidget* parent)
    : COptionPanel("Air Brush", parent)
{
    CreateIcon(5021);
    AddLabel(1477, Ltrb(40, 6, 70, 21), LoadQString(IDS_MODE));
    AddList(1466, Ltrb(74, 1, 160, 350), BlendModeNames(), "Mode");
    for (Row* r :
         {&AddValueRow("Opacity", 1119, LoadQString(IDS_OPACITY), 160, 219, 19, false, 1463, 1469, 2021, true, 1, 100),
          &AddValueRow("Space", 1479, LoadQString(IDS_SPACING_LABEL), 275, 324, 19, false, 1461, 1470, 2022, true, 1,
                       100),
          &AddValueRow("Pressure", 1480, LoadQString(IDS_PRESSURE_LABEL), 385, 434, 19, false, 1462, 1471, 2023, true,
                       1, 100)})
        r->rewriteOnFocusOut = false;
    AddStringTips(this, m_tip,
                  {{1477, IDS_TIP_BLEND_MODE}, {1466, IDS_TIP_BLEND_MODE_LIST}, {1119, IDS_TIP_TOOL_OPACITY},
                   {1463, IDS_TIP_TOOL_OPACITY_EDIT}, {1479, IDS_TIP_TOOL_SPACING}, {1461, IDS_TIP_TOOL_SPACING_EDIT},
                   {1480, IDS_TIP_TOOL_PRESSURE}, {1462, IDS_TIP_TOOL_PRESSURE_EDIT}});
}

CDlgTubeOpt::CDlgTubeOpt(QWidget* parent)
    : COptionPanel("Tube", parent)
{
    setFont(PanelFont());
    CreateIcon(394);
    AddValueRow("Opacity", 1119, LoadQString(IDS_OPACITY), 40, 99, 20, false, 1463, 1469, 2021, false, 0, 100);
    AddValueRow("Space", 1479, LoadQString(IDS_SPACING_LABEL), 160, 209, 20, false, 1461, 1470, 2022, false, 0, 100);
}

CDlgStampOpt::CDlgStampOpt(QWidget* parent)
    : COptionPanel("Stamp", parent)
{
    CreateIcon(331);
    AddLabel(1477, Ltrb(40, 6, 70, 21), LoadQString(IDS_MODE));
    AddList(1466, Ltrb(74, 1, 150, 350), BlendModeNames(), "Mode");
    AddValueRow("Opacity", 1119, LoadQString(IDS_OPACITY), 155, 214, 19, false, 1463, 1469, 2021, true, 1, 100);
    AddValueRow("Space", 1479, LoadQString(IDS_SPACING_LABEL), 275, 324, 19, false, 1461, 1470, 2022, true, 1, 100);
    AddWordTips(this, m_tip, "도장", true);
}

CDlgConvolveOpt::CDlgConvolveOpt(QWidget* parent)
    : COptionPanel("ConvolveB", parent)
{
    CreateIcon(276);
    AddValueRow("Opacity", 1119, LoadQString(IDS_OPACITY), 40, 99, 19, true, 1463, 1469, 2021, true, 1, 100);
    AddValueRow("Space", 1479, LoadQString(IDS_SPACING_LABEL), 155, 204, 19, false, 1461, 1470, 2022, true, 1, 100);
    AddValueRow("Pressure", 1480, LoadQString(IDS_PRESSURE_LABEL), 265, 314, 19, false, 1462, 1471, 2023, true, 1, 100);
    AddStringTips(this, m_tip,
                  {{1119, IDS_TIP_OPACITY}, {1463, IDS_TIP_OPACITY_EDIT}, {1479, IDS_TIP_SPACING},
                   {1461, IDS_TIP_SPACING_EDIT}, {1480, IDS_TIP_PRESSURE}, {1462, IDS_TIP_PRESSURE_EDIT}});
}

CDlgSmudgeOpt::CDlgSmudgeOpt(QWidget* parent)
    : COptionPanel("Smudge", parent)
{
    CreateIcon(274);
    AddValueRow("Opacity", 1119, LoadQString(IDS_OPACITY), 40, 99, 20, true, 1463, 1469, 2021, true, 1, 100);
    AddValueRow("Pressure", 1480, LoadQString(IDS_PRESSURE_LABEL), 155, 204, 19, true, 1462, 1471, 2023, true, 1, 100);
}

CDlgDodgeOpt::CDlgDodgeOpt(QWidget* parent)
    : COptionPanel("Dodge", parent)
{
    CreateIcon(325);
    AddLabel(1477, Ltrb(40, 6, 70, 21), LoadQString(IDS_MODE));
    AddList(1466, Ltrb(74, 1, 160, 280), BlendModeNames(), "P Mode", 0);
    AddValueRow("Opacity", 1119, LoadQString(IDS_OPACITY), 160, 219, 19, true, 1463, 1469, 2021, true, 1, 100);
    AddValueRow("Space", 1479, LoadQString(IDS_SPACING_LABEL), 275, 324, 19, false, 1461, 1470, 2022, true, 1, 100);
    AddValueRow("Pressure", 1480, LoadQString(IDS_EXPOSURE_LABEL), 385, 434, 19, false, 1462, 1471, 2023, true, 1, 100);
    AddLabel(1482, Ltrb(495, 6, 540, 21), LoadQString(IDS_RANGE_LABEL));
    AddList(1467, Ltrb(544, 1, 634, 280), RangeNames(), "D Mode", 0);
    AddStringTips(this, m_tip,
                  {{1477, IDS_TIP_BLEND_MODE}, {1466, IDS_TIP_BLEND_MODE_LIST}, {1119, IDS_TIP_TOOL_OPACITY},
                   {1463, IDS_TIP_TOOL_OPACITY_EDIT}, {1479, IDS_TIP_TOOL_SPACING}, {1461, IDS_TIP_TOOL_SPACING_EDIT},
                   {1480, IDS_TIP_EXPOSURE}, {1462, IDS_TIP_EXPOSURE_EDIT}, {1482, IDS_TIP_RANGE},
                   {1467, IDS_TIP_RANGE_LIST}});
}

CDlgArtBrushOpt::CDlgArtBrushOpt(QWidget* parent)
    : COptionPanel("Art1", parent)
{
    SetSeparators({99});
    AddLabel(1541, Ltrb(5, 6, 96, 21), QString::fromUtf8("회색계조"), Qt::AlignLeft);
    AddValueRow("Opacity", 1119, LoadQString(IDS_OPACITY), 102, 169, 19, true, 1463, 1469, 2021, true, 1, 100);
    AddLabel(1480, Ltrb(225, 6, 270, 21), LoadQString(IDS_INTENSITY_LABEL));
    Row& intensity = AddValueRowAt("Intensity", QRect(), Ltrb(275, 3, 316, 20), QRect(), 1462, 0, 0, 1, 100);
    intensity.unit.clear();
    intensity.edit->SetRange(1.0f, 100.0f);
    intensity.edit->setAlignment(Qt::AlignRight);
    intensity.edit->setFocusPolicy(Qt::StrongFocus);
    RewriteEdit(intensity);
}

void CDlgArtBrushOpt::SetEffectTexts(const QString& title, const QString* caption, bool captionShown)
{
    if (auto* t = qobject_cast<QLabel*>(Item(1541)))
        t->setText(title);
    auto* label = qobject_cast<QLabel*>(Item(1480));
    if (label && caption)
        label->setText(*caption);
    if (label)
        label->setVisible(captionShown);
    if (QWidget* e = Item(1462))
        e->setVisible(captionShown);
}
