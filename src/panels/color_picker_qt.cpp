/*
 * Gets a colour from the installed hook if there is one, otherwise from a modal dialog that starts
 * on the caller's colour.
 */
#include "panels/color_picker_qt.h"

#include "panels/dlg_color_picker_qt.h"
#include "platform/message_sink.h"

namespace {
ColorPickerHook& Hook()
{
    static ColorPickerHook hook;
    return hook;
}
} // namespace

void SetColorPickerHook(ColorPickerHook hook) { Hook() = std::move(hook); }

bool PickColor(QWidget* parent, COLORREF& color)
{
    // An empty hook, which is the initial state, leads to the dialog.
    if (Hook())
        return Hook()(parent, color);
    CDlgColorPicker dlg(parent);
    dlg.m_nRed = GetRValue(color);
    dlg.m_nGreen = GetGValue(color);
    dlg.m_nBlue = GetBValue(color);
    if (dlg.DoModal() != IDOK)
        return false;
    color = dlg.m_crColor;
    return true;
}
