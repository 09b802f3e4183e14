/*
 * Builds a form with the device list, a resolution box and a colour box, and hands the picks back
 * by value. List rows are added in the order of m_devices, so a row number doubles as an index
 * into that copy; sorting the list would break Device(). Nothing is saved on OK: Device() and
 * Settings() read the widgets, so call them while the dialog still exists.
 */
#include "app/dlg_select_scanner.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/dialog_buttons.h"

namespace {

// Vendor "Acme", model "X1", name "usb:1" gives "Acme X1 (usb:1)"; with vendor and model blank it
// gives "usb:1 (usb:1)".
QString DeviceLabel(const ScanDevice& d)
{
    QString text = QString::fromStdString(d.vendor + " " + d.model).trimmed();
    if (text.isEmpty())
        text = QString::fromStdString(d.name);
    // Two devices of one model differ only in their names.
    return text + QStringLiteral(" (%1)").arg(QString::fromStdString(d.name));
}

} // namespace

const std::vector<int>& CDlgSelectScanner::Resolutions()
{
    static const std::vector<int> values{75, 100, 150, 200, 300, 600};
    return values;
}

CDlgSelectScanner::CDlgSelectScanner(const std::vector<ScanDevice>& devices, const std::string& current,
                                     const ScanSettings& settings, QWidget* parent)
    : QDialog(parent), m_devices(devices)
{
    setWindowTitle(QStringLiteral("스캐너/디지털 카메라 선택"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("이미지를 가져올 장치(&S):"), this));
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("devices"));
    // Row 0 stands when no name equals current; if several do, the last one wins.
    int row = 0;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        auto* item = new QListWidgetItem(DeviceLabel(devices[i]), m_pList);
        item->setToolTip(QString::fromStdString(devices[i].type));
        if (devices[i].name == current)
            row = int(i);
    }
    m_pList->setCurrentRow(row);
    layout->addWidget(m_pList);

    auto* form = new QFormLayout;
    m_pResolution = new QComboBox(this);
    m_pResolution->setObjectName(QStringLiteral("resolution"));
    for (int dpi : Resolutions())
        m_pResolution->addItem(QStringLiteral("%1 DPI").arg(dpi), dpi);
    // findData gives -1 for a value not offered, so 240 falls back to 150, which must therefore
    // stay in Resolutions().
    const int at = m_pResolution->findData(settings.dpi);
    m_pResolution->setCurrentIndex(at >= 0 ? at : m_pResolution->findData(150));
    m_pMode = new QComboBox(this);
    m_pMode->setObjectName(QStringLiteral("mode"));
    m_pMode->addItem(QStringLiteral("컬러"), true);
    m_pMode->addItem(QStringLiteral("회색조"), false);
    m_pMode->setCurrentIndex(settings.color ? 0 : 1);
    form->addRow(QStringLiteral("해상도(&R):"), m_pResolution);
    form->addRow(QStringLiteral("색상(&C):"), m_pMode);
    layout->addLayout(form);

    QPushButton* ok = AddOkCancelRow(this, layout, QStringLiteral("스캔"));
    connect(m_pList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto follow = [this, ok] { ok->setEnabled(m_pList->currentRow() >= 0); };
    connect(m_pList, &QListWidget::currentRowChanged, this, follow);
    // Run once by hand, because the row was set before the signal was connected; an empty list has
    // row -1 and leaves OK disabled.
    follow();
}

std::string CDlgSelectScanner::Device() const
{
    const int row = m_pList->currentRow();
    return row >= 0 && row < int(m_devices.size()) ? m_devices[std::size_t(row)].name : std::string();
}

ScanSettings CDlgSelectScanner::Settings() const
{
    ScanSettings s;
    s.dpi = m_pResolution->currentData().toInt();
    s.color = m_pMode->currentData().toBool();
    return s;
}
