#pragma once

#include <QString>

#include <string>
#include <vector>

namespace engine {

// What the engine needs to run the app: where its assets, ICU data and
// compiled module are, which symbol to call, and the arguments to hand it.
struct EngineProject {
    QString assetsPath;
    // Carried for the layout's sake; the system's ICU is used.
    QString icuDataPath;
    QString appModulePath;
    std::string entryPoint = "QuorvalAppMain";
    std::vector<std::string> entryPointArguments;

    // The standard layout inside `dataFolder` ("assets", "icudtl.dat",
    // "app.so"); a relative folder resolves against the executable's
    // folder, not the working directory.
    static EngineProject inDataFolder(const QString& dataFolder = QStringLiteral("data"));
};

} // namespace engine
