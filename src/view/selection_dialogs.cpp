/*
 * Builds a small modal dialog around one number field with confirm and cancel buttons, and checks
 * the number before the dialog may close as confirmed. The base class does the work; the four
 * subclasses only pass it their texts, field id, default and range. Confirming runs accept(),
 * which closes only when TakeValue() finds a number in range. The stored value starts as the
 * default and changes only on such a success, so cancelling leaves it as it was.
 */
#include "view/selection_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "platform/message_sink.h"

CDlgSelectionValue::CDlgSelectionValue(const QString& caption, const QString& label, int fieldId, double defaultValue,
                                       double min, double max, QWidget* parent)
    : QDialog(parent), m_dValue(defaultValue), m_dMin(min), m_dMax(max)
{
    setWindowTitle(caption);
    setModal(true);
    auto* row = new QHBoxLayout;
    auto* text = new QLabel(label, this);
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName(QStringLiteral("field%1").arg(fieldId));
    // The pattern also matches an empty field and knows no range, so TakeValue() still has to
    // check both.
    m_pEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_pEdit));
    m_pEdit->setText(QString::number(defaultValue));
    m_pEdit->setFixedWidth(48);
    text->setBuddy(m_pEdit);
    row->addWidget(text);
    row->addWidget(m_pEdit);
    row->addWidget(new QLabel(QStringLiteral("pixels"), this));
    auto* buttons = new QVBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("확인"), this);
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    ok->setDefault(true);
    // accept() is virtual, so the click reaches this class's override and its check, not QDialog's
    // own version.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* all = new QHBoxLayout(this);
    all->setSizeConstraint(QLayout::SetFixedSize); // no resize handle from the window manager
    all->addLayout(row);
    all->addSpacing(12);
    all->addLayout(buttons);
}

bool CDlgSelectionValue::TakeValue()
{
    bool ok = false;
    const double v = m_pEdit->text().trimmed().toDouble(&ok);
    // An empty field fails the parse and is refused here too; both ends of the range are allowed.
    if (!ok || v < m_dMin || v > m_dMax) {
        // Limits such as 1 and 200 equal their casts and are shown as integers. 0.2 differs from
        // its cast 0, so that range takes the other text, with 0.2 and 250.0.
        const bool whole = m_dMin == static_cast<int>(m_dMin) && m_dMax == static_cast<int>(m_dMax);
        const QString text = whole ? QStringLiteral("%1에서 %2 사이의 정수를 입력하십시오.")
                                         .arg(static_cast<int>(m_dMin))
                                         .arg(static_cast<int>(m_dMax))
                                   : QStringLiteral("%1에서 %2 사이의 수를 입력하십시오.").arg(m_dMin).arg(m_dMax, 0, 'f', 1);
        AfxMessageBox(text.toStdString(), MB_OK | MB_ICONWARNING);
        m_pEdit->setFocus();
        m_pEdit->selectAll();
        return false;
    }
    m_dValue = v;
    return true;
}

void CDlgSelectionValue::accept()
{
    if (TakeValue())
        QDialog::accept();
}

CDlgBorder::CDlgBorder(QWidget* parent)
    : CDlgSelectionValue(QStringLiteral("선택영역 가장자리"), QStringLiteral("가장자리:"), 1008, 1, 1, 200, parent)
{
}

CDlgContract::CDlgContract(QWidget* parent)
    : CDlgSelectionValue(QStringLiteral("선택영역 축소"), QStringLiteral("축소 반경:"), 1007, 1, 1, 100, parent)
{
}

CDlgExpand::CDlgExpand(QWidget* parent)
    : CDlgSelectionValue(QStringLiteral("선택영역 확장"), QStringLiteral("확장 반경:"), 1006, 1, 1, 100, parent)
{
}

CDlgFeather::CDlgFeather(QWidget* parent)
    : CDlgSelectionValue(QStringLiteral("선택영역 가장자리 흐림"), QStringLiteral("가장자리 흐림 반경:"), 1005, 5.0, 0.2,
                         250.0, parent)
{
}
