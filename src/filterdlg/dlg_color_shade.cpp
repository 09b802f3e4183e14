/*
 * Describes the colour shade dialog as two value rows and a wide layout with its own button
 * places; the base class does the rest.
 */
#include "filterdlg/dlg_color_shade.h"

#include "controls/num_edit.h"

namespace {

// QRect takes its last pixel inclusively, hence the - 1: R(178, 160, 238, 180) is 60 by 20.
QRect R(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); }

std::vector<ValueRow> ShadeRows()
{
    ValueRow azimuth = WideRow(0, 0, 10);
    azimuth.rcLabel = R(185, 28, 270, 43);
    azimuth.nUnit = NUMEDIT_UNIT_DEGREE;
    ValueRow elevation = WideRow(1, 1, 10);
    elevation.rcLabel = R(185, 78, 270, 93);
    return {azimuth, elevation};
}

PreviewLayout ShadeLayout()
{
    PreviewLayout layout = WideLayout();
    layout.rcOK = R(178, 160, 238, 180);
    layout.rcCancel = R(323, 160, 383, 180);
    return layout;
}

} // namespace

CDlgColorShade::CDlgColorShade(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(filters::ColorShadeDescriptor(), image, ShadeLayout(), ShadeRows(), parent)
{
    OnInitDialog();
}
