/*
 * Builds a docking bar with two tab pages of help and puts off opening their files until the bar
 * is first shown. Showing it leads through EnsurePages to the OnInitDialog of each page, where
 * OpenViewer looks for the file and, once it is found, creates the viewer and goes to a fixed
 * context. The pages follow the size of the tab control, which the bar watches through an event
 * filter, and each viewer follows its page.
 */
#include "app/guide_bar.h"

#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "app/hh_ctrl.h"
#include "controls/page_tab_ctrl.h"
#include "platform/fonts_qt.h"
#include "platform/string_table_qt.h"
#include "string_ids.h"

int GuideTabFontHeight(int dpiY) { return dpiY == 96 ? 12 : 10; }

void CHelpPage::keyPressEvent(QKeyEvent* event)
{
    // Accepting the event keeps it from going on to the parent widget.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

CDlgHints::CDlgHints(QWidget* parent) : CHelpPage(parent) {}

void CHelpPage::OpenViewer(const QString& file, std::function<void(CHHCtrl*)> create)
{
    // The file is looked for off the window's thread; the page fills when it is found.
    auto* viewer = new CHHCtrl(this);
    // The viewer becomes m_pViewer only once its file is found, so a resize before that finds null
    // and skips it. create has to run before the navigation, because it makes the browser that
    // shows the topic.
    viewer->OpenHelpFileThen(file, [this, viewer, create = std::move(create)](bool found) {
        if (!found) {
            viewer->deleteLater(); // the page stays empty
            return;
        }
        m_pViewer = viewer;
        create(viewer);
        m_pViewer->NavigateContextId(1001);
    });
}

void CDlgHints::OnInitDialog()
{
    // A button mask of 0 gives a viewer without a toolbar, so the empty Home is not missed.
    OpenViewer(QStringLiteral("VellumixHints.chm"),
               [this](CHHCtrl* viewer) { viewer->Create(this, rect(), 0, CHHCtrl::Home{}, true); });
}

void CDlgHints::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_pViewer)
        m_pViewer->setGeometry(rect());
}

CDlgFollowUp::CDlgFollowUp(QWidget* parent) : CHelpPage(parent) {}

void CDlgFollowUp::OnInitDialog()
{
    OpenViewer(QStringLiteral("FollowUp.chm"), [this](CHHCtrl* viewer) {
        // 15 is binary 1111: the first four of the five toolbar buttons, without the last. The
        // rectangle leaves one pixel free at the bottom and has to match the one in resizeEvent.
        viewer->Create(this, rect().adjusted(0, 0, 0, -1), 15, CHHCtrl::Home{UINT(194)}, false);
    });
}

void CDlgFollowUp::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_pViewer)
        m_pViewer->setGeometry(rect().adjusted(0, 0, 0, -1));
}

CGuideBar::CGuideBar(QWidget* parent) : CSizingControlBarG(parent)
{
    auto* host = new QWidget(this);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pTabs = new CPageTabCtrl(host);
    m_pTabs->setObjectName(QStringLiteral("1402"));
    const QScreen* screen = host->screen();
    // Adding 0.5 before the cut to int rounds to the nearest number: 95.9 becomes 96, which
    // GuideTabFontHeight compares for exactly. Without a screen 96 is assumed.
    const int dpi = screen ? int(screen->logicalDotsPerInchY() + 0.5) : 96;
    m_pTabs->setFont(MakeWindowsFont(LoadQString(IDS_UI_FONT_FACE), GuideTabFontHeight(dpi)));
    layout->addWidget(m_pTabs);
    m_pHints = new CDlgHints(m_pTabs);
    m_pTabs->AddPage(m_pHints, QString::fromUtf8("힌트"), 0);
    m_pFollowUp = new CDlgFollowUp(m_pTabs);
    m_pTabs->AddPage(m_pFollowUp, QString::fromUtf8("따라하기"), 1);
    m_pTabs->SetSelectedTextColor(RGB(0, 0, 255));
    m_pTabs->SetHotTextColor(RGB(255, 255, 255));
    setWidget(host);
    m_pTabs->installEventFilter(this);
}

CGuideBar::~CGuideBar()
{
    // The pages are the bar's; the tab control hands them back unparented.
    delete m_pTabs;
    delete m_pHints;
    delete m_pFollowUp;
}

void CGuideBar::EnsurePages()
{
    // The box starts hidden; its help files are looked up (and a missing one
    // reported) when the user first opens it.
    if (m_bPagesOpened)
        return;
    // Set before the pages open, so that another show event in the meantime does not open them
    // again.
    m_bPagesOpened = true;
    m_pHints->OnInitDialog();
    m_pFollowUp->OnInitDialog();
    LayoutPages();
}

void CGuideBar::showEvent(QShowEvent* event)
{
    CSizingControlBarG::showEvent(event);
    EnsurePages();
}

void CGuideBar::LayoutPages()
{
    const QSize s = m_pTabs->size();
    // Example: a tab control of 200 x 300 gives pages of 197 x 275 at (1, 22). The lower limit of
    // 1 keeps the size positive while the control is still tiny.
    for (QWidget* page : {static_cast<QWidget*>(m_pHints), static_cast<QWidget*>(m_pFollowUp)})
        if (page)
            page->setGeometry(1, 22, std::max(1, s.width() - 3), std::max(1, s.height() - 25));
}

bool CGuideBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pTabs && event->type() == QEvent::Resize)
        LayoutPages();
    // The resize is only observed here; the tab control still receives it unless the base class
    // filters it out.
    return CSizingControlBarG::eventFilter(watched, event);
}

void CGuideBar::OnNcLButtonUp(int hitCode, QPoint pt)
{
    if (hitCode == HT_COLLAPSE)
        CollapseOrExpand(144);
    CSizingControlBarG::OnNcLButtonUp(hitCode, pt);
}
