#include "controls/tool_box_bar.h"

#include <QAction>

#include "platform/art_qt.h"
#include "platform/shell_commands_qt.h"

const UINT CToolBoxBar::kButtons[14] = {1001, 1002, 1004, 30051, 337, 1024, 1026,
                                        1005, 1009, 1011, 1013, 1015, 1050, 1055};

namespace {
// Tool tips until the tools bring their own strings.
const char* FallbackTip(UINT cmd)
{
    switch (cmd) {
    case 1001: return "사각형 선택 도구";
    case 1002: return "이동 도구";
    case 1004: return "이미지 자르기 도구(C)";
    case 30051: return "선택 영역 크기 변경 도구";
    case 337: return "확대/축소 도구";
    case 1024: return "색상 추출 도구(I)";
    case 1026: return "문자 도구";
    case 1005: return "연필 도구(P)";
    case 1009: return "도장 도구(S)";
    case 1011: return "그레디언트 도구(G)";
    case 1013: return "흐리게";
    case 1015: return "밝게";
    case 1050: return "회색 계조 브러시";
    case 1055: return "흩뿌리기";
    default: return "";
    }
}
bool HasGroup(int index) { return index == 0 || index == 3 || index == 4 || index >= 7; }
} // namespace

CToolBoxBar::CToolBoxBar(QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("ToolBox"));
    setOrientation(Qt::Vertical);
    setIconSize(QSize(24, 23));
    setMovable(false);
    setFloatable(false);
    setAllowedAreas(Qt::LeftToolBarArea);
}

BOOL CToolBoxBar::LoadToolBar(UINT resourceId, CShellCommands* commands)
{
    if (resourceId != 254 || !commands)
        return FALSE;
    for (int i = 0; i < 14; ++i) {
        const UINT cmd = kButtons[i];
        QAction* a = commands->MakeButton(cmd, QIcon(LoadToolButtonPixmap(cmd, HasGroup(i))), this);
        QString tip = CShellCommands::Tip(cmd);
        if (tip.isEmpty())
            tip = QString::fromUtf8(FallbackTip(cmd));
        a->setToolTip(tip);
        a->setText(tip);
        addAction(a);
        m_buttons.push_back(a);
    }
    return TRUE;
}

CToolBoxBar* CToolBoxBar::AddFlyout(int buttonIndex, UINT groupResource)
{
    if (buttonIndex < 0 || buttonIndex >= static_cast<int>(m_buttons.size()))
        return nullptr;
    m_flyouts.push_back({CShellCommands::IdOf(m_buttons[buttonIndex]), groupResource});
    return this;
}
