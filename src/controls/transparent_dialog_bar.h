// The tool option bar under the main toolbar, where the current tool's
// settings appear. PLACEHOLDER until the option panels land: an empty strip
// of the panels' size (800 x 23) that shows the current tool's name.
#pragma once

#include <QWidget>

#include "platform/wintypes.h"

class CTransparentDialogBar : public QWidget {
    Q_OBJECT
public:
    explicit CTransparentDialogBar(QWidget* parent = nullptr);
    BOOL Create(QWidget* parent, UINT templateId, DWORD style, UINT id);
    void ShowEmptyOptions();
    void SetToolText(const QString& text);
    QSize sizeHint() const override { return QSize(800, 23); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_strTool;
};
