/*
 * Lets the user pick palette and dither options, and shows a colour table as a grid with one
 * selected cell. The options dialog updates its public members as soon as a button or list entry
 * changes, even if Cancel follows, so a caller must check the dialog's result before using them.
 * In the grid dialog CellRect places a cell and CellAt does the reverse for the mouse. Arrow keys
 * and clicks both move m_nSelected, which paintEvent frames in red.
 */
#include "view/dlg_color_mode.h"

#include <algorithm>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "controls/key_area.h"
#include "platform/wintypes_qt.h"
#include "view/dlg_support.h"

using dlg::Dlu;

std::uint32_t CDlgIndexColor::DitherFlagFor(int index)
{
    // Follows the order of the list, not of the values: index 6 gives 0x80000 and index 7 gives
    // 0x70000. The last entry stands for no dithering and is 0, as is the result for an index
    // outside 0 to 8, such as the -1 of a combo box with no selection.
    static const std::uint32_t flags[9] = {0x10000, 0x20000, 0x30000, 0x40000, 0x50000,
                                           0x60000, 0x80000, 0x70000, 0};
    return index >= 0 && index < 9 ? flags[index] : 0;
}

CDlgIndexColor::CDlgIndexColor(int bits, QWidget* parent) : QDialog(parent), m_nBits(bits)
{
    setWindowTitle(QStringLiteral("인덱스 색상"));
    setFixedSize(Dlu(0, 0, 159, 127).size());
    auto* g = new QGroupBox(QStringLiteral(" 팔레트 "), this);
    g->setGeometry(Dlu(5, 7, 149, 66));
    const QString texts[3] = {QStringLiteral("최적화(&O)"), QStringLiteral("윈도우 팔레트(&W)"),
                              QStringLiteral("인터넷/웹(&I)")};
    const int ys[3] = {22, 37, 51};
    for (int i = 0; i < 3; ++i) {
        m_radio[i] = new QRadioButton(texts[i], this);
        m_radio[i]->setGeometry(Dlu(14, ys[i], 103, 10));
        dlg::SetId(m_radio[i], 1010 + i);
        // setChecked does not emit clicked, so checking the first button below leaves both members
        // at their initial 0 and 2. Those initial values must therefore match that button.
        connect(m_radio[i], &QRadioButton::clicked, this, [this, i] {
            m_nPalette = i;
            m_dwPalette = i == 0 ? 2u : i == 1 ? 8u : 64u;
        });
    }
    m_radio[0]->setChecked(true);
    auto* l = new QLabel(QStringLiteral("디더링 종류(&D):"), this);
    l->setGeometry(Dlu(5, 83, 56, 11)); // the whole label up to the list
    m_listDither = new QComboBox(this);
    m_listDither->setGeometry(Dlu(61, 79, 91, 12));
    dlg::SetId(m_listDither, 1013);
    l->setBuddy(m_listDither);
    m_listDither->addItems({QStringLiteral("Floyd Stein"), QStringLiteral("Stucki"), QStringLiteral("Burkes"),
                            QStringLiteral("Sierra"), QStringLiteral("StevenSon Arce"), QStringLiteral("Jarvis"),
                            QStringLiteral("Clustered"), QStringLiteral("Ordered"), QStringLiteral("하지 않음")});
    m_listDither->setCurrentIndex(0);
    // Connected only after the list is filled, so m_dwDither starts from its initial 0x10000,
    // which has to equal DitherFlagFor(0).
    connect(m_listDither, &QComboBox::currentIndexChanged, this, [this](int i) { m_dwDither = DitherFlagFor(i); });
    // The web palette has 216 colours: 256-colour images only.
    if (bits == 4)
        m_radio[2]->setEnabled(false);
    auto* ok = new QPushButton(QStringLiteral("확인"), this);
    ok->setGeometry(Dlu(5, 105, 50, 17));
    ok->setDefault(true);
    dlg::SetId(ok, 1);
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    cancel->setGeometry(Dlu(104, 105, 50, 17));
    dlg::SetId(cancel, 2);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

namespace {
constexpr int kPerRow = 16, kCell = 18, kGap = 2, kOrigin = 10;
}

// The count is cut to the whole triplets present, so painting cannot read past the vector: a count
// of 256 with 48 bytes gives 16.
CDlgPalette::CDlgPalette(const std::vector<BYTE>& colors, unsigned count, QWidget* parent)
    : QDialog(parent), m_colors(colors), m_nCount(std::min<unsigned>(count, unsigned(colors.size() / 3)))
{
    setWindowTitle(QStringLiteral("팔레트 편집"));
    setFixedSize(400, 320);
    // The cells by keys: the arrows choose the next one that way, among
    // those a click chooses.
    CKeyArea::Keys keys;
    keys.step = [this](int dx, int dy, bool) {
        // Last index of the last full row: 40 colours give 40 / 16 * 16 - 1 = 31. Below 16 colours
        // it is -1 and every step is refused.
        const int last = int(m_nCount) / kPerRow * kPerRow - 1;
        const int next = m_nSelected + dx + dy * kPerRow;
        // A sideways step must stay in its row: from 15, one to the right would be 16, in the next
        // row, so the selection stays put.
        if (next < 0 || next > last || (dx && next / kPerRow != m_nSelected / kPerRow))
            return;
        m_nSelected = next;
        update();
    };
    m_pCellKeys = new CKeyArea(this, QRect(kOrigin, kOrigin, kPerRow * kCell, kPerRow * kCell), std::move(keys));
    dlg::AddOkCancel(this, Ltrb(315, 10, 385, 30), Ltrb(315, 50, 385, 70));
}

QRect CDlgPalette::CellRect(int index) const
{
    // Cell 17 is column 1, row 1: x and y are both 18 + 10 = 28, and the gap moves the edges to 30
    // and 44.
    const int x = (index % kPerRow) * kCell + kOrigin, y = (index / kPerRow) * kCell + kOrigin;
    return Ltrb(x + kGap, y + kGap, x + kCell - kGap, y + kCell - kGap);
}

int CDlgPalette::CellAt(QPoint p) const
{
    const int rows = int(m_nCount) / kPerRow;
    if (p.x() < kOrigin || p.y() < kOrigin || p.x() >= kOrigin + kPerRow * kCell || p.y() >= kOrigin + rows * kCell)
        return -1;
    // The point (30, 30) gives 20 / 18 = 1 for both row and column, so index 17. The division also
    // assigns the gaps to a cell, hence the check against CellRect.
    const int index = (p.y() - kOrigin) / kCell * kPerRow + (p.x() - kOrigin) / kCell;
    return CellRect(index).contains(p) ? index : -1;
}

void CDlgPalette::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    p.setPen(Qt::black);
    p.setBrush(palette().button());
    p.drawRect(kOrigin, kOrigin, kPerRow * kCell, kPerRow * kCell);
    for (unsigned i = 0; i < m_nCount; ++i) {
        p.setBrush(QColor(m_colors[3 * i], m_colors[3 * i + 1], m_colors[3 * i + 2]));
        const QRect r = CellRect(int(i));
        // A one-pixel pen draws one pixel beyond the given width and height, so both are reduced
        // by one.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    p.setPen(QPen(QColor(255, 0, 0), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(CellRect(m_nSelected).adjusted(0, 0, -1, -1));
}

void CDlgPalette::mousePressEvent(QMouseEvent* event)
{
    const int index = CellAt(event->position().toPoint());
    // Focus is set even when the selected cell is clicked again, so the arrow keys work from
    // there.
    if (event->button() == Qt::LeftButton && index >= 0)
        m_pCellKeys->setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton && index >= 0 && index != m_nSelected) {
        m_nSelected = index;
        update();
    }
    QDialog::mousePressEvent(event);
}
