/*
 * Implements the preferences sheet: four pages in a tab dialog, and RunPreferences, which ties
 * them to the application. The pages start from copies of the settings and edit their own members;
 * the browser and guide pages also report some changes at once through callbacks, so open windows
 * follow while the sheet is up. OK runs accept, which lets the general page check its input and
 * the guide page read its combos before the sheet closes. RunPreferences then copies the pages'
 * members into the settings and saves them; on Cancel it returns before touching the settings.
 */
#include "app/dlg_preferences.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

#include "app/browser_bar.h"
#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/paint_app.h"
#include "app/thumb_view_wnd.h"
#include "controls/bitmap_slider.h"
#include "controls/control_bitmaps.h"
#include "controls/image_slider.h"
#include "panels/color_combo_qt.h"
#include "panels/color_picker_qt.h"
#include "models/named_colors.h"
#include "platform/fonts_qt.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "platform/wintypes_qt.h"
#include "string_ids.h"
#include "view/dlg_support.h"

using dlg::MakeLabel;
using dlg::SetId;

namespace {

// Bounds of both cell dimensions, in pixels. The sliders, the typed text and the values passed to
// the constructor all keep to them.
constexpr int kThumbMin = 50;
constexpr int kThumbMax = 150;
// Deepest undo history stored. Larger values can be typed but are cut to this when the sheet
// closes with OK.
constexpr int kHistoryLimit = 20;

QFont PageFont() { return MakeWindowsFont(QStringLiteral("MS Sans Serif"), 13); }

// The position in this list is the unit number kept in the settings, so the order must not change:
// 0 is pixels, 3 is points.
QStringList UnitNames()
{
    return {QStringLiteral("pixels"), QStringLiteral("cm"), QStringLiteral("inches"), QStringLiteral("points")};
}

} // namespace

// ---------------------------------------------------------------- swatch

CColorSwatchFrame::CColorSwatchFrame(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Sunken);
}

void CColorSwatchFrame::SetColor(COLORREF color)
{
    // Sets what is shown and nothing else; the owning page keeps the colour that gets saved.
    m_color = color;
    update();
}

// Paints the whole widget itself without calling QFrame, so what shows as the border is the black
// line below, not the frame style.
void CColorSwatchFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(m_color));
    p.setPen(Qt::black);
    // One less in width and height, as the one-pixel outline would otherwise fall outside on the
    // right and bottom.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CColorSwatchFrame::mousePressEvent(QMouseEvent* event)
{
    // onClick is empty until the page sets it; a click then does nothing.
    if (event->button() == Qt::LeftButton && onClick)
        onClick();
}

// ---------------------------------------------------------------- general

CDlgGeneral::CDlgGeneral(int history, int unit, int textUnit, QWidget* parent)
    : QWidget(parent), m_nHistory(history), m_nUnit(unit), m_nTextUnit(textUnit)
{
    setFont(PageFont());
    using dlg::Dlu;
    QLabel* labelHistory = MakeLabel(this, "명령 사용 내역 회수(&N):", Dlu(7, 9, 84, 8));
    m_editHistory = new QLineEdit(QString::number(m_nHistory), this);
    m_editHistory->setGeometry(Dlu(98, 7, 41, 12));
    SetId(m_editHistory, 1036);
    QLabel* labelUnit = MakeLabel(this, "단위(&U):", Dlu(7, 36, 84, 9));
    m_listUnit = new QComboBox(this);
    m_listUnit->setGeometry(Dlu(98, 34, 41, 12));
    SetId(m_listUnit, 1023);
    QLabel* labelTextUnit = MakeLabel(this, "문자(&T):", Dlu(7, 57, 84, 11));
    m_listTextUnit = new QComboBox(this);
    m_listTextUnit->setGeometry(Dlu(98, 56, 41, 12));
    SetId(m_listTextUnit, 1024);
    // Filled before the current index is set, since an empty combo has no entry to select.
    for (QComboBox* list : {m_listUnit, m_listTextUnit})
        list->addItems(UnitNames());
    // The labels' mnemonics move the focus to their controls.
    labelHistory->setBuddy(m_editHistory);
    labelUnit->setBuddy(m_listUnit);
    labelTextUnit->setBuddy(m_listTextUnit);
    // A stored number outside 0 to 3 shows as the nearest entry. The member itself changes when
    // the user picks from the list.
    m_listUnit->setCurrentIndex(std::clamp(m_nUnit, 0, 3));
    m_listTextUnit->setCurrentIndex(std::clamp(m_nTextUnit, 0, 3));

    // Typing a depth above the limit says so at once; the limit itself
    // applies when the sheet closes with OK.
    QObject::connect(m_editHistory, &QLineEdit::textEdited, this, [this](const QString& text) {
        int value = 0;
        // Half-typed or empty text is passed over here; Exchange deals with it when OK is pressed.
        if (!dlg::ParseInt(text, value))
            return;
        m_nHistory = value;
        // 20 is accepted in silence, 21 brings the message. The typed number is kept either way.
        if (value > kHistoryLimit)
            AfxMessageBox(LoadStringRes(IDS_HISTORY_LIMIT), MB_OK);
    });
    // activated reports the user's choice, not setCurrentIndex, so the two calls above did not
    // need guarding.
    QObject::connect(m_listUnit, &QComboBox::activated, this, [this](int i) { m_nUnit = i; });
    QObject::connect(m_listTextUnit, &QComboBox::activated, this, [this](int i) { m_nTextUnit = i; });
}

// Checks the history depth when OK is pressed. On unreadable or negative input it tells the user,
// selects the text for retyping and returns false, which makes the sheet stay open; m_nHistory is
// written after both checks have passed.
bool CDlgGeneral::Exchange()
{
    int value = 0;
    if (!dlg::ParseInt(m_editHistory->text(), value)) {
        AfxMessageBox(LoadStringRes(IDS_PARSE_INT), MB_OK | MB_ICONWARNING);
        m_editHistory->setFocus();
        m_editHistory->selectAll();
        return false;
    }
    // The undo engine cannot work with a negative depth.
    if (value < 0) {
        AfxMessageBox("명령 사용 내역 회수는 0 이상의 정수로 입력하십시오.", MB_OK | MB_ICONWARNING);
        m_editHistory->setFocus();
        m_editHistory->selectAll();
        return false;
    }
    m_nHistory = value;
    return true;
}

// ---------------------------------------------------------------- browser

CDlgBrowser::CDlgBrowser(COLORREF thumbColor, int width, int height, QWidget* parent)
    : QWidget(parent), m_crThumb(thumbColor), m_nWidth(std::clamp(width, kThumbMin, kThumbMax)),
      m_nHeight(std::clamp(height, kThumbMin, kThumbMax))
{
    setFont(PageFont());
    m_sliderWidth = new CImageSlider(this);
    m_sliderWidth->setOrientation(Qt::Horizontal);
    m_sliderWidth->SetUp(0, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, 0, 5, 1, 11, 6);
    m_sliderWidth->SetRange(kThumbMin, kThumbMax);
    m_sliderWidth->setGeometry(Ltrb(10, 185, 170, 200));
    SetId(m_sliderWidth, 300);
    m_sliderHeight = new CBitmapSlider(this);
    m_sliderHeight->setGeometry(Ltrb(175, 20, 190, 180));
    m_sliderHeight->SetUp(0, 5000, 5000, 5000, 0, 5, 1, 6, 11);
    m_sliderHeight->SetRange(kThumbMin, kThumbMax);
    SetId(m_sliderHeight, 301);

    QLabel* labelWidth = MakeLabel(this, "미리보기 상자 너비(&W):", Ltrb(210, 30, 340, 45), 24414);
    m_editWidth = new QLineEdit(this);
    m_editWidth->setGeometry(Ltrb(345, 27, 390, 45));
    SetId(m_editWidth, 24412);
    QLabel* labelHeight = MakeLabel(this, "미리보기 상자 높이(&H):", Ltrb(210, 60, 340, 75), 24415);
    m_editHeight = new QLineEdit(this);
    m_editHeight->setGeometry(Ltrb(345, 57, 390, 75));
    SetId(m_editHeight, 24413);
    for (QLineEdit* e : {m_editWidth, m_editHeight})
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QLabel* labelColor = MakeLabel(this, "미리보기 상자 색상(&C):", Ltrb(210, 100, 340, 115), 24416);
    m_swatch = new CColorSwatchFrame(this);
    m_swatch->setGeometry(Ltrb(345, 97, 390, 141));
    m_swatch->SetColor(m_crThumb);
    SetId(m_swatch, 24411);

    labelWidth->setBuddy(m_editWidth);
    labelHeight->setBuddy(m_editHeight);
    labelColor->setBuddy(m_swatch);
    m_bSyncing = true;
    m_sliderWidth->SetPos(m_nWidth);
    m_sliderHeight->SetPos(m_nHeight);
    m_editWidth->setText(QString::number(m_nWidth));
    m_editHeight->setText(QString::number(m_nHeight));
    m_bSyncing = false;

    // A slider writes its edit, and the edit's change then sets the size, so both ways of changing
    // it end in OnEditChanged.
    QObject::connect(m_sliderWidth, &CImageSlider::scrolled, this, [this](int, int pos) { OnWidthScrolled(pos); });
    QObject::connect(m_sliderHeight, &CBitmapSlider::scrolled, this, [this](int, int pos) { OnHeightScrolled(pos); });
    // Any change of an edit (typed, or written by a slider) sets the size.
    QObject::connect(m_editWidth, &QLineEdit::textChanged, this, [this] { OnEditChanged(true); });
    QObject::connect(m_editHeight, &QLineEdit::textChanged, this, [this] { OnEditChanged(false); });
    // The picker works on a copy, so cancelling it leaves the page's colour as it was. An accepted
    // colour goes to the swatch and, through onHighlight, to the open thumbnails.
    m_swatch->onClick = [this] {
        COLORREF c = m_crThumb;
        if (!CDlgPreference::s_pickColor || !CDlgPreference::s_pickColor(this, c))
            return;
        m_crThumb = c;
        m_swatch->SetColor(c);
        if (onHighlight)
            onHighlight(c);
    };
}

// Centred on (90, 100), the middle of the area between the sliders that the handlers repaint, 10
// to 170 across and 20 to 180 down. The largest cell, 150 by 150, starts at (15, 25) and still
// fits with its outer frame.
QRect CDlgBrowser::SampleRect() const
{
    return QRect(90 - m_nWidth / 2, 100 - m_nHeight / 2, m_nWidth, m_nHeight);
}

// Reads a leading whole number, ignores what follows and limits it to 50 to 150. "  120 px" gives
// 120, "999" gives 150, and empty text or "-5" gives 50.
int CDlgBrowser::ParseSize(const QString& text)
{
    const std::string s = text.toStdString();
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    // The index moves past the sign whether it is plus or minus.
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    long long v = 0;
    // Stops taking digits once the value has reached a million, so a long row of digits cannot
    // overflow; the clamp would bring it to 150 anyway.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 1000000; ++i)
        v = v * 10 + (s[i] - '0');
    if (negative)
        v = -v;
    return static_cast<int>(std::clamp<long long>(v, kThumbMin, kThumbMax));
}

// onCellSize is not called here: the new text sets off OnEditChanged, which reads the number back
// and reports it.
void CDlgBrowser::OnWidthScrolled(int pos)
{
    m_nWidth = pos;
    // Padded to five places and followed by the unit, a form ParseSize reads back as the same
    // number.
    m_editWidth->setText(QString::asprintf("%5d", pos) + QStringLiteral(" px"));
    // Just the sample area needs repainting; the edit and the slider take care of themselves.
    update(Ltrb(10, 20, 170, 180));
}

void CDlgBrowser::OnHeightScrolled(int pos)
{
    m_nHeight = pos;
    m_editHeight->setText(QString::asprintf("%5d", pos) + QStringLiteral(" px"));
    update(Ltrb(10, 20, 170, 180));
}

// Takes the size from the edit and moves the slider to it, but does not rewrite the text, so
// typing can go on. Typing "7" sets 50 for the moment with "7" still in the edit; going on to "75"
// sets 75.
void CDlgBrowser::OnEditChanged(bool width)
{
    if (m_bSyncing)
        return;
    // Setting the slider can come back as a scroll and a new text; the flag stops that inner
    // change from running this method again.
    m_bSyncing = true;
    if (width) {
        m_nWidth = ParseSize(m_editWidth->text());
        m_sliderWidth->SetPos(m_nWidth);
    } else {
        m_nHeight = ParseSize(m_editHeight->text());
        m_sliderHeight->SetPos(m_nHeight);
    }
    m_bSyncing = false;
    update(Ltrb(10, 20, 170, 180));
    // Both dimensions are passed although one changed, because the receiver sets the cell as a
    // whole.
    if (onCellSize)
        onCellSize(m_nWidth, m_nHeight);
}

// Draws the sample cell as two nested one-pixel frames, the outer one pixel larger on each side,
// which gives the raised edge. The size comes from SampleRect, so the sample follows the sliders
// and edits.
void CDlgBrowser::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    auto frame3d = [&p](QRect r, const QColor& topLeft, const QColor& bottomRight) {
        p.setPen(topLeft);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        // Drawn second, so the darker colour owns the top-right and bottom-left corners.
        p.setPen(bottomRight);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    };
    const QRect sample = SampleRect();
    frame3d(sample, pal.color(QPalette::Mid), pal.color(QPalette::Shadow));
    frame3d(sample.adjusted(-1, -1, 1, 1), pal.color(QPalette::Light), pal.color(QPalette::Mid));
}

// ---------------------------------------------------------------- plug-in

CDlgPlugIn::CDlgPlugIn(QWidget* parent) : QWidget(parent)
{
    setFont(MakePointFont(QStringLiteral("MS Sans Serif"), 10));
    using dlg::Dlu;
    auto* group = new QGroupBox(QString::fromUtf8(" 플러그인 폴더 "), this);
    group->setGeometry(Dlu(7, 7, 210, 90));
    auto* edit = new QLineEdit(this);
    edit->setGeometry(Dlu(16, 19, 147, 12));
    SetId(edit, 1013);
    // The page keeps its controls but acts on nothing.
    for (auto [id, text, y] : {std::tuple{1014, "폴더 선택", 19}, std::tuple{1015, "자동 선택", 38}}) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setGeometry(Dlu(170, y, 43, 12));
        SetId(b, id);
    }
    auto* hint = MakeLabel(this,
                           "타 업체의 플러그인을 사용하자고 하면 \"폴더 선택\"\n버튼을 클릭한 후 해당 플러그인이 "
                           "설치된\n폴더를 지정하십시오.",
                           Dlu(15, 36, 154, 48));
    // The first line wraps beside the buttons at this font: the lines below
    // and the group's bottom move down by the one line more.
    hint->setWordWrap(true);
    MakeLabel(this, "플러그인 종류: 필터, 가져오기, 내보내기", Dlu(15, 84, 194, 9));
    MakeLabel(this, "이 버전에서는 플러그인을 사용할 수 없습니다.", Dlu(7, 102, 210, 10));
}

// ---------------------------------------------------------------- guide

CDlgGuide::CDlgGuide(COLORREF guide, int guideNo, COLORREF grid, int gridNo, QWidget* parent)
    : QWidget(parent), m_crGuide(guide), m_crGrid(grid), m_nGuideNo(std::clamp(guideNo, 0, 9)),
      m_nGridNo(std::clamp(gridNo, 0, 9))
{
    setFont(PageFont());
    auto* g1 = new QGroupBox(QString::fromUtf8(" 가이드 "), this);
    g1->setGeometry(Ltrb(10, 10, 380, 95));
    SetId(g1, 24425);
    QLabel* labelGuide = MakeLabel(this, "색상(&O):", Ltrb(20, 30, 100, 45), 24426);
    QLabel* labelGuideStyle = MakeLabel(this, "스타일(&T):", Ltrb(20, 65, 100, 80), 24427);
    auto* g2 = new QGroupBox(QString::fromUtf8(" 격자 "), this);
    g2->setGeometry(Ltrb(10, 110, 380, 230));
    SetId(g2, 24428);
    QLabel* labelGrid = MakeLabel(this, "색상(&C):", Ltrb(20, 130, 100, 145), 24429);
    QLabel* labelGridStyle = MakeLabel(this, "스타일(&S):", Ltrb(20, 165, 100, 180), 24430);
    QLabel* labelSpacing = MakeLabel(this, "간격(&A):", Ltrb(20, 200, 100, 215), 24431);

    m_comboGuide = new CColorCombo(this);
    SetId(m_comboGuide, 24421);
    m_comboGrid = new CColorCombo(this);
    SetId(m_comboGrid, 24422);
    m_listGuideStyle = new QComboBox(this);
    SetId(m_listGuideStyle, 1016);
    m_listGridStyle = new QComboBox(this);
    SetId(m_listGridStyle, 1017);
    // The style lists and the spacing are shown but not used yet.
    for (QComboBox* list : {m_listGuideStyle, m_listGridStyle}) {
        list->addItems({QString::fromUtf8("실선"), QString::fromUtf8("점선")});
        list->setCurrentIndex(0);
    }
    m_editSpacing = new QLineEdit(this);
    SetId(m_editSpacing, 1018);
    m_sampleGuide = new CColorSwatchFrame(this);
    m_sampleGuide->setGeometry(Ltrb(325, 35, 370, 80));
    SetId(m_sampleGuide, 24423);
    m_sampleGrid = new CColorSwatchFrame(this);
    m_sampleGrid->setGeometry(Ltrb(325, 135, 370, 180));
    SetId(m_sampleGrid, 24434);
    labelGuide->setBuddy(m_comboGuide);
    labelGuideStyle->setBuddy(m_listGuideStyle);
    labelGrid->setBuddy(m_comboGrid);
    labelGridStyle->setBuddy(m_listGridStyle);
    labelSpacing->setBuddy(m_editSpacing);
    for (QWidget* w : std::initializer_list<QWidget*>{g1, g2})
        w->lower();

    // The stored number selects the entry first, then the stored colour is put on that entry, so
    // the combo shows the saved colour even where it differs from the entry's own.
    m_comboGuide->setCurrentIndex(m_nGuideNo);
    m_comboGuide->SetItemColor(m_nGuideNo, m_crGuide);
    m_comboGrid->setCurrentIndex(m_nGridNo);
    m_comboGrid->SetItemColor(m_nGridNo, m_crGrid);
    m_sampleGuide->SetColor(m_crGuide);
    m_sampleGrid->SetColor(m_crGrid);

    // Like the unit lists, these report the user's choice and not setCurrentIndex; OnSampleClicked
    // can therefore select the custom entry without opening the picker a second time.
    QObject::connect(m_comboGuide, &QComboBox::activated, this, [this](int i) { OnComboChosen(true, i); });
    QObject::connect(m_comboGrid, &QComboBox::activated, this, [this](int i) { OnComboChosen(false, i); });
    m_sampleGuide->onClick = [this] { OnSampleClicked(true); };
    m_sampleGrid->onClick = [this] { OnSampleClicked(false); };
    resize(390, 240);
}

// Places are fixed and do not follow the page's size; the height alone is asked of a combo, and
// the four lists share it so that they match.
void CDlgGuide::resizeEvent(QResizeEvent*)
{
    // Combo heights are the closed box's; the drop-down sizes itself.
    const int h = m_comboGuide->sizeHint().height();
    m_comboGuide->setGeometry(100, 27, 125, h);
    m_listGuideStyle->setGeometry(100, 62, 125, h);
    m_comboGrid->setGeometry(100, 127, 125, h);
    m_listGridStyle->setGeometry(100, 162, 125, h);
    m_editSpacing->setGeometry(Ltrb(100, 197, 150, 217));
}

// Serves both halves of the page: the references pick the guide's or the grid's colour. An entry
// of the named-colour table gives its colour directly, while the custom entry opens the picker,
// starting from the colour that entry holds.
void CDlgGuide::OnComboChosen(bool guide, int index)
{
    CColorCombo* combo = guide ? m_comboGuide : m_comboGrid;
    COLORREF& color = guide ? m_crGuide : m_crGrid;
    (guide ? m_nGuideNo : m_nGridNo) = index;
    if (index >= 0 && index < static_cast<int>(g_namedColors().size())) {
        color = g_namedColors()[index].crColor;
    } else if (combo->itemText(index) == QString::fromUtf8(kCustomColorName)) {
        COLORREF c = combo->GetItemColor(index);
        // The picker changes the copy c, and the entry and the page's colour take it over if the
        // user accepts.
        if (CDlgPreference::s_pickColor && CDlgPreference::s_pickColor(this, c)) {
            combo->SetItemColor(index, c);
            color = c;
        }
    }
    (guide ? m_sampleGuide : m_sampleGrid)->SetColor(color);
}

// A click on a sample picks a free colour, whatever entry the combo shows. Accepting it moves the
// combo to the custom entry, so number and colour are saved as a pair.
void CDlgGuide::OnSampleClicked(bool guide)
{
    CColorCombo* combo = guide ? m_comboGuide : m_comboGrid;
    COLORREF& color = guide ? m_crGuide : m_crGrid;
    COLORREF c = color;
    if (CDlgPreference::s_pickColor && CDlgPreference::s_pickColor(this, c)) {
        color = c;
        // The custom entry now holds the colour; the index follows what shows.
        constexpr int kCustom = 9;
        combo->setCurrentIndex(kCustom);
        combo->SetItemColor(kCustom, c);
        (guide ? m_nGuideNo : m_nGridNo) = kCustom;
        (guide ? m_sampleGuide : m_sampleGrid)->SetColor(c);
    }
    // Reached after a cancelled pick as well, with the colour then unchanged. The grid has no live
    // callback.
    if (guide && onGuideColorLive)
        onGuideColorLive(m_crGuide);
}

// Part of accept, so it must run before RunPreferences reads the two colours.
void CDlgGuide::Exchange()
{
    DDX_ColorCombo(true, *m_comboGuide, m_crGuide);
    DDX_ColorCombo(true, *m_comboGrid, m_crGrid);
}

// ---------------------------------------------------------------- sheet

std::function<bool(QWidget*, COLORREF&)> CDlgPreference::s_pickColor = PickColor;

// When set, it runs in place of exec and returns the dialog's result code.
std::function<int(CDlgPreference&)> CDlgPreference::s_run;

CDlgPreference::CDlgPreference(CDlgGeneral* general, CDlgBrowser* browser, CDlgPlugIn* plugIn, CDlgGuide* guide,
                               QWidget* parent)
    : QDialog(parent), m_pGeneral(general), m_pBrowser(browser), m_pPlugIn(plugIn), m_pGuide(guide)
{
    setWindowTitle(QString::fromUtf8("환경설정"));
    auto* layout = new QVBoxLayout(this);
    // A fixed frame: a resizable one gets the window manager's resize handle.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_pTabs = new QTabWidget(this);
    // The pages come without a parent; adding them to the tab widget gives them one, and they are
    // deleted along with the sheet.
    m_pTabs->addTab(general, QString::fromUtf8("일반"));
    m_pTabs->addTab(browser, QString::fromUtf8("이미지 탐색 상자"));
    m_pTabs->addTab(plugIn, QString::fromUtf8("플러그인 설정"));
    m_pTabs->addTab(guide, QString::fromUtf8("가이드/격자"));
    // The pages place their controls by hand and have no layout to report a size. Without this
    // minimum the fixed-size frame would shrink around them.
    for (QWidget* page : {static_cast<QWidget*>(general), static_cast<QWidget*>(browser),
                          static_cast<QWidget*>(plugIn), static_cast<QWidget*>(guide)})
        page->setMinimumSize(400, 250);
    layout->addWidget(m_pTabs);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QString::fromUtf8("확인"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QString::fromUtf8("취소"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgPreference::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgPreference::reject);
    layout->addWidget(buttons);
}

// A page number out of range goes to the nearest tab: with four tabs, 7 opens the last and -1 the
// first.
void CDlgPreference::SetActivePage(int page) { m_pTabs->setCurrentIndex(std::clamp(page, 0, m_pTabs->count() - 1)); }

int CDlgPreference::ActivePage() const { return m_pTabs->currentIndex(); }

// The general page can refuse, so it is asked first; its tab is then brought forward and the sheet
// stays open. QDialog::accept comes last because it ends the run.
void CDlgPreference::accept()
{
    if (!m_pGeneral->Exchange()) {
        SetActivePage(0);
        return;
    }
    m_pGuide->Exchange();
    QDialog::accept();
}

// Builds the pages from the settings, links them to the open windows, runs the sheet and, after
// OK, applies and saves the result. It works without a main window, image or browser pane; the
// updates for those are then skipped.
void RunPreferences(CPaintApp& app, int page)
{
    CPaintSettings& s = app.m_settings;
    CMainFrame* frame = app.m_pMainWnd;
    CChildFrame* active = frame ? frame->MDIGetActive() : nullptr;
    CThumbViewWnd* grid = frame && frame->m_wndBrowserBox.Pane() ? frame->m_wndBrowserBox.Pane()->Grid() : nullptr;

    auto* general = new CDlgGeneral(s.m_nHistory, s.m_nUnit, s.m_nTextUnit);
    auto* browser = new CDlgBrowser(s.m_crThumbColor, s.m_nThumbWidth, s.m_nThumbHeight);
    auto* guide = new CDlgGuide(s.m_crGuideColor, s.m_nGuideNo, s.m_crGridColor, s.m_nGridNo);
    // The sheet lives on the stack and owns the pages, so browser, general and guide stay valid
    // for the reads after it has closed, until this function returns.
    CDlgPreference sheet(general, browser, new CDlgPlugIn, guide, frame);
    sheet.setWindowTitle(QString::fromUtf8("환경설정"));
    // Guarded pointers, because the callbacks run while the sheet's event loop does, and a window
    // destroyed meanwhile must read as null.
    QPointer<CThumbViewWnd> gridPtr(grid);
    browser->onCellSize = [gridPtr](int w, int h) {
        if (gridPtr) {
            gridPtr->SetCellSize(w, h);
            gridPtr->viewport()->update();
        }
    };
    browser->onHighlight = [gridPtr](COLORREF c) {
        if (gridPtr) {
            gridPtr->SetHighlightColor(ToQColor(c));
            gridPtr->viewport()->update();
        }
    };
    QPointer<CChildFrame> activePtr(active);
    guide->onGuideColorLive = [activePtr](COLORREF c) {
        if (activePtr && activePtr->m_pRulerTop)
            activePtr->SetGuideColor(ToQColor(c));
    };
    sheet.SetActivePage(page);
    const int result = CDlgPreference::s_run ? CDlgPreference::s_run(sheet) : sheet.exec();
    if (result != QDialog::Accepted)
        return;

    // frame needs no test of its own: gridPtr was reached through it and is null when there is no
    // frame.
    if (gridPtr && frame->m_wndBrowserBox.isVisible()) {
        gridPtr->SetCellSize(browser->m_nWidth, browser->m_nHeight);
        gridPtr->viewport()->update();
    }
    // Covers a guide colour chosen from the combo too, which onGuideColorLive does not report.
    if (activePtr && activePtr->m_pRulerTop)
        activePtr->SetGuideColor(ToQColor(guide->m_crGuide));
    s.m_crThumbColor = browser->m_crThumb;
    s.m_nThumbWidth = browser->m_nWidth;
    s.m_nThumbHeight = browser->m_nHeight;
    s.m_crGuideColor = guide->m_crGuide;
    s.m_nGuideNo = guide->m_nGuideNo;
    s.m_crGridColor = guide->m_crGrid;
    s.m_nGridNo = guide->m_nGridNo;
    // The limit takes effect here: 35 typed is stored as 20, while 12 stays 12. Exchange has
    // already turned away negative numbers.
    s.m_nHistory = std::min(general->m_nHistory, kHistoryLimit);
    s.m_nUnit = general->m_nUnit;
    s.m_nTextUnit = general->m_nTextUnit;
    // Written now as well as at shut-down: windows opened later read the
    // guide colour from the profile.
    s.SavePreference();
    s.SaveGeneral();
}
