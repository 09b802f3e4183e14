/*
 * Lays out six offset fields with their sliders, two for each channel, and leaves their handling
 * to the base dialog.
 */
#include "filterdlg/dlg_rgb_shift.h"

#include "res/menus/command_ids.h"

namespace {

// QRect's two-point constructor includes the bottom right point, hence the - 1: R(260, 10, 310,
// 28) is 50 wide and 18 high.
QRect R(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); }

std::vector<ValueRow> RGBShiftRows()
{
    // Three channel groups 70 pixels apart: the two fields side by side above
    // a horizontal and a vertical slider row.
    std::vector<ValueRow> rows;
    for (int channel = 0; channel < 3; ++channel) {
        const int y = 70 * channel;
        ValueRow x;
        // The values lie in pairs, horizontal then vertical: channel 1 uses values 2 and 3.
        x.nParam = 2 * channel;
        x.rcLabel = R(175, 25 + y, 238, 40 + y);
        x.rcEdit = R(260, 10 + y, 310, 28 + y);
        x.rcSlider = R(240, 30 + y, 389, 50 + y);
        ValueRow v;
        v.nParam = 2 * channel + 1;
        v.rcLabel = R(175, 50 + y, 238, 65 + y);
        v.rcEdit = R(320, 10 + y, 370, 28 + y);
        v.rcSlider = R(240, 55 + y, 389, 75 + y);
        rows.push_back(x);
        rows.push_back(v);
    }
    return rows;
}

} // namespace

CDlgRGBShift::CDlgRGBShift(CPaintImage* image, QWidget* parent)
    : CDlgFilterPreview(ID_FILTER_CHANNEL_SHIFT, image, {QSize(394, 254), R(185, 225, 245, 245), R(323, 225, 383, 245)},
                        RGBShiftRows(), parent)
{
    OnInitDialog();
}
