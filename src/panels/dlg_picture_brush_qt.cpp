#include "panels/dlg_picture_brush_qt.h"

#include <QPainter>

CDlgPictureBrush::CDlgPictureBrush(QWidget* parent) : QWidget(parent) {}

void CDlgPictureBrush::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.drawText(rect(), Qt::AlignCenter, QString::fromUtf8("그림 브러시"));
}
