// The picture-brush page of the brush box. PLACEHOLDER until the picture
// brushes land: an empty page that says what it will hold.
#pragma once

#include <QWidget>

class CDlgPictureBrush : public QWidget {
    Q_OBJECT
public:
    explicit CDlgPictureBrush(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
