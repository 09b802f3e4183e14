/*
 * Takes a new canvas size in pixels, inches, centimetres or points, plus an anchor cell, and has
 * the image rebuilt from them. ComputeNewSize turns the two texts and units into m_nNewWidth and
 * m_nNewHeight, and runs again on each edit, on each unit change and on OK. The grid state is one
 * number, m_nPicture: nine times a grow-or-shrink group plus the cell, so the cell is its
 * remainder by 9. Clicks and arrow keys in the grid change the cell through ChooseCell, while
 * edits of the size change the group and keep the cell.
 */
#include "view/dlg_canvas_size.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "controls/num_edit.h"
#include "image/image_commands.h"
#include "image/paint_image.h"
#include "image/undo.h"
#include "platform/string_table_qt.h"
#include "platform/wintypes_qt.h"
#include "string_ids.h"
#include "view/dlg_support.h"


namespace {

// The grid's corner in dialog coordinates. CAnchorGrid places itself here and CellAt subtracts the
// same values, so moving the grid means changing just these two.
constexpr int kGridX = 80;
constexpr int kGridY = 160;
// Cell edges inside the 61-pixel grid.
constexpr int kEdges[4] = {0, 20, 40, 61};

QString Format(const char* format, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return QString::fromLatin1(buf);
}

// Read as UTF-8 because the formats passed here hold Korean text, which Latin-1 in Format would
// garble. The format must take exactly one int.
QString FormatInt(const char* format, int v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return QString::fromUtf8(buf);
}

// Draws the shaft, then a filled head 4 pixels long and 6 wide. u is the unit vector along the
// arrow and n is perpendicular to it.
void DrawArrow(QPainter& p, QPointF from, QPointF to)
{
    p.drawLine(from, to);
    const QPointF d = to - from;
    // The floor of 1 prevents a division by zero when both ends coincide.
    const double len = std::max(1.0, std::hypot(d.x(), d.y()));
    const QPointF u(d.x() / len, d.y() / len), n(-u.y(), u.x());
    QPainterPath head;
    head.moveTo(to);
    head.lineTo(to - u * 4.0 + n * 3.0);
    head.lineTo(to - u * 4.0 - n * 3.0);
    head.closeSubpath();
    p.fillPath(head, p.pen().color());
}

} // namespace

// Index 13, for example, is cell 4 in group 1: the anchor is the centre, the width shrinks and the
// height grows, so the side arrows point inwards and those above and below point outwards.
QImage CanvasAnchorPicture(int index)
{
    // The second remainder brings a negative index into range as well: -1 becomes cell 8.
    const int cell = ((index % 9) + 9) % 9;
    // Bit 0 of the group stands for a shrinking width and bit 1 for a shrinking height.
    const int group = (index / 9) & 3;
    const bool shrinkW = group & 1, shrinkH = group & 2;
    QImage img(61, 61, QImage::Format_RGB32);
    img.fill(QColor(192, 192, 192));
    QPainter p(&img);
    const int ac = cell % 3, ar = cell / 3;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // One pixel less than the cell, because drawRect's outline adds a pixel at the right
            // and bottom. The last column starts at 40 with width 20 and so ends on pixel 60, the
            // last of the image.
            const QRect box(kEdges[c], kEdges[r], kEdges[c + 1] - kEdges[c] - 1, kEdges[r + 1] - kEdges[r] - 1);
            p.setPen(QColor(128, 128, 128));
            p.setBrush(r == ar && c == ac ? QColor(255, 255, 255) : QColor(192, 192, 192));
            p.drawRect(box);
            const int dc = c - ac, dr = r - ar;
            // Arrows go just into the direct neighbours of the anchor, diagonals included: eight
            // for the centre cell, three for a corner.
            if ((dc == 0 && dr == 0) || std::abs(dc) > 1 || std::abs(dr) > 1)
                continue;
            // Out from the anchor where the canvas grows, in where it shrinks.
            const QPointF centre = QRectF(box).center();
            // A shrinking axis flips its own component alone, so a diagonal arrow can point
            // outwards in one direction and inwards in the other.
            const double sx = dc * (shrinkW ? -1 : 1), sy = dr * (shrinkH ? -1 : 1);
            const QPointF half(sx * 5, sy * 5);
            p.setPen(QPen(QColor(0, 0, 0), 1));
            DrawArrow(p, centre - half, centre + half);
        }
    return img;
}

// Takes dialog coordinates, not grid ones. Point (125, 165) is 45 and 5 into the grid, which is
// column 2, row 0, cell 2. A cell owns its left and top edge but not its right and bottom one, so
// no point belongs to two cells.
int CDlgCanvasSize::CellAt(QPoint p)
{
    const int x = p.x() - kGridX, y = p.y() - kGridY;
    for (int cell = 0; cell < 9; ++cell) {
        const int c = cell % 3, r = cell / 3;
        if (x >= kEdges[c] && x < kEdges[c + 1] && y >= kEdges[r] && y < kEdges[r + 1])
            return cell;
    }
    return -1;
}

// The anchor grid: the picture, a cell chosen by a click or, with the
// keyboard focus, moved by the arrow keys.
class CDlgCanvasSize::CAnchorGrid : public QWidget {
public:
    explicit CAnchorGrid(CDlgCanvasSize* dlg) : QWidget(dlg), m_dlg(dlg)
    {
        setGeometry(kGridX, kGridY, kEdges[3], kEdges[3]);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, CanvasAnchorPicture(m_dlg->m_nPicture));
        if (!hasFocus())
            return;
        const int cell = m_dlg->m_nPicture % 9, c = cell % 3, r = cell / 3;
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // Pulled in by 2 pixels so that the focus frame lies inside the cell's own outline.
        focus.rect = QRect(kEdges[c], kEdges[r], kEdges[c + 1] - kEdges[c], kEdges[r + 1] - kEdges[r]).adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The event's position is relative to the grid, while CellAt expects dialog coordinates.
        // The choice is made on release, so letting go outside the grid gives -1 and keeps the
        // anchor.
        if (event->button() == Qt::LeftButton)
            m_dlg->ChooseCell(CellAt(mapToParent(event->position().toPoint())));
        QWidget::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        const int cell = m_dlg->m_nPicture % 9;
        int c = cell % 3, r = cell / 3;
        // Arrow keys on the keypad carry KeypadModifier and still count. Other modifiers, and the
        // keys not handled below, go to the base class, which lets Enter and Escape reach the
        // dialog.
        if (event->modifiers() & ~Qt::KeypadModifier) {
            QWidget::keyPressEvent(event);
            return;
        }
        switch (event->key()) {
        // Moves stop at the border and do not wrap: Left from cell 3 stays on cell 3.
        case Qt::Key_Left: c = std::max(c - 1, 0); break;
        case Qt::Key_Right: c = std::min(c + 1, 2); break;
        case Qt::Key_Up: r = std::max(r - 1, 0); break;
        case Qt::Key_Down: r = std::min(r + 1, 2); break;
        default: QWidget::keyPressEvent(event); return;
        }
        m_dlg->ChooseCell(3 * r + c);
    }

private:
    CDlgCanvasSize* m_dlg;
};

void CDlgCanvasSize::ChooseCell(int cell)
{
    // The group comes from the sizes as last computed. Group 2 with cell 6 is stored as 24, which
    // the picture splits again into 24 / 9 = 2 and 24 % 9 = 6.
    if (cell >= 0)
        m_nPicture = 9 * imagecmd::CanvasGroup(m_nCurWidth, m_nCurHeight, m_nNewWidth, m_nNewHeight) + cell;
    m_pAnchorGrid->update();
}

// A null image is allowed: the current size then stays 0 x 0 and the depth 24, and accept merely
// closes the dialog.
CDlgCanvasSize::CDlgCanvasSize(CPaintImage* image, COLORREF background, QWidget* parent)
    : QDialog(parent), m_pImage(image), m_crBackground(background)
{
    setWindowTitle(LoadQString(IDS_CANVAS_SIZE_TITLE));
    setFixedSize(320, 245);
    m_tip.Create(this);

    m_groupCurrent = new QGroupBox(this);
    m_groupCurrent->setGeometry(Ltrb(10, 10, 225, 80));
    dlg::SetId(m_groupCurrent, 24048);
    m_labelWidth = new QLabel(this);
    m_labelWidth->setGeometry(Ltrb(20, 35, 180, 50));
    dlg::SetId(m_labelWidth, 24045);
    m_labelHeight = new QLabel(this);
    m_labelHeight->setGeometry(Ltrb(20, 55, 180, 70));
    dlg::SetId(m_labelHeight, 24046);
    m_groupNew = new QGroupBox(this);
    m_groupNew->setGeometry(Ltrb(10, 90, 225, 230));
    dlg::SetId(m_groupNew, 24049);
    auto* l = new QLabel(LoadQString(IDS_PIXEL_WIDTH_LABEL), this);
    l->setGeometry(Ltrb(20, 110, 75, 125));
    m_editWidth = new CNumEdit(this);
    m_editWidth->setGeometry(Ltrb(80, 110, 140, 130));
    dlg::SetId(m_editWidth, 24041);
    l->setBuddy(m_editWidth);
    m_listWidthUnit = new QComboBox(this);
    m_listWidthUnit->setGeometry(Ltrb(145, 109, 220, 129));
    dlg::SetId(m_listWidthUnit, 24043);
    l = new QLabel(LoadQString(IDS_PIXEL_HEIGHT_LABEL), this);
    l->setGeometry(Ltrb(20, 135, 75, 150));
    m_editHeight = new CNumEdit(this);
    m_editHeight->setGeometry(Ltrb(80, 135, 140, 155));
    dlg::SetId(m_editHeight, 24042);
    l->setBuddy(m_editHeight);
    m_listHeightUnit = new QComboBox(this);
    m_listHeightUnit->setGeometry(Ltrb(145, 134, 220, 154));
    dlg::SetId(m_listHeightUnit, 24044);
    auto* anchor = new QLabel(LoadQString(IDS_ANCHOR_LABEL), this);
    anchor->setGeometry(Ltrb(20, 160, 75, 173));
    dlg::SetId(anchor, 24047);
    m_pAnchorGrid = new CAnchorGrid(this); // after the fields in the Tab order, before the buttons
    dlg::AddOkCancel(this, Ltrb(235, 17, 305, 42), Ltrb(235, 55, 305, 80));

    // Connected before the texts are set below, so each setText already runs OnEditChanged. That
    // handler uses both fields, m_groupNew and the anchor grid, which therefore have to exist by
    // now.
    for (CNumEdit* e : {m_editWidth, m_editHeight}) {
        e->SetUnit(NUMEDIT_UNIT_NONE);
        e->SetDecimals(2);
        e->SetRange(0.0f, 5000.0f);
        connect(e, &QLineEdit::textChanged, this, &CDlgCanvasSize::OnEditChanged);
    }
    if (image) {
        m_nCurWidth = image->m_bmpDisplay.GetWidth();
        m_nCurHeight = image->m_bmpDisplay.GetHeight();
        // The image's own depth is preferred; the display bitmap's depth is used when the image
        // gives none. It has to be known before the setText calls, which compute the new memory
        // figure.
        m_nBits = image->m_nBitsPerPixel > 0 ? image->m_nBitsPerPixel : image->m_bmpDisplay.GetBitsPerPixel();
    }
    m_editWidth->setText(QString::number(m_nCurWidth));
    m_editHeight->setText(QString::number(m_nCurHeight));
    m_groupCurrent->setTitle(FormatInt("현재 크기:  %d", imagecmd::MemoryFigure(m_nCurWidth, m_nCurHeight, m_nBits))
                             + QStringLiteral("K "));
    // The order of the entries is the unit code used by CurrentSizeText and CanvasToPixels: 0
    // pixels, 1 inches, 2 cm, 3 points. An entry inserted in between would shift those meanings.
    for (QComboBox* list : {m_listWidthUnit, m_listHeightUnit}) {
        list->addItems({QStringLiteral("pixels"), QStringLiteral("inches"), QStringLiteral("cm"),
                        QStringLiteral("points")});
        list->setCurrentIndex(0);
    }
    connect(m_listWidthUnit, &QComboBox::currentIndexChanged, this, [this] { OnUnitChanged(true); });
    connect(m_listHeightUnit, &QComboBox::currentIndexChanged, this, [this] { OnUnitChanged(false); });
    // The lists were filled before their signals were connected, so the labels and the new size
    // are brought up to date by hand.
    OnUnitChanged(true);
    OnUnitChanged(false);

    m_tip.AddTool(anchor, QStringLiteral("판형이 확장/축소될 기준점을 선택하십시오."));
    m_tip.AddTool(m_labelWidth, QStringLiteral("이미지의 너비를 나타냅니다."));
    m_tip.AddTool(m_labelHeight, QStringLiteral("이미지의 높이를 나타냅니다."));
    m_tip.AddTool(m_editWidth, QStringLiteral("새로운 이미지의 너비를 입력하십시오."));
    m_tip.AddTool(m_editHeight, QStringLiteral("새로운 이미지의 높이를 입력하십시오."));
    m_tip.AddTool(m_listWidthUnit, QStringLiteral("단위를 선택하십시오."));
    m_tip.AddTool(m_listHeightUnit, QStringLiteral("단위를 선택하십시오."));
}

// Works at a fixed 72 pixels to the inch: 144 pixels read as 2.000 inches or 5.08 cm, and points
// equal pixels.
QString CDlgCanvasSize::CurrentSizeText(bool widthAxis) const
{
    const int v = widthAxis ? m_nCurWidth : m_nCurHeight;
    const QString head = widthAxis ? QStringLiteral("너비:  ") : QStringLiteral("높이:  ");
    switch (widthAxis ? m_nWidthUnit : m_nHeightUnit) {
    case 1: return head + Format("%5.3f", v / 72.0) + QStringLiteral(" inches");
    case 2: return head + Format("%5.2f", v * 2.54 / 72.0) + QStringLiteral(" cm");
    case 3: return head + QString::number(v) + QStringLiteral(" points");
    default: return head + QString::number(v) + QStringLiteral(" pixels");
    }
}

void CDlgCanvasSize::ComputeNewSize()
{
    // A text that is not a number counts as 0.
    float w = 0, h = 0;
    if (NumEditScan(m_editWidth->text().toStdString(), &w) == 0)
        w = 0;
    if (NumEditScan(m_editHeight->text().toStdString(), &h) == 0)
        h = 0;
    m_nNewWidth = imagecmd::CanvasToPixels(w, m_nWidthUnit);
    m_nNewHeight = imagecmd::CanvasToPixels(h, m_nHeightUnit);
    m_groupNew->setTitle(FormatInt("새로운 크기:  %d", imagecmd::MemoryFigure(m_nNewWidth, m_nNewHeight, m_nBits))
                         + QStringLiteral("K "));
}

void CDlgCanvasSize::OnEditChanged()
{
    if (!m_groupNew)
        return;
    ComputeNewSize();
    const int group = imagecmd::CanvasGroup(m_nCurWidth, m_nCurHeight, m_nNewWidth, m_nNewHeight);
    // With the bottom right cell chosen, 8 in group 0 becomes 17 in group 1.
    m_nPicture = 9 * group + m_nPicture % 9; // the anchor stays where it was
    m_pAnchorGrid->update();
}

// The typed number is not converted: 2 entered as pixels is read as 2 inches once that unit is
// chosen. The label for the current size on the same axis does change its figure.
void CDlgCanvasSize::OnUnitChanged(bool widthAxis)
{
    if (widthAxis) {
        m_nWidthUnit = m_listWidthUnit->currentIndex();
        m_labelWidth->setText(CurrentSizeText(true));
    } else {
        m_nHeightUnit = m_listHeightUnit->currentIndex();
        m_labelHeight->setText(CurrentSizeText(false));
    }
    ComputeNewSize();
}

void CDlgCanvasSize::accept()
{
    ComputeNewSize();
    if (!m_pImage) {
        QDialog::accept();
        return;
    }
    // Has to be taken before the rebuild. Comparing it with the newest step afterwards tells
    // SizeCommandDone whether the history changed.
    const UndoStep* newestBefore = NewestUndoStep(*m_pImage);
    // The rebuild takes the bare cell; the group matters just for the arrows in the picture.
    const int result = imagecmd::RebuildCanvas(*m_pImage, m_nNewWidth, m_nNewHeight, m_nPicture % 9, m_crBackground);
    // On a false answer the dialog stays open with the entries as they are.
    if (dlg::SizeCommandDone(result, NewestUndoStep(*m_pImage) == newestBefore))
        QDialog::accept();
}
