// Colour-management set-up: the colour-matching switch and the monitor,
// printer and target profiles, chosen among the ICC profiles installed here.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "platform/icc_profiles.h"
#include "platform/wintypes.h"

class QCheckBox;
class QComboBox;
class QWidget;

// Flags of the set-up record.
constexpr DWORD CMS_DISABLEICM = 0x1;
constexpr DWORD CMS_USEHOOK = 0x80;
constexpr DWORD CMS_USEAPPLYCALLBACK = 0x100;

// The set-up record the dialog reads and fills. Empty profile paths mean the
// system's default.
struct COLORMATCHSETUP {
    DWORD dwSize = 76;
    DWORD dwVersion = 0x200;
    DWORD dwFlags = CMS_USEHOOK;
    std::string sourceName;
    DWORD dwRenderIntent = 0;
    DWORD dwProofingIntent = 0;
    std::string monitorProfile;
    std::string printerProfile;
    std::string targetProfile;
};

// The dialog itself: OK writes the choices into the record, Cancel leaves it.
class CDlgColorMatch : public QDialog {
    Q_OBJECT
public:
    CDlgColorMatch(COLORMATCHSETUP& cms, const std::vector<IccProfileInfo>& profiles, QWidget* parent = nullptr);

    QCheckBox* m_pEnable = nullptr;
    QComboBox* m_pMonitor = nullptr;
    QComboBox* m_pPrinter = nullptr;
    QComboBox* m_pTarget = nullptr;

    void accept() override;

private:
    void FillChooser(QComboBox* box, const std::vector<IccProfileInfo>& profiles, bool (*fits)(const IccProfileInfo&),
                     const std::string& current);
    COLORMATCHSETUP& m_cms;
};

class CColorMatchSetup {
public:
    CColorMatchSetup();
    ~CColorMatchSetup() = default;

    // 1 (OK) or 2 (cancel). Nothing chosen is stored or applied elsewhere.
    int DoModal(QWidget* parent = nullptr);
    BOOL IsICMEnabled() const { return (m_cms.dwFlags & CMS_DISABLEICM) == 0; }

    COLORMATCHSETUP m_cms;
    // Where the choosers look for profiles; the system's ICC folders unless a caller says otherwise.
    std::vector<std::string> m_folders;
    BOOL m_bApplyCallback = FALSE;   // never set: there is no apply callback
};
