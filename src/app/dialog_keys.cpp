/*
 * Catches Return and Enter at application level, before the widget sees them, and turns them into
 * a click of the focused push button in a dialog; other keys and places go on to Qt's own
 * handling.
 */
#include "app/dialog_keys.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

namespace {

class DialogReturnKey : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keypad Enter carries KeypadModifier, so that flag is masked out; Ctrl+Return still
        // passes through.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // A button without the auto-default flag ignores Return, and the
        // dialog then presses its default: Cancel with the focus would apply.
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || !button->hasFocus() || !button->isVisible() || !qobject_cast<QDialog*>(button->window()))
            return false;
        if (button->isEnabled())
            button->click();
        // Consumed for a disabled button too, or the dialog would press its default.
        return true;
    }
};

} // namespace

void InstallDialogReturnKey(QCoreApplication& app)
{
    static const char* const kInstalled = "paintDialogReturnKey";
    if (app.property(kInstalled).toBool())
        return;
    app.setProperty(kInstalled, true);
    app.installEventFilter(new DialogReturnKey(&app));
}
