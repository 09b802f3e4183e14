// The OK and Cancel row at the foot of our own small dialogs.
#pragma once

#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;

// Adds the right-aligned row (OK is the default button) wired to accept and
// reject; returns the OK button.
QPushButton* AddOkCancelRow(QDialog* dialog, QBoxLayout* layout, const QString& okText);
