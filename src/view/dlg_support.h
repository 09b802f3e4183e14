// Small pieces the image dialogs share: dialog-unit geometry, the standard
// field validation messages and reading typed numbers the way the dialogs'
// data exchange does.
#pragma once

#include <string>

#include <QRect>
#include <QString>

#include "platform/wintypes.h"

class QDialog;
class QLabel;
class QLineEdit;
class QWidget;

namespace dlg {

// Dialog units of an 8-point dialog font to pixels.
QRect Dlu(int x, int y, int w, int h);

// Parsers of a field's text: blanks around the number are allowed, nothing else.
bool ParseUInt(const QString& text, unsigned& value);
bool ParseInt(const QString& text, int& value);
bool ParseFloat(const QString& text, float& value);

// The range message with its two bounds filled in.
std::string RangeMessage(long long low, long long high);

// True when a size command (image size, canvas size) succeeded; otherwise
// tells the user why it did not (whether the image is as it was, when memory
// ran out) and the dialog stays open.
bool SizeCommandDone(int result, bool imageUnchanged);

// The object name the tests find a control by: its control id.
void SetId(QWidget* w, int id);
// A label at r, found by id when one is given.
QLabel* MakeLabel(QWidget* parent, const QString& text, const QRect& r, int id = 0);

// OK (id 1, the default button) and Cancel (id 2) at the given places,
// wired to the dialog's accept and reject.
void AddOkCancel(QDialog* dialog, const QRect& ok, const QRect& cancel);

} // namespace dlg
