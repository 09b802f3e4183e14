// The MDI child window of one document window: holds the view, builds the
// caption (name, zoom, size, colour mode), owns the rulers and the corner
// box, and answers the ruler menu's commands.
#pragma once

#include <QColor>
#include <QMdiSubWindow>

#include "platform/command_target.h"

class CPaintDoc;
class CPaintView;
class CMainFrame;
class QGridLayout;

class CChildFrame : public QMdiSubWindow, public CommandTarget {
    Q_OBJECT
public:
    CChildFrame(CPaintDoc* doc, CMainFrame* frame);
    ~CChildFrame() override;

    CPaintDoc* GetDocument() const { return m_pDoc; }
    CPaintView* GetActiveView() const { return m_pView; }

    // The caption: title, " (%4.0f%)" of the zoom, " %dx%d", then the mode text.
    static QString FormatCaption(const QString& title, float zoom, int width, int height, int colorMode, int bits);
    static QString ModeText(int colorMode, int bits);
    void OnUpdateFrameTitle();

    void OnShowRulers();
    bool RulersShown() const;
    QColor RulerColor() const { return m_crRuler; }
    QColor GuideColor() const { return m_crGuide; }
    void SetGuideColor(const QColor& color); // recolours the rulers' guides at once

    bool OnCommand(UINT id) override;
    bool OnUpdateCommandUI(CCmdUI& cmdUI) override;
    bool HasCommandHandler(UINT id) const override;

    // Test seam in place of the colour picker (an invalid colour is a cancel);
    // empty: the colour picker itself.
    static std::function<QColor(const QColor& start)> s_pickColor;

    // Rulers and corner box; all three exist together or not at all.
    QWidget* m_pRulerLeft = nullptr;
    QWidget* m_pRulerTop = nullptr;
    QWidget* m_pCornerBox = nullptr;
    BOOL m_bLeftRulerClicked = FALSE;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    bool CreateRulers();

    CPaintDoc* m_pDoc;
    CMainFrame* m_pFrame;
    CPaintView* m_pView = nullptr;
    QWidget* m_pContent = nullptr;
    QGridLayout* m_pGrid = nullptr;
    QColor m_crRuler;
    QColor m_crGuide;
};
