/*
 * Edits a list of gradients in a modal dialog that draws the current one as a strip with handles
 * beneath it. Mouse presses, handle keys and typed opacity become calls on m_model; the change
 * bits that result go to Apply, which refreshes the strip, the opacity field and the window as
 * needed. The first show reads the file and starts the model, which has to happen before painting
 * because the drawing code uses the current gradient unchecked. Commands that alter the list end
 * in RebuildList, since the grid holds its own names and thumbnails. On OK, done() copies the
 * result into the members that EditGradient hands back.
 */
#include "panels/gradient_editor_qt.h"

#include <QFileInfo>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/key_area.h"
#include "controls/num_edit.h"
#include "controls/tip_ctrl.h"
#include "panels/color_picker_qt.h"
#include "panels/gradient_wnd_qt.h"
#include "models/gradient_file.h"
#include "platform/atomic_file.h"
#include "platform/file_dialog_qt.h"
#include "platform/fonts_qt.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "platform/string_table_qt.h"
#include "platform/user_file_reads_qt.h"
#include "platform/user_path_qt.h"
#include "platform/wintypes_qt.h"
#include "string_ids.h"

namespace {

// Our own messages about gradient files.

void Message(UINT id, const QString& path = QString())
{
    QString text = LoadQString(id);
    text.replace(QStringLiteral("%s"), UserPathDisplay(path));
    // A message that names a file gets the error icon; one without a path gets the warning icon.
    AfxMessageBox(text.toStdString(), MB_OK | (path.isEmpty() ? MB_ICONWARNING : MB_ICONERROR));
}

// A line from a to b that leaves b out, as the handle shapes are specified;
// every line here is straight or diagonal.
void Line(QPainter& p, int x0, int y0, int x1, int y1)
{
    // QPainter draws the end point too, so the end is pulled back one pixel along the line's
    // direction. From (x, 0) to (x - 5, 5) the last pixel drawn is (x - 4, 4).
    const int sx = (x1 > x0) - (x1 < x0), sy = (y1 > y0) - (y1 < y0);
    if (sx == 0 && sy == 0)
        return;
    p.drawLine(x0, y0, x1 - sx, y1 - sy);
}

QColor ColorAt(const Gradient& g, double pos)
{
    double r, gr, b, a;
    g.ColorAt(pos, &r, &gr, &b, &a);
    // Clamps to 0..255 and cuts the fraction off, so 0.5 gives 127. The alpha is fetched but not
    // used: handles show the plain colour whatever its opacity.
    auto byte = [](double v) { return v <= 0 ? 0 : v >= 1 ? 255 : static_cast<int>(v * 255); };
    return QColor(byte(r), byte(gr), byte(b));
}

void DrawColorHandle(QPainter& p, const QPalette& pal, const Gradient& g, double pos)
{
    // The bar image is 460 wide for a strip of 450; the 5 added here leaves room for the left half
    // of a handle at the very start.
    const int x = GradientPosToX(pos) + 5;
    p.setPen(Qt::black);
    Line(p, x, 0, x - 5, 5);
    Line(p, x, 0, x + 5, 5);
    Line(p, x - 5, 5, x - 5, 16);
    Line(p, x + 5, 5, x + 5, 16);
    // The end is x + 6 because Line leaves it out; the bottom edge then reaches the corner at x +
    // 5.
    Line(p, x - 5, 16, x + 6, 16);
    // The colour fills x - 3 to x + 3 and y 7 to 14, just inside the bevel drawn next: light on
    // the top and left, dark on the bottom and right.
    p.fillRect(x - 3, 7, 7, 8, ColorAt(g, pos));
    p.setPen(pal.color(QPalette::Light));
    Line(p, x - 4, 6, x + 5, 6);
    Line(p, x - 4, 6, x - 4, 15);
    p.setPen(pal.color(QPalette::Dark));
    Line(p, x - 4, 15, x + 5, 15);
    Line(p, x + 4, 6, x + 4, 15);
    Line(p, x - 5, 5, x + 6, 5);
}

void DrawMidpointHandle(QPainter& p, double pos)
{
    // h is 4 by integer division. The shape is a diamond, widest at y = 4; both lower lines are
    // aimed one pixel past the centre at y = 9, so that with their ends left out they meet at (x,
    // 8).
    const int x = GradientPosToX(pos) + 5, h = (10 - 1) / 2;
    p.setPen(Qt::black);
    Line(p, x, 0, x - h, h);
    Line(p, x, 0, x + h, h);
    Line(p, x - h, h, x + 1, 9);
    Line(p, x + h, h, x - 1, 9);
}

void DrawHandle(QPainter& p, const QPalette& pal, const Gradient& g, const GradientHit& h)
{
    // A gradient of n segments has n + 1 boundaries: index 0 to n - 1 is the left edge of that
    // segment, and n is the right edge of the last. With 3 segments, boundary 3 is the far end. An
    // index outside these ranges draws nothing.
    if (h.kind == GradientHit::Midpoint && h.index >= 0 && h.index < g.Count())
        DrawMidpointHandle(p, g.segments[h.index].middle);
    else if (h.kind == GradientHit::Boundary && h.index >= 0 && h.index < g.Count())
        DrawColorHandle(p, pal, g, g.segments[h.index].left);
    else if (h.kind == GradientHit::Boundary && h.index == g.Count() && g.Count() > 0)
        DrawColorHandle(p, pal, g, g.segments.back().right);
}

QImage StripImage(const Gradient& g, int w, int h, int check)
{
    // The strip is rendered into packed rows and copied one at a time, because QImage pads rows to
    // a multiple of four: 450 pixels take 1350 bytes but occupy 1352.
    QImage img(w, h, QImage::Format_RGB888);
    std::vector<BYTE> rgb(std::size_t(w) * h * 3);
    RenderGradientStrip(g, w, h, check, 0.0, 1.0, rgb.data());
    for (int y = 0; y < h; ++y)
        std::copy_n(rgb.data() + std::size_t(y) * w * 3, std::size_t(w) * 3, img.scanLine(y));
    return img;
}

// Dialog units of an 8-point "MS Sans Serif" template, in pixels.
struct DialogUnits {
    int bx = 6, by = 13;
    explicit DialogUnits(const QFont& font)
    {
        const QFontMetrics fm(font);
        const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        // Half the average width of two letters, rounded: an advance of 312 for the 52 letters
        // gives 312 / 26 = 12, then (12 + 1) / 2 = 6.
        bx = std::max(1, (fm.horizontalAdvance(letters) / 26 + 1) / 2);
        by = std::max(1, fm.height());
    }
    // Horizontal units are quarters of bx and vertical ones eighths of by. With 6 and 13, a 47 x
    // 15 button becomes 70 x 24 pixels, fractions dropped.
    QRect Rect(int x, int y, int w, int h) const { return QRect(x * bx / 4, y * by / 8, w * bx / 4, h * by / 8); }
};

} // namespace

QImage GradientThumbnail(const Gradient& gradient)
{
    QImage img = StripImage(gradient, 80, 20, 4);
    QPainter p(&img);
    p.setPen(Qt::black);
    // An outline drawn with a one-pixel pen covers one pixel more than its width and height, so 79
    // x 19 frames the full 80 x 20 image.
    p.drawRect(0, 0, 79, 19);
    return img;
}

CDlgGradientEditor::CDlgGradientEditor(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LoadQString(IDS_GRADIENT_EDITOR_TITLE));
    setFont(MakeWindowsFont(QStringLiteral("MS Sans Serif"), 13));
    // 480 x 338 with the frame and caption.
    setFixedSize(480 - 6, 338 - 26);

    auto label = [this](UINT id, const QRect& r) {
        auto* l = new QLabel(LoadQString(id), this);
        l->setGeometry(r);
        return l;
    };
    auto button = [this](UINT id, const QRect& r) {
        auto* b = new QPushButton(LoadQString(id), this);
        b->setGeometry(r);
        // Buttons in a QDialog are auto-default, so one with the focus would take Enter. Turning
        // that off leaves Enter to OK.
        b->setAutoDefault(false);
        return b;
    };
    QLabel* listLabel = label(IDS_GRADIENT_LIST, Ltrb(10, 10, 100, 23));
    m_pGradientWnd = new CGradientWnd(this);
    m_pGradientWnd->setGeometry(Ltrb(10, 25, 255, 180));
    m_pGradientWnd->SetCellSize(80, 20);
    connect(m_pGradientWnd, &CGradientWnd::RowClicked, this, [this](int row) { OnGradientSelected(row); });
    connect(m_pGradientWnd, &CGradientWnd::RowChosen, this, [this](int row) { OnGradientSelected(row); });

    QPushButton* ok = button(IDS_OK, Ltrb(274, 25, 364, 45));
    ok->setDefault(true);
    ok->setObjectName(QStringLiteral("1"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    QPushButton* cancel = button(IDS_CANCEL, Ltrb(374, 25, 464, 45));
    cancel->setObjectName(QStringLiteral("2"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // One row per command: object name, caption, place, handler and tip. The loop below builds the
    // buttons from it, so a new command needs just a row and its handler.
    struct {
        UINT id, text;
        QRect rect;
        void (CDlgGradientEditor::*handler)();
        const char* tip;
    } commands[] = {
        {330, IDS_LOAD, Ltrb(274, 70, 364, 90), &CDlgGradientEditor::OnLoad, "저장된 그레디언트 파일을 불러 옵니다."},
        {331, IDS_SAVE, Ltrb(374, 70, 464, 90), &CDlgGradientEditor::OnSave,
         "현재 그레디언트 목록에 있는 그레디언트를\n파일로 저장합니다."},
        {332, IDS_GRADIENT_NEW, Ltrb(274, 115, 364, 135), &CDlgGradientEditor::OnNew, "새로운 그레디언트를 만듭니다."},
        {333, IDS_GRADIENT_RENAME, Ltrb(374, 115, 464, 135), &CDlgGradientEditor::OnRename,
         "선택한 그레디언트의 이름을 변경합니다.\n대화상자가 나타나면 원하는 이름을\n입력한 후 확인 버튼을 클릭하세요."},
        {338, IDS_GRADIENT_COPY, Ltrb(274, 160, 364, 180), &CDlgGradientEditor::OnCopy, "선택한 그레디언트의 사본을 만듭니다."},
        {334, IDS_GRADIENT_DELETE, Ltrb(374, 160, 464, 180), &CDlgGradientEditor::OnDelete, "선택한 그레디언트를 삭제합니다."},
    };
    m_tip = new CTipCtrl;
    m_tip->Create(this);
    for (const auto& c : commands) {
        QPushButton* b = button(c.text, c.rect);
        b->setObjectName(QString::number(c.id));
        // Copied out of the row because the table is local to the constructor, while the
        // connection lives on and must not refer to it.
        const auto handler = c.handler;
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        m_tip->AddTool(b, QString::fromUtf8(c.tip));
    }

    QLabel* opacityLabel = label(IDS_OPACITY_LABEL, Ltrb(10, 202, 90, 215));
    m_editOpacity = new CNumEdit(this);
    m_editOpacity->setGeometry(Ltrb(100, 200, 170, 218));
    m_editOpacity->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_editOpacity->SetUnit(NUMEDIT_UNIT_PERCENT);
    m_editOpacity->SetDecimals(0);
    m_editOpacity->SetRange(0.0f, 100.0f);
    // Disabled until a boundary is selected; UpdateOpacityField switches it from then on.
    m_editOpacity->setEnabled(false);
    opacityLabel->setBuddy(m_editOpacity);
    // Only what the user types is applied; the field's own updates are not.
    connect(m_editOpacity, &QLineEdit::textEdited, this, [this](const QString& t) { OnOpacityTyped(t); });
    // The boundaries by keys: Tab reaches them with the first one that moves
    // chosen, Ctrl+Tab chooses another, the arrows move it a pixel (Shift:
    // eight). Met before the opacity field it sets.
    CKeyArea::Keys keys;
    // The vertical step is ignored, so a step with no horizontal part leaves the boundary where it
    // is.
    keys.step = [this](int dx, int, bool big) {
        if (dx)
            Apply(m_model.MoveSelectedBoundary(dx * (big ? 8 : 1)));
    };
    keys.choose = [this](int dir) { Apply(m_model.SelectNextBoundary(dir)); };
    m_pHandleKeys = new CKeyArea(this, Ltrb(5, 272, 465, 292), std::move(keys));
    m_pHandleKeys->installEventFilter(this);
    setTabOrder(m_pHandleKeys, m_editOpacity);
    // OK and Cancel close the round, after every value they would take.
    setTabOrder(m_editOpacity, ok);
    setTabOrder(ok, cancel);

    auto* frame = new QLabel(this);
    frame->setGeometry(Ltrb(10, 228, 464, 271));
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setLineWidth(2);
    // Lets presses on the frame through to the dialog, whose mouse handlers work the strip.
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    frame->lower();

    m_tip->AddTool(listLabel, QString::fromUtf8("그레디언트 목록을 보여줍니다."));
    m_tip->AddTool(opacityLabel, QString::fromUtf8("선택한 표시 단추의 불투명도를 나타냅니다.\n불투명도를 변경하기 위해서 적당한 수치를 입력하시오."));
    m_tip->AddTool(m_editOpacity, QString::fromUtf8("현재 선택된 색상의 불투명도를 입력하시오."));
    m_tip->AddTool(m_pGradientWnd, QString::fromUtf8("그레디언트 목록을 보여줍니다.\n원하는 목록을 클릭하면 선택됩니다."));
    m_tip->AddTool(frame, QString::fromUtf8("선택된 그레디언트를 보여줍니다.\n표시 단추와 위치 단추를 이동시켜\n그레디언트를 수정 및 편집할 수 있습니다."));

    // This hook and m_askName are tested before they are called, and an empty one acts like a
    // cancelled dialog.
    m_chooseFile = [this](bool save) {
        // Any letter case of the extension.
        return ChooseUserFile(nullptr, LoadQString(save ? IDS_GRADIENT_SAVE_TITLE : IDS_GRADIENT_OPEN_TITLE), save,
                              QStringLiteral("Gradient File (*.[Gg][Dd][Tt])"),
                              m_strPath.isEmpty() ? QString() : QFileInfo(m_strPath).absolutePath(),
                              QStringLiteral("GDT"), FileChooser::Gradients);
    };
    m_askName = [this](QString& name) {
        CDlgGradientName dlg(this);
        if (dlg.DoModal() != QDialog::Accepted)
            return false;
        name = dlg.m_strName;
        return true;
    };
}

CDlgGradientEditor::~CDlgGradientEditor() { delete m_tip; }

// Runs the editor on the caller's values. The three arguments are assigned only after OK; on
// cancel they keep their values and the result is false.
bool EditGradient(QString& path, int& index, std::shared_ptr<Gradient>& gradient)
{
    CDlgGradientEditor editor;
    editor.m_strPath = path;
    editor.m_nIndex = index;
    editor.m_pGradient = gradient;
    if (editor.DoModal() != QDialog::Accepted)
        return false;
    path = editor.m_strPath;
    index = editor.m_nIndex;
    gradient = editor.m_pGradient;
    return true;
}

void CDlgGradientEditor::showEvent(QShowEvent* event)
{
    // A dialog can be shown more than once, but the list must be read just the first time or the
    // edits would be replaced.
    if (!m_bInitialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgGradientEditor::OnInitDialog()
{
    m_bInitialised = true;
    // The list is read off the window's thread; one given up starts empty
    // (the reader may still be filling its own).
    auto read = std::make_shared<GradientList>();
    GradientList gradients;
    // The result of ReadGradientFile is ignored here, so a file that cannot be read raises no
    // message and StartUp gets whatever was collected. OnLoad, by contrast, reports it.
    if (!m_strPath.isEmpty() && ReadUserFile([read, file = UserPathBytes(m_strPath)] { ReadGradientFile(file, *read); }))
        gradients = std::move(*read);
    m_model.StartUp(std::move(gradients), m_pGradient, m_nIndex);
    // Taken back from the model because the current gradient may differ from the one passed in.
    m_pGradient = m_model.CurrentPtr();
    RebuildList();
    RenderPreview();
    UpdateOpacityField();
    update();
}

// accept() and reject() both end up here, which makes it the one place to copy the result out, and
// only for OK.
void CDlgGradientEditor::done(int result)
{
    if (result == QDialog::Accepted) {
        m_pGradient = m_model.CurrentPtr();
        m_nIndex = m_model.Index();
    }
    QDialog::done(result);
}

const QImage& CDlgGradientEditor::Strip() const { return m_bmpPreview; }

// The strip is kept as an image and rendered again only when the gradient changes; the handles are
// drawn afresh at each paint. The model must have a current gradient by now.
void CDlgGradientEditor::RenderPreview() { m_bmpPreview = StripImage(*m_model.CurrentPtr(), 450, 40, 8); }

QImage CDlgGradientEditor::HandleBar() const
{
    QImage img(460, 20, QImage::Format_RGB32);
    img.fill(palette().color(QPalette::Button));
    QPainter p(&img);
    const Gradient& g = *m_model.CurrentPtr();
    // Neighbouring segments share a boundary, so each segment draws its left one and the last
    // right edge is added after the loop: 3 segments give 4 colour handles and 3 midpoints.
    for (int i = 0; i < g.Count(); ++i) {
        DrawColorHandle(p, palette(), g, g.segments[i].left);
        DrawMidpointHandle(p, g.segments[i].middle);
    }
    if (g.Count() > 0)
        DrawColorHandle(p, palette(), g, g.segments.back().right);
    // The handle nearest the pointer on top.
    DrawHandle(p, palette(), g, m_model.TopHandle());
    return img;
}

void CDlgGradientEditor::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    p.drawImage(kStripRect, m_bmpPreview);
    p.drawImage(kBarOrigin, HandleBar());
    if (m_pHandleKeys->hasFocus() && m_model.HasSelection()) {
        // The chosen boundary, where a press hits it.
        const Gradient& g = *m_model.CurrentPtr();
        const int b = m_model.SelectedBoundary();
        // In dialog coordinates, hence 10 where the handles, drawn inside the bar image, add 5.
        // The focus frame runs from x - 7 to x + 7, two pixels beyond the handle on either side.
        const int x = GradientPosToX(b < g.Count() ? g.segments[std::size_t(b)].left : g.segments.back().right) + 10;
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = QRect(x - 7, 273, 15, 18);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

// Refreshes what the change bits name. The strip is rendered before update() so that the coming
// paint finds the new image; any change at all repaints, since handles may have moved even if the
// strip did not.
void CDlgGradientEditor::Apply(unsigned changes, bool afterSplit)
{
    if (changes & GradientEditModel::kGradient)
        RenderPreview();
    if (changes & GradientEditModel::kSelection)
        UpdateOpacityField(afterSplit);
    if (changes != GradientEditModel::kNothing)
        update();
}

void CDlgGradientEditor::UpdateOpacityField(bool afterSplit)
{
    m_editOpacity->setEnabled(m_model.HasSelection());
    // A split writes the percent sign without the space a chosen boundary gets.
    if (m_model.HasSelection())
        m_editOpacity->setText(QString::asprintf(afterSplit ? "%5d%%" : "%5d %%", m_model.SelectedOpacityPercent()));
}

void CDlgGradientEditor::OnOpacityTyped(const QString& text)
{
    // Passes kGradient without kSelection on purpose: kSelection would rewrite the field while the
    // user is still typing in it.
    if (m_model.ApplyOpacityPercent(ReadLeadingInt(text.toStdString())))
        Apply(GradientEditModel::kGradient);
}

bool CDlgGradientEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Reached by keys with no boundary chosen: the first inner one, which the
    // arrows move (the ends stay), where the gradient has one.
    if (watched == m_pHandleKeys && event->type() == QEvent::FocusIn && !m_model.HasSelection()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus gained by the mouse is left out, because the press that caused it goes on to the
        // model and makes its own selection.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
            unsigned changes = m_model.SelectNextBoundary(1);
            // A single segment has just its two ends, so there is no inner boundary to step on to.
            // The bits of both steps are joined for one refresh.
            if (m_model.Current().Count() > 1)
                changes |= m_model.SelectNextBoundary(1);
            Apply(changes);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CDlgGradientEditor::mousePressEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if (Ltrb(5, 272, 460, 289).contains(pt))
            m_pHandleKeys->setFocus(Qt::MouseFocusReason);
        // The count before the press is kept to recognise a split: if the gradient has more
        // segments afterwards, the opacity text is written in the split form.
        const int segments = m_model.Current().Count();
        const unsigned changes = m_model.LeftPress(pt.x(), pt.y());
        Apply(changes, m_model.Current().Count() > segments);
    }
    else if (event->button() == Qt::RightButton)
        Apply(m_model.RightPress(pt.x(), pt.y()));
    QDialog::mousePressEvent(event);
}

void CDlgGradientEditor::mouseMoveEvent(QMouseEvent* event)
{
    // In a move event button() is empty, so the held buttons are tested instead.
    if (event->buttons() & Qt::LeftButton) {
        const QPoint pt = event->position().toPoint();
        Apply(m_model.MouseMove(pt.x(), pt.y()));
    }
    QDialog::mouseMoveEvent(event);
}

void CDlgGradientEditor::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_model.LeftRelease();
    QDialog::mouseReleaseEvent(event);
}

void CDlgGradientEditor::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first click's press has already selected, dragged or split.
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pt = event->position().toPoint();
    // A negative index means no boundary was hit. The base handler is not called, because
    // QWidget's own passes a double click on to mousePressEvent, which would run LeftPress again.
    const int boundary = m_model.BoundaryAtDoubleClick(pt.x(), pt.y());
    if (boundary < 0)
        return;
    COLORREF color = RGB(255, 255, 255);
    if (PickColor(this, color) && m_model.SetBoundaryColor(boundary, color))
        Apply(GradientEditModel::kGradient);
}

// Copies the model's list into the grid. Names and thumbnails are parallel arrays indexed by row,
// so they are cleared and filled together, in the model's order. Call it after the model has
// changed, because the selected row is taken from there too.
void CDlgGradientEditor::RebuildList()
{
    m_pGradientWnd->m_arrNames.clear();
    m_pGradientWnd->m_imageList.clear();
    for (const auto& g : m_model.List()) {
        m_pGradientWnd->m_arrNames.push_back(QString::fromStdString(g->DisplayName()));
        m_pGradientWnd->m_imageList.push_back(GradientThumbnail(*g));
    }
    m_pGradientWnd->m_nSelected = m_model.Index();
    m_pGradientWnd->UpdateScrollSizes();
    m_pGradientWnd->viewport()->update();
}

void CDlgGradientEditor::OnGradientSelected(int row)
{
    if (!m_model.SelectGradient(row))
        return;
    // The list itself is unchanged, so moving the highlight is enough and the thumbnails need not
    // be built again.
    m_pGradientWnd->m_nSelected = row;
    m_pGradientWnd->viewport()->update();
    Apply(GradientEditModel::kGradient | GradientEditModel::kSelection);
}

void CDlgGradientEditor::OnLoad()
{
    const QString path = m_chooseFile ? m_chooseFile(false) : QString();
    if (path.isEmpty())
        return;
    // Read off the window's thread; a read given up changes nothing.
    struct Read {
        GradientList list;
        bool read = false;
    };
    // The list and the success flag sit in one shared block that the closure also holds, so it
    // outlives this function if the read is given up.
    auto read = std::make_shared<Read>();
    if (!ReadUserFile([read, file = UserPathBytes(path)] { read->read = ReadGradientFile(file, read->list); }))
        return;
    // Adopt is called only for a file that was read, so an unreadable one never touches the model.
    // Both failures show their message and return before the grid is rebuilt.
    switch (read->read ? m_model.Adopt(std::move(read->list)) : GradientEditModel::kUnreadable) {
    case GradientEditModel::kUnreadable: Message(IDS_GRADIENT_UNREADABLE, path); return;
    case GradientEditModel::kNoGradient: Message(IDS_GRADIENT_EMPTY, path); return;
    case GradientEditModel::kLoaded: break;
    }
    RebuildList();
    Apply(GradientEditModel::kGradient | GradientEditModel::kSelection);
}

void CDlgGradientEditor::OnSave()
{
    const QString path = m_chooseFile ? m_chooseFile(true) : QString();
    if (path.isEmpty())
        return;
    // Written off the window's thread; a save given up keeps the old file.
    const std::string text = m_model.FileText();
    auto written = std::make_shared<bool>(false);
    if (!WriteUserFile([written, file = UserPathBytes(path), bytes = std::vector<std::uint8_t>(text.begin(), text.end())] {
            *written = WriteWholeFileAtomic(file, bytes);
        }))
        return;
    // Reached when the write ran to its end, so false here means it failed and the user is told. A
    // save given up has returned above without a message.
    if (!*written)
        Message(IDS_GRADIENT_UNWRITABLE, path);
}

void CDlgGradientEditor::OnNew()
{
    m_model.New(LoadStringRes(IDS_GRADIENT_NEW_NAME));
    RebuildList();
    Apply(GradientEditModel::kGradient | GradientEditModel::kSelection);
}

void CDlgGradientEditor::OnRename()
{
    // The model answers 0 when renaming is possible, otherwise the string id of the reason. Asking
    // first spares the user from typing a name that cannot be used. Copy and Delete answer in the
    // same way.
    if (const UINT id = m_model.CanRename()) {
        Message(id);
        return;
    }
    QString name;
    if (!m_askName || !m_askName(name))
        return;
    m_model.Rename(name.toStdString());
    RebuildList();
}

void CDlgGradientEditor::OnCopy()
{
    if (const UINT id = m_model.Copy()) {
        Message(id);
        return;
    }
    // Apply is not called, so the strip, the handles and the opacity field stay as they are.
    RebuildList();
}

void CDlgGradientEditor::OnDelete()
{
    if (const UINT id = m_model.Delete()) {
        Message(id);
        return;
    }
    RebuildList();
    // Both bits are passed so that the strip and the opacity field follow whichever gradient is
    // current after the deletion.
    Apply(GradientEditModel::kGradient | GradientEditModel::kSelection);
}

CDlgGradientName::CDlgGradientName(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("그레디언트 이름 바꾸기"));
    setFont(MakePointFont(QStringLiteral("MS Sans Serif"), 8));
    // Measured after setFont, since the whole layout scales with the dialog's font. With units of
    // 6 and 13, the 150 x 67 client area becomes 225 x 108 pixels.
    const DialogUnits du(font());
    const QRect client = du.Rect(0, 0, 150, 67);
    setFixedSize(client.size());
    auto* label = new QLabel(QString::fromUtf8("새로운 그레디언트 이름을 입력하십시오(&E)."), this);
    label->setGeometry(du.Rect(5, 5, 137, 9));
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("335"));
    edit->setGeometry(du.Rect(5, 17, 138, 13));
    // The label's Alt+E shortcut moves the focus to its buddy, the edit.
    label->setBuddy(edit);
    auto* ok = new QPushButton(LoadQString(IDS_OK), this);
    ok->setGeometry(du.Rect(5, 47, 47, 15));
    ok->setDefault(true);
    auto* cancel = new QPushButton(LoadQString(IDS_CANCEL), this);
    cancel->setGeometry(du.Rect(98, 47, 47, 15));
    connect(ok, &QPushButton::clicked, this, [this, edit] {
        // Stored before accept(), so the name is ready when DoModal returns. Cancel leaves
        // m_strName as it was.
        m_strName = edit->text();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int CDlgGradientName::DoModal()
{
    // The edit is found by the object name given in the constructor; the two must match, or the
    // dialog opens without the initial name.
    if (auto* edit = findChild<QLineEdit*>(QStringLiteral("335")))
        edit->setText(m_strName);
    return exec();
}
