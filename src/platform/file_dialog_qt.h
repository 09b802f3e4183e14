// Qt's file dialog with its list kept off the disk on the window's thread
// (a folder on a slow mount would hold the window once for each file).
#pragma once

#include <QString>
#include <Qt>

class QFileDialog;
class QModelIndex;
class QWidget;

// The type and icon of a file come from its name alone, and no row asks who
// may write it (both read or asked of the disk by Qt for every row, on the
// window's thread). Qt's dialog still looks there at the folder it shows and
// at the name in its field.
void KeepFileDialogOffTheDisk(QFileDialog& dialog);

// One file chosen in such a dialog, modal (save: a name to save under, with
// defaultSuffix when the user typed none), from folder (empty: the current
// one) and among the names filter matches; empty when the user cancelled.
QString ChooseUserFile(QWidget* parent, const QString& title, bool save, const QString& filter,
                       const QString& folder = QString(), const QString& defaultSuffix = QString());

// The flags KeepFileDialogOffTheDisk gives a row of the listing (source, an
// index of the dialog's file system model), for a proxy model of one's own
// that takes the place of its.
Qt::ItemFlags ListingFlags(const QModelIndex& source);
