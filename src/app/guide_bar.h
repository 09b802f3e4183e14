// The helper box docking panel (bar id 5006): two pages of help beside the
// image, "힌트" and "따라하기", each a help viewer on its own help file.
#pragma once

#include <QWidget>

#include <functional>

#include "controls/sizing_control_bar.h"

class CHHCtrl;
class CPageTabCtrl;

// A page that keeps Enter and Escape to itself (they close nothing).
class CHelpPage : public QWidget {
public:
    using QWidget::QWidget;
    CHHCtrl* m_pViewer = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Finds file, then makes its viewer with create and opens context 1001.
    void OpenViewer(const QString& file, std::function<void(CHHCtrl*)> create);
};

class CDlgHints : public CHelpPage {
public:
    explicit CDlgHints(QWidget* parent = nullptr);
    // Opens "VellumixHints.chm" at context 1001 (once, at creation).
    void OnInitDialog();

protected:
    void resizeEvent(QResizeEvent* event) override;
};

class CDlgFollowUp : public CHelpPage {
public:
    explicit CDlgFollowUp(QWidget* parent = nullptr);
    // Opens "FollowUp.chm" at context 1001 with its toolbar; Home is context 194.
    void OnInitDialog();

protected:
    void resizeEvent(QResizeEvent* event) override;
};

class CGuideBar : public CSizingControlBarG {
public:
    explicit CGuideBar(QWidget* parent = nullptr);
    ~CGuideBar() override;
    void OnNcLButtonUp(int hitCode, QPoint pt) override;
    // The pages fill the tab control below its tabs.
    void LayoutPages();
    // Opens the two help files, once: when the box is first shown.
    void EnsurePages();

    CDlgHints* m_pHints = nullptr;
    CDlgFollowUp* m_pFollowUp = nullptr;
    CPageTabCtrl* m_pTabs = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool m_bPagesOpened = false;
};

// The tab font's height: 12 at 96 dots per inch, else 10.
int GuideTabFontHeight(int dpiY);
