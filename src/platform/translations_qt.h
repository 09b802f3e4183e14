// Qt's own texts (standard dialogs and buttons) in Korean.
#pragma once

class QCoreApplication;

// Loads Qt's Korean translation into app; false when it is not installed
// (the standard dialogs then stay in English).
bool InstallQtKoreanTranslation(QCoreApplication& app);
