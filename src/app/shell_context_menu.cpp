/*
 * Ties a few folder commands to a run of menu ids and maps a chosen id back to its command by its
 * offset from the first. The calls build on each other: QueryFromItem sets the folder, FillMenu
 * then gives the ids, and only after that do InvokeCommand and GetHelpText accept one. Folder and
 * range stay until the next query or a refused fill.
 */
#include "app/shell_context_menu.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QUrl>

#include <sys/stat.h>

#include "platform/user_path_qt.h"

namespace {

struct FolderCommand {
    const char* text;
    const char* help;
};
// In the order they are offered; the offset from the first id picks one.
constexpr FolderCommand kFolderCommands[] = {
    {"파일 관리자에서 열기(&O)", "이 폴더를 파일 관리자에서 엽니다."},
    {"경로 복사(&C)", "이 폴더의 경로를 클립보드에 복사합니다."},
};
constexpr unsigned kCount = sizeof(kFolderCommands) / sizeof(kFolderCommands[0]);

} // namespace

bool CShellContextMenu::QueryFromItem(const QString& folderPath)
{
    // Ids given for the previous folder stop working here, until FillMenu gives new ones.
    m_first = m_last = 0;
    const QFileInfo info(folderPath);
    struct stat st {};
    // stat follows links, so a link to a folder passes; anything else leaves the path empty, which
    // IsValid reads as no folder.
    m_path = ::stat(UserPathBytes(folderPath).c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? info.absoluteFilePath()
                                                                                           : QString();
    return IsValid();
}

bool CShellContextMenu::FillMenu(QMenu* menu, QAction* before, unsigned first, unsigned last)
{
    // last < first is tested before the subtraction, which would wrap on unsigned values. With two
    // commands, 100 to 101 is just enough room.
    if (!IsValid() || !menu || last < first || last - first + 1 < kCount) {
        m_first = m_last = 0;
        return false;
    }
    // first must not be 0, which IsInRange takes as no range given.
    m_first = first;
    for (unsigned i = 0; i < kCount; ++i) {
        auto* action = new QAction(QString::fromUtf8(kFolderCommands[i].text), menu);
        action->setData(first + i);
        action->setStatusTip(QString::fromUtf8(kFolderCommands[i].help));
        menu->insertAction(before, action);
    }
    m_last = first + kCount - 1;
    return true;
}

bool CShellContextMenu::InvokeCommand(unsigned id)
{
    if (!IsInRange(id))
        return false;
    // The cases are positions in kFolderCommands, so a change of its order must be made here too.
    switch (id - m_first) {
    case 0:
        // the folder is opened by the desktop, never run
        return openFolder ? openFolder(m_path) : QDesktopServices::openUrl(UserPathUrl(m_path));
    case 1:
        if (auto* clipboard = QGuiApplication::clipboard()) {
            clipboard->setText(QDir::toNativeSeparators(UserPathDisplay(m_path)));
            return true;
        }
        return false;
    default: return false;
    }
}

bool CShellContextMenu::GetHelpText(unsigned id, QString& text) const
{
    if (!IsInRange(id))
        return false;
    text = QString::fromUtf8(kFolderCommands[id - m_first].help);
    return true;
}
