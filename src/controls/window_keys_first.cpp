#include "controls/window_keys_first.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

#include "platform/command_router_qt.h"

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

bool CWindowKeysFirst::FieldEditingKey(const QObject* widget, const QKeyEvent& key)
{
    return EditsText(qobject_cast<const QWidget*>(widget)) && TextKey(key.keyCombination());
}

bool CWindowKeysFirst::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    const auto& key = *static_cast<QKeyEvent*>(event);
    // Accepted, the override sends the key to the field as a key press: a
    // key the widget itself takes (a grid's arrows, a field's undo), or one
    // a text field edits with.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (WidgetTakes(widget, key.keyCombination()) || FieldEditingKey(watched, key)) {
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
