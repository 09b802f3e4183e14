#include "controls/transparent_dialog_bar.h"

#include <QPainter>

CTransparentDialogBar::CTransparentDialogBar(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(23);
    setMinimumWidth(200);
    m_strTool = QStringLiteral("사각형 선택 도구");
}

BOOL CTransparentDialogBar::Create(QWidget* parent, UINT /*templateId*/, DWORD /*style*/, UINT id)
{
    if (!parent)
        return FALSE;
    setParent(parent);
    setObjectName(QStringLiteral("OptionPanels-%1").arg(id));
    return TRUE;
}

void CTransparentDialogBar::ShowEmptyOptions() { update(); }

void CTransparentDialogBar::SetToolText(const QString& text)
{
    m_strTool = text;
    update();
}

void CTransparentDialogBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(2, 3, 2, height() - 4);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect().adjusted(10, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, m_strTool);
}
