#include "controls/window_keys_first.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <iterator>

CWindowKeysFirst::CWindowKeysFirst(QObject* parent, std::function<const QWidget*()> window)
    : QObject(parent), m_window(std::move(window))
{
}

void CWindowKeysFirst::WatchAll(const QWidget* root)
{
    // Installing twice keeps one filter.
    for (QWidget* w : root->findChildren<QWidget*>())
        w->installEventFilter(this);
}

bool CWindowKeysFirst::WindowHasShortcut(const QWidget* window, const QKeyEvent& key)
{
    if (!window)
        return false;
    const QKeySequence pressed(key.keyCombination());
    for (const QAction* a : window->actions())
        if (a->isEnabled())
            for (const QKeySequence& s : a->shortcuts())
                if (s.matches(pressed) == QKeySequence::ExactMatch)
                    return true;
    return false;
}

namespace {

bool TakesText(const QObject* widget)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return !edit->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return !spin->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return false;
}

} // namespace

bool CWindowKeysFirst::FieldEditingKey(const QObject* widget, const QKeyEvent& key)
{
    if (!TakesText(widget))
        return false;
    constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier, kCtrl = Qt::ControlModifier,
                                    kBoth = Qt::ShiftModifier | Qt::ControlModifier;
    // Caret moves (Shift selects, Ctrl goes by words), deletions, the
    // clipboard keys in both their forms, and select-all.
    struct EditKey {
        int key;
        Qt::KeyboardModifiers mods;
    };
    static const EditKey keys[] = {
        {Qt::Key_Left, {}},       {Qt::Key_Left, kShift},   {Qt::Key_Left, kCtrl},       {Qt::Key_Left, kBoth},
        {Qt::Key_Right, {}},      {Qt::Key_Right, kShift},  {Qt::Key_Right, kCtrl},      {Qt::Key_Right, kBoth},
        {Qt::Key_Home, {}},       {Qt::Key_Home, kShift},   {Qt::Key_End, {}},           {Qt::Key_End, kShift},
        {Qt::Key_Up, {}},         {Qt::Key_Up, kShift},     {Qt::Key_Down, {}},          {Qt::Key_Down, kShift},
        {Qt::Key_Delete, {}},     {Qt::Key_Delete, kCtrl},  {Qt::Key_Delete, kShift},    {Qt::Key_Backspace, {}},
        {Qt::Key_Backspace, kShift}, {Qt::Key_Backspace, kCtrl}, {Qt::Key_Insert, kCtrl}, {Qt::Key_Insert, kShift},
        {Qt::Key_A, kCtrl},       {Qt::Key_C, kCtrl},       {Qt::Key_X, kCtrl},          {Qt::Key_V, kCtrl},
    };
    const Qt::KeyboardModifiers mods = key.modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    return std::any_of(std::begin(keys), std::end(keys),
                       [&](const EditKey& k) { return k.key == key.key() && k.mods == mods; });
}

bool CWindowKeysFirst::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    const auto& key = *static_cast<QKeyEvent*>(event);
    // Accepted, the override sends the key to the field as a key press.
    if (FieldEditingKey(watched, key)) {
        event->accept();
        return true;
    }
    // Ignored, the override lets the window's shortcut run.
    if (WindowHasShortcut(m_window(), key)) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
