#include "controls/window_keys_first.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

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

bool CWindowKeysFirst::eventFilter(QObject* watched, QEvent* event)
{
    // Ignored, the override lets the window's shortcut run.
    if (event->type() == QEvent::ShortcutOverride && WindowHasShortcut(m_window(), *static_cast<QKeyEvent*>(event))) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
