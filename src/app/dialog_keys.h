// Return and Enter in a dialog, as the platform has them: on a focused push
// button they press that button, whatever its default flags; elsewhere the
// dialog's default button takes them (Qt's own rule).
#pragma once

class QCoreApplication;

// Watches every key of the application (once per application).
void InstallDialogReturnKey(QCoreApplication& app);
