/*
 * Shows a folder's pictures as a scrolling grid of thumbnails and lets the user set the brush size
 * by an edit or a slider. The grid emits pictureChosen on a click and again after a repaint; the
 * page passes the picture to ThePictureBrush() and starts one timer, and the scaling runs when
 * that timer fires, so a burst of changes ends in one rescale. The size lives in
 * ThePictureBrush().m_nBrushSize, which the edit's change handler writes. m_bSettingText separates
 * text the page writes quietly from text that counts as a change.
 */
#include "panels/dlg_picture_brush_qt.h"

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimerEvent>

#include <memory>
#include <vector>

#include "controls/control_bitmaps.h"
#include "controls/image_slider.h"
#include "platform/fonts_qt.h"
#include "platform/string_table_qt.h"
#include "platform/user_file_reads_qt.h"
#include "string_ids.h"

namespace {

const char* const kSizeTip = "브러시의 크기를 설정합니다.\n10 % 에서 200 % 사이 값을 입력하시오.";
const char* const kSliderTip = "브러시의 크기를 설정합니다.\n슬라이더를 좌우로 이동시켜 값을 입력하시오.";
const char* const kGridTip = "적용할 이미지를 선택하십시오.\n원하는 이미지를 클릭하면 선택됩니다.";

} // namespace

// ------------------------------------------------------------------ grid

CPictureWnd::CPictureWnd(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("CPictureWnd"));
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(kCell);
    OnInitialUpdate();
}

void CPictureWnd::SetPictures(std::vector<PictureBrush> pictures)
{
    m_pictures = std::move(pictures);
    m_thumbs.clear();
    for (const PictureBrush& p : m_pictures) {
        // The thumbnail bytes are packed, 30 * 3 = 90 to a row, while QImage pads its rows to a
        // multiple of four, here 92. Hence the copy row by row.
        const std::vector<BYTE> rgb = MakePictureThumbnail(p);
        QImage img(30, 30, QImage::Format_RGB888);
        for (int y = 0; y < 30; ++y)
            std::copy_n(rgb.data() + y * 90, 90, img.scanLine(y));
        m_thumbs.push_back(img);
    }
    m_nSelected = 0;
    UpdateScrollSizes();
    viewport()->update();
}

void CPictureWnd::OnInitialUpdate()
{
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // With a scroll bar 16 wide, a grid 189 wide gets (189 - 20) / 35 = 4 columns. The minimum of
    // 1 matters because the layout and hit test divide by m_nColumns or use it as a modulus.
    m_nColumns = std::max(1, (width() - (bar + 4)) / kCell);
    UpdateScrollSizes();
}

void CPictureWnd::UpdateScrollSizes()
{
    const int count = int(m_pictures.size());
    // Rounds up: 9 pictures in 4 columns take (9 + 3) / 4 = 3 rows.
    const int rows = (count + m_nColumns - 1) / m_nColumns;
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, std::max(0, rows * kCell - viewport()->height()));
    v->setPageStep(kCell);
}

int CPictureWnd::IndexAt(QPoint point) const
{
    // Negative points are refused before the division, which rounds towards zero and would put x =
    // -1 in column 0.
    if (m_pictures.empty() || point.x() < 0 || point.y() < 0)
        return -1;
    const int x = point.x(), y = point.y() + verticalScrollBar()->value();
    const int column = x / kCell, row = y / kCell;
    // The strip right of the last column belongs to no cell. Without this test, column 4 of a
    // four-column grid in row 0 would give index 4, the first cell of the next row.
    if (column >= m_nColumns)
        return -1;
    const int index = row * m_nColumns + column;
    return index < int(m_pictures.size()) ? index : -1;
}

void CPictureWnd::paintEvent(QPaintEvent*)
{
    // Done before the scroll value is read, since a shorter range can pull that value back.
    UpdateScrollSizes();
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Light));
    const int top = verticalScrollBar()->value();
    for (int i = 0; i < int(m_pictures.size()); ++i) {
        const int x = (i % m_nColumns) * kCell, y = (i / m_nColumns) * kCell - top;
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(x - 1, y - 1, kCell + 1, kCell + 1);
        p.drawImage(x + 2, y + 2, m_thumbs[std::size_t(i)]);
    }
    if (m_pictures.empty())
        return;
    // Drawn after the whole grid because neighbouring cells overlap by their frames; a later cell
    // would paint over the right and bottom edges of the red one.
    if (m_nSelected >= 0 && m_nSelected < int(m_pictures.size())) {
        const int x = (m_nSelected % m_nColumns) * kCell, y = (m_nSelected / m_nColumns) * kCell - top;
        p.setPen(QColor(255, 0, 0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(x - 1, y - 1, kCell, kCell);
    }
    // Every repaint announces the selection again (the animation restarts at frame 0).
    const int selected = m_nSelected;
    // Queued, so the receivers run once painting is over. The index is captured by value and may
    // be out of date on arrival, which is why OnPictureChosen checks it against the list.
    QMetaObject::invokeMethod(this, [this, selected] { emit pictureChosen(selected); }, Qt::QueuedConnection);
}

void CPictureWnd::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const int index = IndexAt(e->position().toPoint());
    if (index < 0)
        return;
    m_nSelected = index;
    viewport()->update();
    emit pictureChosen(index);
}

void CPictureWnd::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    OnInitialUpdate();
}

// ------------------------------------------------------------------ page

CDlgPictureBrush::CDlgPictureBrush(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PictureBrushPage"));
    const QFont font = MakeWindowsFont(LoadQString(IDS_UI_FONT_FACE), 12);
    m_tip.Create(this);
    m_pPictureWnd = new CPictureWnd(this);
    m_pPictureWnd->setGeometry(1, 1, 189, 159);
    connect(m_pPictureWnd, &CPictureWnd::pictureChosen, this, &CDlgPictureBrush::OnPictureChosen);

    m_pLabel = new QLabel(QString::fromUtf8("브러시 크기:"), this);
    m_pLabel->setFont(font);
    m_pLabel->setGeometry(20, 7, 80, 15);
    m_pSizeEdit = new QLineEdit(this);
    m_pSizeEdit->setObjectName(QStringLiteral("PictureSize"));
    m_pSizeEdit->setFont(font);
    m_pSizeEdit->setAlignment(Qt::AlignRight);
    m_pSizeEdit->setGeometry(125, 4, 45, 18);
    m_pSizeEdit->installEventFilter(this);
    // textChanged fires for setText as well as for typing, so the flag decides whether the change
    // is acted on.
    connect(m_pSizeEdit, &QLineEdit::textChanged, this, [this] {
        if (!m_bSettingText)
            OnSizeEditChange();
    });
    m_pSlider = new CImageSlider(this);
    m_pSlider->setObjectName(QStringLiteral("PictureSizeSlider"));
    m_pSlider->SetUp(0, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, 10, 5, 1, 11, 6);
    m_pSlider->SetRange(kPictureSizeMin, kPictureSizeMax);
    m_pSlider->setGeometry(1, 22, 189, 15);
    connect(m_pSlider, &CImageSlider::scrolled, this, [this](int, int pos) { OnHScroll(pos); });

    const int size = ThePictureBrush().m_nBrushSize;
    m_pSlider->SetPos(size);
    SetSizeText(size);
    m_tip.AddTool(m_pLabel, QString::fromUtf8(kSizeTip));
    m_tip.AddTool(m_pSizeEdit, QString::fromUtf8(kSizeTip));
    m_tip.AddTool(m_pSlider, QString::fromUtf8(kSliderTip));
    m_tip.AddTool(m_pPictureWnd, QString::fromUtf8(kGridTip));
}

CDlgPictureBrush::~CDlgPictureBrush() = default;

void CDlgPictureBrush::LoadPictures(const std::string& folder)
{
    // Read off the window's thread; a read given up leaves the list empty.
    auto read = std::make_shared<std::vector<PictureBrush>>();
    // The closure owns a copy of the folder name and a share of the vector, so a read still
    // running after it was given up has valid memory to fill. The result is taken only when the
    // call returns true.
    if (ReadUserFile([read, folder] { *read = LoadPictureFolder(folder); }))
        m_pPictureWnd->SetPictures(std::move(*read));
    else
        m_pPictureWnd->SetPictures({});
    if (!m_pPictureWnd->Pictures().empty())
        OnPictureChosen(0);
}

void CDlgPictureBrush::OnPictureChosen(int index)
{
    const std::vector<PictureBrush>& list = m_pPictureWnd->Pictures();
    if (index < 0 || index >= int(list.size()))
        return;
    ThePictureBrush().Choose(index, list[std::size_t(index)]);
    ScheduleRescale(150);
}

void CDlgPictureBrush::RescalePicture() { ThePictureBrush().Rescale(); }

// Starting a QBasicTimer that is running stops it first, so requests that follow closely keep
// putting the rescale off.
void CDlgPictureBrush::ScheduleRescale(int milliseconds) { m_rescale.start(milliseconds, this); }

void CDlgPictureBrush::timerEvent(QTimerEvent* e)
{
    if (e->timerId() != m_rescale.timerId()) {
        QWidget::timerEvent(e);
        return;
    }
    // A QBasicTimer repeats until stopped; this makes it fire once per request.
    m_rescale.stop();
    RescalePicture();
}

void CDlgPictureBrush::SetSizeText(int size)
{
    m_bSettingText = true;
    m_pSizeEdit->setText(QString::fromStdString(FormatPictureSize(size)));
    m_bSettingText = false;
}

// Stores the parsed size and moves the slider but leaves the text alone, so that half-typed input
// is not rewritten under the cursor. The text is put in order when the edit loses focus.
void CDlgPictureBrush::OnSizeEditChange()
{
    const int size = ParsePictureSize(m_pSizeEdit->text().toStdString());
    ThePictureBrush().m_nBrushSize = size;
    m_pSlider->SetPos(size);
    m_pSlider->repaint();
    ScheduleRescale(50);
}

void CDlgPictureBrush::OnSizeEditKillFocus() { SetSizeText(ThePictureBrush().m_nBrushSize); }

void CDlgPictureBrush::OnHScroll(int position)
{
    // The edit follows the slider (its change handler runs, as typing would).
    m_pSizeEdit->setText(QString::fromStdString(FormatPictureSize(position)));
    // The handler run by setText has already asked for 50 ms; this request replaces it with 150,
    // which gives a drag more time to settle.
    ScheduleRescale(150);
}

void CDlgPictureBrush::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The grid starts below the slider, which ends at y = 37, and leaves 3 pixels at the bottom: a
    // page 200 high gives a grid from 40 to 197. The minimum of 1 keeps the size positive on a
    // tiny page.
    m_pPictureWnd->setGeometry(0, 40, std::max(1, width() - 2), std::max(1, height() - 43));
}

bool CDlgPictureBrush::eventFilter(QObject* watched, QEvent* event)
{
    // The event is watched, not consumed, so the edit still does its own focus handling.
    if (watched == m_pSizeEdit && event->type() == QEvent::FocusOut)
        OnSizeEditKillFocus();
    return QWidget::eventFilter(watched, event);
}

