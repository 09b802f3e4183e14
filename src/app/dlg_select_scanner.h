// Chooses the scanner or camera to acquire from, with the two settings a
// scan needs here: resolution and colour or grey.
#pragma once

#include <vector>

#include <QDialog>

#include "platform/scanner.h"

class QComboBox;
class QListWidget;

class CDlgSelectScanner : public QDialog {
    Q_OBJECT
public:
    // current: the device chosen last time (selected when still present).
    CDlgSelectScanner(const std::vector<ScanDevice>& devices, const std::string& current,
                      const ScanSettings& settings, QWidget* parent = nullptr);

    // After OK: the chosen device and settings.
    std::string Device() const;
    ScanSettings Settings() const;

    // The resolutions offered, in dots per inch.
    static const std::vector<int>& Resolutions();

    QListWidget* m_pList = nullptr;
    QComboBox* m_pResolution = nullptr;
    QComboBox* m_pMode = nullptr;

private:
    std::vector<ScanDevice> m_devices;
};
