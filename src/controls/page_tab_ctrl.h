// A tab strip whose tabs own page widgets: the selected tab's page is shown
// at (4, 24) inside the control, the others are hidden. Labels are drawn in
// their own colours for the selected tab and the tab under the mouse.
#pragma once

#include <QPointer>
#include <QTabBar>
#include <QWidget>

#include "platform/wintypes.h"

class CPageTabCtrl;

// The strip itself; it paints the labels in the colours its control chooses.
class CPageTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit CPageTabBar(CPageTabCtrl* ctrl);
    int HotTab() const { return m_nHotTab; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void SetHot(int index);
    CPageTabCtrl* m_pCtrl;
    int m_nHotTab = -1;
};

class CPageTabCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CPageTabCtrl(QWidget* parent = nullptr);
    // The pages stay their owner's: they are handed back unparented, not deleted.
    ~CPageTabCtrl() override;

    void AddPage(QWidget* page, const QString& label, int image);
    void SetSelectedTextColor(COLORREF color);
    void SetHotTextColor(COLORREF color);

    int GetCurSel() const { return m_pBar->currentIndex(); }
    void SetCurSel(int index) { m_pBar->setCurrentIndex(index); }
    int GetItemCount() const { return m_pBar->count(); }
    QWidget* GetPage(int index) const;
    void EnableTab(int index, bool enable) { m_pBar->setTabEnabled(index, enable); }
    int HotTab() const { return m_pBar->HotTab(); }
    CPageTabBar* TabBar() const { return m_pBar; }
    // The colour the label of a tab is drawn in now.
    QColor LabelColor(int index) const;

    static constexpr QPoint kPageOffset{4, 24};

signals:
    void selectionChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnSelChange(int index);

    int m_nPrevSel = 0;
    QColor m_selectedColor;
    QColor m_hotColor;
    bool m_bHotSet = false;
    bool m_bSelectedSet = false;
    CPageTabBar* m_pBar;
    QList<QPointer<QWidget>> m_pages;
};
