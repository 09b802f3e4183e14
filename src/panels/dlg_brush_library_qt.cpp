/*
 * Runs the brush page: a set of tips is read into the library object, the gallery shows their
 * thumbnails, and the chosen tip is built into the dab that the page previews. The buttons and the
 * set list change the tips or the selection and then let the gallery announce it, which leads to
 * OnBrushSelected and a new dab. Blur and curve changes go through StartRebuild instead. The
 * library's tips and the gallery's pictures are matched by index, so they have to change together.
 * File work runs off the window's thread, and its results are taken over afterwards.
 */
#include "panels/dlg_brush_library_qt.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <new>
#include <optional>

#include "controls/control_bitmaps.h"
#include "controls/drop_button.h"
#include "controls/key_area.h"
#include "controls/num_edit.h"
#include "controls/popup.h"
#include "controls/popup_slider.h"
#include "controls/skin_button.h"
#include "panels/brush_gallery_qt.h"
#include "models/brush_library.h"
#include "panels/brush_thumbnail_qt.h"
#include "models/brush_tip_render.h"
#include "panels/dlg_brush_curve_qt.h"
#include "panels/thumb_fill_wnd_qt.h"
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

QFrame* SunkenFrame(QWidget* parent, UINT id, QRect r)
{
    auto* f = new QFrame(parent);
    // The id as a name is what Control searches for; a widget without it gets no tip and cannot be
    // found by id.
    f->setObjectName(QString::number(id));
    f->setFrameStyle(QFrame::Box | QFrame::Sunken);
    f->setGeometry(r);
    f->setAttribute(Qt::WA_TransparentForMouseEvents); // clicks reach the page
    return f;
}

} // namespace

CDlgBrushLibrary::CDlgBrushLibrary(BrushLibrary& library, QWidget* parent) : QWidget(parent), m_library(library)
{
    setFont(MakeWindowsFont(LoadQString(IDS_UI_FONT_FACE), 12));
    m_tip.Create(this);

    SunkenFrame(this, 24362, Ltrb(0, 3, 93, 23));
    struct Skin {
        UINT id, normal, down;
        int x;
    };
    const Skin skins[] = {{IDC_MODE, 289, 290, 2},     {IDC_NEW, 5072, 5073, 20}, {IDC_DELETE, 5074, 5075, 38},
                          {IDC_OPEN, 5068, 5069, 56}, {IDC_SAVE, 5070, 5071, 74}};
    for (const Skin& s : skins) {
        auto* b = new CSkinButton(s.id == IDC_MODE ? SKIN_CHECKBOX : SKIN_PUSH, this);
        b->Create(QString(), (s.id == IDC_MODE ? BS_AUTOCHECKBOX : BS_PUSHBUTTON) | WS_VISIBLE, s.x, 5,
                  QRegion(0, 0, 18, 17), this, s.id);
        b->setObjectName(QString::number(s.id));
        b->SetSkin(s.normal, s.down, 0, 0, 0, 0, SKIN_DRAW_TOPLEFT, FALSE, 0);
        // The id is copied into the closure because the skins table is gone once the constructor
        // returns.
        connect(b, &QAbstractButton::clicked, this, [this, id = s.id] {
            switch (id) {
            case IDC_MODE: OnCompactMode(); break;
            case IDC_NEW: OnNewBrush(); break;
            case IDC_DELETE: OnDeleteBrush(); break;
            case IDC_OPEN: OnLoadBrushes(); break;
            case IDC_SAVE: OnSaveBrushes(); break;
            default: break;
            }
        });
    }

    m_comboSets = new QComboBox(this);
    m_comboSets->setObjectName(QString::number(IDC_SETS));
    m_comboSets->setGeometry(Ltrb(100, 3, 191, 23));
    // The activated signal comes from a user's choice and not from setCurrentIndex, which is why
    // StartUp calls the handler itself.
    connect(m_comboSets, &QComboBox::activated, this, &CDlgBrushLibrary::OnBrushSetChanged);

    m_pGallery = new CBrushWnd(m_library, this);
    m_pGallery->setObjectName(QString::number(IDC_GALLERY));
    m_pGallery->setGeometry(Ltrb(1, 27, 196, 135));
    connect(m_pGallery, &CBrushWnd::tipChosen, this, &CDlgBrushLibrary::OnBrushSelected);
    connect(m_pGallery, &CBrushWnd::tipReplaced, this, &CDlgBrushLibrary::OnBrushEdited);

    auto* style = new QLabel(QString::fromUtf8("스타일"), this);
    style->setObjectName(QStringLiteral("24363"));
    style->setAlignment(Qt::AlignCenter);
    style->setGeometry(Ltrb(0, 29, 36, 45));
    style->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFrame* curveFrame = SunkenFrame(this, 24358, Ltrb(0, 45, 36, 81));
    QFrame* dabFrame = SunkenFrame(this, 24357, Ltrb(84, 29, 136, 81));
    QFrame* textureFrame = SunkenFrame(this, IDC_TEXTURE_FRAME, Ltrb(138, 29, 190, 81));
    auto* blurLabel = new QLabel(QString::fromUtf8("흐림"), this);
    blurLabel->setObjectName(QStringLiteral("24364"));
    blurLabel->setAlignment(Qt::AlignCenter);
    blurLabel->setGeometry(Ltrb(36, 44, 83, 62));
    QFrame* blurFrame = SunkenFrame(this, 24365, Ltrb(38, 63, 81, 81));
    m_editBlur = new CNumEdit(this);
    m_editBlur->setObjectName(QString::number(IDC_BLUR));
    m_editBlur->setGeometry(Ltrb(39, 64, 67, 80));
    m_editBlur->setFrame(false);
    m_editBlur->SetUnit(NUMEDIT_UNIT_PX);
    m_editBlur->SetRange(0, 10);
    m_editBlur->setText(QStringLiteral("0"));
    // Connected after the first text is set, so filling in the 0 starts no rebuild.
    connect(m_editBlur, &QLineEdit::textChanged, this, &CDlgBrushLibrary::OnBlurChanged);
    m_btnBlurDrop = new CDropButton(this);
    m_btnBlurDrop->setObjectName(QString::number(IDC_BLUR_DROP));
    m_btnBlurDrop->SetBitmaps(138, 139);
    m_btnBlurDrop->setGeometry(Ltrb(66, 64, 80, 80));
    m_sliderBlur = new CPopupSlider(this);
    m_sliderBlur->Create(Ltrb(0, 0, 117, 18), this, 2021);
    m_sliderBlur->SetUp(0, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB, 0, 5, 1, 11, 6);
    m_sliderBlur->SetRange(0, 10);
    m_sliderBlur->SetPos(0);
    m_sliderBlur->hide();
    connect(m_sliderBlur, &CPopupSlider::popupChanged, this, &CDlgBrushLibrary::OnBlurSliderChanged);
    // The curve and texture pictures answer the keyboard as a click: Tab
    // reaches each, Space or Enter opens what it opens.
    const auto keyPart = [this](const QRect& picture, const QString& name, void (CDlgBrushLibrary::*open)()) {
        CKeyArea::Keys keys;
        keys.press = [this, open] { (this->*open)(); };
        auto* area = new CKeyArea(this, picture.adjusted(-1, -1, 1, 1), std::move(keys));
        area->setAccessibleName(name);
        return area;
    };
    m_pCurveKeys = keyPart(kCurveThumb, QString::fromUtf8("브러시 형태"), &CDlgBrushLibrary::OpenCurveEditor);
    m_pTextureKeys = keyPart(kTexturePreview, QString::fromUtf8("브러시 질감"), &CDlgBrushLibrary::OpenTexturePicker);
    // The key areas are created after the blur controls, so by default Tab would reach them last.
    // These calls put the blur edit after the curve and the texture after the drop button.
    setTabOrder(m_pCurveKeys, m_editBlur);
    setTabOrder(m_btnBlurDrop, m_pTextureKeys);
    // OnCompactMode hides and shows these together. The painted pictures are not widgets, so
    // paintEvent makes its own test for them.
    m_fullModeControls = {style,     curveFrame, dabFrame,      textureFrame, blurLabel,
                          blurFrame, m_editBlur, m_btnBlurDrop, m_pCurveKeys, m_pTextureKeys};

    m_pTexturePicker = new CTextureWnd(m_library, this);
    m_pTexturePicker->hide();
    connect(m_pTexturePicker, &CTextureWnd::textureChosen, this, [this] {
        m_bmpTexturePreview = m_pTexturePicker->m_imgTexture;
        update(kTexturePreview);
    });

    m_timer.setSingleShot(true);
    m_timer.setInterval(150);
    // The preview is redrawn only if a dab was built; otherwise the old picture stays.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_library.BuildCurrentDab())
            DrawDabPreview();
    });

    // The file chooser and the curve editor are held as function objects. Their users test for an
    // empty one and treat it like a cancel.
    m_chooseFile = [this](bool save) {
        return ChooseUserFile(this, QString(), save, QStringLiteral("*.pbr"), m_brushFolder, QStringLiteral("pbr"),
                              FileChooser::Brushes);
    };
    m_runCurveEditor = [this](int w, int h, const std::vector<unsigned char>& dab)
        -> std::optional<std::array<int, 256>> {
        CDlgBrushCurve dlg(window());
        dlg.SetDab(w, h, dab);
        if (dlg.exec() != QDialog::Accepted)
            return std::nullopt;
        // Curve returns a reference into dlg; the optional takes a copy before the dialog is
        // destroyed.
        return dlg.Curve();
    };

    const std::pair<UINT, UINT> tips[] = {{24363, IDS_TIP_BRUSH_SHAPE},
                                          {IDC_MODE, IDS_TIP_BRUSH_MODE},
                                          {IDC_NEW, IDS_TIP_BRUSH_NEW},
                                          {IDC_DELETE, IDS_TIP_BRUSH_DELETE},
                                          {IDC_OPEN, IDS_TIP_BRUSH_OPEN},
                                          {IDC_SAVE, IDS_TIP_BRUSH_SAVE},
                                          {IDC_SETS, IDS_TIP_BRUSH_SELECT},
                                          {IDC_GALLERY, IDS_TIP_BRUSH_LIST},
                                          {24364, IDS_TIP_BRUSH_SOFTEN},
                                          {IDC_BLUR, IDS_TIP_BRUSH_SOFTEN_EDIT},
                                          {IDC_TEXTURE_FRAME, IDS_TIP_BRUSH_TEXTURE}};
    // The lookup goes by object name, so this has to follow the creation of the controls. An id
    // without a widget is passed over.
    for (const auto& [control, string] : tips)
        if (QWidget* w = Control(control))
            m_tip.AddTool(w, string);

    // Draws the library's present curve, so the first paint already has a picture.
    DrawCurveThumbnail();
}

// Gives null when no child carries the id as its name.
QWidget* CDlgBrushLibrary::Control(UINT id) const { return findChild<QWidget*>(QString::number(id)); }

void CDlgBrushLibrary::StartUp(const QString& brushFolder, const QString& textureFolder)
{
    FillBrushSetCombo(brushFolder);
    // The first set is loaded just as if the user had picked it.
    if (m_bHasBrushSets) {
        m_comboSets->setCurrentIndex(0);
        OnBrushSetChanged(0);
    }
    m_pTexturePicker->FillTextureList(textureFolder);
    m_bmpTexturePreview = m_pTexturePicker->m_imgTexture;
    // Comes after the set had its chance, since the built-in tip is used only where no dab
    // resulted.
    EnsureDab();
    PlaceGallery();
    update();
}

void CDlgBrushLibrary::FillBrushSetCombo(const QString& folder)
{
    m_brushFolder = folder;
    m_comboSets->clear();
    // Cleared before the read, so the early returns below leave the page without sets instead of
    // with the old answer.
    m_bHasBrushSets = false;
    // Listed off the window's thread; a listing given up lists nothing, and
    // one refused memory says memory, as the panels' reads do (the sets are
    // there, not missing).
    struct Listing {
        std::vector<std::string> names;
        bool refused = false;
    };
    // Shared with the closure, so a listing that finishes after being given up still has somewhere
    // valid to write.
    auto listing = std::make_shared<Listing>();
    const PanelReadBegun begun = BeginPanelRead();
    if (!ReadUserFile([listing, dir = UserPathBytes(folder)] {
            // The exception is caught inside the task and handed on as a flag, so the report can
            // be made by the caller after the read.
            try {
                listing->names = ListBrushSets(dir);
            } catch (const std::bad_alloc&) {
                listing->names.clear();
                listing->refused = true;
            }
        }))
        return;
    TellPanelRead(begun, listing->refused);
    if (listing->refused)
        return;
    const std::vector<std::string>* names = &listing->names;
    m_bHasBrushSets = !names->empty();
    if (!m_bHasBrushSets) {
        AfxMessageBox(LoadStringRes(IDS_BRUSH_FILE_MISSING), MB_OK | MB_ICONERROR);
        return;
    }
    // Shown as the user reads it; the name's own bytes are what is opened.
    for (const std::string& n : *names) {
        const QString name = UserPathFromBytes(n);
        // The shown text and the name to open are stored apart; OnBrushSetChanged builds its path
        // from the item data, so a name that displays imperfectly still opens.
        m_comboSets->addItem(UserPathDisplay(name), name);
    }
}

// Rebuilds the pictures in tip order, so that picture i again belongs to tip i.
void CDlgBrushLibrary::LoadTips()
{
    m_pGallery->m_imageList.clear();
    for (const BrushTip& tip : m_library.m_listTips)
        m_pGallery->m_imageList.push_back(MakeTipThumbnail(tip));
}

namespace {

// A brush set read off the window's thread into tips (unchanged unless Ok);
// nothing when the user gave the read up, or when it was refused memory,
// which is said as every panel read's refusal is (not as a file that cannot
// be opened).
std::optional<BrushSetStatus> ReadSet(const QString& path, std::vector<BrushTip>& tips)
{
    struct Read {
        std::vector<BrushTip> tips;
        BrushSetStatus status = BrushSetStatus::CannotOpen;
        bool refused = false;
    };
    // The task fills a list of its own; the caller's list is replaced here, after the read is
    // over, so a read given up halfway cannot leave it half filled.
    auto read = std::make_shared<Read>();
    const PanelReadBegun begun = BeginPanelRead();
    if (!ReadUserFile([read, file = UserPathBytes(path)] {
            try {
                read->status = ReadBrushSet(file, read->tips);
            } catch (const std::bad_alloc&) {
                read->tips.clear();
                read->refused = true;
            }
        }))
        return std::nullopt;
    TellPanelRead(begun, read->refused);
    if (read->refused)
        return std::nullopt;
    if (read->status == BrushSetStatus::Ok)
        tips = std::move(read->tips);
    return read->status;
}

} // namespace

void CDlgBrushLibrary::OnBrushSetChanged(int index)
{
    if (index < 0 || index >= m_comboSets->count())
        return;
    m_nSetIndex = index;
    const QString path = m_brushFolder + QLatin1Char('/') + m_comboSets->itemData(index).toString();
    // An empty result means the read was given up or already reported, so there is no further
    // message. The tips, the pictures and the selection stay as they are.
    const std::optional<BrushSetStatus> read = ReadSet(path, m_library.m_listTips);
    if (!read)
        return;
    if (const BrushSetStatus status = *read; status != BrushSetStatus::Ok) {
        // The set in hand stays; say why the other did not load.
        AfxMessageBox(BrushSetErrorText(status, UserPathDisplay(path).toStdString()), MB_OK | MB_ICONERROR);
        return;
    }
    LoadTips();
    // A set picked from the list starts on its fourth tip, one opened through the file dialog on
    // its first. In a set of three tips index 3 names none, and OnBrushSelected then leaves the
    // dab alone.
    m_pGallery->m_nSelected = 3;
    m_pGallery->AnnounceSelection();
}

void CDlgBrushLibrary::OnLoadBrushes()
{
    const QString path = m_chooseFile ? m_chooseFile(false) : QString();
    if (path.isEmpty()) {
        m_pGallery->viewport()->update();
        return;
    }
    const std::optional<BrushSetStatus> read = ReadSet(path, m_library.m_listTips);
    if (!read)
        return;
    if (const BrushSetStatus status = *read; status != BrushSetStatus::Ok) {
        AfxMessageBox(BrushSetErrorText(status, UserPathDisplay(path).toStdString()), MB_OK | MB_ICONERROR);
        return;
    }
    LoadTips();
    m_pGallery->m_nSelected = 0;
    m_pGallery->AnnounceSelection();
}

void CDlgBrushLibrary::OnSaveBrushes()
{
    // The dialog adds the extension to a name typed without it, and asks
    // about the file of that name.
    const QString path = m_chooseFile ? m_chooseFile(true) : QString();
    if (path.isEmpty())
        return;
    // Written off the window's thread; a save given up keeps the old file.
    auto written = std::make_shared<bool>(false);
    // The bytes are made while the closure is built, on this thread, so the task never reads the
    // live tip list.
    if (!WriteUserFile([written, file = UserPathBytes(path), bytes = SerializeBrushSet(m_library.m_listTips)] {
            *written = WriteWholeFileAtomic(file, bytes);
        }))
        return;
    if (!*written)
        AfxMessageBox(BrushSetErrorText(BrushSetStatus::CannotWrite, UserPathDisplay(path).toStdString()),
                      MB_OK | MB_ICONERROR);
}

void CDlgBrushLibrary::OnNewBrush()
{
    const int n = int(m_library.m_listTips.size());
    // n is the old count and so also the index of a tip added at the end: with 12 tips the new one
    // is number 12. The size is tested as well, because n would otherwise point past the list.
    if (m_pGallery->AddNewBrush() && int(m_library.m_listTips.size()) > n) {
        m_pGallery->m_nSelected = n;
        m_pGallery->m_imageList.push_back(MakeTipThumbnail(m_library.m_listTips[std::size_t(n)]));
    }
    // Announced in both cases; when no tip was added, the selection is the one from before.
    m_pGallery->AnnounceSelection();
}

void CDlgBrushLibrary::OnDeleteBrush()
{
    const int i = m_pGallery->m_nSelected;
    if (i < 0 || i >= int(m_library.m_listTips.size()))
        return; // nothing selected: the set and the dab stay
    m_library.m_listTips.erase(m_library.m_listTips.begin() + i);
    // Tested separately from the tip index, so a picture list shorter than the tip list is not
    // indexed past its end.
    if (i < m_pGallery->m_imageList.size())
        m_pGallery->m_imageList.removeAt(i);
    // Index 0 is the first tip left. In a set now empty it names nothing, and OnBrushSelected
    // ignores it.
    m_pGallery->m_nSelected = 0;
    m_pGallery->AnnounceSelection();
}

void CDlgBrushLibrary::OnCompactMode()
{
    m_bCompact = !m_bCompact;
    for (QWidget* w : m_fullModeControls)
        w->setVisible(!m_bCompact);
    // Sets the check mark from m_bCompact, so the button agrees with the mode even if this was not
    // called by a click.
    if (auto* mode = qobject_cast<CSkinButton*>(Control(IDC_MODE)))
        mode->SetCheck(m_bCompact ? 1 : 0);
    PlaceGallery();
    update();
    if (!m_bCompact)
        m_pGallery->AnnounceSelection(); // the tip chosen while compact becomes the dab
}

void CDlgBrushLibrary::OnBrushSelected(int index)
{
    // A choice made in compact mode does not touch the dab; OnCompactMode announces the selection
    // again when the mode ends.
    if (m_bCompact)
        return;
    if (index < 0 || index >= int(m_library.m_listTips.size()))
        return; // names no tip: the dab stays
    m_library.m_nCurrentTip = index;
    if (m_library.BuildCurrentDab())
        DrawDabPreview();
}

void CDlgBrushLibrary::OnBrushEdited(int index)
{
    if (index < 0 || index >= int(m_library.m_listTips.size()))
        return;
    const BrushTip& tip = m_library.m_listTips[std::size_t(index)];
    if (index < m_pGallery->m_imageList.size())
        m_pGallery->m_imageList[index] = MakeTipThumbnail(tip, true);
    m_pGallery->viewport()->update();
    // the raw tip is the dab until the finished one is built
    m_library.SetDab(std::make_shared<const std::vector<BYTE>>(tip.pCoverage), tip.nWidth, tip.nHeight, tip);
    m_bmpDabPreview = MakeCoverageImage(tip.pCoverage.data(), tip.nWidth, tip.nHeight, 50).copy(0, 0, 48, 48);
    update(kDabPreview);
    // In compact mode the raw tip remains the dab and the current tip does not move.
    if (!m_bCompact) {
        m_library.m_nCurrentTip = index;
        if (m_library.BuildCurrentDab())
            DrawDabPreview();
    }
}

void CDlgBrushLibrary::OnBlurChanged()
{
    // The edit holds a number with its unit: "7 px" gives 7, and "25 px" is limited to 10.
    m_library.m_nBlur = std::clamp(ReadLeadingInt(m_editBlur->text().toStdString()), 0, 10);
    StartRebuild();
}

void CDlgBrushLibrary::OnBlurSliderChanged()
{
    m_library.m_nBlur = std::clamp(m_sliderBlur->GetPos(), 0, 10);
    // An unchanged text raises no signal, so a slider set to the value already shown starts no
    // rebuild.
    m_editBlur->setText(QString::asprintf("%1d px", m_library.m_nBlur)); // raises OnBlurChanged
}

void CDlgBrushLibrary::EnsureDab()
{
    // A usable dab needs a mask and a positive size in both directions; if any of these is absent,
    // the built-in tip is rendered.
    if (m_library.m_pDabMask && m_library.m_nDabWidth > 0 && m_library.m_nDabHeight > 0)
        return;
    // No set gave a dab: a soft round tip of our own keeps the tools usable.
    TipParams p;
    p.size = 5;
    p.hardness = 80;
    const RenderedTip t = RenderTip(p);
    BrushTip tip = BrushTip::FromRecord(20, 100, t.width, t.height, t.mask);
    // FromRecord is not given the axes, so they are copied over from the rendered tip.
    std::copy(t.xAxis, t.xAxis + 2, tip.xAxis);
    std::copy(t.yAxis, t.yAxis + 2, tip.yAxis);
    // The tip goes straight in as the dab and is not added to the list, so it does not show up in
    // the gallery or in a saved set.
    m_library.SetDab(std::make_shared<const std::vector<BYTE>>(t.mask), t.width, t.height, tip);
    DrawDabPreview();
}

void CDlgBrushLibrary::OpenCurveEditor()
{
    const int index = m_library.m_nCurrentTip;
    if (index < 0 || index >= int(m_library.m_listTips.size()) || !m_runCurveEditor)
        return; // no tip to shape
    const BrushTip& tip = m_library.m_listTips[std::size_t(index)];
    // The editor sees the blurred dab one pixel larger each way, without the curve.
    int w = 0, h = 0;
    // A mask that cannot be made ends the call before the dab is changed.
    auto mask = BlurredTipMask(tip, m_library.m_nBlur, 1, &w, &h);
    if (!mask)
        return;
    // The local pointer is kept as well, so the mask passed to the editor stays alive whatever the
    // library does with its dab meanwhile.
    m_library.SetDab(mask, w, h, tip);
    DrawDabPreview();
    const std::optional<std::array<int, 256>> curve = m_runCurveEditor(w, h, *mask);
    if (!curve)
        return;
    std::copy(curve->begin(), curve->end(), m_library.m_pBrushCurve);
    DrawCurveThumbnail();
    // The dab in hand is still the one without the curve, so it has to be built again.
    StartRebuild();
}

void CDlgBrushLibrary::DrawDabPreview()
{
    const auto& mask = m_library.m_pDabMask;
    m_bmpDabPreview = MakeDabPreview(mask ? mask->data() : nullptr, m_library.m_nDabWidth, m_library.m_nDabHeight);
    update(kDabPreview);
}

void CDlgBrushLibrary::DrawCurveThumbnail()
{
    m_bmpCurveThumb = QImage(32, 32, QImage::Format_RGB32);
    m_bmpCurveThumb.fill(Qt::white);
    for (int i = 0; i < 256; ++i) {
        const int v = std::clamp(m_library.m_pBrushCurve[i], 0, 255);
        // Scales 256 entries to 32 pixels: i = 128 falls in column 128 * 32 / 255 = 16, and v =
        // 128 in row 127 * 32 / 255 = 15. Entry 255 gives column 32 and v = 0 gives row 32, both
        // just outside, which the test below drops.
        const int row = (255 - v) * 32 / 255, col = i * 32 / 255;
        if (row < 32 && col < 32)
            m_bmpCurveThumb.setPixel(col, row, qRgb(0, 0, 0));
    }
    update(kCurveThumb);
}

void CDlgBrushLibrary::PlaceGallery()
{
    // The gallery starts below the button row, which ends at 23, or in full mode below the picture
    // frames, which end at 81. The size is kept at 1 or more on a page too small for it.
    const int top = m_bCompact ? 28 : 84;
    m_pGallery->setGeometry(0, top, std::max(1, width() - 2), std::max(1, height() - top - 3));
}

void CDlgBrushLibrary::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceGallery();
}

void CDlgBrushLibrary::paintEvent(QPaintEvent*)
{
    if (m_bCompact)
        return;
    QPainter p(this);
    if (!m_bmpDabPreview.isNull())
        p.drawImage(kDabPreview.topLeft(), m_bmpDabPreview);
    p.drawImage(kCurveThumb.topLeft(), m_bmpCurveThumb);
    // The source rectangle takes the top left 48 x 48 pixels unscaled, so a larger texture is cut,
    // not shrunk.
    if (!m_bmpTexturePreview.isNull())
        p.drawImage(kTexturePreview.topLeft(), m_bmpTexturePreview, QRect(0, 0, 48, 48));
}

void CDlgBrushLibrary::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_bCompact)
        return;
    const QPoint pt = event->position().toPoint();
    if (m_btnBlurDrop->geometry().contains(pt)) {
        // Read from the edit again, so the slider opens on the number shown there.
        m_library.m_nBlur = std::clamp(ReadLeadingInt(m_editBlur->text().toStdString()), 0, 10);
        m_sliderBlur->OpenUnder(m_btnBlurDrop, m_library.m_nBlur);
    } else if (kTexturePreview.contains(pt)) {
        // Focus goes to the picture's key area first, so Space or Enter afterwards works on the
        // part that was clicked.
        m_pTextureKeys->setFocus(Qt::MouseFocusReason);
        OpenTexturePicker();
    } else if (kCurveThumb.contains(pt)) {
        m_pCurveKeys->setFocus(Qt::MouseFocusReason);
        OpenCurveEditor();
    }
}

void CDlgBrushLibrary::keyPressEvent(QKeyEvent* event)
{
    // Enter on a picture part (its frame passes it on) opens it as Space does.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the number pad carries the keypad modifier, so that one is allowed; Enter with
    // Shift, Ctrl or Alt goes on to the base class.
    if (enter && !(event->modifiers() & ~Qt::KeypadModifier) && !m_bCompact) {
        if (m_pCurveKeys->hasFocus()) {
            OpenCurveEditor();
            return;
        }
        if (m_pTextureKeys->hasFocus()) {
            OpenTexturePicker();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void CDlgBrushLibrary::OpenTexturePicker()
{
    QWidget* frame = Control(IDC_TEXTURE_FRAME);
    // The popup is placed against the frame in screen coordinates, so the frame's corner is
    // converted first.
    const QPoint tl = frame->mapToGlobal(QPoint(0, 0));
    auto* popup = new CPopup;
    popup->ShowAt(m_pTexturePicker, frame, CRect(tl.x(), tl.y(), tl.x() + frame->width(), tl.y() + frame->height()),
                  m_pTexturePicker);
}
