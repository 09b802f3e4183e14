// Qt's own texts (standard dialogs and buttons) in Korean.
#pragma once

class QCoreApplication;

// Loads Qt's Korean translation into app and makes Korean the default
// locale; false when Qt's translation is not installed (the standard
// dialogs then stay mostly in English).
bool InstallQtKoreanTranslation(QCoreApplication& app);
