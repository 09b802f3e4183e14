// Qt's own texts (standard dialogs and buttons) in Korean.
#pragma once

#include <QString>

class QCoreApplication;
class QFileDialog;

// Loads Qt's Korean translation into app, with our own texts for what it
// leaves untranslated, and makes Korean the default locale (file types,
// sizes and dates in the file dialogs); false when Qt's translation is not
// installed (the standard dialogs then stay mostly in English).
bool InstallQtKoreanTranslation(QCoreApplication& app);

// Our Korean text for a Qt text that Qt's translation lacks; empty when we
// have none.
QString KoreanFallbackText(const char* context, const char* sourceText);

// Every file dialog the program shows, as it shows: sizes and dates in the
// Korean form and its columns as wide as their contents.
void InstallFileDialogLook(QCoreApplication& app);
// The same for one dialog (what the application-wide hook does on show).
void ApplyFileDialogLook(QFileDialog& dialog);
// A file size as the dialogs show it: "512 바이트", "2.93 KB", "2.86 MB".
QString KoreanFileSize(qint64 bytes);
