// The main toolbar: file, clipboard, undo, print, scan, album and about
// buttons; Open, Paste and Print carry drop-down menus. The user arranges its
// buttons in the customisation dialog (a double-click on the bar or its
// context menu); the arrangement is kept in the profile.
#pragma once

#include <map>
#include <vector>

#include <QToolBar>

#include "platform/wintypes.h"

class CShellCommands;
class Profile;
class QMenu;
class QToolButton;

class CMainToolBar : public QToolBar {
    Q_OBJECT
public:
    struct Button {
        int image; // -1 for a separator
        UINT command;
        enum Style { Plain, DropDown, WholeDropDown, Separator } style;
    };
    static const Button kButtons[20];
    // An arrangement: the commands in order, 0 for a separator.
    using Layout = std::vector<UINT>;
    // Most entries a stored arrangement is read for.
    static constexpr std::size_t kMaxEntries = 64;

    explicit CMainToolBar(QWidget* parent = nullptr);
    // Makes the buttons in the default arrangement; the menus are the
    // pop-ups of menus 134, 197 and 268.
    void Init(CShellCommands* commands, QMenu* menu134, QMenu* menu197, QMenu* menu268);
    QToolButton* ButtonFor(UINT command) const;

    static Layout DefaultLayout();
    Layout CurrentLayout() const;
    // Shows the buttons of layout in its order; commands the bar has no
    // button for, and a button's second place, are left out.
    void SetLayout(const Layout& layout);
    // The arrangement in the profile's "MainToolbarState" section, and back;
    // with nothing stored the default arrangement stays.
    void SaveState(Profile& profile) const;
    void LoadState(Profile& profile);
    // Reads a stored arrangement (a comma-separated list of commands);
    // unknown commands, repeated buttons and entries past kMaxEntries are dropped.
    static Layout ParseLayout(const std::string& text);

    // Opens the customisation dialog (modal; changes show at once).
    void Customize();

signals:
    void layoutChanged();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::map<UINT, QAction*> m_buttons; // made once, shown as the layout says
    std::map<UINT, QMenu*> m_menus;     // the drop-down of a button
    Layout m_layout;
};
