// The folder commands the browser's tree adds to its context menu: open the
// folder in the desktop's file manager and copy its path. Their ids come from
// a range the menu gives; the last queried folder is kept so that a command
// arriving after the menu closed still finds it.
#pragma once

#include <QString>
#include <QStringList>

class QAction;
class QMenu;

class CShellContextMenu {
public:
    virtual ~CShellContextMenu() = default;

    // Takes the folder's commands; false when the folder does not exist.
    bool QueryFromItem(const QString& folderPath);
    // Inserts the commands before `before` (or at the end), ids from first on
    // and not past last. False without a queried folder or without room.
    bool FillMenu(QMenu* menu, QAction* before, unsigned first, unsigned last);
    bool InvokeCommand(unsigned id);
    // The status-bar text of a command; false outside the range.
    bool GetHelpText(unsigned id, QString& text) const;
    bool IsValid() const { return !m_path.isEmpty(); }
    bool IsInRange(unsigned id) const { return IsValid() && m_first != 0 && id >= m_first && id <= m_last; }
    unsigned LastId() const { return m_last; }
    QString Path() const { return m_path; }

    // Opens a folder in the file manager (replaceable in tests).
    static inline bool (*openFolder)(const QString& path) = nullptr;

private:
    QString m_path;
    unsigned m_first = 0;
    unsigned m_last = 0;
};
