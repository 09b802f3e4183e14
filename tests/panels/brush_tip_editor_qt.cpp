// The brush tip editor's texts: mnemonics, not literal "&"s, labels clear
// of the sliders, and the fields' formats.
#include <QLabel>

#include <gtest/gtest.h>

#include "../text_fit.h"
#include "controls/image_slider.h"
#include "controls/num_edit.h"
#include "panels/dlg_brush_tip_qt.h"

TEST(BrushTipEditorTexts, LabelsFitBesideTheirSlidersAndNameTheirFields)
{
    CDlgBrushTip dlg;
    dlg.show();
    // Both helpers return the offending texts, so an empty string means success and the streamed
    // message names the culprits.
    EXPECT_EQ(textfit::Misfits(&dlg), QString()) << textfit::Misfits(&dlg).toStdString();
    EXPECT_EQ(textfit::Outside(&dlg), QString()) << textfit::Outside(&dlg).toStdString();
    // The label's object name is its control number as text, which is how findChild gets at it.
    const struct {
        const char* label;
        UINT slider, field;
    } rows[] = {{"20275", CDlgBrushTip::IDC_SIZE, CDlgBrushTip::IDC_SIZE_EDIT},
                {"20276", CDlgBrushTip::IDC_HARDNESS, CDlgBrushTip::IDC_HARDNESS_EDIT},
                {"20277", CDlgBrushTip::IDC_ANGLE, CDlgBrushTip::IDC_ANGLE_EDIT},
                {"20278", CDlgBrushTip::IDC_ROUNDNESS, CDlgBrushTip::IDC_ROUNDNESS_EDIT}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        auto* label = dlg.findChild<QLabel*>(QString::fromLatin1(r.label));
        ASSERT_NE(label, nullptr);
        // The buddy is the widget that receives the focus when the label's mnemonic is pressed, so
        // each label must point at its own field.
        EXPECT_EQ(label->buddy(), dlg.Field(r.field));
        // The colon is not under the slider.
        EXPECT_LE(label->geometry().right(), dlg.Slider(r.slider)->geometry().left());
    }
}

TEST(BrushTipEditorTexts, HardnessIsFiveWideWithItsPercentSign)
{
    CDlgBrushTip dlg;
    // The number is padded to five characters, then a space and the sign: three spaces and 20, or
    // two spaces and 100.
    EXPECT_EQ(dlg.Field(CDlgBrushTip::IDC_HARDNESS_EDIT)->text(), QStringLiteral("   20 %"));
    emit dlg.Slider(CDlgBrushTip::IDC_HARDNESS)->scrolled(5, 100);
    EXPECT_EQ(dlg.Field(CDlgBrushTip::IDC_HARDNESS_EDIT)->text(), QStringLiteral("  100 %"));
    EXPECT_EQ(dlg.m_nHardness, 100);
}
