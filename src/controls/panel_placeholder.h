// Content of a docking panel whose own page is not built yet: a quiet
// surface in the panel's colours with a drawing that hints at what goes there.
#pragma once

#include <QWidget>

#include <functional>

class QPainter;

class CPanelPlaceholder : public QWidget {
public:
    using PaintFn = std::function<void(QPainter&, const QRect&)>;
    CPanelPlaceholder(PaintFn paint, QWidget* parent = nullptr) : QWidget(parent), m_paint(std::move(paint))
    {
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PaintFn m_paint;
};
