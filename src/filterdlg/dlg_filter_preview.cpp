#include "filterdlg/dlg_filter_preview.h"

#include <new>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <tuple>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "controls/control_bitmaps.h"
#include "controls/key_area.h"
#include "controls/image_slider.h"
#include "controls/num_edit.h"
#include "filters/dialog_text.h"
#include "filters/filter_commands.h"
#include "image/paint_image.h"
#include "platform/art_qt.h"
#include "platform/bitmap_qt.h"
#include "platform/fonts_qt.h"
#include "platform/message_sink.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "platform/string_table_qt.h"
#include "string_ids.h"
#include "platform/wintypes_qt.h"

static_assert(kEditUnitDegree == NUMEDIT_UNIT_DEGREE, "the filter table's degree unit is the edit's");

// The picture: the box paints itself and passes the mouse on to the dialog
// (the press and the drag belong to the dialog, as does the zoom label's).
class CDlgFilterPreview::CPreviewBox : public QWidget {
public:
    explicit CPreviewBox(CDlgFilterPreview* dlg) : QWidget(dlg), m_dlg(dlg)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setCursor(PreviewHandCursor());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        const filters::PreviewViewport& view = m_dlg->m_view;
        QRect dst = ToQRect(view.DestRect());
        dst.translate(-pos());
        DrawBitmap(painter, dst, m_dlg->m_bmpPreview, ToQRect(view.SourceRect()));
    }
    void mousePressEvent(QMouseEvent* event) override { event->ignore(); }
    void mouseMoveEvent(QMouseEvent* event) override { event->ignore(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->ignore(); }

private:
    CDlgFilterPreview* m_dlg;
};

PreviewLayout ToPreviewLayout(const FormLayout& form)
{
    PreviewLayout layout;
    layout.client = ToQSize(form.client);
    layout.rcOK = ToQRect(form.rcOK);
    layout.rcCancel = ToQRect(form.rcCancel);
    layout.bTwoBitmaps = form.bTwoBitmaps;
    return layout;
}

PreviewLayout TallLayout() { return ToPreviewLayout(TallForm()); }

PreviewLayout WideLayout() { return ToPreviewLayout(WideForm()); }

CDlgFilterPreview::CDlgFilterPreview(UINT nID, CPaintImage* image, const PreviewLayout& layout,
                                     std::vector<ValueRow> rows, QWidget* parent)
    : CDlgFilterPreview(*filters::FindFilterDescriptor(nID), image, layout, std::move(rows), parent)
{
}

CDlgFilterPreview::CDlgFilterPreview(const filters::FilterDescriptor& desc, CPaintImage* image,
                                     const PreviewLayout& layout, std::vector<ValueRow> rows, QWidget* parent)
    : QDialog(parent),
      m_desc(desc),
      m_pImage(image),
      m_values(filters::ReadFilterValues(m_desc, AppProfile())),
      m_rows(std::move(rows)),
      m_layout(layout),
      m_view(layout.nBox, layout.ptBox.x(), layout.ptBox.y())
{
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, &CDlgFilterPreview::OnTimer);
}

CDlgFilterPreview::~CDlgFilterPreview()
{
    if (m_renderThread.joinable())
        m_renderThread.join();
}

void CDlgFilterPreview::OnInitDialog()
{
    m_bInitializing = true;
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_font = MakeWindowsFont(QStringLiteral("MS Sans Serif"), 13);
    setFont(m_font);

    // Creation order is the tab order: each label right before its edit.
    for (const ValueRow& row : m_rows) {
        const filters::FilterParam& p = m_desc.params.at(row.nParam);
        auto* label = new QLabel(p.nLabelId ? LoadQString(p.nLabelId) : QString::fromUtf8(p.pszLabel), this);
        label->setGeometry(ToQRect(row.rcLabel));
        auto* edit = new CNumEdit(this);
        edit->setGeometry(ToQRect(row.rcEdit));
        edit->setAlignment(Qt::AlignRight);
        edit->SetUnit(row.nUnit);
        edit->SetDecimals(row.nDecimals);
        edit->SetRange(static_cast<float>(std::isnan(row.dEditMin) ? p.dMin : row.dEditMin),
                       static_cast<float>(std::isnan(row.dEditMax) ? p.dMax : row.dEditMax));
        label->setBuddy(edit);
        m_edits.push_back(edit);
    }
    m_btnZoomIn = new QPushButton(QStringLiteral("+"), this);
    m_btnZoomIn->setGeometry(m_layout.rcZoomIn);
    m_btnZoomOut = new QPushButton(QStringLiteral("-"), this);
    m_stcZoom = new QLabel(this);
    FitZoomLabel();
    m_btnZoomOut->setGeometry(m_layout.rcZoomOut);
    m_stcZoom->setGeometry(m_layout.rcZoomLabel);
    m_stcZoom->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Enter in an edit must not zoom: only OK is the default button.
    for (QPushButton* b : {m_btnZoomIn, m_btnZoomOut})
        b->setAutoDefault(false);
    connect(m_btnZoomIn, &QPushButton::clicked, this, &CDlgFilterPreview::OnZoomIn);
    connect(m_btnZoomOut, &QPushButton::clicked, this, &CDlgFilterPreview::OnZoomOut);

    CreateExtraControls();

    m_btnOK = new QPushButton(LoadQString(IDS_OK), this);
    m_btnOK->setGeometry(m_layout.rcOK);
    m_btnOK->setDefault(true);
    m_btnCancel = new QPushButton(LoadQString(IDS_CANCEL), this);
    m_btnCancel->setGeometry(m_layout.rcCancel);
    m_btnCancel->setAutoDefault(false);
    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setWindowTitle(LoadQString(m_desc.nTitleId));

    for (const ValueRow& row : m_rows) {
        if (row.pszUnitText == nullptr && row.nUnitTextId == 0)
            continue;
        auto* unit = new QLabel(row.nUnitTextId ? LoadQString(row.nUnitTextId) : QString::fromUtf8(row.pszUnitText),
                                this);
        unit->setGeometry(ToQRect(row.rcUnit));
    }

    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const ValueRow& row = m_rows[i];
        const filters::FilterParam& p = m_desc.params.at(row.nParam);
        auto* slider = new CImageSlider(this);
        slider->setGeometry(ToQRect(row.rcSlider));
        const int lo = row.nSliderMin != INT_MIN ? row.nSliderMin : static_cast<int>(p.dMin * row.nSliderScale);
        const int hi = row.nSliderMax != INT_MIN ? row.nSliderMax : static_cast<int>(p.dMax * row.nSliderScale);
        slider->SetRange(lo, hi);
        slider->SetUp(0, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, 10, 5, 1, 11, 6);
        m_sliders.push_back(slider);
        SetSliderToValue(static_cast<int>(i));
        const int index = static_cast<int>(i);
        connect(slider, &CImageSlider::scrolled, this,
                [this, index](int, int position) { OnSliderScrolled(index, position); });
        connect(m_edits[i], &QLineEdit::textChanged, this, [this, index] { OnEditChanged(index); });
    }

    m_stcFrame = new QFrame(this);
    m_stcFrame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    const int bx = m_layout.ptBox.x(), by = m_layout.ptBox.y();
    m_stcFrame->setGeometry(Ltrb(bx - 2, by - 2, bx + 2 + m_layout.nBox, by + 2 + m_layout.nBox));
    m_stcFrame->lower();
    m_pBox = new CPreviewBox(this);
    m_pBox->setGeometry(Ltrb(bx, by, bx + m_layout.nBox, by + m_layout.nBox));
    AddPanKeys(m_pBox->geometry());

    BuildBitmaps();
    m_view.SetImageSize(m_bmpPreview.GetWidth(), m_bmpPreview.GetHeight());
    OnViewChanged();
    UpdateZoomLabel();
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        WriteEditValue(static_cast<int>(i));

    setFixedSize(m_layout.client);
    OrderTabs();
    m_bInitializing = false;
}

void CDlgFilterPreview::OrderTabs()
{
    // Made in no particular order, the controls would be met 확인 and 취소
    // first. Reading order instead: the values row by row, then the
    // buttons; the first value has the focus when the dialog opens.
    // The panes' pan keys come after the values: the dialog opens on a value.
    QList<QWidget*> values, panes, buttons;
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->focusPolicy() & Qt::TabFocus)
            (qobject_cast<QPushButton*>(w) ? buttons : qobject_cast<CKeyArea*>(w) ? panes : values) << w;
    // A radio button of a group stands at its group's first button, so
    // that a group is met whole.
    const auto place = [](const QWidget* w) {
        const auto* b = qobject_cast<const QAbstractButton*>(w);
        if (b && b->group() && !b->group()->buttons().isEmpty()) {
            const QList<QAbstractButton*> group = b->group()->buttons();
            return std::tuple(group.front()->y(), group.front()->x(), group.indexOf(const_cast<QAbstractButton*>(b)));
        }
        return std::tuple(w->y(), w->x(), qsizetype(0));
    };
    const auto reading = [&](const QWidget* a, const QWidget* b) { return place(a) < place(b); };
    std::stable_sort(values.begin(), values.end(), reading);
    std::stable_sort(buttons.begin(), buttons.end(), reading);
    std::stable_sort(panes.begin(), panes.end(), reading);
    const QList<QWidget*> order = values + panes + buttons;
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
    if (!order.isEmpty())
        order.front()->setFocus(Qt::OtherFocusReason);
}

void CDlgFilterPreview::FitZoomLabel()
{
    // The widest text is the one at the top of the zoom range ("1019%").
    filters::PreviewViewport top;
    while (top.ZoomIn()) {
    }
    const int need = QFontMetrics(font()).horizontalAdvance(QString::fromStdString(top.ZoomLabel()));
    QRect& label = m_layout.rcZoomLabel;
    if (label.width() >= need)
        return;
    label.setWidth(need);
    // The "-" button moves over when the label reaches it.
    const int overlap = label.right() + 1 - m_layout.rcZoomOut.left();
    if (overlap > 0)
        m_layout.rcZoomOut.translate(overlap, 0);
}

void CDlgFilterPreview::FitWidth(QWidget* control)
{
    const int need = control->sizeHint().width();
    if (control->width() < need)
        control->resize(need, control->height());
    // Keep the dialog's margin on the right of it.
    constexpr int kMargin = 6;
    m_layout.client.setWidth(std::max(m_layout.client.width(), control->geometry().right() + 1 + kMargin));
}

QButtonGroup* CDlgFilterPreview::AddDirectionButtons(const QRect& horizontal, const QRect& vertical, QRadioButton*& h,
                                                     QRadioButton*& v)
{
    h = new QRadioButton(LoadQString(IDS_HORIZONTAL_DIRECTION), this);
    h->setGeometry(horizontal);
    v = new QRadioButton(LoadQString(IDS_VERTICAL_DIRECTION), this);
    v->setGeometry(vertical);
    FitWidth(h);
    FitWidth(v);
    auto* group = new QButtonGroup(this);
    group->addButton(h, 0);
    group->addButton(v, 1);
    return group;
}

void CDlgFilterPreview::DrawSunkenFrame(QPainter& p, const QRect& rc, const QPalette& pal)
{
    p.setPen(pal.color(QPalette::Shadow));
    p.drawRect(rc.adjusted(0, 0, -1, -1));
    const QRect o = rc.adjusted(-1, -1, 1, 1);
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(o.topLeft(), o.topRight());
    p.drawLine(o.topLeft(), o.bottomLeft());
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(o.bottomLeft(), o.bottomRight());
    p.drawLine(o.topRight(), o.bottomRight());
}

void CDlgFilterPreview::BuildBitmaps()
{
    if (m_pImage == nullptr || !m_pImage->m_bmpDisplay.IsAllocated())
        return;
    // Each starts as the picture's own pixels, shared: the first write into
    // one gives that one pixels of its own, and the picture's never change
    // while the dialog is open. Only the source with a floating selection
    // pasted in is made at once (std::bad_alloc: the dialog cannot open).
    const Bitmap& display = m_pImage->m_bmpDisplay;
    m_bmpPreview.Share(display);
    if (m_pImage->m_pFloatMask != nullptr) {
        if (!filters::BuildFilterSource(*m_pImage, m_bmpSource))
            throw std::bad_alloc();
    } else {
        m_bmpSource.Share(display);
    }
    if (!m_layout.bTwoBitmaps)
        m_bmpOriginal.Share(display);
    if (m_bAsyncRender)
        m_bmpWork.Share(display);
}

void CDlgFilterPreview::ArmRefresh(int ms)
{
    m_refreshTimer.start(ms);
}

void CDlgFilterPreview::OnTimer()
{
    m_refreshTimer.stop();
    if (IsRendering()) {
        if (!m_bRenderEnded.load()) {
            m_bRenderAgain = true; // the newest values render once this one is done
            return;
        }
        // Done, but its finish is still on its way (or could not be posted).
        FinishRender(m_nTicket);
        if (IsRendering())
            return;
    }
    const CRect rc = m_view.RenderWindow();
    if (rc.Width() <= 0 || rc.Height() <= 0 || m_pImage == nullptr || !m_bmpPreview.IsAllocated()) {
        PaintPicture();
        return;
    }
    try {
        bool here = !m_bAsyncRender || !m_bmpWork.IsAllocated();
        try {
            // Pixels of its own for the render to write its window into,
            // starting as the picture there (a filter may leave some as they
            // are); the rest is never read. Without room the render runs
            // here, into the preview.
            if (!here) {
                m_bmpWork.UnshareToOverwrite();
                const Bitmap& picture = m_pImage->m_bmpDisplay;
                for (int y = rc.top; y < rc.bottom; ++y)
                    std::memcpy(m_bmpWork.RowPtr(y) + 3 * rc.left, picture.RowPtr(y) + 3 * rc.left,
                                static_cast<std::size_t>(rc.Width()) * 3);
            }
        } catch (const std::bad_alloc&) {
            here = true;
        }
        if (here) {
            RenderPreview(rc.left, rc.top, rc.Width(), rc.Height());
            PaintPicture();
            return;
        }
        StartRender(rc);
    } catch (const std::bad_alloc&) {
        ShowUnfiltered(rc);
    } catch (const std::system_error&) { // no thread to render on: short of resources too
        ShowUnfiltered(rc);
    }
}

void CDlgFilterPreview::StartRender(const CRect& window)
{
    m_rcRendering = window;
    m_bDiscardRender = false;
    m_bRenderFailed = false;
    m_bRenderEnded = false;
    const unsigned ticket = m_nTicket + 1;
    // The thread reads the source and the image (neither changes while the
    // dialog is open) and writes only its own bitmap. Nothing may leave it:
    // an exception there would end the program.
    m_renderThread = std::thread([this, ticket, window, values = m_values, call = m_call] {
        try {
            filters::CallFilter(m_desc, *m_pImage, &m_bmpWork, &m_bmpSource, window.left, window.top,
                                window.Width(), window.Height(), values, FALSE, call);
        } catch (...) {
            m_bRenderFailed = true;
        }
        m_bRenderEnded = true;
        try {
            QMetaObject::invokeMethod(this, [this, ticket] { FinishRender(ticket); }, Qt::QueuedConnection);
        } catch (...) {
            // The next refresh (or the dialog's end) finishes it.
        }
    });
    m_nTicket = ticket;
}

void CDlgFilterPreview::FinishRender(unsigned ticket)
{
    if (ticket != m_nTicket || !m_renderThread.joinable())
        return; // already finished by WaitForRender
    m_renderThread.join();
    // The window leaves the work bitmap before the preview may take pixels
    // of its own: the two never hold a copy of the picture each.
    std::vector<BYTE> window;
    bool failed = m_bRenderFailed.load();
    const CRect& rc = m_rcRendering;
    const std::size_t rowBytes = static_cast<std::size_t>(rc.Width()) * 3;
    if (!failed && !m_bDiscardRender) {
        try {
            window.resize(rowBytes * static_cast<std::size_t>(rc.Height()));
            const Bitmap& work = m_bmpWork;
            for (int y = rc.top; y < rc.bottom; ++y)
                std::memcpy(window.data() + rowBytes * std::size_t(y - rc.top), work.RowPtr(y) + 3 * rc.left, rowBytes);
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    }
    ReleaseWork();
    if (failed) {
        if (!m_bDiscardRender)
            ShowUnfiltered(rc);
    } else if (!m_bDiscardRender) {
        try {
            for (int y = rc.top; y < rc.bottom; ++y)
                std::memcpy(m_bmpPreview.RowPtr(y) + 3 * rc.left, window.data() + rowBytes * std::size_t(y - rc.top),
                            rowBytes);
            PaintPicture();
        } catch (const std::bad_alloc&) {
            ShowUnfiltered(rc);
        }
    }
    if (m_bRenderAgain) {
        m_bRenderAgain = false;
        OnTimer();
    }
}

void CDlgFilterPreview::ShowUnfiltered(const CRect& rc)
{
    // What a pan shows: the picture as it was before any filter.
    const Bitmap& plain = m_layout.bTwoBitmaps ? m_bmpSource : m_bmpOriginal;
    if (plain.GetWidth() == m_bmpPreview.GetWidth() && plain.GetHeight() == m_bmpPreview.GetHeight() &&
        !m_bmpPreview.SharesPixelsWith(plain)) {
        try {
            for (int y = rc.top; y < rc.bottom; ++y)
                std::memcpy(m_bmpPreview.RowPtr(y) + 3 * rc.left, plain.RowPtr(y) + 3 * rc.left,
                            static_cast<std::size_t>(rc.Width()) * 3);
        } catch (const std::bad_alloc&) {
            m_bmpPreview.SharePixels(plain); // no room for pixels of its own: the plain picture everywhere
        }
    }
    PaintPicture();
    if (m_bOutOfMemoryShown)
        return;
    m_bOutOfMemoryShown = true;
    ReportOutOfMemory(true); // only the preview went without
}

void CDlgFilterPreview::ReleaseWork()
{
    // Back to the picture's pixels (unchanged while the dialog is open):
    // the work bitmap's own go until the next render.
    if (m_pImage && m_bmpWork.IsAllocated())
        m_bmpWork.SharePixels(m_pImage->m_bmpDisplay);
}

void CDlgFilterPreview::WaitForRender()
{
    while (IsRendering())
        FinishRender(m_nTicket);
}

void CDlgFilterPreview::done(int result)
{
    // The opener applies the filter next: no render may still be running.
    m_bRenderAgain = false;
    WaitForRender();
    QDialog::done(result);
}

void CDlgFilterPreview::RenderPreview(int x, int y, int w, int h)
{
    if (m_pImage == nullptr || !m_bmpPreview.IsAllocated())
        return;
    filters::CallFilter(m_desc, *m_pImage, &m_bmpPreview, &m_bmpSource, x, y, w, h, m_values, FALSE, m_call);
}

void CDlgFilterPreview::PaintPicture()
{
    if (m_pBox)
        m_pBox->update();
}

void CDlgFilterPreview::SaveSettings() { filters::WriteFilterValues(m_desc, m_values, AppProfile()); }

void CDlgFilterPreview::accept()
{
    SaveSettings();
    QDialog::accept();
}

void CDlgFilterPreview::ApplyToImage(const filters::RecordUndoFn& recordUndo)
{
    m_bRenderAgain = false;
    WaitForRender();
    if (m_pImage == nullptr || !m_bmpPreview.IsAllocated())
        return;
    // The applied filter reads the source and writes the picture: the
    // preview's pixels go before the result's come.
    m_bmpPreview.SharePixels(m_pImage->m_bmpDisplay);
    filters::ApplyDialogFilter(*m_pImage, m_desc, m_values, m_bmpPreview, m_bmpSource, recordUndo, m_call);
}

void CDlgFilterPreview::SetValue(int param, double value)
{
    m_values.at(param) = filters::ClampParam(m_desc.params.at(param), value);
}

double CDlgFilterPreview::ReadRowText(int row) const
{
    const ValueRow& r = m_rows.at(row);
    const std::string text = NumEditStripUnit(m_edits.at(row)->text().toStdString(), r.nUnit);
    switch (r.read) {
    case EditRead::Int: return filters::DialogTextInt(text);
    case EditRead::Truncate: return std::trunc(filters::DialogTextDouble(text));
    case EditRead::Decimal: return filters::DialogTextDouble(text);
    case EditRead::BrightnessContrast: return filters::BrightnessContrastTextValue(text);
    }
    return 0;
}

void CDlgFilterPreview::SetSliderToValue(int row)
{
    const ValueRow& r = m_rows.at(row);
    CImageSlider* slider = m_sliders.at(row);
    // A stored value may lie far outside the slider: clamp before the cast.
    const double pos = m_values.at(r.nParam) * r.nSliderScale;
    slider->SetPos(static_cast<int>(std::clamp(pos, double(slider->minimum()), double(slider->maximum()))));
    slider->update();
}

void CDlgFilterPreview::WriteEditValue(int row)
{
    const ValueRow& r = m_rows.at(row);
    const double value = m_values.at(r.nParam);
    QString text;
    if (r.pszFormat)
        text = QString::asprintf(r.pszFormat, value);
    else
        text = QString::number(static_cast<long long>(value));
    CNumEdit* edit = m_edits.at(row);
    // Writing a field always notifies, even with the same text.
    if (edit->text() == text)
        OnEditChanged(row);
    else
        edit->setText(text);
}

void CDlgFilterPreview::OnEditChanged(int row)
{
    const ValueRow& r = m_rows.at(row);
    SetValue(r.nParam, ReadRowText(row));
    SetSliderToValue(row);
    ArmRefresh(r.nEditDelay);
}

void CDlgFilterPreview::OnSliderScrolled(int row, int position)
{
    const ValueRow& r = m_rows.at(row);
    SetValue(r.nParam, static_cast<double>(position) / r.nSliderScale);
    WriteEditValue(row);
    ArmRefresh(150);
}

void CDlgFilterPreview::UpdateZoomLabel()
{
    if (m_stcZoom)
        m_stcZoom->setText(QString::fromStdString(m_view.ZoomLabel()));
}

void CDlgFilterPreview::OnZoomIn()
{
    if (!m_view.ZoomIn())
        return;
    UpdateZoomLabel();
    PaintPicture();
    OnViewChanged();
}

void CDlgFilterPreview::OnZoomOut()
{
    if (!m_view.ZoomOut())
        return;
    UpdateZoomLabel();
    PaintPicture();
    OnViewChanged();
}

void CDlgFilterPreview::AddPanKeys(const QRect& pane)
{
    CKeyArea::Keys keys;
    keys.step = [this](int dx, int dy, bool big) {
        // A drag from the box's middle, the picture moving against the arrow.
        const int step = big ? m_layout.nBox / 2 : m_layout.nBox / 10;
        const QPoint from = m_pBox->geometry().center();
        m_view.BeginDrag(from.x(), from.y());
        if (!m_view.DragTo(from.x() - dx * step, from.y() - dy * step))
            return;
        m_refreshTimer.stop();
        m_bDiscardRender = true;
        m_bRenderAgain = false;
        // The pan shows the plain picture, its own pixels: nothing is copied.
        if (m_bmpPreview.SharePixels(m_layout.bTwoBitmaps ? m_bmpSource : m_bmpOriginal))
            PaintPicture();
        OnViewChanged();
    };
    new CKeyArea(this, pane, std::move(keys));
}

void CDlgFilterPreview::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    const QPoint pt = event->position().toPoint();
    // A press on the zoom label resets the zoom, then goes on to the drag test
    // like any press (it lies outside the picture).
    if (m_layout.rcZoomLabel.contains(pt) && m_view.ResetZoom()) {
        UpdateZoomLabel();
        PaintPicture();
        OnViewChanged();
    }
    if (!ToQRect(m_view.DestRect()).contains(pt)) {
        m_bPreviewDrag = false;
        return;
    }
    m_bPreviewDrag = true;
    m_view.BeginDrag(pt.x(), pt.y());
    m_refreshTimer.stop();
    m_bDiscardRender = true;
    m_bRenderAgain = false;
    // The pan shows the plain picture, its own pixels: nothing is copied.
    if (m_bmpPreview.SharePixels(m_layout.bTwoBitmaps ? m_bmpSource : m_bmpOriginal))
        PaintPicture();
}

void CDlgFilterPreview::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_bPreviewDrag)
        return;
    const QPoint pt = event->position().toPoint();
    if (m_view.DragTo(pt.x(), pt.y()))
        PaintPicture();
}

void CDlgFilterPreview::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_bPreviewDrag)
        OnViewChanged();
}
