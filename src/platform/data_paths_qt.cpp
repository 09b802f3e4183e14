#include "platform/data_paths_qt.h"

#include <QCoreApplication>

#include "platform/data_paths.h"

QString InitDataRootDir()
{
    const QString dir = QCoreApplication::applicationDirPath();
    SetDataRootDir(dir.toStdString());
    return dir;
}

QString DataPathQ(const QString& name) { return QString::fromStdString(DataPath(name.toStdString())); }
