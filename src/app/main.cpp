#include <Magick++.h>

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTimer>

#include "app/main_frame.h"
#include "app/paint_app.h"
#include "app/shell_art.h"
#include "app/shell_ini_profile.h"
#include "app/shell_message_sink.h"
#include "platform/profile.h"
#include "platform/string_table.h"

int main(int argc, char** argv)
{
    Magick::InitializeMagick(argv[0]);
    QApplication app(argc, argv);
    app.setWindowIcon(shell_art::AppIcon());

    // The profile: organisation = the product name, application = the title.
    ShellIniProfile profile(QString::fromStdString(LoadStringRes(130)), QString::fromStdString(LoadStringRes(57344)));
    SetAppProfile(&profile);
    ShellMessageSink sink;
    SetMessageSink(&sink);

    int exitCode = 0;
    if (!theApp.InitInstance(app.arguments(), &exitCode)) {
        theApp.ExitInstance();
        SetMessageSink(nullptr);
        SetAppProfile(nullptr);
        return exitCode;
    }

    // For tests and screenshots: PAINT_SCREENSHOT=<file.png> saves the screen
    // once the editor is up (PAINT_SCREENSHOT_DELAY ms, default 1500), then quits.
    const QString shot = qEnvironmentVariable("PAINT_SCREENSHOT");
    if (!shot.isEmpty()) {
        const int delay = qEnvironmentVariableIntValue("PAINT_SCREENSHOT_DELAY");
        QTimer::singleShot(delay > 0 ? delay : 1500, &app, [shot] {
            if (QScreen* s = QGuiApplication::primaryScreen())
                s->grabWindow(0).save(shot, "PNG");
            if (theApp.m_pMainWnd)
                theApp.m_pMainWnd->close();
            QCoreApplication::quit();
        });
    }

    const int rc = app.exec();
    profile.Sync();
    theApp.ExitInstance();
    SetMessageSink(nullptr);
    SetAppProfile(nullptr);
    return rc;
}
