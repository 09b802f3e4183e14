/*
 * Connects a curve model to a graph, a channel list and two mode buttons, and maps pixels through
 * the tables built from that model. The graph keeps no curve of its own: it reads and changes the
 * model through callbacks. The end of a gesture or a reset arms the base's refresh timer, which
 * leads to RenderPreview for the visible window. ApplyToImage maps the whole picture with tables
 * built the same way, so the result follows the same curves as the preview.
 */
#include "filterdlg/dlg_curves.h"

#include <algorithm>

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "controls/point_graph.h"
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

CDlgCurves::CDlgCurves(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_COLOR_CURVES, image, CurvesLayout(), {}, parent)
{
    // Must be off before OnInitDialog builds the bitmaps. The base's background render calls the
    // common filter directly and would bypass this class's RenderPreview.
    m_bAsyncRender = false; // three table look-ups a pixel
    // The output scale beside the graph runs from 255 at the top row down to 0 at the bottom, as y
    // grows downwards.
    m_rampOut = QImage(11, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 11; ++x)
            m_rampOut.setPixel(x, y, qRgb(255 - y, 255 - y, 255 - y));
    // The input scale under the graph has one column for each of its 255 positions, from 0 at the
    // left to 254 at the right.
    m_rampIn = QImage(255, 11, QImage::Format_RGB32);
    for (int x = 0; x < 255; ++x)
        for (int y = 0; y < 11; ++y)
            m_rampIn.setPixel(x, y, qRgb(x, x, x));
    // Called from this constructor, not the base's, because it makes the virtual call to
    // CreateExtraControls, which reaches this class's version only once the base is built.
    OnInitDialog();
}

void CDlgCurves::CreateExtraControls()
{
    CPointGraph::Model graph;
    graph.count = filters::CurveModel::kSlots;
    // The callbacks ask for the current channel on every call, so after a channel change a repaint
    // is enough to show the other curve.
    graph.point = [this](int slot) {
        const auto& pt = m_model.Point(m_model.Channel(), slot);
        return QPoint(pt[0], pt[1]);
    };
    graph.value = [this](int x) { return m_model.Table(m_model.Channel())[static_cast<std::size_t>(x)]; };
    graph.hasPoints = [this] { return !m_model.IsFreeHand(); };
    graph.press = [this](int x, int y) { m_model.Press(x, y); };
    graph.drag = [this](int x, int y) { m_model.Drag(x, y); };
    graph.release = [this] { m_model.Release(); };
    auto* pointGraph = new CPointGraph(std::move(graph), this);
    connect(pointGraph, &CPointGraph::released, this, &CDlgCurves::OnGraphReleased);
    m_pGraph = pointGraph;
    m_pGraph->setGeometry(Ltrb(30, 10, 285, 265));
    auto* mode = new QLabel(LoadQString(IDS_MODE), this);
    mode->setGeometry(Ltrb(30, 295, 80, 310));
    m_cboChannel = new QComboBox(this);
    m_cboChannel->setGeometry(Ltrb(90, 293, 200, 313));
    // The item's index is the channel number given to the model, so the order must stay composite,
    // red, green, blue.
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
    // Shows the channel the model actually holds. Setting the index from code does not emit
    // activated, so this does not call itself again.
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

// Resets the chosen channel's curve and leaves the other three. Release ends any drag the model
// may still be in.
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
    // Starting the timer again replaces a pending refresh, so changes less than 50 ms apart share
    // one render.
    ArmRefresh(50);
}

void CDlgCurves::RenderPreview(int x, int y, int w, int h)
{
    if (m_pImage == nullptr || !m_bmpPreview.IsAllocated())
        return;
    // Built anew for each render, so the tables match the model as it is now. Pixels are read from
    // the source bitmap, not the last preview, so repeated renders do not add up.
    const filters::CurveModel::Luts luts = m_model.BuildLuts();
    filters::MapThroughTables(*m_pImage, &m_bmpPreview, &m_bmpSource, x, y, w, h, FALSE, luts[0], luts[1], luts[2]);
}

void CDlgCurves::ApplyToImage(const filters::RecordUndoFn& recordUndo)
{
    if (m_pImage == nullptr || !m_bmpPreview.IsAllocated())
        return;
    // Recorded before any pixel of the image changes.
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
    // The frames lie a pixel outside what they surround: the graph starts at (30, 10), its frame
    // at (29, 9). The last one holds the two mode buttons, 23 wide each from x = 238.
    for (const QRect& rc :
         {Ltrb(6, 9, 19, 266), Ltrb(29, 276, 286, 289), Ltrb(29, 9, 286, 266), Ltrb(237, 294, 285, 317)})
        DrawSunkenFrame(p, rc, pal);
    p.drawImage(QPoint(7, 10), m_rampOut);
    p.drawImage(QPoint(30, 277), m_rampIn);
}
