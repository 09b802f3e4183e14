#include "filterdlg/dlg_curves.h"

#include <algorithm>
#include <cstdlib>

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "controls/skin_button.h"
#include "filters/adjust_map.h"
#include "filters/filter_commands.h"
#include "platform/string_table_qt.h"
#include "platform/wintypes_qt.h"
#include "res/menus/command_ids.h"
#include "string_ids.h"

namespace {

constexpr UINT IDB_SMOOTH = 3597, IDB_SMOOTH_DOWN = 3598, IDB_FREEHAND = 3579, IDB_FREEHAND_DOWN = 3578;

PreviewLayout CurvesLayout()
{
    PreviewLayout layout;
    layout.client = QSize(564, 324);
    layout.rcOK = Ltrb(300, 298, 370, 318);
    layout.rcCancel = Ltrb(485, 298, 555, 318);
    layout.nBox = 255;
    layout.ptBox = QPoint(300, 10);
    layout.rcZoomIn = Ltrb(387, 270, 401, 284);
    layout.rcZoomLabel = Ltrb(412, 270, 442, 285);
    layout.rcZoomOut = Ltrb(453, 270, 467, 284);
    return layout;
}

} // namespace

// The graph: grid, the current curve, its control points; presses and drags
// edit the curve. The drag ends on any release (the press grabbed the mouse).
// With the keyboard focus, one point of a smooth curve is chosen (drawn
// filled): Ctrl+Tab and Ctrl+Shift+Tab choose the next and the previous one,
// the arrow keys move it a step (Shift: eight), never onto a neighbour.
class CDlgCurves::CCurveGraph : public QWidget {
public:
    explicit CCurveGraph(CDlgCurves* dlg) : QWidget(dlg), m_dlg(dlg)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(QColor(0, 0, 255));
        p.drawRect(0, 0, 254, 254);
        for (int v : {64, 128, 192}) {
            p.drawLine(v, 0, v, 254);
            p.drawLine(0, v, 254, v);
        }
        const filters::CurveModel& m = m_dlg->m_model;
        const auto& table = m.Table(m.Channel());
        p.setPen(Qt::black);
        for (int x = 0; x < 256; ++x)
            p.drawPoint(x, 255 - table[static_cast<std::size_t>(x)]);
        if (!m.IsFreeHand()) {
            p.setPen(QPen(Qt::black, 1, Qt::DashLine));
            const int chosen = hasFocus() ? ChosenSlot() : -1;
            for (int s = 0; s < filters::CurveModel::kSlots; ++s) {
                const auto& pt = m.Point(m.Channel(), s);
                if (pt[0] == -1)
                    continue;
                if (s == chosen)
                    p.fillRect(pt[0] - 3, 255 - pt[1] - 3, 7, 7, Qt::black);
                else
                    p.drawRect(pt[0] - 3, 255 - pt[1] - 3, 6, 6);
            }
        }
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = rect().adjusted(1, 1, -1, -1);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        filters::CurveModel& m = m_dlg->m_model;
        const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
        const bool tab = e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab;
        if (m.IsFreeHand() || m_bDrag || (tab && !(mods & Qt::ControlModifier))) {
            QWidget::keyPressEvent(e);
            return;
        }
        const int slot = ChosenSlot();
        if (tab) {
            m_nChosen = NextSlot(slot, e->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier) ? -1 : 1);
            update();
            return;
        }
        const int step = mods & Qt::ShiftModifier ? 8 : 1;
        int dx = 0, dy = 0;
        switch (e->key()) {
        case Qt::Key_Left: dx = -step; break;
        case Qt::Key_Right: dx = step; break;
        case Qt::Key_Up: dy = step; break;
        case Qt::Key_Down: dy = -step; break;
        default: QWidget::keyPressEvent(e); return;
        }
        if (slot < 0 || (mods & ~Qt::ShiftModifier)) {
            QWidget::keyPressEvent(e);
            return;
        }
        // Between the neighbours, as a drag that lets go there.
        const auto& pt = m.Point(m.Channel(), slot);
        const int left = NextSlot(slot, -1) < slot ? m.Point(m.Channel(), NextSlot(slot, -1))[0] + 1 : 0;
        const int right = NextSlot(slot, 1) > slot ? m.Point(m.Channel(), NextSlot(slot, 1))[0] - 1 : 255;
        const int x = std::clamp(pt[0] + dx, left, right), y = std::clamp(pt[1] + dy, 0, 255);
        m.Press(pt[0], 255 - pt[1]);
        m.Drag(x, 255 - y);
        m_dlg->OnGraphReleased();
        m_nChosen = SlotAt(x);
    }
    static QPoint Graph(QMouseEvent* e)
    {
        const QPoint pt = e->position().toPoint();
        return QPoint(std::clamp(pt.x(), 0, 255), std::clamp(pt.y(), 0, 255));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        m_bDrag = true;
        const QPoint g = Graph(e);
        m_dlg->m_model.Press(g.x(), g.y());
        update();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!m_bDrag || !(e->buttons() & Qt::LeftButton) || !rect().contains(e->position().toPoint()))
            return;
        const QPoint g = Graph(e);
        m_dlg->m_model.Drag(g.x(), g.y());
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton || !m_bDrag)
            return;
        m_bDrag = false;
        m_dlg->OnGraphReleased();
    }

private:
    // The chosen point's slot; the nearest used one when the chosen one has
    // gone (a drag, a reset, another channel); -1 without points.
    int ChosenSlot() const
    {
        const filters::CurveModel& m = m_dlg->m_model;
        int best = -1;
        for (int s = 0; s < filters::CurveModel::kSlots; ++s)
            if (m.Point(m.Channel(), s)[0] != -1 && (best < 0 || std::abs(s - m_nChosen) < std::abs(best - m_nChosen)))
                best = s;
        return best;
    }
    // The used slot after (dir 1) or before (-1) slot; slot itself at the end.
    int NextSlot(int slot, int dir) const
    {
        const filters::CurveModel& m = m_dlg->m_model;
        for (int s = slot + dir; s >= 0 && s < filters::CurveModel::kSlots; s += dir)
            if (m.Point(m.Channel(), s)[0] != -1)
                return s;
        return slot;
    }
    int SlotAt(int x) const
    {
        const filters::CurveModel& m = m_dlg->m_model;
        for (int s = 0; s < filters::CurveModel::kSlots; ++s)
            if (m.Point(m.Channel(), s)[0] == x)
                return s;
        return m_nChosen;
    }

    CDlgCurves* m_dlg;
    bool m_bDrag = false;
    int m_nChosen = 0;
};

CDlgCurves::CDlgCurves(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_COLOR_CURVES, image, CurvesLayout(), {}, parent)
{
    m_bAsyncRender = false; // three table look-ups a pixel
    m_rampOut = QImage(11, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 11; ++x)
            m_rampOut.setPixel(x, y, qRgb(255 - y, 255 - y, 255 - y));
    m_rampIn = QImage(255, 11, QImage::Format_RGB32);
    for (int x = 0; x < 255; ++x)
        for (int y = 0; y < 11; ++y)
            m_rampIn.setPixel(x, y, qRgb(x, x, x));
    OnInitDialog();
}

void CDlgCurves::CreateExtraControls()
{
    m_pGraph = new CCurveGraph(this);
    m_pGraph->setGeometry(Ltrb(30, 10, 285, 265));
    auto* mode = new QLabel(LoadQString(IDS_MODE), this);
    mode->setGeometry(Ltrb(30, 295, 80, 310));
    m_cboChannel = new QComboBox(this);
    m_cboChannel->setGeometry(Ltrb(90, 293, 200, 313));
    for (const char* text : {"전체(RGB)", "빨강", "녹색", "파랑"})
        m_cboChannel->addItem(QString::fromUtf8(text));
    mode->setBuddy(m_cboChannel);
    connect(m_cboChannel, &QComboBox::activated, this, &CDlgCurves::OnChannelChange);

    m_btnReset = new QPushButton(LoadQString(IDS_RESET), this);
    m_btnReset->setGeometry(Ltrb(393, 298, 463, 318));
    m_btnReset->setAutoDefault(false);
    connect(m_btnReset, &QPushButton::clicked, this, &CDlgCurves::OnReset);

    auto* group = new CSkinButtonGroup(this);
    const QRegion shape(0, 0, 23, 22);
    m_btnSmooth = new CSkinButton(SKIN_RADIO, this);
    m_btnSmooth->Create(QString(), BS_AUTORADIOBUTTON | WS_VISIBLE, 238, 295, shape, this, 24092);
    m_btnSmooth->SetSkin(IDB_SMOOTH, IDB_SMOOTH_DOWN, 0, 0, 0, 0, 0, FALSE, 0);
    m_btnSmooth->SetGroup(group);
    m_btnFreeHand = new CSkinButton(SKIN_RADIO, this);
    m_btnFreeHand->Create(QString(), BS_AUTORADIOBUTTON | WS_VISIBLE, 261, 295, shape, this, 24093);
    m_btnFreeHand->SetSkin(IDB_FREEHAND, IDB_FREEHAND_DOWN, 0, 0, 0, 0, 0, FALSE, 0);
    m_btnFreeHand->SetGroup(group);
    connect(m_btnSmooth, &QAbstractButton::clicked, this, &CDlgCurves::OnSmooth);
    connect(m_btnFreeHand, &QAbstractButton::clicked, this, &CDlgCurves::OnFreeHand);
}

void CDlgCurves::OnChannelChange(int channel)
{
    m_model.SetChannel(channel);
    m_cboChannel->setCurrentIndex(m_model.Channel());
    m_pGraph->update();
}

void CDlgCurves::OnSmooth()
{
    m_model.SetSmooth();
    m_btnSmooth->SetCheck(1);
    m_pGraph->update();
}

void CDlgCurves::OnFreeHand()
{
    m_model.SetFreeHand();
    m_btnFreeHand->SetCheck(1);
    m_pGraph->update();
}

void CDlgCurves::OnReset()
{
    m_model.ResetCurve(m_model.Channel());
    m_model.Release();
    m_pGraph->update();
    ArmRefresh(50);
}

void CDlgCurves::OnGraphReleased()
{
    m_model.Release();
    m_pGraph->update();
    ArmRefresh(50);
}

void CDlgCurves::RenderPreview(int x, int y, int w, int h)
{
    if (m_pImage == nullptr || !m_bmpPreview.IsAllocated())
        return;
    const filters::CurveModel::Luts luts = m_model.BuildLuts();
    filters::MapThroughTables(*m_pImage, &m_bmpPreview, &m_bmpSource, x, y, w, h, FALSE, luts[0], luts[1], luts[2]);
}

void CDlgCurves::ApplyToImage(const filters::RecordUndoFn& recordUndo)
{
    if (m_pImage == nullptr || !m_bmpPreview.IsAllocated())
        return;
    if (recordUndo)
        recordUndo(*m_pImage, m_desc.nHistoryCode);
    const filters::CurveModel::Luts luts = m_model.BuildLuts();
    filters::MapThroughTables(*m_pImage, &m_bmpPreview, &m_bmpSource, 0, 0, m_bmpPreview.GetWidth(),
                              m_bmpPreview.GetHeight(), TRUE, luts[0], luts[1], luts[2]);
    filters::MergeFloatingResult(*m_pImage);
}

void CDlgCurves::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette pal = palette();
    for (const QRect& rc :
         {Ltrb(6, 9, 19, 266), Ltrb(29, 276, 286, 289), Ltrb(29, 9, 286, 266), Ltrb(237, 294, 285, 317)})
        DrawSunkenFrame(p, rc, pal);
    p.drawImage(QPoint(7, 10), m_rampOut);
    p.drawImage(QPoint(30, 277), m_rampIn);
}
