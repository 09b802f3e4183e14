#include "app/color_match_setup.h"

#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/dialog_buttons.h"
#include "platform/message_sink.h"
#include "platform/user_file_reads_qt.h"

namespace {

bool FitsMonitor(const IccProfileInfo& p)
{
    return (p.deviceClass == kIccClassDisplay || p.deviceClass == kIccClassColorSpace)
        && p.colorSpace == 0x52474220;   // 'RGB '
}
bool FitsPrinter(const IccProfileInfo& p) { return p.deviceClass == kIccClassOutput; }
bool FitsTarget(const IccProfileInfo& p)
{
    return p.deviceClass == kIccClassDisplay || p.deviceClass == kIccClassOutput
        || p.deviceClass == kIccClassInput || p.deviceClass == kIccClassColorSpace;
}

std::string ChosenPath(const QComboBox* box) { return box->currentData().toString().toStdString(); }

} // namespace

CDlgColorMatch::CDlgColorMatch(COLORMATCHSETUP& cms, const std::vector<IccProfileInfo>& profiles, QWidget* parent)
    : QDialog(parent), m_cms(cms)
{
    setWindowTitle(QStringLiteral("색상 관리"));
    auto* layout = new QVBoxLayout(this);
    // A fixed frame: a resizable one gets the window manager's resize handle.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_pEnable = new QCheckBox(QStringLiteral("색상 관리 사용(&E)"), this);
    m_pEnable->setObjectName(QStringLiteral("enable"));
    m_pEnable->setChecked((cms.dwFlags & CMS_DISABLEICM) == 0);
    layout->addWidget(m_pEnable);

    auto* group = new QGroupBox(QStringLiteral("색상 프로필"), this);
    auto* form = new QFormLayout(group);
    m_pMonitor = new QComboBox(group);
    m_pMonitor->setObjectName(QStringLiteral("monitor"));
    m_pPrinter = new QComboBox(group);
    m_pPrinter->setObjectName(QStringLiteral("printer"));
    m_pTarget = new QComboBox(group);
    m_pTarget->setObjectName(QStringLiteral("target"));
    FillChooser(m_pMonitor, profiles, FitsMonitor, cms.monitorProfile);
    FillChooser(m_pPrinter, profiles, FitsPrinter, cms.printerProfile);
    FillChooser(m_pTarget, profiles, FitsTarget, cms.targetProfile);
    form->addRow(QStringLiteral("모니터 프로필(&M):"), m_pMonitor);
    form->addRow(QStringLiteral("프린터 프로필(&P):"), m_pPrinter);
    form->addRow(QStringLiteral("대상 장치 프로필(&T):"), m_pTarget);
    layout->addWidget(group);

    AddOkCancelRow(this, layout, QStringLiteral("확인"));

    // With matching off the profiles do not matter, as in the system's own dialog.
    auto follow = [group](bool on) { group->setEnabled(on); };
    connect(m_pEnable, &QCheckBox::toggled, this, follow);
    follow(m_pEnable->isChecked());
}

void CDlgColorMatch::FillChooser(QComboBox* box, const std::vector<IccProfileInfo>& profiles,
                                 bool (*fits)(const IccProfileInfo&), const std::string& current)
{
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(26);
    box->addItem(QStringLiteral("시스템 기본값"), QString());
    for (const IccProfileInfo& p : profiles) {
        if (!fits(p))
            continue;
        box->addItem(QString::fromStdString(p.description), QString::fromStdString(p.path));
        box->setItemData(box->count() - 1, QDir::toNativeSeparators(QString::fromStdString(p.path)), Qt::ToolTipRole);
    }
    const int at = box->findData(QString::fromStdString(current));
    box->setCurrentIndex(at >= 0 ? at : 0);
}

void CDlgColorMatch::accept()
{
    const bool enabled = m_pEnable->isChecked();
    const std::string monitor = ChosenPath(m_pMonitor);
    const std::string printer = ChosenPath(m_pPrinter);
    const std::string target = ChosenPath(m_pTarget);
    if (enabled) {
        // A file may have changed since it was listed: check each again, and
        // that the working colours reach the monitor, the printer, and the
        // target's colours the monitor.
        std::string error;
        const bool ok = CheckIccTransform({}, monitor, &error) && CheckIccTransform({}, printer, &error)
            && (target.empty() || CheckIccTransform(target, monitor, &error));
        if (!ok) {
            AfxMessageBox(error + "\n다른 프로필을 선택하십시오.", MB_OK | MB_ICONWARNING);
            return;
        }
    }
    m_cms.dwFlags = enabled ? (m_cms.dwFlags & ~CMS_DISABLEICM) : (m_cms.dwFlags | CMS_DISABLEICM);
    m_cms.monitorProfile = monitor;
    m_cms.printerProfile = printer;
    m_cms.targetProfile = target;
    QDialog::accept();
}

CColorMatchSetup::CColorMatchSetup() : m_folders(SystemIccFolders()) {}

int CColorMatchSetup::DoModal(QWidget* parent)
{
    // The profile folders include the user's own: listed on a file worker,
    // as every read of the user's files is. Given up (or no worker), the
    // dialog does not open.
    auto profiles = std::make_shared<std::vector<IccProfileInfo>>();
    if (!ReadUserFile([profiles, folders = m_folders] { *profiles = ListIccProfiles(folders); }))
        return IDCANCEL;
    CDlgColorMatch dlg(m_cms, std::move(*profiles), parent);
    if (dlg.exec() != QDialog::Accepted)
        return IDCANCEL;
    // So that the record can be shown again as it was set up.
    m_cms.dwFlags |= CMS_USEHOOK;
    if (m_bApplyCallback)
        m_cms.dwFlags |= CMS_USEAPPLYCALLBACK;
    return IDOK;
}
