// The capture settings dialog on an X server, driven from the keyboard: in
// the hot-key field Return keeps and Escape cancels, as anywhere in the
// dialog, and Escape (the fixed cancel key) never becomes the hot key.
#include <QKeySequenceEdit>
#include <QTest>
#include <QTimer>

#include "../controls/wait_for.h"
#include "../real_paint.h"
#include "platform/profile.h"
#include "platform/virtual_keys.h"
#include "view/dlg_capture.h"
#include "../scoped_profile.h"

using namespace realpaint;

namespace {

struct Keys {
    const char* sent[3];
    int result;   // of exec()
    int hotKey;   // the record's after the dialog
    int modifier;
};

} // namespace

TEST(CaptureSettingsOnScreen, ReturnAndEscapeCloseTheDialogFromTheHotKeyField)
{
    ASSERT_TRUE(SharedWindowManager().Running());
    MemoryProfile profile;
    const ScopedAppProfile useProfile(&profile);
    const Keys cases[] = {
        {{"Escape", nullptr, nullptr}, QDialog::Rejected, VK_F11, 0},
        {{"F9", "Return", nullptr}, QDialog::Accepted, VK_F1 + 8, 0},
        // Shift+Escape is refused; the key before it stays.
        {{"F8", "shift+Escape", "Return"}, QDialog::Accepted, VK_F1 + 7, 0},
    };
    for (const Keys& c : cases) {
        int hot = VK_F11, mod = 0, area = 2, w = 100, h = 100, back = 0;
        int saves = 0;
        CDlgCapture dlg({hot, mod, area, w, h, back}, [&] { ++saves; });
        bool sent = false;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* field = dlg.findChild<QKeySequenceEdit*>();
            if (sent || !dlg.isVisible() || !field || !QApplication::focusWidget()
                || !(field == QApplication::focusWidget() || field->isAncestorOf(QApplication::focusWidget())))
                return;
            sent = true;
            for (const char* k : c.sent)
                if (k)
                    Key(QString::fromLatin1(k));
        });
        driver.start(20);
        QTimer::singleShot(0, &dlg, [&] {
            dlg.activateWindow();
            if (auto* field = dlg.findChild<QKeySequenceEdit*>())
                field->setFocus();
        });
        // A ceiling, should the keys never arrive.
        QTimer::singleShot(30000, &dlg, [&] { dlg.done(-1); });
        const int result = dlg.exec();
        EXPECT_TRUE(sent) << c.sent[0];
        EXPECT_EQ(result, c.result) << c.sent[0];
        EXPECT_EQ(hot, c.hotKey) << c.sent[0];
        EXPECT_EQ(mod, c.modifier) << c.sent[0];
        EXPECT_EQ(saves, c.result == QDialog::Accepted ? 1 : 0) << c.sent[0];
    }
}
