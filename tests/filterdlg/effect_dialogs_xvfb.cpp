// The effect dialogs from the real menus under an X server: with an image
// open every filter command of the menus is on; noise is applied from its
// dialog as one undo step; the user-defined filter and channel shift dialogs
// are shown and cancelled. Screenshots land in the temporary folder
// (PAINT_SHOTS overrides it).
#include <functional>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include "../app/menu_item.h"
#include "dialog_menu_xvfb.h"
#include "controls/image_slider.h"
#include "controls/num_edit.h"
#include "filterdlg/dlg_noise.h"
#include "filterdlg/dlg_texture_fill.h"
#include "filterdlg/dlg_unopened.h"
#include "filterdlg/filter_dialogs.h"
#include "filters/filter_commands.h"
#include "image/paint_image.h"
#include "panels/thumb_fill_wnd_qt.h"
#include "res/menus/command_ids.h"
#include "../test_paths.h"

namespace {



// Every command id of a menu and its submenus.
void CollectIds(QMenu* menu, std::vector<UINT>& ids)
{
    for (QAction* a : menu->actions()) {
        if (QMenu* sub = a->menu())
            CollectIds(sub, ids);
        else if (UINT id = CShellCommands::IdOf(a))
            ids.push_back(id);
    }
}

} // namespace

class EffectDialogMenu : public DialogMenuTest {};

TEST_F(EffectDialogMenu, EveryFilterCommandIsOnAndNoiseApplies)
{
    CPaintImage* image = OpenPatternImage(25);
    ASSERT_NE(image, nullptr);
    const Bitmap original = image->m_bmpDisplay;

    std::vector<UINT> ids;
    for (QAction* top : frame->menuBar()->actions())
        if (top->menu())
            CollectIds(top->menu(), ids);
    int filters = 0;
    for (UINT id : ids) {
        if (!filters::FindFilterCommand(id))
            continue;
        ++filters;
        QAction* item = MenuItem(*frame, id);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isEnabled()) << id << " " << item->text().toStdString();
    }
    EXPECT_GT(filters, 30);

    OnNextDialog([&](CDlgFilterPreview& dlg) {
        auto& noise = static_cast<CDlgNoise&>(dlg);
        SettleDialog(dlg);
        dlg.Edit(0)->selectAll();
        QTest::keyClicks(dlg.Edit(0), QStringLiteral("0.8"));
        QTest::mouseClick(noise.IndependentBox(), Qt::LeftButton);
        SettleDialog(dlg);
        dlg.grab().save(ShotPath("effect_noise.png"));
        QTest::keyClick(dlg.Edit(0), Qt::Key_Return); // Enter: OK
    });
    MenuItem(*frame, ID_FILTER_ADD_NOISE)->trigger();
    EXPECT_FALSE(image->m_bmpDisplay == original);
    EXPECT_EQ(image->GetHistoryCodes(), (std::vector<int>{2, 65}));
    EXPECT_EQ(profile->GetProfileInt("Noise", "Red", -1), 80);
    EXPECT_EQ(profile->GetProfileInt("Noise", "Flag", -1), 0);

    const Bitmap noisy = image->m_bmpDisplay;
    for (UINT id : {UINT(ID_FILTER_USER), UINT(ID_FILTER_CHANNEL_SHIFT), UINT(ID_FILTER_FIBERS)}) {
        OnNextDialog([&, id](CDlgFilterPreview& dlg) {
            SettleDialog(dlg);
            dlg.grab().save(ShotPath(("effect_" + std::to_string(id) + ".png").c_str()));
            dlg.reject();
        });
        MenuItem(*frame, id)->trigger();
    }
    EXPECT_TRUE(image->m_bmpDisplay == noisy);
    EXPECT_EQ(image->GetHistoryCodes(), (std::vector<int>{2, 65}));
}

// The dialogs no command opens, shown over a real document: texture fill
// applied with the program's own textures, oilify with its scale, bump map.
TEST_F(EffectDialogMenu, DialogsWithoutACommandShowTheImage)
{
    MakeFrame();
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    CPaintDoc* doc = NewBlankDocument(240, 180);
    ASSERT_NE(doc, nullptr);
    CPaintImage* image = doc->GetImage();
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 240; ++x)
            image->m_bmpDisplay.PutPixelColor(y, x, RGB(200 - x / 2, 120 + y / 3, 90 + x / 3));
    image->m_bmpBase.Copy(image->m_bmpDisplay);

    const QString textures = QFileInfo(QString::fromUtf8(testpaths::kPaintBinary)).dir().filePath(QStringLiteral("Textures"));
    CDlgTextureFill fill(nullptr, image, textures);
    fill.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fill));
    ASSERT_GT(fill.Grid()->GetCount(), 0);
    EXPECT_TRUE(fill.OnApply());
    SettleDialog(fill);
    fill.grab().save(ShotPath("effect_texture_fill.png"));
    fill.reject();

    CDlgOilify oilify(image);
    oilify.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&oilify));
    SettleDialog(oilify);
    oilify.grab().save(ShotPath("effect_oilify.png"));
    oilify.reject();

    CDlgBumpMap bump(image);
    bump.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bump));
    SettleDialog(bump);
    bump.grab().save(ShotPath("effect_bumpmap.png"));
    bump.reject();
}
