// The drawing tool box along the frame's left edge: fourteen tool buttons,
// ten of which open a fly-out with their tool group when held for 400 ms.
// Choosing a tool in a fly-out puts it on the button and sends its command
// to the active view. The check marks follow the current tool.
#pragma once

#include <QImage>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <memory>
#include <vector>

#include "platform/wintypes.h"

class CToolBoxBar;

// The one-column floating toolbar of a tool group; it lives from the 400 ms
// timer to the next button-up of the tool box.
class CToolFlyoutBar : public QWidget {
    Q_OBJECT
public:
    explicit CToolFlyoutBar(CToolBoxBar* owner);

    // Loads the group's buttons (images and the tool-tip half of each
    // command's string as text); FALSE for an unknown resource.
    BOOL LoadGroup(UINT resource);

    struct Selection {
        int index;
        int command;
    };
    // The hot button, or {-1, -1}.
    Selection GetSelection() const;

    // Moves and the release, in the fly-out's coordinates (the tool box keeps
    // the mouse while the button is held and forwards them here).
    void OnMouseMove(UINT flags, QPoint point);
    void OnLButtonUp(UINT flags, QPoint point);

    int ButtonCount() const { return int(m_commands.size()); }
    UINT ButtonCommand(int index) const { return m_commands.at(index); }
    QImage ButtonImage(int index) const { return m_images.at(index); }
    QString ButtonText(int index) const { return m_texts.at(index); }
    QRect ButtonRect(int index) const;
    bool IsButtonPressed(int index) const { return index == m_nHot; }
    int HitTest(QPoint point) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CToolBoxBar* m_pOwner;
    int m_nHot = -1;
    std::vector<UINT> m_commands;
    std::vector<QImage> m_images;
    std::vector<QString> m_texts;
    QSize m_sizeButton{31, 29};
};

class CToolBoxBar : public QToolBar {
    Q_OBJECT
public:
    explicit CToolBoxBar(QWidget* parent = nullptr);
    ~CToolBoxBar() override;

    // Loads the fourteen buttons of toolbar 254; FALSE for another resource.
    BOOL LoadToolBar(UINT resourceId);
    // Records a fly-out group on a button; null when the button does not exist.
    CToolBoxBar* AddFlyout(int buttonIndex, UINT groupResource);

    // What the tool box asks of the frame: is a document window with a view
    // active, and the sending of a tool command to that view.
    std::function<bool()> hasActiveView;
    std::function<void(UINT)> sendToView;

    // Mouse handling in the button strip's coordinates (MK_ flags).
    void OnLButtonDown(UINT flags, QPoint point);
    void OnLButtonUp(UINT flags, QPoint point);
    void OnMouseMove(UINT flags, QPoint point);
    // Timer 1: opens the fly-out of the pressed button.
    void OnTimer(UINT id);
    // Checks the button of the current tool (nothing while no view is open).
    void UpdateCheckMarks();

    int ButtonCount() const { return int(m_commands.size()); }
    UINT ButtonCommand(int index) const { return m_commands.at(index); }
    QImage ButtonImage(int index) const { return m_images.at(index); }
    bool IsButtonChecked(int index) const { return m_checked.at(index); }
    QRect ButtonRect(int index) const;
    int HitTest(QPoint point) const;
    QWidget* Strip() const { return m_pStrip; }
    CToolFlyoutBar* OpenFlyout() const { return m_pFlyout.get(); }
    bool IsTimerRunning() const { return m_timer.isActive(); }

    struct Flyout {
        UINT command;
        UINT resource;
    };
    std::vector<Flyout> m_flyouts;
    int m_nPressedButton = -1;
    UINT m_nFlyoutResource = 0;

private:
    void SendToView(UINT command);
    Flyout* FindFlyout(UINT command);

    QWidget* m_pStrip = nullptr;
    std::vector<UINT> m_commands;
    std::vector<QImage> m_images;
    std::vector<bool> m_checked;
    std::unique_ptr<CToolFlyoutBar> m_pFlyout;
    QTimer m_timer;
    QTimer m_updateTimer;
    QSize m_sizeButton{31, 29};
};
