/*
 * Shows one of several page widgets at a time, picked by a tab strip above them. A page's place in
 * m_pages equals its tab's index in the strip, and the page lookups rest on that. Selection
 * changes arrive through QTabBar's currentChanged signal, whether they start from a click or from
 * SetCurSel. When painting, the strip asks the control for label colours, and the control asks the
 * strip back for the current and hot tabs.
 */
#include "controls/page_tab_ctrl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <qdrawutil.h>

#include "platform/wintypes_qt.h"

// ---------------------------------------------------------------- bar

CPageTabBar::CPageTabBar(CPageTabCtrl* ctrl) : QTabBar(ctrl), m_pCtrl(ctrl)
{
    // Without tracking, moves arrive only while a button is held, and no tab would turn hot on a
    // plain hover.
    setMouseTracking(true);
    setDrawBase(false);
    setExpanding(false);
}

void CPageTabBar::SetHot(int index)
{
    if (index == m_nHotTab) return;
    m_nHotTab = index;
    update();
}

void CPageTabBar::mouseMoveEvent(QMouseEvent* event)
{
    // tabAt gives -1 where there is no tab, which clears the hot tab.
    SetHot(tabAt(event->position().toPoint()));
    QTabBar::mouseMoveEvent(event);
}

void CPageTabBar::leaveEvent(QEvent* event)
{
    SetHot(-1);
    QTabBar::leaveEvent(event);
}

void CPageTabBar::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    for (int i = 0; i < count(); ++i) {
        QStyleOptionTab opt;
        initStyleOption(&opt, i);
        const QString label = opt.text;
        opt.text.clear();
        p.drawControl(QStyle::CE_TabBarTabShape, opt);
        QRect r = tabRect(i);
        r.setTop(r.top() + 2);
        p.setPen(isTabEnabled(i) ? m_pCtrl->LabelColor(i) : palette().color(QPalette::Disabled, QPalette::ButtonText));
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, label);
    }
}

// ---------------------------------------------------------------- control

CPageTabCtrl::CPageTabCtrl(QWidget* parent) : QWidget(parent), m_pBar(new CPageTabBar(this))
{
    m_pBar->setGeometry(0, 0, 100, kPageOffset.y() - 2);
    connect(m_pBar, &QTabBar::currentChanged, this, &CPageTabCtrl::OnSelChange);
}

CPageTabCtrl::~CPageTabCtrl()
{
    // Runs before QWidget deletes its children. Pages already deleted or moved to another parent
    // are skipped.
    for (const QPointer<QWidget>& page : m_pages)
        if (page && page->parentWidget() == this) {
            page->hide();
            page->setParent(nullptr);
        }
}

void CPageTabCtrl::AddPage(QWidget* page, const QString& label, int image)
{
    if (!page) return;
    if (page->parentWidget() != this) page->setParent(this);
    page->move(kPageOffset);
    // For the first tab this call already fires currentChanged, before the page is in m_pages, so
    // OnSelChange finds no page and setVisible below has to show it.
    const int index = m_pBar->addTab(label);
    m_pBar->setTabData(index, image);
    m_pages.append(page);
    page->setVisible(index == 0);
    if (index == 0) m_nPrevSel = 0;
}

QWidget* CPageTabCtrl::GetPage(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages[index].data() : nullptr;
}

void CPageTabCtrl::SetSelectedTextColor(COLORREF color)
{
    m_selectedColor = ToQColor(color);
    m_bSelectedSet = true;
    m_pBar->update();
}

void CPageTabCtrl::SetHotTextColor(COLORREF color)
{
    m_hotColor = ToQColor(color);
    m_bHotSet = true;
    m_pBar->update();
}

QColor CPageTabCtrl::LabelColor(int index) const
{
    const QColor text = palette().color(QPalette::ButtonText);
    // Selection wins over hover: a selected tab under the mouse does not take the hot colour.
    if (index == GetCurSel()) return m_bSelectedSet ? m_selectedColor : text;
    if (m_bHotSet && index == HotTab()) return m_hotColor;
    return text;
}

void CPageTabCtrl::OnSelChange(int index)
{
    if (QWidget* old = GetPage(m_nPrevSel)) old->hide();
    if (QWidget* page = GetPage(index)) page->show();
    m_nPrevSel = index;
    emit selectionChanged(index);
}

void CPageTabCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_pBar->setGeometry(0, 0, width(), kPageOffset.y() - 2);
}

void CPageTabCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The frame starts at row 21, under the last row of the 22-row strip, and its 2-pixel edge
    // ends above the pages at 24.
    const int top = kPageOffset.y() - 3;
    qDrawWinPanel(&p, QRect(0, top, width(), height() - top), palette(), false);
}
