// This test program run again by itself with the file-call stand-in
// preloaded: it writes down every call on a path in a watched folder with
// the thread that made it, so that a walk of the program shows whether its
// window's thread reached a user's file. The run that is watched finds the
// folder in kWatchedFolder.
#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>
#include "test_paths.h"

namespace watched {

constexpr char kWatchedFolder[] = "PAINT_WATCH_FOLDER";

// The stand-in's excuse for the files under a watched home that the
// desktop's libraries and the program read on the window's thread as it
// starts (or at the first key): fonts, X resources and compose keys, cursor
// and icon themes, Qt's logging rules, ImageMagick's configuration and the
// program's own settings. Nothing else there (Qt's shared settings file
// included) is excused.
inline QString StartUpFilesExcused()
{
    const QStringList names = {
        QStringLiteral(".fonts"), QStringLiteral(".fonts.conf"), QStringLiteral(".fonts.conf.d"),
        QStringLiteral(".fontconfig"), QStringLiteral(".cache/fontconfig"), QStringLiteral(".config/fontconfig"),
        QStringLiteral(".local/share/fonts"), QStringLiteral(".Xdefaults"),
        QStringLiteral(".Xdefaults-") + QSysInfo::machineHostName(), QStringLiteral(".Xauthority"),
        QStringLiteral(".XCompose"), QStringLiteral(".config/XCompose"),
        QStringLiteral(".icons"), QStringLiteral(".local/share/icons"), QStringLiteral(".config/QtProject/qtlogging.ini"),
        QStringLiteral(".config/ImageMagick"), QStringLiteral(".magick"),
        QStringLiteral(".config/벨루믹스/벨루믹스 페인트.ini"), QStringLiteral(".config/벨루믹스.ini"),
    };
    return QStringLiteral("PAINT_WATCH_EXCUSE=") + names.join(QLatin1Char(':'));
}

// Runs the one test (the caller's own) again under the stand-in, watching
// folder and writing the calls to log, with vars ("NAME=value") added to its
// environment; its exit code, or -1 when it did not end by itself.
inline int Run(const QString& test, const QString& folder, const QString& log, const QStringList& vars = {})
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys())
        if (key.startsWith(QStringLiteral("GTEST_")))
            env.remove(key); // the one test, whatever share this run is
    env.insert(QStringLiteral("LD_PRELOAD"), QString::fromUtf8(testpaths::kSlowReadsLib));
    env.insert(QString::fromLatin1(kWatchedFolder), folder);
    env.insert(QStringLiteral("PAINT_WATCH_LOG"), log);
    for (const QString& kv : vars) {
        const qsizetype eq = kv.indexOf(QLatin1Char('='));
        env.insert(kv.left(eq), kv.mid(eq + 1));
    }
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    if (!child.waitForFinished(30 * 60 * 1000) || child.exitStatus() != QProcess::NormalExit)
        return -1;
    return child.exitCode();
}

// The calls the log holds, a line each ("<main|worker> <thread> <call> <path>").
inline QStringList Calls(const QString& log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Whether a worker made a call on path or on something below it.
inline bool ReachedOnAWorker(const QStringList& calls, const QString& path)
{
    return calls.indexOf(QRegularExpression(QStringLiteral("^worker \\S+ \\S+ ") + QRegularExpression::escape(path)
                                            + QStringLiteral("(/.*)?$")))
           >= 0;
}

// The calls the window's thread made, one a line.
inline std::string OnTheWindowsThread(const QStringList& calls)
{
    return calls.filter(QRegularExpression(QStringLiteral("^main "))).join(QLatin1Char('\n')).toStdString();
}

} // namespace watched
