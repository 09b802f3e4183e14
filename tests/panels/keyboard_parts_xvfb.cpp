// Parts of the panels and the gradient editor that are painted, not made of
// widgets, reached and used by keys alone through the X server under a
// window manager: the brush library page's curve and texture pictures open
// what a click on them opens, and the gradient editor's boundaries move at
// the first arrow after one Tab.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

#include "../controls/wait_for.h"
#include "../real_paint.h"
#include "../test_paths.h"
#include "controls/key_area.h"
#include "controls/popup.h"
#include "models/brush_library.h"
#include "models/gradient_edit_model.h"
#include "panels/brush_bar_qt.h"
#include "panels/dlg_brush_curve_qt.h"
#include "panels/dlg_brush_library_qt.h"
#include "panels/gradient_editor_qt.h"
#include "panels/thumb_fill_wnd_qt.h"

namespace keyboard_parts {

using namespace realpaint;

// Tab, typed through the X server, until target has the focus: false when a
// round of the window's widgets never reaches it.
bool TabTo(QWidget* target)
{
    const int stops = int(target->window()->findChildren<QWidget*>().size()) + 1;
    for (int i = 0; i < stops && !target->hasFocus(); ++i) {
        QWidget* before = QApplication::focusWidget();
        Key(QStringLiteral("Tab"));
        WaitUntil([&] { return QApplication::focusWidget() != before; }, 5000);
    }
    return target->hasFocus();
}

// The part of the screen a painted part's frame lies over.
QImage PartOnScreen(QWidget* part, const std::function<bool(const QImage&)>& ready = nullptr)
{
    const QRect place = part->geometry().translated(part->parentWidget()->mapTo(part->window(), QPoint()));
    return GrabUntil(part->window(), [&](const QImage& shot) { return !ready || ready(shot.copy(place)); })
        .copy(place);
}

// Activates a top-level window of this program through the window manager.
bool ActivateWindow(QWidget& w)
{
    Xdo({"windowactivate", "--sync", QString::number(w.winId())});
    return WaitUntil([&] { return w.isActiveWindow(); });
}

class KeyboardParts : public WindowManagerTest {
protected:
    void TearDown() override
    {
        if (auto* popup = qobject_cast<CPopup*>(QApplication::activePopupWidget()))
            popup->Close(true, false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    const QDir build{QString::fromUtf8(testpaths::kBuildDir)};
};

// Tab reaches each picture, its frame shows the focus, and Enter or Space
// opens its dialog (the curve editor, found among the program's windows and
// active) or its pop-up (the texture picker); Escape closes either.
TEST_F(KeyboardParts, TheBrushLibrarysPicturesOpenByKeys)
{
    BrushLibrary library;
    CBrushBar bar(library, nullptr);
    bar.StartUp(build.filePath(QStringLiteral("Brushes")), build.filePath(QStringLiteral("BrushTexture")));
    bar.ShowLibraryPage(true);
    bar.resize(200, 260);
    ASSERT_TRUE(ShowTopLevel(bar, {100, 100}));
    ASSERT_TRUE(ActivateWindow(bar));
    CDlgBrushLibrary* page = bar.m_pLibrary;
    ASSERT_FALSE(library.m_listTips.empty());

    struct Part {
        const char* name;
        CKeyArea* area;
        // What the key opened, once it is up; closed by Escape.
        std::function<QWidget*()> opened;
    };
    const auto curveEditor = []() -> QWidget* {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (dynamic_cast<CDlgBrushCurve*>(top) && top->isVisible() && top->isActiveWindow())
                return top;
        return nullptr;
    };
    const auto texturePicker = [page]() -> QWidget* {
        auto* popup = qobject_cast<CPopup*>(QApplication::activePopupWidget());
        return popup && popup->Content() == page->TexturePicker() ? popup : nullptr;
    };
    // The key frame over a picture, found by where it lies.
    const auto over = [page](const QRect& picture) -> CKeyArea* {
        for (CKeyArea* area : page->findChildren<CKeyArea*>())
            if (area->geometry().contains(picture))
                return area;
        return nullptr;
    };
    const Part parts[] = {{"curve", over(CDlgBrushLibrary::kCurveThumb), curveEditor},
                          {"texture", over(CDlgBrushLibrary::kTexturePreview), texturePicker}};
    for (const Part& part : parts) {
        ASSERT_NE(part.area, nullptr) << part.name;
        const QImage unfocused = PartOnScreen(part.area);
        for (const char* key : {"Return", "space"}) {
            SCOPED_TRACE(std::string(part.name) + " " + key);
            ASSERT_TRUE(TabTo(part.area)) << "Tab never reaches it";
            const auto framed = [&](const QImage& shown) { return shown != unfocused; };
            EXPECT_TRUE(framed(PartOnScreen(part.area, framed))) << "no focus frame";
            EXPECT_FALSE(part.area->accessibleName().isEmpty());
            // The curve editor runs modally inside the key's handler: it is
            // met and closed from the loop it runs.
            bool up = false, gone = false;
            QTimer meet;
            QObject::connect(&meet, &QTimer::timeout, [&] {
                if (up)
                    return;
                if (QPointer<QWidget> w = part.opened()) {
                    up = true;
                    Key(QStringLiteral("Escape"));
                    gone = WaitUntil([&] { return !w || !w->isVisible(); }, 20000);
                }
            });
            meet.start(20);
            Key(QString::fromLatin1(key));
            EXPECT_TRUE(WaitUntil([&] { return up; }, 20000)) << "nothing opened";
            EXPECT_TRUE(gone) << "Escape left it open";
            meet.stop();
            EXPECT_TRUE(WaitUntil([&] { return part.opened() == nullptr && bar.isActiveWindow(); }, 20000));
        }
    }
}

// One Tab from the widget before the boundaries, then Shift+Right: a boundary
// moves (the strip shows it), without Ctrl+Tab first.
TEST_F(KeyboardParts, TheGradientEditorsBoundariesMoveAfterOneTab)
{
    CDlgGradientEditor editor;
    editor.m_strPath = build.filePath(QStringLiteral("Gradients/aa.gdt"));
    ASSERT_TRUE(ShowTopLevel(editor, {40, 40}));
    ASSERT_TRUE(ActivateWindow(editor));
    ASSERT_GT(editor.Model().CurrentPtr()->Count(), 1) << "a gradient with an inner boundary";
    CKeyArea* stops = editor.findChild<CKeyArea*>();
    ASSERT_NE(stops, nullptr);
    // The focus on the last widget before the boundaries that takes it.
    QWidget* before = stops->previousInFocusChain();
    while (before != stops
           && !(before->isVisible() && before->isEnabled() && (before->focusPolicy() & Qt::TabFocus)))
        before = before->previousInFocusChain();
    ASSERT_NE(before, stops);
    before->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(WaitUntil([&] { return before->hasFocus(); }, 10000));

    Key(QStringLiteral("Tab"));
    ASSERT_TRUE(WaitUntil([&] { return stops->hasFocus(); }, 10000)) << "one Tab does not reach the boundaries";
    const QImage strip = editor.Strip();
    Key(QStringLiteral("shift+Right"));
    EXPECT_TRUE(WaitUntil([&] { return editor.Strip() != strip; }, 10000)) << "Shift+Right moved no boundary";
    editor.reject();
}

} // namespace keyboard_parts
