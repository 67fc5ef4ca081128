/*
 * Joins paths without touching the disk, so a missing file goes unnoticed here. With the
 * executable in /opt/app, "data" gives /opt/app/data/app.so, while "/srv/data" is used as it is.
 */
#include "view/engine_project.h"

#include <QCoreApplication>
#include <QDir>

namespace engine {

EngineProject EngineProject::inDataFolder(const QString& dataFolder)
{
    const QDir base(QCoreApplication::applicationDirPath());
    const QDir data(QDir::isAbsolutePath(dataFolder) ? dataFolder : base.filePath(dataFolder));
    EngineProject project;
    project.assetsPath = data.filePath(QStringLiteral("assets"));
    project.icuDataPath = data.filePath(QStringLiteral("icudtl.dat"));
    project.appModulePath = data.filePath(QStringLiteral("app.so"));
    return project;
}

} // namespace engine
