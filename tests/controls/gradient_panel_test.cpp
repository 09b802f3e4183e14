// The gradient panel's custom gradient: the first gradient of its file, or a
// built-in one that follows the paint colours when the file is missing.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "controls/gradient_option_panel.h"
#include "image/global_colors.h"
#include "image/paint_image.h"
#include "models/gradient_file.h"
#include "tools/gradient_fill.h"

TEST(GradientPanel, CustomGradientFromTheFileOrBuiltIn)
{
    ScopedAppState state;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        // No "Gradients" folder: usable, never null, following the colours.
        CDlgGradientOpt panel(dir.path());
        ASSERT_NE(panel.m_pGradient, nullptr);
        state->crForeground = RGB(0, 255, 0);
        state->crBackground = RGB(0, 0, 0);
        double r, g, b, a;
        CurrentCustomGradient()->ColorAt(0.0, &r, &g, &b, &a);
        EXPECT_EQ(g, 1.0);
        panel.GetSegmentColor(1.0, &r, &g, &b, &a);
        EXPECT_EQ(g, 0.0);
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Gradients")));
    auto first = Gradient::MakeTwoColor(RGB(255, 0, 0), RGB(255, 255, 0), "first");
    ASSERT_TRUE(WriteGradientFile(dir.filePath(QStringLiteral("Gradients/aa.gdt")).toStdString(),
                                  {first, Gradient::MakeDefault("second")}));
    {
        CDlgGradientOpt panel(dir.path());
        ASSERT_NE(panel.m_pGradient, nullptr);
        EXPECT_EQ(panel.m_pGradient->name, "first");
        double r, g, b, a;
        CurrentCustomGradient()->ColorAt(1.0, &r, &g, &b, &a);
        EXPECT_EQ(r, 1.0);
        EXPECT_EQ(g, 1.0);
        // An unreadable file keeps the gradient the panel has.
        panel.ReadGradientFile(dir.filePath(QStringLiteral("missing.gdt")));
        EXPECT_EQ(panel.m_pGradient->name, "first");
    }
}
