/*
 * Lets the user join two pictures by pointing at a spot in a reduced preview, and turns that spot
 * into picture pixels on OK. Each picture is held twice, as a bitmap that paintEvent draws and as
 * red-green-blue rows that accept composes, so the two forms have to change together. A new second
 * picture goes through PlaceSecond, which recomputes its preview rectangle and scale and resets
 * the join point. Mouse and arrow keys both move that point through SetJoinPoint. The slider and
 * the opacity field each write m_nOpacity and then refresh the other.
 */
#include "view/dlg_blend.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "controls/control_bitmaps.h"
#include "controls/image_slider.h"
#include "controls/key_area.h"
#include "controls/num_edit.h"
#include "image/paint_image.h"
#include "view/picture_read.h"
#include "platform/bitmap_qt.h"
#include "platform/file_dialog_qt.h"
#include "platform/message_sink.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "platform/string_table_qt.h"
#include "platform/user_file_reads_qt.h"
#include "platform/user_path_qt.h"
#include "platform/wintypes_qt.h"
#include "string_ids.h"
#include "view/dlg_support.h"


namespace {

constexpr int kFirstBox = 10;
constexpr int kSecondBox = 275;

// The number is right-aligned in five places, so 100 with " %" gives "  100 %" and 7 with "%"
// gives four spaces and "7%".
QString PercentText(int v, const char* suffix)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%5d%s", v, suffix);
    return QString::fromLatin1(buf);
}

QRect PreviewRect(const imagecmd::PreviewPlace& p) { return QRect(p.left, p.top, p.width, p.height); }

} // namespace

CDlgBlend::CDlgBlend(CPaintImage* image, QWidget* parent) : QDialog(parent)
{
    // Read only, and kept to the field's range: a stored value is outside input.
    m_nOpacity = std::clamp(AppProfile().GetProfileInt("Blend", "Percent", 100), 0, 100);
    setWindowTitle(LoadQString(IDS_BLEND_TITLE));
    setFixedSize(780, 310);
    m_tip.Create(this);
    const QFont font = this->font();

    auto* l = new QLabel(LoadQString(IDS_FIRST_IMAGE_LABEL), this);
    l->setGeometry(Ltrb(10, 13, 110, 28));
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setGeometry(Ltrb(8, 28, 272, 292));
    frame->lower();
    l = new QLabel(LoadQString(IDS_SECOND_IMAGE_LABEL), this);
    l->setGeometry(Ltrb(275, 13, 375, 28));
    frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setGeometry(Ltrb(273, 28, 537, 292));
    frame->lower();
    l = new QLabel(LoadQString(IDS_OPACITY), this);
    l->setGeometry(Ltrb(560, 33, 630, 48));
    m_editOpacity = new CNumEdit(this);
    m_editOpacity->setGeometry(Ltrb(652, 30, 708, 48)); // room for "  100 %"
    m_editOpacity->setAlignment(Qt::AlignRight);
    m_editOpacity->SetUnit(NUMEDIT_UNIT_PERCENT);
    m_editOpacity->SetDecimals(0);
    m_editOpacity->SetRange(0.0f, 100.0f);
    dlg::SetId(m_editOpacity, 24202);
    m_slider = new CImageSlider(this);
    m_slider->setGeometry(Ltrb(550, 50, 753, 65));
    m_slider->SetRange(1, 100);
    m_slider->SetPos(m_nOpacity);
    m_slider->SetUp(0, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, 10, 5, 1, 11, 6);
    dlg::SetId(m_slider, 300);
    auto* g = new QGroupBox(LoadQString(IDS_SELECT_SECOND_IMAGE), this);
    g->setGeometry(Ltrb(550, 80, 765, 130));
    m_editPath = new QLineEdit(this);
    m_editPath->setGeometry(Ltrb(555, 102, 695, 120));
    dlg::SetId(m_editPath, 24203);
    auto* browse = new QPushButton(QStringLiteral("선택(&S)..."), this);
    browse->setGeometry(Ltrb(700, 102, 760, 120));
    dlg::SetId(browse, 24201);
    dlg::AddOkCancel(this, Ltrb(560, 240, 627, 260), Ltrb(682, 240, 754, 260));
    connect(browse, &QPushButton::clicked, this, &CDlgBlend::OnBrowse);
    // The join point by keys: the arrows move it a pixel (Shift: eight).
    CKeyArea::Keys keys;
    // The target is clamped to the preview before SetJoinPoint, which would refuse a point
    // outside. A step of eight taken three pixels from the right edge therefore stops on the edge
    // instead of doing nothing.
    keys.step = [this](int dx, int dy, bool big) {
        const int n = big ? 8 : 1;
        const QRect r = SecondPreview();
        SetJoinPoint(QPoint(std::clamp(m_ptJoin.x() + dx * n, r.left(), r.right()),
                            std::clamp(m_ptJoin.y() + dy * n, r.top(), r.bottom())));
    };
    // Created with an empty rectangle because the second preview has no place yet; PlaceSecond
    // below gives it one, and does so again after each load.
    m_pJoinKeys = new CKeyArea(this, QRect(), std::move(keys));
    QWidget::setTabOrder(browse, m_pJoinKeys);

    // A copy fails only for want of memory: the dialog cannot open then.
    if (image && image->m_bmpDisplay.IsAllocated() && m_bmpFirst.Copy(image->m_bmpDisplay) != BITMAP_SUCCESS)
        throw std::bad_alloc();
    m_bmpSecond = m_bmpFirst;
    // The rows are extracted once here and kept for accept. At first both pictures are the same,
    // so the second takes a copy of the first's rows.
    m_first = imagecmd::RgbPixels(m_bmpFirst);
    m_second = m_first;
    m_place1 = imagecmd::PlacePreview(m_bmpFirst.GetWidth(), m_bmpFirst.GetHeight(), kFirstBox);
    PlaceSecond();

    m_editOpacity->setText(PercentText(m_nOpacity, " %"));
    // Writing the text from here does not come back through the field's handler below: setText
    // does not emit textEdited, which reports typing by the user.
    connect(m_slider, &CImageSlider::scrolled, this, [this](int, int pos) {
        m_nOpacity = pos;
        m_editOpacity->setText(PercentText(pos, "%"));
    });
    connect(m_editOpacity, &QLineEdit::textEdited, this, [this](const QString& t) {
        float v = 0;
        // While the text is incomplete or out of range, the opacity and the slider stay at the
        // last accepted value. v serves the check alone; the stored number is read from the text
        // afterwards.
        if (NumEditValidate(t.toStdString(), NUMEDIT_UNIT_PERCENT, 0.0f, 100.0f, &v) != NUMEDIT_OK)
            return;
        m_nOpacity = ReadLeadingInt(t.toStdString());
        m_slider->SetPos(m_nOpacity);
        m_slider->update();
    });
    m_tip.AddTool(m_editOpacity, QStringLiteral("두개의 이미지가 겹치는 부분의 불투명도를 입력하시오.\n"
                                                "1 % 에서 100 % 사이 값을 입력하시오."));
}

QRect CDlgBlend::SecondPreview() const { return PreviewRect(m_place2); }

// Has to run whenever m_bmpSecond changes, because painting, hit testing and the arithmetic in
// accept rely on m_place2 matching the current second picture.
void CDlgBlend::PlaceSecond()
{
    m_place2 = imagecmd::PlacePreview(m_bmpSecond.GetWidth(), m_bmpSecond.GetHeight(), kSecondBox);
    // The left edge means an overlap of 0, so the pictures start out just touching, with the
    // second picture's middle row as the join row.
    m_ptJoin = QPoint(m_place2.left, m_place2.top + m_place2.height / 2);
    if (m_pJoinKeys)
        m_pJoinKeys->setGeometry(SecondPreview());
}

// A point outside the preview is ignored, not moved to the nearest edge, so a drag that leaves the
// preview keeps the marker at its last position inside.
void CDlgBlend::SetJoinPoint(QPoint p)
{
    const QRect r = SecondPreview();
    if (!r.contains(p))
        return;
    m_ptJoin = p;
    update();
}

// The new picture stays in a local until reading and conversion have succeeded. An early return
// therefore leaves the old bitmap, its rows, its placement and the path in step with one another.
bool CDlgBlend::LoadSecondImage(const QString& path)
{
    // Read as File > Open reads. One the user gave up changes nothing.
    PictureRead read;
    if (!ReadPicture(UserPathBytes(path), read))
        return false;
    Bitmap loaded = std::move(read.pixels);
    const int result = read.rc;
    // A success code without pixels is refused too, since there would be nothing to draw or
    // compose.
    if (result != BITMAP_SUCCESS || !loaded.IsAllocated()) {
        // The previous second image stays: a failed load must not be composed.
        std::string text = LoadQString(IDS_SECOND_IMAGE_LOAD).toStdString();
        const std::string why = BitmapErrorText(result);
        // The reason goes on a second line, and is left out when the result code has no text of
        // its own.
        if (!why.empty())
            text += "\n" + why;
        AfxMessageBox(text, MB_OK | MB_ICONWARNING);
        return false;
    }
    // A 24-bit picture skips the conversion. Another depth is converted while still in the local,
    // so running out of memory here costs nothing but the load.
    if (loaded.GetBitsPerPixel() != 24 && loaded.ColorRes(24, CRF_BYTEORDERBGR) != BITMAP_SUCCESS) {
        ReportOutOfMemory(true);
        return false;
    }
    m_strPath = path;
    m_editPath->setText(UserPathDisplay(path));
    // The bitmap goes in first because both the rows and the placement are derived from it.
    m_bmpSecond = std::move(loaded);
    m_second = imagecmd::RgbPixels(m_bmpSecond);
    PlaceSecond();
    update();
    return true;
}

void CDlgBlend::OnBrowse()
{
    QString path;
    // An installed promptPath replaces the built-in chooser. Either way an empty path means that
    // nothing was chosen and the second picture stays.
    if (promptPath)
        path = promptPath();
    else
        path = ChooseUserFile(this, QString(), false, QStringLiteral("*.*"), QString(), QString(), FileChooser::Composite);
    if (!path.isEmpty())
        LoadSecondImage(path);
}

void CDlgBlend::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    // Parts of the two squares that a preview does not cover stay white.
    p.fillRect(QRect(kFirstBox, 30, 260, 260), Qt::white);
    p.fillRect(QRect(kSecondBox, 30, 260, 260), Qt::white);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_bmpFirst.IsAllocated())
        p.drawImage(PreviewRect(m_place1), BitmapImageView(m_bmpFirst));
    if (m_bmpSecond.IsAllocated())
        p.drawImage(PreviewRect(m_place2), BitmapImageView(m_bmpSecond));
    // The join marker, clipped to the second preview.
    p.setClipRect(SecondPreview());
    // The 12-pixel square is centred on the join point. With the point at x 275 on the preview's
    // left edge it spans 269 to 280, and the clip shows just 275 to 280.
    const QRect marker(m_ptJoin.x() - 6, m_ptJoin.y() - 6, 12, 12);
    p.fillRect(marker, palette().button());
    // Light on the top and left and dark on the bottom and right make the marker look like a
    // raised button.
    p.setPen(palette().light().color());
    p.drawLine(marker.topLeft(), marker.topRight());
    p.drawLine(marker.topLeft(), marker.bottomLeft());
    p.setPen(palette().dark().color());
    p.drawLine(marker.bottomLeft(), marker.bottomRight());
    p.drawLine(marker.topRight(), marker.bottomRight());
}

void CDlgBlend::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The drag starts even when the press is outside the preview; the marker then follows once
        // the pointer moves inside. The keyboard focus moves to the join area just for a press
        // inside.
        m_bDragging = true;
        SetJoinPoint(event->position().toPoint());
        if (SecondPreview().contains(event->position().toPoint()))
            m_pJoinKeys->setFocus(Qt::MouseFocusReason);
    }
    QDialog::mousePressEvent(event);
}

void CDlgBlend::mouseMoveEvent(QMouseEvent* event)
{
    // The button state is tested as well as the flag, so a release that never reached the dialog
    // does not leave the marker following the pointer.
    if (m_bDragging && (event->buttons() & Qt::LeftButton))
        SetJoinPoint(event->position().toPoint());
    QDialog::mouseMoveEvent(event);
}

void CDlgBlend::mouseReleaseEvent(QMouseEvent* event)
{
    m_bDragging = false;
    QDialog::mouseReleaseEvent(event);
}

// Converts the join point from preview to picture pixels by m_place2.scale, the number of picture
// pixels per preview pixel. With a scale of 4, a marker 50 right of and 30 below the preview's
// corner gives an overlap of 200 and join row 120; fractions are cut off.
void CDlgBlend::accept()
{
    const int w1 = m_bmpFirst.GetWidth(), h1 = m_bmpFirst.GetHeight();
    const int w2 = m_bmpSecond.GetWidth(), h2 = m_bmpSecond.GetHeight();
    const double s2 = m_place2.scale;
    // The overlap cannot exceed the first picture's width: 200 becomes 150 for a first picture 150
    // wide.
    const int overlap = std::min(static_cast<int>((m_ptJoin.x() - m_place2.left) * s2), w1);
    const int joinRow = static_cast<int>((m_ptJoin.y() - m_place2.top) * s2);
    // When composing fails the dialog stays open, so the user can choose another picture or join
    // point and try again.
    if (!imagecmd::ComposeImages(m_first.data(), w1, h1, m_second.data(), w2, h2, overlap, joinRow, m_nOpacity,
                                 m_result)) {
        ReportOutOfMemory(true); // the composite is made apart from both pictures
        return;
    }
    QDialog::accept();
}
