#include "panels/color_bar.h"

#include <QLinearGradient>
#include <QPainter>

#include "controls/panel_placeholder.h"

#include "image/global_colors.h"

CColorBar::CColorBar(QWidget* parent) : CSizingControlBarG(parent)
{
    setWidget(new CPanelPlaceholder([](QPainter& p, const QRect& r) {
        auto color = [](COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); };
        p.setPen(QColor(90, 90, 90));
        p.setBrush(color(g_crBackground));
        p.drawRect(QRect(22, 22, 26, 26));
        p.setBrush(color(g_crForeground));
        p.drawRect(QRect(10, 10, 26, 26));
        QLinearGradient hue(QPointF(60, 0), QPointF(r.width() - 8, 0));
        for (int i = 0; i <= 6; ++i)
            hue.setColorAt(i / 6.0, QColor::fromHsv((i * 60) % 360, 255, 255));
        p.setBrush(hue);
        p.drawRect(QRect(60, 10, std::max(10, r.width() - 70), 16));
        QLinearGradient grey(QPointF(60, 0), QPointF(r.width() - 8, 0));
        grey.setColorAt(0, Qt::black);
        grey.setColorAt(1, Qt::white);
        p.setBrush(grey);
        p.drawRect(QRect(60, 32, std::max(10, r.width() - 70), 16));
        const int cell = 14;
        int x = 10, y = 58;
        for (int i = 0; i < 36 && y + cell < r.height(); ++i) {
            p.setBrush(QColor::fromHsv((i * 37) % 360, 80 + (i * 29) % 170, 120 + (i * 53) % 130));
            p.drawRect(QRect(x, y, cell - 2, cell - 2));
            x += cell;
            if (x + cell > r.width() - 6) {
                x = 10;
                y += cell;
            }
        }
    }));
}
