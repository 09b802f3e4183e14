#include "app/guide_bar.h"

#include <QPainter>

#include "controls/panel_placeholder.h"

CGuideBar::CGuideBar(QWidget* parent) : CSizingControlBarG(parent)
{
    setWidget(new CPanelPlaceholder([](QPainter& p, const QRect& r) {
        p.fillRect(r.adjusted(4, 4, -4, -4), QColor(255, 255, 238));
        p.setPen(QColor(90, 90, 90));
        p.drawText(r.adjusted(12, 10, -12, -10), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   QStringLiteral("도구를 선택하면 사용법이 여기에 표시됩니다."));
    }));
}
