// What the filter dialogs' real-window tests share: a shown main frame with a
// 300 x 200 patterned image, a hook on the next modal dialog, and where the
// screenshots go (ShotPath).
#pragma once

#include <functional>

#include <QDir>
#include <QTest>
#include <QTimer>

#include "../app/next_dialog.h"
#include "../app/shell_fixture.h"
#include "../real_paint.h"
#include "filterdlg/dlg_filter_preview.h"
#include "image/paint_image.h"

using realpaint::ShotPath;

// Runs body on the next modal filter dialog once it is on screen.
inline void OnNextDialog(std::function<void(CDlgFilterPreview&)> body)
{
    OnNextDialog<CDlgFilterPreview>(std::move(body));
}

// Waits until the dialog is on screen and its preview shows the latest values.
inline void SettleDialog(CDlgFilterPreview& dlg)
{
    QTest::qWaitForWindowExposed(&dlg);
    QCoreApplication::processEvents(); // queued slider notifications
    QTest::qWaitFor([&] { return !dlg.IsRefreshPending(); }, 10000);
    dlg.WaitForRender();
}

class DialogMenuTest : public ShellTest {
protected:
    // A shown frame with a new 300 x 200 image of ramps and a checker of
    // `square` pixels, its history started; nullptr when that fails.
    CPaintImage* OpenPatternImage(int square = 20)
    {
        MakeFrame();
        frame->resize(900, 700);
        frame->show();
        if (!QTest::qWaitForWindowExposed(frame))
            return nullptr;
        CPaintDoc* doc = NewBlankDocument(300, 200);
        if (!doc)
            return nullptr;
        CPaintImage* image = doc->GetImage();
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                image->m_bmpDisplay.PutPixelColor(
                    y, x, RGB(x * 255 / 300, y * 255 / 200, (x / square + y / square) % 2 * 200));
        image->m_bmpBase.Copy(image->m_bmpDisplay);
        image->StartHistory(2);
        return image;
    }
};
