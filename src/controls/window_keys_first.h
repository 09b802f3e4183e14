// The main window's shortcut keys while a field of a panel has the keyboard
// focus: an edit claims Delete, Ctrl+Z and the like for itself, so the
// window's accelerators would never see them. Watched widgets give up every
// key that one of the window's actions has as its shortcut, except the keys
// the widget takes for itself (its shortcut override accepted: a field's
// undo keys, a grid's arrows) and those a focused text field edits its text
// with (Delete, Ctrl+A/C/X/V, the arrows, ...): those stay with the widget.
#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

class CWindowKeysFirst : public QObject {
public:
    // window: the window whose actions' shortcuts go first.
    CWindowKeysFirst(QObject* parent, std::function<const QWidget*()> window);

    // Watches root's widgets, also those made since the last call.
    void WatchAll(const QWidget* root);

    // Whether one of the window's enabled actions has the key as its shortcut.
    static bool WindowHasShortcut(const QWidget* window, const QKeyEvent& key);
    // Whether the widget is a text field that takes text and the key is one
    // it edits its text or moves its caret with.
    static bool FieldEditingKey(const QObject* widget, const QKeyEvent& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<const QWidget*()> m_window;
};
