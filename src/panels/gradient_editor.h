// The gradient editor. PLACEHOLDER until the gradient panels land: a modal
// dialog that shows the gradient it was given and hands it back on OK,
// without editing it.
#pragma once

#include <QDialog>

#include <memory>

#include "panels/gradient_file.h"

class CDlgGradientEditor : public QDialog {
public:
    explicit CDlgGradientEditor(QWidget* parent = nullptr);
    int DoModal() { return exec(); }

    // Set before DoModal, read back after OK.
    QString m_strPath;
    int m_nSelected = 0;
    std::shared_ptr<Gradient> m_pGradient;

protected:
    void showEvent(QShowEvent* event) override;
};
