// Sets the data root to the program's folder (call once after QApplication).
#pragma once

#include <QString>

// QCoreApplication::applicationDirPath(); also stored as DataRootDir().
QString InitDataRootDir();
QString DataPathQ(const QString& name);
