/*
 * Builds the gradient tool's option strip and renders a sample of the chosen gradient. The colour
 * mode decides the sample: PreviewColor gives the colour at a position, RenderPreview turns it
 * into an image over a checkerboard, and paintEvent copies that image. The paint colours are read
 * anew for each calculation, so a redraw picks up changes. CurrentGradient is offered to the fill
 * through SetCustomGradientSource while the panel exists. A left press on the sample in mode 3
 * starts EditCurrentGradient, which takes over the result when the edit callback reports success.
 */
#include "controls/gradient_option_panel.h"

#include <QComboBox>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "controls/num_edit.h"
#include "image/color_models.h"
#include "image/global_colors.h"
#include "image/paint_image.h"
#include "platform/wintypes_qt.h"
#include "string_ids.h"
#include "tools/gradient_fill.h"
#include "platform/data_paths.h"
#include "platform/string_table_qt.h"
#include "platform/user_file_reads_qt.h"
#include "platform/user_path_qt.h"

namespace {

const QRect kPreviewRect(33, 1, 100, 21);

// The two paint colours as the gradient uses them: palette-matched while the
// active image has 256 colours or fewer.
COLORREF MatchedColor(COLORREF c)
{
    // With no colour count, more than 256 colours or no palette, the colour passes through
    // unchanged.
    if (g_nImageColors() == 0 || g_nImageColors() > 256 || !g_pImagePalette())
        return c;
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    unsigned best = 0;
    long bestD = -1;
    for (unsigned i = 0; i < g_nImageColors(); ++i) {
        const RGBQUAD& q = g_pImagePalette()[i];
        const long d = long(q.rgbRed - r) * (q.rgbRed - r) + long(q.rgbGreen - g) * (q.rgbGreen - g) +
                       long(q.rgbBlue - b) * (q.rgbBlue - b);
        // The smallest squared RGB distance wins, and the first entry wins a tie; -1 means nothing
        // has been measured yet. In a black and white palette, grey 100 is 30000 from black and
        // 72075 from white, so it becomes black.
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = i;
        }
    }
    const RGBQUAD& q = g_pImagePalette()[best];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

} // namespace

CDlgGradientOpt::CDlgGradientOpt(const QString& programDir, QWidget* parent)
    : COptionPanel("Gradient", parent)
{
    SetPanelHeight(28);
    SetSeparators({24, 139});
    CreateIcon(327);
    auto* frame = AddLabel(1513, Ltrb(31, 0, 135, 23), QString());
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    // The frame surrounds the sample, which the panel paints itself. Letting the mouse through
    // makes presses there reach this panel's mousePressEvent.
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    frame->lower();
    // The edit takes any number; the slider and its report run from 1.
    AddValueRow({.key = "Opacity", .controls = kOpacityRow, .labelText = IDS_OPACITY, .labelLeft = 145,
                 .frameLeft = 204, .ranged = false, .sliderMin = 1, .reportMin = 1});
    AddLabel(1514, Ltrb(265, 6, 310, 21), LoadQString(IDS_STYLE_LABEL));
    AddList(1511, Ltrb(315, 2, 420, 300),
            {QString::fromUtf8("선형"), QString::fromUtf8("이중선형"), QString::fromUtf8("원형"),
             QString::fromUtf8("사각형"), QString::fromUtf8("원뿔형"), QString::fromUtf8("비대칭 원뿔형")},
            "G Mode");
    AddLabel(1477, Ltrb(425, 6, 460, 21), LoadQString(IDS_MODE));
    AddList(1466, Ltrb(465, 2, 545, 300),
            {QString::fromUtf8("정상"), QString::fromUtf8("Dissolve"), QString::fromUtf8("Behind"),
             QString::fromUtf8("곱하기"), QString::fromUtf8("나누기"), QString::fromUtf8("스크린"),
             QString::fromUtf8("중첩"), QString::fromUtf8("Difference"), QString::fromUtf8("더하기"),
             QString::fromUtf8("Subtract"), QString::fromUtf8("Darken"), QString::fromUtf8("Lighten"),
             QString::fromUtf8("Hue"), QString::fromUtf8("Saturation"), QString::fromUtf8("Color"),
             QString::fromUtf8("Value")},
            "P Mode");
    AddLabel(1515, Ltrb(550, 6, 580, 21), LoadQString(IDS_COLOR_LABEL));
    auto* colors = new QComboBox(this);
    colors->setFont(font());
    colors->setGeometry(585, 2, 95, 21);
    // The row number is stored as m_nColorMode and tested in PreviewColor and mousePressEvent, so
    // the order is fixed: 0 RGB, 1 HSV, 2 transparent, 3 user-defined.
    colors->addItems({QString::fromUtf8("RGB"), QString::fromUtf8("HSV"), QString::fromUtf8("투명"),
                      QString::fromUtf8("사용자 정의")});
    // Selected before the handler is connected, because DrawPreview writes into m_bmpPreview,
    // which is created further down.
    colors->setCurrentIndex(0);
    connect(colors, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) {
            m_nColorMode = i;
            DrawPreview();
        }
    });
    Register(1512, colors);

    m_bmpPreview = QImage(100, 21, QImage::Format_RGB32);
    m_pBuiltIn = Gradient::MakeTwoColor(g_crForeground(), g_crBackground());
    // Starting from the built-in gradient leaves the panel with a usable one when the file below
    // gives nothing.
    m_pGradient = m_pBuiltIn;
    RenderPreview();
    // The program's folder, never the current one.
    const QString base = programDir.isEmpty() ? UserPathFromBytes(DataRootDir()) : programDir;
    if (!base.isEmpty()) {
        // The path is kept even when the read fails; EditCurrentGradient passes it to the editor
        // as the starting file.
        m_strGradientPath = QDir(base).filePath(QStringLiteral("Gradients/aa.gdt"));
        ReadGradientFile(m_strGradientPath);
    }
    m_nSelected = 0;
    // The gradient fill asks the panel for its custom gradient.
    SetCustomGradientSource([this] { return CurrentGradient(); });

    const std::pair<UINT, const char*> tips[] = {
        {1513, "미리보기 상자\n현재 설정된 그레디언트 이미지를 보여줍니다.\n색상 상자에 설정된 전경색과 배경색으로 그레디언트가 만들어 집니다.\n색상 상자에서 색상을 변화시키면 그레디언트가 변경됩니다."},
        {1119, "그레디언트가 적용될 때 투명도를 설정합니다."},
        {1463, "그레디언트가 적용될 때 투명도를 설정합니다.\n버튼을 누르면 슬라이더바가 나타납니다."},
        {1514, "그레디언트의 종류를 선택하십시오."},
        {1511, "그레디언트의 종류를 선택하십시오."},
        {1477, "그레디언트가 적용될 때 이미지와\n연산 방법을 선택하십시오."},
        {1466, "그레디언트가 적용될 때 이미지와\n연산 방법을 선택하십시오."},
        {1515, "그레디언트를 만드는 방법을 선택하십시오.\n사용자 정의를 선택한 후 미리보기 상자를 클릭하면\n그레디언트를 사용자가 편집할 수 있는 상자가 나타납니다."},
        {1512, "그레디언트를 만드는 방법을 선택하십시오.\n사용자 정의를 선택한 후 미리보기 상자를 클릭하면\n그레디언트를 사용자가 편집할 수 있는 상자가 나타납니다."},
    };
    // Item looks the controls up by id, so this has to follow their registration.
    for (const auto& [id, text] : tips)
        m_tip.AddTool(Item(id), QString::fromUtf8(text));
}

// The registered source captures this panel and would otherwise be called on a destroyed object.
CDlgGradientOpt::~CDlgGradientOpt() { SetCustomGradientSource(nullptr); }

void CDlgGradientOpt::SetColorMode(int mode)
{
    // Going through the combo lets its handler store the mode and redraw. Choosing the row already
    // selected emits no signal, so nothing is redrawn then.
    if (auto* c = qobject_cast<QComboBox*>(Item(1512)))
        c->setCurrentIndex(std::clamp(mode, 0, 3));
}

void CDlgGradientOpt::ReadGradientFile(const QString& path)
{
    // Off the window's thread (the program's folder may be on a slow mount);
    // a read given up keeps the gradient in hand.
    auto read = std::make_shared<std::shared_ptr<Gradient>>();
    // The job shares ownership of the result slot and does not touch the panel, so one that
    // finishes after the wait was given up writes to memory that is still alive. The slot is
    // looked at only after ReadUserFile reports success.
    if (ReadUserFile([read, file = UserPathBytes(path)] { *read = ReadFirstGradient(file); }) && *read)
        m_pGradient = std::move(*read);
}

std::shared_ptr<const Gradient> CDlgGradientOpt::CurrentGradient() const
{
    // Made afresh on each call, so the result follows the current paint colours and palette
    // instead of those at construction.
    if (!m_pGradient || UsesBuiltInGradient())
        return Gradient::MakeTwoColor(MatchedColor(g_crForeground()), MatchedColor(g_crBackground()));
    return m_pGradient;
}

void CDlgGradientOpt::GetSegmentColor(double t, double* red, double* green, double* blue, double* alpha) const
{
    if (!m_pGradient || UsesBuiltInGradient()) {
        // The built-in gradient follows the paint colours.
        const COLORREF a = MatchedColor(g_crForeground()), b = MatchedColor(g_crBackground());
        // NaN is handled apart because clamp would let it through. For a red of 0 in the
        // foreground and 255 in the background, t = 0.25 gives 63.75 / 255 = 0.25.
        t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
        *red = (GetRValue(a) + (GetRValue(b) - GetRValue(a)) * t) / 255.0;
        *green = (GetGValue(a) + (GetGValue(b) - GetGValue(a)) * t) / 255.0;
        *blue = (GetBValue(a) + (GetBValue(b) - GetBValue(a)) * t) / 255.0;
        *alpha = 1.0;
        return;
    }
    m_pGradient->ColorAt(t, red, green, blue, alpha);
}

void CDlgGradientOpt::PreviewColor(double t, double* red, double* green, double* blue, double* alpha) const
{
    COLORREF ca = MatchedColor(g_crForeground()), cb = MatchedColor(g_crBackground());
    // Mode 2 is shown as a fixed ramp from white to black, whatever the paint colours are.
    if (m_nColorMode == 2) {
        ca = RGB(255, 255, 255);
        cb = RGB(0, 0, 0);
    }
    double a[3] = {GetRValue(ca) / 255.0, GetGValue(ca) / 255.0, GetBValue(ca) / 255.0};
    double b[3] = {GetRValue(cb) / 255.0, GetGValue(cb) / 255.0, GetBValue(cb) / 255.0};
    *alpha = 1.0;
    switch (m_nColorMode) {
    case 1: {
        RgbToHsvDouble(&a[0], &a[1], &a[2]);
        RgbToHsvDouble(&b[0], &b[1], &b[2]);
        double c[3];
        // Each HSV component is blended in a straight line, hue included, so the hue runs through
        // the values between the two ends and does not wrap round the circle.
        for (int i = 0; i < 3; ++i)
            c[i] = a[i] + (b[i] - a[i]) * t;
        HsvToRgbDouble(&c[0], &c[1], &c[2]);
        *red = c[0];
        *green = c[1];
        *blue = c[2];
        return;
    }
    // Only this mode can return an alpha below 1 and let the checkerboard show through.
    case 3: GetSegmentColor(t, red, green, blue, alpha); return;
    default:
        *red = a[0] + (b[0] - a[0]) * t;
        *green = a[1] + (b[1] - a[1]) * t;
        *blue = a[2] + (b[2] - a[2]) * t;
        return;
    }
}

void CDlgGradientOpt::RenderPreview()
{
    // One row of the gradient (t = x / 100) over a 4 x 4 checkerboard.
    QRgb rows[2][100];
    // The last column is t = 0.99, so the exact end colour is not drawn.
    for (int x = 0; x < 100; ++x) {
        double r, g, b, a;
        PreviewColor(std::clamp(x / 100.0, 0.0, 1.0), &r, &g, &b, &a);
        const int R = int(r * 255), G = int(g * 255), B = int(b * 255), A = int(a * 255);
        // Squares are 4 pixels wide: columns 0 to 3 get 0.4, columns 4 to 7 get 0.6, and so on.
        // The second row uses the complement, which makes the pattern alternate.
        const double g1 = (x / 4) % 2 ? 0.6 : 0.4;
        for (int k = 0; k < 2; ++k) {
            const double grey = k ? 1.0 - g1 : g1;
            // Blends the colour over the grey by alpha. With c = 255, A = 127 and grey 0.4, (1 -
            // 0.4) * 127 / 255 + 0.4 is about 0.699, which gives 178.
            auto mix = [&](int c) { return std::clamp(int(((c / 255.0 - grey) * A / 255.0 + grey) * 255), 0, 255); };
            rows[k][x] = qRgb(mix(R), mix(G), mix(B));
        }
    }
    for (int y = 0; y < 21; ++y)
        std::copy(rows[(y / 4) % 2], rows[(y / 4) % 2] + 100, reinterpret_cast<QRgb*>(m_bmpPreview.scanLine(y)));
}

void CDlgGradientOpt::DrawPreview()
{
    RenderPreview();
    repaint(kPreviewRect);
}

void CDlgGradientOpt::paintEvent(QPaintEvent* event)
{
    // The base class paints first so that the sample ends up on top of its background.
    COptionPanel::paintEvent(event);
    QPainter p(this);
    p.drawImage(kPreviewRect.topLeft(), m_bmpPreview);
}

void CDlgGradientOpt::mousePressEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    if (event->button() == Qt::LeftButton && m_nColorMode == 3 && kPreviewRect.contains(pt))
        EditCurrentGradient();
    // The base class gets the press in every case, also after an edit.
    COptionPanel::mousePressEvent(event);
}

bool CDlgGradientOpt::EditCurrentGradient()
{
    // Without an edit callback there is nothing to open, and the panel stays as it is.
    if (!m_editGradient)
        return false;
    // The callback works on copies of the path and index, so a cancelled edit leaves both members
    // alone.
    QString path = m_strGradientPath;
    int index = m_nSelected;
    // The built-in gradient follows the paint colours; edits go to a copy.
    std::shared_ptr<Gradient> gradient =
        UsesBuiltInGradient() ? std::make_shared<Gradient>(*CurrentGradient()) : m_pGradient;
    if (!m_editGradient(path, index, gradient))
        return false;
    m_strGradientPath = path;
    m_nSelected = index;
    // A callback that succeeds but hands back no gradient keeps the current one.
    if (gradient)
        m_pGradient = gradient;
    SetColorMode(3);
    // Needed although SetColorMode can redraw: after a press on the sample the mode is already 3,
    // so the combo emits no signal and the edited gradient would not appear.
    DrawPreview();
    return true;
}
