/*
 * Connects the data root to Qt's application folder and QString paths.
 */
#include "platform/data_paths_qt.h"

#include <QCoreApplication>

#include "platform/data_paths.h"
#include "platform/user_path_qt.h"

QString InitDataRootDir()
{
    const QString dir = QCoreApplication::applicationDirPath();
    SetDataRootDir(dir.toStdString());
    return dir;
}

// A refused name reaches UserPathFromBytes as an empty string.
QString DataPathQ(const QString& name) { return UserPathFromBytes(DataPath(name.toStdString())); }
