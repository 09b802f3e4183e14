/*
 * Builds the option panels that offer magnification and passes what the user picks to the option
 * bar's host. The zoom and view panels share one base, which lays out the buttons and the list and
 * finds the list again by its registered id. The list holds the 21 presets at indices 0 to 20 and,
 * once SetZoomText has run, the view's own zoom at 21; the list handler relies on that split. No
 * zoom request goes out until SetHost has supplied a host and that host has an active view.
 */
#include "controls/view_option_panels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "controls/option_bar_host.h"
#include "platform/string_table_qt.h"
#include "platform/wintypes_qt.h"
#include "string_ids.h"

const float kZoomPresets[21] = {0.2f, 0.5f, 0.75f, 1.0f,  2.0f,  3.0f,  4.0f,  5.0f,  6.0f,  7.0f, 8.0f,
                                9.0f, 10.0f, 12.0f, 14.0f, 16.0f, 18.0f, 20.0f, 24.0f, 28.0f, 32.0f};

CZoomListPanel::CZoomListPanel(QWidget* parent, bool refreshRulers)
    : COptionPanel(nullptr, parent), m_bRefreshRulers(refreshRulers)
{
}

void CZoomListPanel::BuildZoomControls(int actualX, int fitX, int labelX, int listX, int listBottom)
{
    auto* actual = new QPushButton(LoadQString(IDS_ACTUAL_SIZE), this);
    actual->setGeometry(Ltrb(actualX, 3, actualX + 85, 20));
    actual->setFont(font());
    actual->setAutoDefault(false);
    connect(actual, &QPushButton::clicked, this, &CZoomListPanel::OnActualSize);
    Register(1592, actual);
    auto* fit = new QPushButton(LoadQString(IDS_FIT_ON_SCREEN), this);
    fit->setGeometry(Ltrb(fitX, 3, fitX + 85, 20));
    fit->setFont(font());
    fit->setAutoDefault(false);
    // Both panels' fit buttons fit the image to the window, as their text says.
    connect(fit, &QPushButton::clicked, this, [this] {
        if (m_pHost && m_pHost->HasActiveView())
            m_pHost->ZoomToFit();
    });
    Register(1593, fit);
    AddLabel(1595, Ltrb(labelX, 6, labelX + 35, 20), QString::fromUtf8("배율:"));
    QStringList items;
    // Adding 0.5 before the cut to int rounds to the nearest percent, as a float product need not
    // be exact: 0.2f gives about 20.5 and the entry reads "20 %".
    for (float z : kZoomPresets)
        items << QStringLiteral("%1 %").arg(int(z * 100.0f + 0.5f));
    auto* list = new QComboBox(this);
    list->setFont(font());
    list->setGeometry(listX, 2, 85, 21);
    list->addItems(items);
    // The closed list ends at 23, so listBottom - 23 is the height left for rows of 16: 450 gives
    // 26 rows and 380 gives 22, room for the presets and the view's entry.
    list->setMaxVisibleItems(std::max(1, (listBottom - 23) / 16));
    list->setCurrentIndex(3);
    // The activated signal reports only the user's choice, so selecting index 3 (100 %) above
    // zooms nothing.
    connect(list, &QComboBox::activated, this, &CZoomListPanel::OnZoomListChanged);
    Register(1594, list);

    m_tip.AddTool(actual, QString::fromUtf8("현재 활성 상태에 있는 이미지를 실제 크기로 보여줍니다."));
    m_tip.AddTool(fit, QString::fromUtf8("현재 활성 상태에 있는 이미지를 화면 크기로 보여줍니다."));
    m_tip.AddTool(Item(1595), QString::fromUtf8("확대/축소 배율을 선택할 수 있습니다.\n옆의 목록 상자의 버튼을 눌러서 원하는\n배율을 선택하십시오."));
    m_tip.AddTool(list, QString::fromUtf8("배율 목록 상자\r현재 활성 상태에 있는 이미지가 선택한 배율로\n확대/축소됩니다."));
}

QComboBox* CZoomListPanel::ZoomList() const { return qobject_cast<QComboBox*>(Item(1594)); }

void CZoomListPanel::SetZoomText(const QString& text)
{
    QComboBox* list = ZoomList();
    m_bSettingText = true;
    // Index 21 must be free, or addItem would not land there; removeItem does nothing when the
    // index is out of range, so the first call after construction is fine too.
    list->removeItem(21);
    list->removeItem(21);
    list->addItem(text);
    list->setCurrentIndex(21);
    m_bSettingText = false;
}

void CZoomListPanel::OnZoomListChanged()
{
    if (m_bSettingText || !m_pHost || !m_pHost->HasActiveView())
        return;
    QComboBox* list = ZoomList();
    // The view's own current-zoom entry goes first; choosing it changes nothing.
    const bool wasCurrent = list->currentIndex() == 21;
    // The selection had to be read before this, because removing the selected entry makes the
    // combo box choose another index by itself.
    list->removeItem(21);
    if (wasCurrent)
        list->setCurrentIndex(-1);
    const int sel = wasCurrent ? -1 : list->currentIndex();
    if (sel < 0 || sel > 20)
        return;
    m_pHost->SetZoom(kZoomPresets[sel], m_bRefreshRulers);
}

void CZoomListPanel::OnActualSize()
{
    if (m_pHost && m_pHost->HasActiveView())
        m_pHost->ZoomActualSize();
}

CDlgZoomOpt::CDlgZoomOpt(QWidget* parent) : CZoomListPanel(parent, true)
{
    SetSeparators({24, 184, 384});
    CreateIcon(332);
    auto* check = new QCheckBox(LoadQString(IDS_RESIZE_WINDOW_TOO), this);
    check->setGeometry(Ltrb(40, 3, 180, 20));
    check->setFont(font());
    check->setChecked(m_nResizeWindow == 1);
    connect(check, &QCheckBox::clicked, this, &CDlgZoomOpt::OnResizeWindow);
    Register(1591, check);
    BuildZoomControls(195, 290, 395, 435, 450);
    m_tip.AddTool(check, QString::fromUtf8("이 버튼을 선택하면 확대/축소시\n윈도우 프레임 크기가 동시에 변경됩니다."));
}

void CDlgZoomOpt::OnResizeWindow()
{
    // The number is the state and the box is set from it; setChecked emits no clicked signal, so
    // this handler is not entered again.
    m_nResizeWindow = m_nResizeWindow == 1 ? 0 : 1;
    if (auto* check = qobject_cast<QCheckBox*>(Item(1591)))
        check->setChecked(m_nResizeWindow == 1);
}

void CDlgZoomOpt::EnableResizeBox(bool enable)
{
    if (QWidget* check = Item(1591))
        check->setEnabled(enable);
}

CDlgViewOpt::CDlgViewOpt(QWidget* parent) : CZoomListPanel(parent, false)
{
    // The font comes before BuildZoomControls, which copies font() into the buttons and the list.
    setFont(PanelFont(logicalDpiY() == 96 ? 12 : 10));
    SetSeparators({24, 229});
    CreateIcon(5019);
    BuildZoomControls(40, 135, 240, 280, 380);
}

CDlgEmptyOpt::CDlgEmptyOpt(QWidget* parent) : COptionPanel(nullptr, parent)
{
    CreateIcon(353);
    AddLabel(1119, Ltrb(40, 6, 300, 21), LoadQString(IDS_NO_OPTIONS), Qt::AlignHCenter);
}
