#include "filterdlg/dlg_motion_blur.h"

#include "controls/num_edit.h"
#include "res/menus/command_ids.h"

namespace {

QRect R(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); }

std::vector<ValueRow> MotionBlurRows()
{
    // The angle field carries " °"; its text is read without it, so a
    // refused keystroke that writes "45 °" back keeps the angle at 45.
    ValueRow angle = WideRow(0, 0, 10, QStringLiteral("deg."));
    angle.nUnit = NUMEDIT_UNIT_DEGREE;
    angle.rcSlider = R(175, 45, 386, 60);
    ValueRow length = WideRow(1, 1, 10, QStringLiteral("pixels"));
    length.rcSlider = R(175, 95, 386, 110);
    return {angle, length};
}

PreviewLayout MotionBlurLayout() { return {QSize(394, 189), R(178, 160, 238, 180), R(323, 160, 383, 180)}; }

} // namespace

CDlgMotionBlur::CDlgMotionBlur(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_FILTER_MOTION_BLUR, image, MotionBlurLayout(), MotionBlurRows(), parent)
{
    OnInitDialog();
}
