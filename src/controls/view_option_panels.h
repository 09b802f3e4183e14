// The zoom and hand tools' panels (magnification list, actual size, fit) and
// the empty panel of the tools without settings. They keep nothing in the
// profile.
#pragma once

#include "controls/option_panel.h"

class OptionBarHost;
class QComboBox;

// The 21 preset magnifications of the lists, as 32-bit floats.
extern const float kZoomPresets[21];

// The base of the zoom and view panels: the buttons and the list.
class CZoomListPanel : public COptionPanel {
    Q_OBJECT
public:
    CZoomListPanel(QWidget* parent, bool refreshRulers);
    void SetHost(OptionBarHost* host) { m_pHost = host; }
    QComboBox* ZoomList() const;
    // The view's current zoom as item 21 of the list, selected.
    void SetZoomText(const QString& text);
    void OnZoomListChanged();
    void OnActualSize();

protected:
    void BuildZoomControls(int actualX, int fitX, int labelX, int listX, int listBottom);
    OptionBarHost* m_pHost = nullptr;

private:
    bool m_bRefreshRulers;
    bool m_bSettingText = false;
};

class CDlgZoomOpt : public CZoomListPanel {
    Q_OBJECT
public:
    explicit CDlgZoomOpt(QWidget* parent = nullptr);
    // 1: the document window follows the zoomed image. Not saved.
    int m_nResizeWindow = 1;
    void OnResizeWindow();
    void EnableResizeBox(bool enable);
};

class CDlgViewOpt : public CZoomListPanel {
    Q_OBJECT
public:
    explicit CDlgViewOpt(QWidget* parent = nullptr);
};

class CDlgEmptyOpt : public COptionPanel {
    Q_OBJECT
public:
    explicit CDlgEmptyOpt(QWidget* parent = nullptr);
};
