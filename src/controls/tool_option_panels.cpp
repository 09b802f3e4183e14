/*
 * Builds the option panels for selecting, filling, moving and cropping, plus one that stays
 * hidden. Each constructor places its controls by pixel and ties them by numeric id and option key
 * to the storage in COptionPanel, so later code reaches a control through Item(id) and a value
 * through its key. The selection panel serves several tools by showing and hiding parts of one set
 * of controls. The move and crop panels act on the picture through an OptionBarHost, which must be
 * set first; until then their actions do nothing.
 */
#include "controls/tool_option_panels.h"

#include <QPainter>
#include <QPushButton>
#include <qdrawutil.h>

#include <algorithm>

#include "controls/control_bitmaps.h"
#include "controls/drop_button.h"
#include "controls/num_edit.h"
#include "controls/option_bar_host.h"
#include "controls/popup_slider.h"
#include "controls/skin_button.h"
#include "platform/string_table_qt.h"
#include "platform/wintypes_qt.h"
#include "string_ids.h"

namespace {

// 12 pixels at 96 dots per inch, 10 otherwise.
int SmallPanelFontHeight(const QWidget* w) { return w->logicalDpiY() == 96 ? 12 : 10; }

} // namespace

// ------------------------------------------------------------------ selection

CDlgFloaterOpt::CDlgFloaterOpt(QWidget* parent)
    : COptionPanel("Floater", parent)
{
    KeepShortcutKeys();
    setFont(PanelFont(SmallPanelFontHeight(this)));
    SetSeparators({24, 115});
    CreateIcon(334, false);
    m_pGroup = new CSkinButtonGroup(this);
    static const UINT ids[4] = {1106, 1107, 1108, 1128};
    static const UINT bitmaps[4][2] = {{5084, 5085}, {5005, 5006}, {5007, 5008}, {5086, 5087}};
    for (int i = 0; i < 4; ++i) {
        auto* b = new CSkinButton(SKIN_RADIO, this);
        // Four 19-pixel buttons side by side, at x = 32, 51, 70 and 89, the last ending at 108.
        // The frame drawn in paintEvent is fitted to this span, so change both together.
        b->Create(QString(), WS_VISIBLE | BS_AUTORADIOBUTTON, 32 + 19 * i, 3, QRegion(0, 0, 19, 19), this, ids[i]);
        b->SetSkin(bitmaps[i][0], bitmaps[i][1], 0, 0, 0, 0, 0, FALSE, 0);
        b->SetGroup(m_pGroup);
        b->setFocusPolicy(Qt::NoFocus);
        // The id has to be registered for the tip loop at the end of the constructor to find the
        // button through Item.
        Register(ids[i], b);
        // Modes count from 1 while the array counts from 0. The lambda captures its own copy, so
        // each button stores its own mode: the third, id 1108, stores 3.
        const int mode = i + 1;
        connect(b, &QAbstractButton::clicked, this, [this, mode] { StoreValue("Mode", mode); });
        m_pModes[i] = b;
    }
    m_pModes[GetValue("Mode") - 1]->SetCheck(1);

    // Bare right-aligned edits in pixels, first shown one column wider than
    // after an edit.
    AddLabel(1112, Ltrb(117, 6, 167, 21), LoadQString(IDS_FEATHER_LABEL));
    AddValueRow({.key = "Feather", .controls = {.edit = 1101}, .editRect = Ltrb(170, 3, 225, 21), .tabStop = true,
                 .rightAligned = true, .editUnit = NUMEDIT_UNIT_PX, .suffix = " px", .firstFormat = "%5d px",
                 .editTip = QString::fromUtf8("피더 값을 입력하세요.\n%1에서 %2 사이의 값을 입력하십시오.")});
    AddLabel(1114, Ltrb(226, 6, 276, 21), LoadQString(IDS_STYLE_LABEL));
    AddList(1109, Ltrb(282, 2, 362, 60), {QString::fromUtf8("자유 선택"), QString::fromUtf8("크기 고정")}, "Style", 19);
    AddLabel(1115, Ltrb(370, 6, 400, 21), LoadQString(IDS_WIDTH_LABEL));
    AddValueRow({.key = "Width", .controls = {.edit = 1104}, .editRect = Ltrb(405, 3, 465, 21), .tabStop = true,
                 .rightAligned = true, .editUnit = NUMEDIT_UNIT_PX, .suffix = " px", .firstFormat = "%5d px",
                 .editTip = QString::fromUtf8("선택할 부분의 너비를 입력하세요.\n"
                                              "%1 픽셀에서 %2 픽셀 사이의 값을 입력하십시오.")});
    AddLabel(1116, Ltrb(473, 6, 503, 21), LoadQString(IDS_HEIGHT_LABEL));
    AddValueRow({.key = "Height", .controls = {.edit = 1105}, .editRect = Ltrb(510, 3, 570, 21), .tabStop = true,
                 .rightAligned = true, .editUnit = NUMEDIT_UNIT_PX, .suffix = " px", .firstFormat = "%5d px",
                 .editTip = QString::fromUtf8("선택할 부분의 높이를 입력하세요.\n"
                                              "%1 픽셀에서 %2 픽셀 사이의 값을 입력하십시오.")});
    // Any tolerance typed reaches the wand, shown as typed; the tip's 0 to 255
    // is the design's own.
    AddLabel(1117, Ltrb(117, 6, 167, 21), LoadQString(IDS_TOLERANCE_LABEL));
    // Takes the same rectangle as the feather edit 1101, as label 1117 does with 1112. The layouts
    // must therefore show one pair and hide the other.
    AddValueRow({.key = "Tolerance", .controls = {.edit = 1103}, .editRect = Ltrb(170, 3, 225, 21), .tabStop = true,
                 .ranged = false, .rightAligned = true, .editUnit = NUMEDIT_UNIT_NONE, .suffix = "",
                 .firstFormat = "%d", .rewriteOnFocusOut = false,
                 .editTip = QString::fromUtf8("허용도\r선택할 색상 범위를 지정합니다.\n0에서 255 사이의 값을 입력하십시오.")});
    // Comes after all the controls are added, because the layout dereferences Item for ten ids,
    // the tolerance pair included.
    ShowMarqueeLayout();

    const std::pair<UINT, const char*> tips[] = {
        {1106, "새로운 선택\r드래그하면 선택됩니다."},
        {1107, "선택 더하기(단축키: Shift)\r새롭게 선택되는 부분이\n기존의 선택 영역에 더해집니다."},
        {1108, "선택 빼기(단축키: Ctrl)\r기존의 선택 영역에서\n새롭게 선택된 부분이 제거됩니다."},
        {1128, "중첩 부분 선택(단축키:   )\r기존의 선택 영역과 새롭게 선택된 영역의\n중첩 부분만 선택됩니다."},
        {1109, "임의 선택은 드래그한 부분이 선택되며\n크기 고정은 지정된 크기로 선택됩니다."},
        {1117, "선택할 색상 범위를 지정합니다."},
    };
    for (const auto& [id, text] : tips)
        m_tip.AddTool(Item(id), QString::fromUtf8(text));
}

CSkinButton* CDlgFloaterOpt::ModeButton(int mode) const { return mode >= 1 && mode <= 4 ? m_pModes[mode - 1] : nullptr; }

// Stores the value and then moves the check mark, so the panel's choice and its buttons agree. A
// mode outside 1 to 4 changes neither.
void CDlgFloaterOpt::SetMode(int mode)
{
    if (mode < 1 || mode > 4)
        return;
    StoreValue("Mode", mode);
    ShowMode(mode);
}

// Touches the buttons and leaves the stored "Mode" alone, so Mode() still gives the user's choice
// and that choice can be shown again later. The range test also guards the array index.
void CDlgFloaterOpt::ShowMode(int mode)
{
    if (mode < 1 || mode > 4)
        return;
    m_pModes[mode - 1]->SetCheck(1);
    // The other three are cleared explicitly: mode 2 checks index 1 and unchecks 0, 2 and 3.
    for (int i = 0; i < 4; ++i)
        if (i != mode - 1)
            m_pModes[i]->SetCheck(0);
}

// Choosing another style has to enable or disable the size fields at once, and running the marquee
// layout again does that.
void CDlgFloaterOpt::OnValueChanged(std::string_view key)
{
    if (key == "Style")
        ShowMarqueeLayout();
}

void CDlgFloaterOpt::ShowMarqueeLayout()
{
    // Everything is shown again, not just what this layout adds, since the wand layout may have
    // hidden all eight controls and the lasso layout six of them.
    for (UINT id : {1112u, 1101u, 1114u, 1109u, 1115u, 1104u, 1116u, 1105u})
        Item(id)->show();
    // Style 1 is the list's second entry, the fixed size. With entry 0, free selection, width and
    // height stay visible but disabled, so their numbers can be read but not edited.
    const bool fixed = GetValue("Style") == 1;
    for (UINT id : {1115u, 1104u, 1116u, 1105u})
        Item(id)->setEnabled(fixed);
    Item(1117)->hide();
    Item(1103)->hide();
}

// Feather is the one setting left here. The style and size controls go, and so does the tolerance
// pair, which would otherwise cover the feather field after the wand was used.
void CDlgFloaterOpt::ShowLassoLayout()
{
    Item(1112)->show();
    Item(1101)->show();
    for (UINT id : {1114u, 1109u, 1115u, 1104u, 1116u, 1105u, 1117u, 1103u})
        Item(id)->hide();
}

// The reverse of the lasso layout: tolerance takes the place of feather, and the other controls
// are hidden.
void CDlgFloaterOpt::ShowWandLayout()
{
    for (UINT id : {1112u, 1101u, 1114u, 1109u, 1115u, 1104u, 1116u, 1105u})
        Item(id)->hide();
    Item(1117)->show();
    Item(1103)->show();
}

void CDlgFloaterOpt::paintEvent(QPaintEvent* event)
{
    COptionPanel::paintEvent(event);
    QPainter p(this);
    // A sunken line one pixel outside the mode buttons: they cover 32 to 108 across and 3 to 22
    // down, the frame 31 to 109 and 2 to 23. It is drawn after the base class so that the base
    // painting does not cover it.
    qDrawShadeRect(&p, Ltrb(31, 2, 109, 23), palette(), true, 1);
}

// ------------------------------------------------------------------ paint bucket

CDlgBucketOpt::CDlgBucketOpt(QWidget* parent)
    : COptionPanel("Bucket", parent)
{
    CreateIcon(225, false);
    AddLabel(1201, Ltrb(40, 6, 82, 21), LoadQString(IDS_FILL_LABEL));
    AddList(1202, Ltrb(85, 1, 165, 60), {QString::fromUtf8("선택 색상"), QString::fromUtf8("패턴")}, "Style", 22);
    AddLabel(1477, Ltrb(175, 6, 205, 21), LoadQString(IDS_MODE));
    AddList(1466, Ltrb(208, 1, 298, 350), BlendModeNames(), "Mode");
    // The edits take any number. Both sliders carry id 2021; reach them
    // through the rows. The tips' 1 is the design's own.
    AddValueRow({.key = "Opacity", .controls = kOpacityRow, .labelText = IDS_OPACITY, .labelLeft = 308,
                 .frameLeft = 364, .ranged = false,
                 .labelTip = QString::fromUtf8("채우기 도구 적용시 불투명도를 설정합니다."),
                 .editTip = QString::fromUtf8("채우기 도구 적용시 불투명도를 설정합니다.\n1에서 100 사이의 값을 "
                                              "입력하십시오.\n옆의 버튼을 누르면 슬라이더바가 나타납니다.")});
    AddValueRow({.key = "Threshold", .controls = {.label = 1479, .edit = 1461, .drop = 1470, .slider = 2021},
                 .labelText = IDS_TOLERANCE_LABEL, .labelLeft = 430, .frameLeft = 474, .ranged = false,
                 .labelTip = QString::fromUtf8("적용할 부분의 색상 범위를 설정합니다."),
                 .editTip = QString::fromUtf8("채우기 도구 적용시 클릭한 지점에서의 색상 범위를 설정합니다.\n"
                                              "1에서 100 사이의 값을 입력하십시오.\n"
                                              "옆의 버튼을 누르면 슬라이더바가 나타납니다.")});
    // The opacity and threshold rows carry their tips in their own descriptions, so here the blend
    // mode's label and list get theirs.
    const std::pair<UINT, const char*> tips[] = {
        {1477, "바탕 이미지와 연산 방법을 선택할 수 있습니다."},
        {1466, "목록에서 연산 방법을 선택하십시오."},
    };
    for (const auto& [id, text] : tips)
        m_tip.AddTool(Item(id), QString::fromUtf8(text));
}

// ------------------------------------------------------------------ effect brush

CDlgEffectBrushOpt::CDlgEffectBrushOpt(QWidget* parent) : COptionPanel("Effect Brush", parent)
{
    SetSeparators({});
    AddLabel(1541, Ltrb(5, 6, 99, 21), QString::fromUtf8("원본"), Qt::AlignLeft);
    AddLabel(1477, Ltrb(105, 6, 135, 21), LoadQString(IDS_MODE));
    AddList(1466, Ltrb(139, 1, 215, 280), BlendModeNames(), "Mode", 0);
    AddLabel(1119, Ltrb(220, 6, 265, 21), LoadQString(IDS_OPACITY));
    AddSunkenFrame(Ltrb(269, 2, 325, 21));
    // Built by hand instead of through AddValueRow, so this edit has no option key and starts from
    // the literal text set below.
    auto* opacity = AddEdit(1463, Ltrb(270, 3, 311, 20));
    opacity->setText(QStringLiteral("100 %"));
    auto* drop = new CDropButton(this);
    drop->setGeometry(Ltrb(310, 4, 324, 19));
    drop->SetBitmaps(138, 139);
    auto* slider = new CPopupSlider(this);
    slider->Create(QRect(0, 0, 117, 18), this, 2021);
    slider->SetRange(0, 100);
    slider->SetUp(0, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, 0, 5, 1, 11, 6);
    // Hidden explicitly, because Qt shows a child together with its parent unless it was told to
    // stay hidden.
    slider->hide();
    AddLabel(1542, Ltrb(335, 6, 380, 21), QString());
    // GetSize reads this edit, so the text set here is the size callers receive until something
    // changes it. Dropping the edit or its id 1547 would break them.
    auto* size = AddEdit(1547, Ltrb(384, 2, 435, 21));
    size->SetUnit(9);
    size->setAlignment(Qt::AlignRight);
    size->setText(QStringLiteral("16"));
    // An explicit hide keeps the panel from appearing when the bar that owns it is shown.
    hide();
}

// ------------------------------------------------------------------ move

CDlgMoveOpt::CDlgMoveOpt(QWidget* parent) : COptionPanel("Move", parent)
{
    KeepShortcutKeys();
    setFont(PanelFont(SmallPanelFontHeight(this)));
    SetSeparators({24, 105});
    CreateIcon(228);
    AddCheck(1110, Ltrb(30, 3, 100, 21), LoadQString(IDS_KEEP_ORIGINAL), "Keep");
    AddLabel(1119, Ltrb(116, 6, 176, 21), LoadQString(IDS_OPACITY));
    // The edit takes any number, and a typed value stays as typed.
    AddValueRow({.key = "Opacity", .controls = {.edit = 1102, .drop = 1469, .slider = 2021}, .frameLeft = 178,
                 .ranged = false, .firstFormat = "%d %%", .rewriteOnFocusOut = false,
                 .editTip = QString::fromUtf8("이동되는 이미지의 불투명도를 지정합니다.\n%1에서 %2 사이의 값을 "
                                              "입력하십시오.\n버튼을 누르면 슬라이더바가 나타납니다.")});
    m_tip.AddTool(Item(1110), QString::fromUtf8("이 버튼을 선택한 후 선택 영역을 이동시키면\n원본 이미지에 손상되지 않고 이동됩니다."));
    m_tip.AddTool(Item(1119), QString::fromUtf8("이동되는 이미지의 불투명도를 지정합니다."));
}

// Reads the edit rather than the stored value, since the row accepts any number and leaves it as
// typed. The clamp is applied here instead: with the limits 0 and 100, a typed 250 composites as
// 100 while the field still says 250.
int CDlgMoveOpt::Opacity() const
{
    constexpr ToolOptionId option{"Move", "Opacity"};
    return std::clamp(GetDlgItemInt(1102), option.Def().minimum, option.Def().maximum);
}

void CDlgMoveOpt::OnEditChanged(Row& row)
{
    // The member only follows the slider; the edit is what the move reads.
    (void)row;
    // The panel has a single value row, so there is no need to ask which one changed. Without a
    // host or an open view there is nothing to redraw, and the number simply waits in the edit
    // until Opacity() is next called.
    if (m_pHost && m_pHost->HasActiveView())
        m_pHost->RecompositeSelection(Opacity());
}

// ------------------------------------------------------------------ crop

CDlgCropOpt::CDlgCropOpt(QWidget* parent) : COptionPanel(nullptr, parent)
{
    CreateIcon(282);
    auto* b = new QPushButton(QString::fromUtf8("이미지 자르기"), this);
    b->setGeometry(Ltrb(35, 3, 125, 21));
    b->setFont(font());
    b->setDefault(true);
    connect(b, &QPushButton::clicked, this, &CDlgCropOpt::OnCropImage);
    m_tip.AddTool(b, IDS_TIP_CROP);
    Register(1601, b);
}

// Also callable from outside the panel, so it checks for the host and an active view itself
// instead of relying on the button's state.
void CDlgCropOpt::OnCropImage()
{
    if (m_pHost && m_pHost->HasActiveView())
        m_pHost->CropImage();
}
