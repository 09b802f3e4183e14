/*
 * Edits the foreground or background paint colour through three channel edits, a hue field, swap
 * and reset buttons or a colour dialog, and sets the texture mix ratio. The paint colours, the
 * flag that tells which one is edited and the mixer state are global; the page keeps the channels
 * and ready-made pictures of the field, ramp and pattern. Picked colours go through ShowColor,
 * which fills the edits and ends in ApplyEditedColor, where the target flag chooses the colour to
 * set. A box must therefore become the target before its colour is shown. Layout sets most
 * rectangles that painting and hit tests share.
 */
#include "panels/color_mixer_qt.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <memory>

#include "controls/control_bitmaps.h"
#include "controls/image_slider.h"
#include "controls/num_edit.h"
#include "controls/popup.h"
#include "controls/skin_button.h"
#include "image/global_colors.h"
#include "models/color_mixer.h"
#include "models/color_mixer_state.h"
#include "panels/color_picker_qt.h"
#include "panels/texture_picker_qt.h"
#include "platform/art_qt.h"
#include "platform/bitmap_qt.h"
#include "platform/codecs.h"
#include "platform/fonts_qt.h"
#include "platform/string_table_qt.h"
#include "platform/user_file_reads_qt.h"
#include "platform/user_path_qt.h"
#include "platform/wintypes_qt.h"
#include "string_ids.h"

namespace {

// A child that only marks a place: it has a tip and a cursor, paints
// nothing (the page draws the frames) and hands its mouse to the page.
class CMixerZone : public QWidget {
public:
    explicit CMixerZone(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {}
};

// A 1-pixel line from a to b without its end point, as GDI draws them.
void GdiLine(QPainter& p, QPoint a, QPoint b)
{
    // The end point is left out in either direction: 21 to 32 fills 21..31, and 32 to 15 fills 32
    // down to 16. Equal points still fill one pixel. Segments must be level or upright, as the
    // other branch keeps a.x() for the whole line.
    if (a.y() == b.y()) {
        const int x0 = std::min(a.x(), b.x() + (b.x() < a.x() ? 1 : 0));
        const int x1 = std::max(a.x(), b.x() - (b.x() > a.x() ? 1 : 0));
        p.fillRect(QRect(QPoint(x0, a.y()), QPoint(x1, a.y())), p.pen().color());
    } else {
        const int y0 = std::min(a.y(), b.y() + (b.y() < a.y() ? 1 : 0));
        const int y1 = std::max(a.y(), b.y() - (b.y() > a.y() ? 1 : 0));
        p.fillRect(QRect(QPoint(a.x(), y0), QPoint(a.x(), y1)), p.pen().color());
    }
}

// Each segment's missing end point is the start of the next, so corners are painted once and just
// the last point of the chain stays open.
void GdiPolyline(QPainter& p, const QColor& color, std::initializer_list<QPoint> pts)
{
    p.setPen(color);
    const QPoint* prev = nullptr;
    for (const QPoint& pt : pts) {
        if (prev)
            GdiLine(p, *prev, pt);
        prev = &pt;
    }
}

// Draw3dRect on (l, t)-(r, b): top and left in tl, bottom and right in br.
void Draw3dRect(QPainter& p, const CRect& r, const QColor& tl, const QColor& br)
{
    // The tl lines stop one pixel short, which leaves the top right and bottom left corners to br.
    // For (2, 2)-(22, 22) the top covers x 2..20 and the right column stands at x 21.
    p.fillRect(QRect(r.left, r.top, r.Width() - 1, 1), tl);
    p.fillRect(QRect(r.left, r.top, 1, r.Height() - 1), tl);
    p.fillRect(QRect(r.right - 1, r.top, 1, r.Height()), br);
    p.fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), br);
}

// The static frames: black inside a sunken edge.
void DrawFrame(QPainter& p, const QWidget* frame, const QPalette& pal)
{
    if (!frame)
        return;
    const CRect r = ToCRect(frame->geometry());
    Draw3dRect(p, r, pal.color(QPalette::Dark), pal.color(QPalette::Light));
    CRect in = r;
    in.DeflateRect(1, 1);
    Draw3dRect(p, in, Qt::black, Qt::black);
}

// While there is a palette image the boxes show the matched colour, otherwise the plain one.
COLORREF BoxFill(COLORREF plain, COLORREF matched) { return MixerPaletteImage() ? matched : plain; }

} // namespace

CDlgColorMixer::CDlgColorMixer(QWidget* parent) : QWidget(parent)
{
    m_nRed = GetRValue(g_crForeground());
    m_nGreen = GetGValue(g_crForeground());
    m_nBlue = GetBValue(g_crForeground());
    // Reset before the slider and the ratio edit are built, as both start from MixRatio(). The
    // mixer state is shared, so creating the page clears the ratio for its other users too.
    TheColorMixer().m_nMixRatio = 0;
    resize(195, 115);
    // Set by hand: a hidden widget gets its resize event only when it is shown, but Layout needs
    // the size at the end of this constructor.
    m_rcPage = CRect(0, 0, width(), height());

    m_tip.Create(this);
    m_font = MakeWindowsFont(LoadQString(IDS_UI_FONT_FACE), 12);
    setFont(m_font);

    auto zone = [this](const CRect& r) {
        auto* w = new CMixerZone(this);
        w->setGeometry(ToQRect(r));
        w->installEventFilter(this);
        return w;
    };
    // These frames get their real geometry from Layout; the rectangles given here are provisional.
    m_pRampFrame = zone(CRect(55, 3, std::max(56, width() - 34), 11));
    m_pHueFrame = zone(CRect());
    m_pPatternFrame = zone(CRect());
    m_pHueFrame->setCursor(LoadArtCursor(902, 2, 29, Qt::CrossCursor));

    auto label = [this](const char* text, const CRect& r) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setFont(m_font);
        l->setGeometry(ToQRect(r));
        return l;
    };
    m_labels[0] = label("R:", CRect(146, 45, 158, 55));
    m_labels[1] = label("G:", CRect(146, 63, 158, 73));
    m_labels[2] = label("B:", CRect(146, 81, 158, 91));
    m_pMixLabel = label("혼합률:", CRect(45, 5, 90, 20));

    m_sliderMix = new CImageSlider(this);
    m_sliderMix->setGeometry(ToQRect(CRect(23, 9, 150, 19)));
    m_sliderMix->SetRange(0, 100);
    m_sliderMix->SetPos(MixRatio());
    m_sliderMix->SetUp(0, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, 0, 0, 0, 11, 6);
    // Connected after SetPos, since OnHScroll writes to m_editMix, which is created further down.
    connect(m_sliderMix, &CImageSlider::scrolled, this, [this](int, int pos) { OnHScroll(pos); });

    auto edit = [this](const CRect& r, float maximum) {
        auto* e = new CNumEdit(this);
        e->setFont(m_font);
        e->SetUnit(NUMEDIT_UNIT_NONE);
        e->SetDecimals(0);
        e->SetRange(0, maximum);
        e->setGeometry(ToQRect(r));
        return e;
    };
    m_editMix = edit(CRect(90, 3, 125, 20), 100);
    m_editMix->setAlignment(Qt::AlignRight);
    connect(m_editMix, &QLineEdit::textChanged, this, [this] { OnChangeMixRatio(); });
    m_editMix->setText(QString::number(MixRatio()));
    m_editRed = edit(CRect(160, 37, 187, 53), 255);
    m_editGreen = edit(CRect(160, 55, 187, 71), 255);
    m_editBlue = edit(CRect(160, 73, 187, 89), 255);
    connect(m_editRed, &QLineEdit::textChanged, this, [this] { OnChangeRed(); });
    connect(m_editGreen, &QLineEdit::textChanged, this, [this] { OnChangeGreen(); });
    connect(m_editBlue, &QLineEdit::textChanged, this, [this] { OnChangeBlue(); });
    // The three members already hold a full colour, so a change raised by one edit meets the right
    // values for the other two.
    m_editRed->setText(QString::number(m_nRed));
    m_editGreen->setText(QString::number(m_nGreen));
    m_editBlue->setText(QString::number(m_nBlue));

    m_pForegroundZone = zone(m_rcForeground);
    // The background box is clickable as an L: 10 x 7 pixels at the upper right and 17 x 10 below.
    // The 7 x 7 corner at (15, 15) is left out because the foreground box lies over it. Layout
    // moves neither box.
    m_rgnBackground = QRegion(22, 15, 10, 7) + QRegion(15, 22, 17, 10);

    auto skin = [this](int x, int y, UINT bitmap, UINT id) {
        auto* b = new CSkinButton(SKIN_PUSH, this);
        b->Create(QString(), BS_PUSHBUTTON | WS_VISIBLE, x, y, QRegion(0, 0, 12, 12), this, id);
        b->SetSkin(bitmap, bitmap, 0, 0, 0, 0, SKIN_DRAW_STRETCH, FALSE, 0);
        return b;
    };
    m_btnSwap = skin(23, 0, 184, 1030);
    m_btnReset = skin(0, 23, 185, 1031);
    connect(m_btnSwap, &QAbstractButton::clicked, this, [this] { OnSwapColors(); });
    connect(m_btnReset, &QAbstractButton::clicked, this, [this] { OnResetColors(); });

    m_bPicking = false;
    m_dlgTextures = new CDlgTextures(this, this);
    m_dlgTextures->hide();

    m_tip.AddTool(m_pHueFrame, IDS_TIP_COLOR_SPECTRUM);
    m_tip.AddTool(m_editRed, IDS_TIP_RED_EDIT);
    m_tip.AddTool(m_editGreen, IDS_TIP_GREEN_EDIT);
    m_tip.AddTool(m_editBlue, IDS_TIP_BLUE_EDIT);
    m_tip.AddTool(m_pForegroundZone, IDS_TIP_FOREGROUND_BUTTON);
    m_tip.AddTool(m_btnSwap, IDS_TIP_SWAP_COLORS);
    m_tip.AddTool(m_btnReset, IDS_TIP_DEFAULT_COLORS);
    m_tip.AddTool(m_pMixLabel, IDS_TIP_TEXTURE_MIX);
    m_tip.AddTool(m_editMix, IDS_TIP_TEXTURE_MIX_EDIT);
    m_tip.AddTool(m_sliderMix, IDS_TIP_TEXTURE_MIX_SLIDER);
    m_tip.AddTool(m_pPatternFrame, IDS_TIP_TEXTURE);

    setMouseTracking(true);
    // Layout uses the frames, labels, edits and slider without null checks, so resizeEvent holds
    // it back until this flag says that they exist.
    m_bLaidOut = true;
    Layout();
}

CDlgColorMixer::~CDlgColorMixer() = default;

int CDlgColorMixer::MixRatio() const { return TheColorMixer().m_nMixRatio; }

void CDlgColorMixer::LoadTextures(const QString& folder)
{
    m_dlgTextures->FillTextureList(folder);
    // Freed before reading, so a folder without a usable pattern leaves none instead of the
    // previous folder's.
    m_bmpPattern.Free();
    // Found and read off the window's thread.
    struct Read {
        Bitmap pattern;
        bool read = false;
    };
    // The job shares ownership of the result and captures no part of the page, so the result stays
    // valid for as long as the job holds it. The inner flag is needed as well: no file found or a
    // failed load leaves it false.
    auto read = std::make_shared<Read>();
    if (ReadUserFile([read, dir = UserPathBytes(folder)] {
            const std::string file = DefaultPatternFile(dir);
            read->read = !file.empty() && LoadBitmapFile(file, read->pattern, nullptr, 24) == BITMAP_SUCCESS;
        })
        && read->read)
        m_bmpPattern = std::move(read->pattern);
    // Called on failure too, so the mixer also learns of an empty pattern.
    LoadPatternPixels();
}

void CDlgColorMixer::LoadPatternPixels()
{
    SetPatternFromBitmap(TheColorMixer(), m_bmpPattern);
    update(ToQRect(m_rcPattern));
}

// ---------------------------------------------------------------- colours

void CDlgColorMixer::ShowColor(COLORREF c)
{
    // The texts change one at a time, and the flag is up while the edits hold a mixture: going
    // from (255, 0, 0) to (0, 0, 255) passes through (0, 0, 0).
    m_bEchoing = true;
    m_editRed->setText(QString::number(GetRValue(c)));
    m_editGreen->setText(QString::number(GetGValue(c)));
    m_editBlue->setText(QString::number(GetBValue(c)));
    m_bEchoing = false;
    // An unchanged text raises no echo: store the colour all the same.
    m_nRed = ColorEchoValue(m_editRed->text().toStdString());
    m_nGreen = ColorEchoValue(m_editGreen->text().toStdString());
    m_nBlue = ColorEchoValue(m_editBlue->text().toStdString());
    ApplyEditedColor();
    // Sent last, when the edits, the channels and the edited colour are up to date.
    // OnChangeChannel does not send it, so it marks colours set by code, not typed ones.
    emit colorShown();
}

void CDlgColorMixer::OnChangeChannel(int channel)
{
    const CNumEdit* e = channel == 0 ? m_editRed : channel == 1 ? m_editGreen : m_editBlue;
    if (!e)
        return;
    // Just the changed edit is read; the other channels come from the members. With (10, 20, 30)
    // and a green of 200 the colour becomes (10, 200, 30).
    const int v = ColorEchoValue(e->text().toStdString());
    (channel == 0 ? m_nRed : channel == 1 ? m_nGreen : m_nBlue) = v;
    ApplyEditedColor();
}

void CDlgColorMixer::ApplyEditedColor()
{
    // An out-of-range channel leaves the paint colour as it was. RGB keeps just the low byte, so
    // 300 would otherwise turn into 44.
    for (int v : {m_nRed, m_nGreen, m_nBlue})
        if (v < 0 || v > 255)
            return;
    const COLORREF c = RGB(m_nRed, m_nGreen, m_nBlue);
    if (g_nColorTarget())
        SetBackgroundMatched(c);
    else
        SetForegroundMatched(c);
    // This square holds both colour boxes with their frames, whose outermost lines lie at 34.
    update(QRect(0, 0, 36, 36));
}

void CDlgColorMixer::OnSwapColors()
{
    SwapPaintColors();
    update(QRect(0, 0, 36, 36));
    // The swap changes the colours but not the edits, so they are refilled from the colour now
    // being edited.
    ShowColor(EditedColor());
}

void CDlgColorMixer::OnResetColors()
{
    ResetPaintColors();
    update(QRect(0, 0, 36, 36));
    ShowColor(EditedColor());
}

void CDlgColorMixer::OnHScroll(int position)
{
    TheColorMixer().m_nMixRatio = std::clamp(position, 0, 100);
    // A changed text runs OnChangeMixRatio, which stores the same ratio and sets the slider. The
    // circle ends there at the latest: setting an equal text again raises no textChanged.
    m_editMix->setText(QString::number(MixRatio()));
    // Painted at once, so the number keeps up with the thumb during a drag.
    m_editMix->repaint();
}

void CDlgColorMixer::OnChangeMixRatio()
{
    if (!m_editMix)
        return;
    // Text that escaped the edit's check (a paste) is held to the tools' range.
    const int v = std::clamp(ColorEchoValue(m_editMix->text().toStdString(), 255), 0, 100);
    // A parsed 180 is stored as 100 and puts the slider at 100, while the edit keeps its text.
    TheColorMixer().m_nMixRatio = v;
    if (m_sliderMix) {
        m_sliderMix->SetPos(v);
        m_sliderMix->repaint();
    }
}

// ---------------------------------------------------------------- layout

void CDlgColorMixer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_rcPage = CRect(0, 0, width(), height());
    if (m_bLaidOut)
        Layout();
}

void CDlgColorMixer::Layout()
{
    const int W = m_rcPage.Width(), H = m_rcPage.Height();
    m_pRampFrame->setGeometry(ToQRect(CRect(45, 21, W - 44, 29)));
    m_sliderMix->setGeometry(ToQRect(CRect(40, 29, W - 39, 39)));
    // The bottom stays at 94 or lower on the page, level with the foot of the blue edit, however
    // small the page gets. A 195 x 115 page gives (2, 40)-(151, 114).
    m_pHueFrame->setGeometry(ToQRect(CRect(2, 40, W - 44, std::max(H - 1, 94))));
    m_pPatternFrame->setGeometry(ToQRect(CRect(W - 37, 1, W - 1, 37)));
    m_labels[0]->setGeometry(ToQRect(CRect(W - 42, 45, W - 29, 55)));
    m_editRed->setGeometry(ToQRect(CRect(W - 28, 42, W - 1, 58)));
    m_labels[1]->setGeometry(ToQRect(CRect(W - 42, 63, W - 29, 73)));
    m_editGreen->setGeometry(ToQRect(CRect(W - 28, 60, W - 1, 76)));
    m_labels[2]->setGeometry(ToQRect(CRect(W - 42, 81, W - 29, 91)));
    m_editBlue->setGeometry(ToQRect(CRect(W - 28, 78, W - 1, 94)));

    m_rcRatioRamp = ToCRect(m_pRampFrame->geometry());
    // Built at the size it is painted, one pixel inside the frame: a page 195 wide has a 106 x 8
    // frame and a 104 x 6 ramp.
    BuildRatioRamp(m_bmpRatioRamp, m_rcRatioRamp.Width() - 2, m_rcRatioRamp.Height() - 2);
    m_rcSlider = ToCRect(m_sliderMix->geometry());
    m_sliderMix->SetPos(MixRatio());
    m_sliderMix->repaint();
    m_rcHueField = ToCRect(m_pHueFrame->geometry());
    // DrawFrame uses two rings of pixels, so the field starts two pixels in. The rectangle must be
    // final before BuildHueFieldImage scales the bitmap to it.
    m_rcHueField.DeflateRect(2, 2);
    BuildHueField(m_bmpHueField, W, H);
    BuildHueFieldImage();
    m_rcPattern = ToCRect(m_pPatternFrame->geometry());
    m_rcPattern.DeflateRect(2, 2);
    update();
}

void CDlgColorMixer::BuildHueFieldImage()
{
    // Scaled once, nearest pixel, so that a pick reads what is painted.
    const int w = m_rcHueField.Width(), h = m_rcHueField.Height();
    // A null image makes paintEvent skip the field and HueFieldColorAt answer with the edited
    // colour.
    if (!m_bmpHueField.IsAllocated() || w < 1 || h < 1) {
        m_imgHueField = QImage();
        return;
    }
    const int bw = m_bmpHueField.GetWidth(), bh = m_bmpHueField.GetHeight();
    m_imgHueField = QImage(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const BYTE* src = m_bmpHueField.RowPtr(int(std::int64_t(y) * bh / h));
        auto* dst = reinterpret_cast<QRgb*>(m_imgHueField.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The division comes before the factor 3, so px lands on the first byte of a pixel: x
            // 10 with bw 195 and w 145 reads pixel 13, byte 39. The bytes run blue, green, red,
            // hence the reversed order below.
            const BYTE* px = src + 3 * (std::int64_t(x) * bw / w);
            dst[x] = qRgb(px[2], px[1], px[0]);
        }
    }
}

COLORREF CDlgColorMixer::HueFieldColorAt(QPoint pt) const
{
    // The point is in page coordinates. Outside the image the edited colour comes back, so such a
    // pick keeps the colour.
    const QPoint local = pt - QPoint(m_rcHueField.left, m_rcHueField.top);
    if (m_imgHueField.isNull() || !m_imgHueField.rect().contains(local))
        return EditedColor();
    const QRgb c = m_imgHueField.pixel(local);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// ---------------------------------------------------------------- painting

void CDlgColorMixer::DrawColorBoxesBackgroundOnTop(QPainter& p)
{
    const QPalette pal = palette();
    const QColor dark = pal.color(QPalette::Shadow), shadow = pal.color(QPalette::Dark),
                 light = pal.color(QPalette::Light);
    p.fillRect(ToQRect(m_rcForeground), ToQColor(BoxFill(g_crForeground(), g_crForegroundMatched())));
    Draw3dRect(p, CRect(2, 2, 22, 22), dark, dark);
    Draw3dRect(p, CRect(1, 1, 23, 23), shadow, light);
    Draw3dRect(p, CRect(3, 3, 21, 21), light, light);
    for (const QRect& r : m_rgnBackground)
        p.fillRect(r, ToQColor(BoxFill(g_crBackground(), g_crBackgroundMatched())));
    // The lines run clockwise from the upper right to the lower left and stay open at the upper
    // left, where the foreground box covers the corner.
    GdiPolyline(p, dark, {{21, 15}, {32, 15}, {32, 32}, {15, 32}, {15, 21}});
    GdiPolyline(p, dark, {{21, 13}, {34, 13}, {34, 34}, {13, 34}, {13, 21}});
    GdiPolyline(p, light, {{22, 14}, {33, 14}, {33, 33}, {14, 33}, {14, 21}});
}

void CDlgColorMixer::DrawColorBoxesForegroundOnTop(QPainter& p)
{
    const QPalette pal = palette();
    const QColor dark = pal.color(QPalette::Shadow), shadow = pal.color(QPalette::Dark),
                 light = pal.color(QPalette::Light);
    p.fillRect(ToQRect(m_rcForeground), ToQColor(BoxFill(g_crForeground(), g_crForegroundMatched())));
    Draw3dRect(p, CRect(2, 2, 22, 22), light, light);
    Draw3dRect(p, CRect(1, 1, 23, 23), dark, dark);
    Draw3dRect(p, CRect(3, 3, 21, 21), dark, dark);
    // The outer edge is split by colour: shadow along the top and left, light along the right and
    // bottom, which makes the background box look sunken. As end points are left out, each corner
    // is painted once.
    GdiPolyline(p, shadow, {{23, 13}, {34, 13}});
    GdiPolyline(p, shadow, {{13, 34}, {13, 23}});
    GdiPolyline(p, light, {{34, 13}, {34, 34}, {13, 34}});
    GdiPolyline(p, light, {{23, 15}, {32, 15}, {32, 32}, {15, 32}, {15, 22}});
    GdiPolyline(p, dark, {{23, 14}, {33, 14}, {33, 33}, {14, 33}, {14, 22}});
}

void CDlgColorMixer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette pal = palette();
    // The routine that runs last decides which box looks active. Both are needed in either case,
    // because DrawColorBoxesForegroundOnTop does not fill the background box and relies on the
    // other for it.
    if (g_nColorTarget()) {
        DrawColorBoxesForegroundOnTop(p);
        DrawColorBoxesBackgroundOnTop(p);
    } else {
        DrawColorBoxesBackgroundOnTop(p);
        DrawColorBoxesForegroundOnTop(p);
    }
    DrawFrame(p, m_pRampFrame, pal);
    DrawFrame(p, m_pHueFrame, pal);
    DrawFrame(p, m_pPatternFrame, pal);
    if (!m_imgHueField.isNull())
        p.drawImage(QPoint(m_rcHueField.left, m_rcHueField.top), m_imgHueField);
    if (m_bmpPattern.IsAllocated() && !m_rcPattern.IsRectEmpty())
        DrawBitmap(p, ToQRect(m_rcPattern), m_bmpPattern, QRect(0, 0, m_bmpPattern.GetWidth(), m_bmpPattern.GetHeight()));
    if (m_bmpRatioRamp.IsAllocated()) {
        // Inset by one pixel, not two, so the ramp covers the black ring that DrawFrame has just
        // drawn.
        CRect dst = m_rcRatioRamp;
        dst.DeflateRect(1, 1);
        DrawBitmap(p, ToQRect(dst), m_bmpRatioRamp, QRect(0, 0, m_bmpRatioRamp.GetWidth(), m_bmpRatioRamp.GetHeight()));
    }
}

// ---------------------------------------------------------------- mouse

void CDlgColorMixer::PickAt(QPoint pt)
{
    const COLORREF picked = HueFieldColorAt(pt);
    // The globals are written before ShowColor, which then puts the colour through the edits for
    // the same target.
    if (MixerPaletteImage()) {
        // The edited colour becomes the palette entry itself.
        const COLORREF matched = MixerPaletteMatch(picked);
        (g_nColorTarget() ? g_crBackgroundMatched() : g_crForegroundMatched()) = matched;
        (g_nColorTarget() ? g_crBackground() : g_crForeground()) = picked;
        ShowColor(matched);
    } else {
        (g_nColorTarget() ? g_crBackground() : g_crForeground()) = picked;
        ShowColor(picked);
    }
    update(QRect(0, 0, 36, 36));
}

void CDlgColorMixer::OnLButtonDown(QPoint pt)
{
    const CPoint cp = ToCPoint(pt);
    if (m_rcForeground.PtInRect(cp)) {
        // The target changes before ShowColor; in the reverse order the foreground's colour would
        // be stored into the background.
        g_nColorTarget() = 0;
        ShowColor(g_crForeground());
        update(QRect(0, 0, 36, 36));
    } else if (m_rgnBackground.contains(pt)) {
        g_nColorTarget() = 1;
        ShowColor(g_crBackground());
        update(QRect(0, 0, 36, 36));
    }
    if (m_rcHueField.PtInRect(cp)) {
        m_pHueFrame->setCursor(LoadArtCursor(901, 2, 29, Qt::CrossCursor));
        // Set only by a press inside the field, so a drag that enters from elsewhere picks
        // nothing.
        m_bPicking = true;
        PickAt(pt);
    } else if (m_rcPattern.PtInRect(cp)) {
        OpenTexturePopup();
    }
}

void CDlgColorMixer::OnMouseMove(QPoint pt, bool leftDown)
{
    if (!m_bPicking || !leftDown)
        return;
    // Qt keeps sending moves to the pressed widget outside its bounds. Above the field gives white
    // and below it black, whatever the x; leaving sideways keeps the last colour. With the field
    // at y 42 to 112, y 41 is white and y 113 black.
    if (pt.y() < m_rcHueField.top) {
        ShowColor(RGB(255, 255, 255));
        update(QRect(0, 0, 36, 36));
    } else if (pt.y() > m_rcHueField.bottom) {
        ShowColor(RGB(0, 0, 0));
        update(QRect(0, 0, 36, 36));
    } else if (m_rcHueField.PtInRect(ToCPoint(pt))) {
        PickAt(pt);
        m_editRed->repaint();
        m_editGreen->repaint();
        m_editBlue->repaint();
    }
}

void CDlgColorMixer::OnLButtonUp(QPoint pt)
{
    // The colour under the release point counts if it lies in the field; otherwise the last one
    // from the drag stays. The flag is cleared after both tests have used it.
    if (m_bPicking && m_rcHueField.PtInRect(ToCPoint(pt)))
        PickAt(pt);
    if (m_bPicking)
        m_pHueFrame->setCursor(LoadArtCursor(902, 2, 29, Qt::CrossCursor));
    m_bPicking = false;
}

void CDlgColorMixer::OnLButtonDblClk(QPoint pt)
{
    const bool fore = m_rcForeground.PtInRect(ToCPoint(pt));
    const bool back = !fore && m_rgnBackground.contains(pt);
    // Qt delivers the second press of a quick pair as a double click instead of a press, so
    // without this hand-over fast clicks in the hue field or on the pattern would be lost.
    if (!fore && !back) {
        OnLButtonDown(pt); // a quick second click elsewhere is a click
        return;
    }
    // The first click has made this box the edited one; a double click that
    // comes without it does the same, so the echo below stores into it.
    if (g_nColorTarget() != (fore ? 0 : 1)) {
        g_nColorTarget() = fore ? 0 : 1;
        ShowColor(fore ? g_crForeground() : g_crBackground());
    }
    // The dialog works on a local copy, so a false result leaves the paint colours and edits
    // alone.
    COLORREF c = fore ? g_crForeground() : g_crBackground();
    if (!PickColor(this, c))
        return;
    (fore ? g_crForeground() : g_crBackground()) = c;
    ShowColor(c);
    update(QRect(0, 0, 36, 36));
}

void CDlgColorMixer::OpenTexturePopup()
{
    const QRect frame = m_pPatternFrame->geometry();
    // The popup is placed in screen coordinates. m_dlgTextures is used again at each opening, so
    // the list filled by LoadTextures need not be read anew.
    const QPoint g = mapToGlobal(frame.topLeft());
    auto* popup = new CPopup;
    popup->ShowAt(m_dlgTextures, m_pPatternFrame, CRect(g.x(), g.y(), g.x() + frame.width(), g.y() + frame.height()),
                  m_dlgTextures);
}

void CDlgColorMixer::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->position().toPoint());
}

void CDlgColorMixer::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(event->position().toPoint(), event->buttons() & Qt::LeftButton);
}

void CDlgColorMixer::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(event->position().toPoint());
}

void CDlgColorMixer::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(event->position().toPoint());
}

bool CDlgColorMixer::eventFilter(QObject* watched, QEvent* event)
{
    auto* zone = qobject_cast<QWidget*>(watched);
    if (zone && zone->parentWidget() == this) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(event);
            // Zones report positions relative to themselves, while the hit tests use page
            // coordinates: (5, 5) in a frame at (2, 40) becomes (7, 45).
            const QPoint pt = zone->mapTo(this, me->position().toPoint());
            // In a move event button() is always NoButton, so the held buttons are asked instead.
            if (event->type() == QEvent::MouseMove)
                OnMouseMove(pt, me->buttons() & Qt::LeftButton);
            else if (me->button() == Qt::LeftButton) {
                if (event->type() == QEvent::MouseButtonPress)
                    OnLButtonDown(pt);
                else if (event->type() == QEvent::MouseButtonRelease)
                    OnLButtonUp(pt);
                else
                    OnLButtonDblClk(pt);
            }
            // Other buttons are swallowed too. Passed on, an event the zone ignores would go up to
            // its parent, and the page would handle the same click twice.
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
