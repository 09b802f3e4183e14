// The main toolbar's customisation dialog: the buttons the bar can take
// beside the ones it shows, in order. Buttons move between the two lists
// and up and down; every change shows on the bar at once, and Reset gives
// the bar its first arrangement back.
#pragma once

#include <QDialog>

#include "app/main_tool_bar.h"

class QListWidget;
class QListWidgetItem;
class QPushButton;

class CDlgCustomizeToolbar : public QDialog {
    Q_OBJECT
public:
    CDlgCustomizeToolbar(CMainToolBar& bar, QWidget* parent = nullptr);

    QListWidget* Available() const { return m_pAvailable; }
    QListWidget* Current() const { return m_pCurrent; }
    enum ButtonId { Add, Remove, MoveUp, MoveDown, Reset, Close, kButtonCount };
    QPushButton* Button(ButtonId id) const { return m_buttons[id]; }

    void OnAdd();
    void OnRemove();
    void OnMove(int step);
    void OnReset();

private:
    void Fill();
    QListWidgetItem* MakeItem(UINT command) const;
    void Apply();
    void UpdateButtons();

    CMainToolBar& m_bar;
    QListWidget* m_pAvailable = nullptr;
    QListWidget* m_pCurrent = nullptr;
    QPushButton* m_buttons[kButtonCount] = {};
};
