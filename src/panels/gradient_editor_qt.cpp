#include "panels/gradient_editor.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

CDlgGradientEditor::CDlgGradientEditor(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("그레디언트 편집"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("name"));
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CDlgGradientEditor::showEvent(QShowEvent* event)
{
    if (auto* label = findChild<QLabel*>(QStringLiteral("name")))
        label->setText(m_pGradient ? QString::fromStdString(m_pGradient->DisplayName()) : QStringLiteral("-"));
    QDialog::showEvent(event);
}
