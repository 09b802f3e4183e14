// The colour-management set-up dialog: the switch, the profile choosers and
// what OK and Cancel leave in the record.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include "../shot_path.h"
#include <lcms2.h>

#include <functional>

#include "next_dialog.h"
#include "app/color_match_setup.h"
#include "platform/message_sink.h"

namespace {

// Exercises the colour-matching dialog against profiles written to a temporary folder. Where a
// test goes through DoModal, the user's actions are queued with OnDialog first, because DoModal
// does not return until the dialog closes; the flags and profile path in the record are then
// compared with what was chosen. The other tests build the dialog straight over a COLORMATCHSETUP,
// to look into its choosers or to press OK without a modal loop.
void OnDialog(std::function<void(CDlgColorMatch&)> act) { OnNextDialog<CDlgColorMatch>(std::move(act)); }

void Press(QDialog& dlg, const char* name) { dlg.findChild<QPushButton*>(name)->click(); }

QStringList Entries(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// One good sRGB profile and one damaged file named like a profile.
struct Fixture {
    // Declared first because members are initialised in declaration order and both paths come from
    // it. Its destructor deletes the folder with the files in it.
    QTemporaryDir dir;
    QString good = dir.filePath("display.icc");
    QString bad = dir.filePath("broken.icc");
    Fixture()
    {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsSaveProfileToFile(srgb, good.toLocal8Bit().constData());
        cmsCloseProfile(srgb);
        QFile f(bad);
        f.open(QIODevice::WriteOnly);
        // This makes 160 bytes, longer than the 128-byte ICC header, with the signature acsp at
        // offset 36 where a real profile has it. The other fields are the same letters, so only a
        // check of more than name and signature turns the file down.
        f.write(QByteArray("acsp", 4).repeated(40));
    }
};

} // namespace

TEST(ColorManagement, CancelKeepsTheRecord)
{
    Fixture fx;
    CColorMatchSetup setup;
    setup.m_folders = {fx.dir.path().toStdString()};
    setup.m_cms.dwFlags = CMS_USEHOOK | CMS_DISABLEICM;
    OnDialog([](CDlgColorMatch& dlg) {
        EXPECT_FALSE(dlg.m_pEnable->isChecked());
        dlg.m_pEnable->setChecked(true);
        dlg.m_pMonitor->setCurrentIndex(1);
        Press(dlg, "cancel");
    });
    EXPECT_EQ(setup.DoModal(), 2);
    // The action ticked the switch and chose a profile, so unchanged flags show that the widgets'
    // state does not reach the record on Cancel.
    EXPECT_EQ(setup.m_cms.dwFlags, CMS_USEHOOK | CMS_DISABLEICM);
    EXPECT_FALSE(setup.IsICMEnabled());
    EXPECT_TRUE(setup.m_cms.monitorProfile.empty());
}

TEST(ColorManagement, OkWithTheSwitchOffDisablesAndOnEnables)
{
    Fixture fx;
    CColorMatchSetup setup;
    setup.m_folders = {fx.dir.path().toStdString()};
    EXPECT_TRUE(setup.IsICMEnabled());
    OnDialog([](CDlgColorMatch& dlg) {
        EXPECT_TRUE(dlg.m_pEnable->isChecked());
        dlg.m_pEnable->setChecked(false);
        // Profiles do not matter while matching is off.
        EXPECT_FALSE(dlg.m_pMonitor->isEnabled());
        Press(dlg, "ok");
    });
    EXPECT_EQ(setup.DoModal(), 1);
    EXPECT_FALSE(setup.IsICMEnabled());
    EXPECT_TRUE(setup.m_cms.dwFlags & CMS_USEHOOK);

    OnDialog([&](CDlgColorMatch& dlg) {
        dlg.m_pEnable->setChecked(true);
        // Looked up by path; findData gives -1 when the profile is not listed, and the path check
        // below would then fail.
        dlg.m_pMonitor->setCurrentIndex(dlg.m_pMonitor->findData(fx.good));
        Press(dlg, "ok");
    });
    EXPECT_EQ(setup.DoModal(), 1);
    EXPECT_TRUE(setup.IsICMEnabled());
    EXPECT_EQ(QString::fromStdString(setup.m_cms.monitorProfile), fx.good);
}

TEST(ColorManagement, ChoosersListOnlyUsableProfiles)
{
    Fixture fx;
    COLORMATCHSETUP cms;
    CDlgColorMatch dlg(cms, ListIccProfiles({fx.dir.path().toStdString()}));
    ASSERT_EQ(dlg.m_pMonitor->count(), 2);
    EXPECT_EQ(dlg.m_pMonitor->itemText(0), "시스템 기본값");
    EXPECT_EQ(dlg.m_pMonitor->itemData(1).toString(), fx.good);
    EXPECT_TRUE(dlg.m_pMonitor->itemText(1).contains("sRGB"));
    EXPECT_EQ(Entries(dlg.m_pTarget), Entries(dlg.m_pMonitor));
    // An sRGB display profile is no printer profile.
    EXPECT_EQ(dlg.m_pPrinter->count(), 1);
    dlg.resize(dlg.sizeHint());
    dlg.grab().save(ShotPath(QStringLiteral("color_management.png")));
}

// A profile damaged after it was listed is named in a message and the dialog stays open.
TEST(ColorManagement, DamagedChoiceIsRefused)
{
    Fixture fx;
    RecordingMessageSink sink;
    ScopedMessageSink use(&sink);
    COLORMATCHSETUP cms;
    CDlgColorMatch dlg(cms, ListIccProfiles({fx.dir.path().toStdString()}));
    dlg.m_pMonitor->setCurrentIndex(1);
    // QFile::copy does not overwrite, so the good file has to be removed first.
    QFile::remove(fx.good);
    QFile::copy(fx.bad, fx.good);
    dlg.show();
    Press(dlg, "ok");
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_NE(sink.entries[0].text.find("display.icc"), std::string::npos);
    EXPECT_NE(sink.entries[0].text.find("손상"), std::string::npos);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(cms.monitorProfile.empty());
}
