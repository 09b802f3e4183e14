/*
 * Switches the default locale before trying Qt's own catalogue, so Korean stays the default even
 * when loading fails.
 */
#include "platform/translations_qt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool InstallQtKoreanTranslation(QCoreApplication& app)
{
    // The user interface is Korean whatever the system's locale is.
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    QLocale::setDefault(korean);
    auto* translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Looks in folder for names built from the locale, such as qtbase_ko.qm.
    if (!translator->load(korean, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        // Otherwise it would linger, unused, until app goes.
        delete translator;
        return false;
    }
    return app.installTranslator(translator);
}
