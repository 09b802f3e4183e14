#pragma once
// Where a test keeps a screenshot for a person to look at.
#include <QDir>
#include <QString>
#include <QTemporaryDir>

// The folder PAINT_SHOTS names, else a folder of the program's own in the
// temporary folder, removed when the program ends: never the checkout or the
// build folder.
inline QString ShotPath(const QString& name)
{
    const QString dir = qEnvironmentVariable("PAINT_SHOTS");
    if (!dir.isEmpty())
        return QDir(dir).filePath(name);
    static const QTemporaryDir shots(QDir::temp().filePath(QStringLiteral("paint-shots-XXXXXX")));
    return shots.filePath(name);
}
