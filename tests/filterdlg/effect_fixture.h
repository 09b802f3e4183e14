// A 400 x 300 noisy image, a memory profile and a filter call that records
// every render (values in parameter order) for the effect dialog tests, and
// the mouse events the dialog tests send.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "filterdlg/dlg_filter_preview.h"
#include "image/paint_image.h"
#include "platform/profile.h"
#include "../test_bitmaps.h"
#include "../scoped_profile.h"

// A mouse event of the left button at pt of w, with the buttons then held.
inline void SendMouse(QWidget* w, QEvent::Type type, QPoint pt, Qt::MouseButtons buttons)
{
    QMouseEvent ev(type, QPointF(pt), w->mapToGlobal(QPointF(pt)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &ev);
}

struct EffectRender {
    int x, y, w, h;
    std::vector<double> values;
    BOOL apply;
};

class EffectDialogTest : public ::testing::Test {
protected:
    void SetUp() override { LoadImage(400, 300); }

    void LoadImage(int w, int h)
    {
        image.m_bmpDisplay.Create(w, h, 24);
        test_bitmaps::FillNoise(image.m_bmpDisplay, imageSeed);
        image.m_bmpBase.Copy(image.m_bmpDisplay);
        image.m_nWidth = w;
        image.m_nHeight = h;
        image.ResetMask();
    }

    // Records the renders of dlg instead of filtering.
    template <class Dlg> Dlg* Record(Dlg* dlg)
    {
        const std::size_t n = dlg->Descriptor().params.size();
        dlg->SetFilterCall([this, n](CPaintImage&, Bitmap*, Bitmap*, int x, int y, int w, int h, const double* v,
                                     BOOL apply) {
            std::lock_guard<std::mutex> lock(mutex);
            renders.push_back({x, y, w, h, std::vector<double>(v, v + n), apply});
        });
        return dlg;
    }

    EffectRender LastRender()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return renders.empty() ? EffectRender{} : renders.back();
    }
    int RenderCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<int>(renders.size());
    }
    // Lets the pending render run and waits for it.
    static void Settle(CDlgFilterPreview& dlg)
    {
        if (dlg.IsRefreshPending())
            dlg.OnTimer();
        dlg.WaitForRender();
    }

    unsigned imageSeed = 7;
    MemoryProfile profile;
    ScopedAppProfile useProfile{&profile};
    CPaintImage image;
    std::mutex mutex;
    std::vector<EffectRender> renders;
};
