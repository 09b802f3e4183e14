/*
 * Wraps one view of a document in an MDI window and keeps the caption, rulers and guide colours in
 * step with it. Document signals lead to OnUpdateFrameTitle, which rebuilds the caption and tells
 * the main frame. The rulers are built on first use and afterwards only hidden or shown; their
 * menu commands come back through OnCommand, which edits the document's guides or recolours the
 * rulers. Closing the last window of a document also removes the document, after the user had the
 * chance to save.
 */
#include "app/child_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>

#include <cmath>

#include "app/doc_manager.h"
#include "app/main_frame.h"
#include "app/paint_settings.h"
#include "app/paint_doc.h"
#include "app/shell_art.h"
#include "panels/color_picker_qt.h"
#include "platform/shell_commands_qt.h"
#include "image/paint_image.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "platform/string_table_qt.h"
#include "platform/wintypes_qt.h"
#include "res/menus/command_ids.h"
#include "string_ids.h"
#include "view/paint_view.h"
#include "view/ruler_bar.h"
#include "view/ruler_math.h"
#include "view/zoom_math.h"

namespace {

// Reads the preferences afresh at each call, so a colour saved since the last call is picked up.
QColor ProfileGuideColor()
{
    CPaintSettings preference;
    preference.LoadPreference(AppProfile());
    return ToQColor(preference.m_crGuideColor);
}

// The colour picker; an invalid colour on cancel.
QColor PickRulerColor(const QColor& start)
{
    if (CChildFrame::s_pickColor)
        return CChildFrame::s_pickColor(start);
    COLORREF c = ToColorRef(start);
    // The picker writes its choice back into c, which therefore holds the start colour going in
    // and the result coming out.
    if (!PickColor(QApplication::activeWindow(), c))
        return QColor();
    return ToQColor(c);
}

} // namespace

std::function<QColor(const QColor&)> CChildFrame::s_pickColor;

CChildFrame::CChildFrame(CPaintDoc* doc, CMainFrame* frame) : m_pDoc(doc), m_pFrame(frame)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(shell_art::AppIcon());
    m_pContent = new QWidget(this);
    m_pGrid = new QGridLayout(m_pContent);
    m_pGrid->setContentsMargins(0, 0, 0, 0);
    m_pGrid->setSpacing(0);
    m_pView = new CPaintView(doc, m_pContent);
    m_pGrid->addWidget(m_pView, 1, 1);
    setWidget(m_pContent);
    // The view learns when its window becomes the active one.
    connect(this, &QMdiSubWindow::aboutToActivate, this, [this] {
        if (m_pView)
            m_pView->OnActivateView(true);
    });

    // Caption menu: image size, canvas size, separator, preferences.
    auto* menu = new QMenu(this);
    // Without a main frame or its command table the caption menu stays empty, yet it still
    // replaces the default one below.
    if (frame && frame->Commands()) {
        menu->addAction(frame->Commands()->MakeItem(ID_IMAGE_RESIZE,
                                                    LoadQString(IDS_MENU_IMAGE_SIZE), menu));
        menu->addAction(frame->Commands()->MakeItem(ID_IMAGE_CANVAS_SIZE,
                                                    LoadQString(IDS_MENU_CANVAS_SIZE), menu));
        menu->addSeparator();
        menu->addAction(frame->Commands()->MakeItem(ID_FILE_PREFERENCES,
                                                    LoadQString(IDS_MENU_PREFERENCES), menu));
        connect(menu, &QMenu::aboutToShow, frame->Commands(), [menu, c = frame->Commands()] { c->UpdateMenu(menu); });
    }
    setSystemMenu(menu);

    if (doc) {
        connect(doc, &CPaintDoc::titleChanged, this, &CChildFrame::OnUpdateFrameTitle);
        connect(doc, &CPaintDoc::viewsNeedUpdate, this, &CChildFrame::OnUpdateFrameTitle);
    }
    int w = 400, h = 300;
    if (doc && doc->GetImage()) {
        // Room for the borders is added, then the size is kept in bounds: a 500x300 picture gives
        // 540x360, a 2000x2000 one stops at 1000x760. Without an image 400x300 stands.
        w = std::clamp(doc->GetImage()->m_bmpDisplay.GetWidth() + 40, 240, 1000);
        h = std::clamp(doc->GetImage()->m_bmpDisplay.GetHeight() + 60, 180, 760);
    }
    resize(w, h);
    m_pView->OnInitialUpdate();
    OnUpdateFrameTitle();
}

CChildFrame::~CChildFrame() = default;

// Mode and depth must both match: mode 2 with 4 bits, like any other pair not named here, reads as
// RGB.
QString CChildFrame::ModeText(int colorMode, int bits)
{
    if (colorMode == 0 && bits == 1)
        return QStringLiteral(" @ 비트맵");
    if (colorMode == 1 && bits == 4)
        return QStringLiteral(" @ 16 색상");
    if (colorMode == 2 && bits == 8)
        return QStringLiteral(" @ 인덱스 색상");
    if (colorMode == 3 && bits == 8)
        return QStringLiteral(" @ 그레이 스케일");
    return QStringLiteral(" @ RGB 색상");
}

QString CChildFrame::FormatCaption(const QString& title, float zoom, int width, int height, int colorMode, int bits)
{
    // The same percent as the status bar's zoom pane.
    return title + QString::asprintf(" (%4d%%)", zoom_math::ZoomPercent(zoom)) + QString::asprintf(" %dx%d", width, height)
           + ModeText(colorMode, bits);
}

void CChildFrame::OnUpdateFrameTitle()
{
    // closeEvent clears m_pDoc before the document is removed, so a late signal ends here.
    if (!m_pDoc)
        return;
    QString title = m_pDoc->GetTitle();
    const CPaintImage* img = m_pDoc->GetImage();
    if (m_pView && img)
        title = FormatCaption(title, m_pView->m_fZoom, img->m_bmpDisplay.GetWidth(), img->m_bmpDisplay.GetHeight(),
                              img->m_nColorMode, img->m_nBitsPerPixel);
    // The title is set only when it differs, but the main frame is told every time.
    if (windowTitle() != title)
        setWindowTitle(title);
    if (m_pFrame)
        m_pFrame->OnChildTitleChanged(this);
}

// Fills the free cells of the grid around the view, which sits at row 1, column 1. Call it only
// while no rulers exist: it does not look for earlier ones.
bool CChildFrame::CreateRulers()
{
    auto* corner = new CButtonBar(m_pContent);
    corner->CreateFixedSize(ruler_math::kRulerThickness, ruler_math::kRulerThickness);
    auto* top = new CRulerBar(m_pContent);
    auto* left = new CRulerBarV(m_pContent);
    m_crGuide = ProfileGuideColor();
    for (CRulerBar* r : {static_cast<CRulerBar*>(top), static_cast<CRulerBar*>(left)}) {
        r->SetView(m_pView);
        r->m_bZeroSet = FALSE;
        r->m_crGuide = ToColorRef(m_crGuide);
        // Invalid until a ruler colour has been picked; till then the rulers keep their own
        // default.
        if (m_crRuler.isValid())
            r->m_crRuler = ToColorRef(m_crRuler);
        // Remembered because the menu command carries only an id: deleting a guide needs to know
        // which ruler was clicked.
        connect(r, &CRulerBar::rulerClicked, this, [this](bool isLeft) { m_bLeftRulerClicked = isLeft ? TRUE : FALSE; });
        connect(r, &CRulerBar::menuCommand, this, [this](UINT id) {
            // Preferences are not handled by this window, so they go out through SendCommand; the
            // rest are answered here directly.
            if (id == ID_FILE_PREFERENCES)
                SendCommand(id);
            else
                OnCommand(id);
        });
    }
    corner->SetRulers(top, left);
    m_pCornerBox = corner;
    m_pRulerTop = top;
    m_pRulerLeft = left;
    m_pGrid->addWidget(m_pCornerBox, 0, 0);
    m_pGrid->addWidget(m_pRulerTop, 0, 1);
    m_pGrid->addWidget(m_pRulerLeft, 1, 0);
    return true;
}

bool CChildFrame::RulersShown() const { return m_pRulerTop && !m_pRulerTop->isHidden(); }

void CChildFrame::SetGuideColor(const QColor& color)
{
    m_crGuide = color;
    // Before the rulers exist both pointers are null, qobject_cast yields null and the loop does
    // nothing.
    for (QWidget* w : {m_pRulerTop, m_pRulerLeft})
        if (auto* r = qobject_cast<CRulerBar*>(w)) {
            r->m_crGuide = ToColorRef(color);
            r->update();
        }
    if (m_pView)
        m_pView->viewport()->update();
}

void CChildFrame::OnShowRulers()
{
    if (!m_pView)
        return;
    if (!m_pRulerTop) {
        if (!CreateRulers())
            return;
        // Added to a shown window they would only show at the next event turn.
        for (QWidget* w : {m_pRulerTop, m_pRulerLeft, m_pCornerBox})
            w->show();
    } else {
        const bool show = m_pRulerTop->isHidden();
        for (QWidget* w : {m_pRulerTop, m_pRulerLeft, m_pCornerBox})
            w->setVisible(show);
    }
    // The views refit the window from their own size: lay the rulers out first.
    QCoreApplication::sendPostedEvents(m_pContent, QEvent::LayoutRequest);
    // The layout must be settled before the views are told, or they would measure themselves with
    // the rulers' old space.
    m_pGrid->activate();
    if (m_pDoc)
        m_pDoc->UpdateAllViews(nullptr, 1025);
}

bool CChildFrame::HasCommandHandler(UINT id) const
{
    // The ruler menu's ids are tested as one range, here and in OnCommand, so
    // ID_RULER_DELETE_GUIDE must stay the lowest and ID_RULER_GUIDE_COLOR the highest.
    return id == ID_VIEW_RULER || (m_pView && id >= ID_RULER_DELETE_GUIDE && id <= ID_RULER_GUIDE_COLOR);
}

bool CChildFrame::OnUpdateCommandUI(CCmdUI& ui)
{
    if (ui.m_nID == ID_VIEW_RULER) {
        if (m_pRulerTop)
            ui.SetCheck(RulersShown() ? 1 : 0);
        else
            ui.Enable(TRUE);
        return true;
    }
    return false;
}

bool CChildFrame::OnCommand(UINT id)
{
    if (id == ID_VIEW_RULER) {
        OnShowRulers();
        return true;
    }
    if (id < ID_RULER_DELETE_GUIDE || id > ID_RULER_GUIDE_COLOR || !m_pView || !m_pDoc)
        return false;
    switch (id) {
    case ID_RULER_DELETE_GUIDE: {
        GuideList& list = m_bLeftRulerClicked ? m_pDoc->m_guidesVert : m_pDoc->m_guidesHorz;
        // The selection is a bare index, and the list is chosen by the ruler clicked, so it is
        // checked against that list's size. It is reset after the erase, since the same index
        // would then mean the next guide.
        if (m_pDoc->m_posSelectedGuide >= 0 && m_pDoc->m_posSelectedGuide < static_cast<int>(list.size())) {
            list.erase(std::next(list.begin(), m_pDoc->m_posSelectedGuide));
            m_pDoc->m_posSelectedGuide = -1;
        }
        break;
    }
    case ID_RULER_CLEAR_GUIDES: m_pDoc->ClearGuides(); break;
    case ID_RULER_COLOR: {
        const QColor c = PickRulerColor(QColor(255, 255, 255));
        if (c.isValid()) {
            // Kept in the frame too, so that rulers built later take it in CreateRulers.
            m_crRuler = c;
            for (QWidget* w : {m_pRulerTop, m_pRulerLeft})
                if (auto* r = qobject_cast<CRulerBar*>(w))
                    r->m_crRuler = ToColorRef(c);
        }
        break;
    }
    case ID_RULER_GUIDE_COLOR: {
        // Starts from the colour in use, or from the saved preference while none has been set.
        const QColor c = PickRulerColor(m_crGuide.isValid() ? m_crGuide : ProfileGuideColor());
        if (c.isValid()) {
            m_crGuide = c;
            for (QWidget* w : {m_pRulerTop, m_pRulerLeft})
                if (auto* r = qobject_cast<CRulerBar*>(w))
                    r->m_crGuide = ToColorRef(c);
        }
        break;
    }
    }
    update();
    if (m_pContent)
        m_pContent->update();
    for (QWidget* w : {m_pRulerTop, m_pRulerLeft})
        if (w)
            w->update();
    if (m_pView)
        m_pView->viewport()->update(); // the guides are drawn over the view
    return true;
}

// Asks to save only when the document's last window closes: with two windows open the first closes
// unasked. A refusal from SaveModified keeps the window open. The document is removed only once
// the base class has accepted the close.
void CChildFrame::closeEvent(QCloseEvent* e)
{
    CDocManager* mgr = m_pDoc ? m_pDoc->m_pManager : nullptr;
    const bool lastFrame = !m_pFrame || m_pFrame->FramesOf(m_pDoc) <= 1;
    if (mgr && lastFrame && !mgr->SaveModified(m_pDoc)) {
        e->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(e);
    if (e->isAccepted() && mgr && lastFrame) {
        CPaintDoc* doc = m_pDoc;
        // Cleared before the removal, so that nothing reached during it uses the document through
        // this window.
        m_pDoc = nullptr;
        mgr->RemoveDocument(doc);
    }
}

