#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace quorval {

// The compiled-in settings of the build (CMake cache variables, see
// cmake/QuorvalSettings.cmake). Development and test builds
// (QUORVAL_DEV_SEAMS) can replace them at run time; a build for shipping
// cannot.
struct BuildSettings {
    struct TrustedKey {
        QString keyId;
        QString publicKey;
        bool operator==(const TrustedKey&) const = default;
    };
    struct ProxyMirror {
        QString name;
        QString baseUrl;
        bool operator==(const ProxyMirror&) const = default;
    };

    QString buildEndpoint; // replaces discovery when not empty
    QString defaultEndpoint; // the early-launch bypass's endpoint
    QString apiHostPrefix;
    QString apiHostSuffix;
    QString roomId; // "X-Room-Id"; empty sends none
    std::vector<TrustedKey> trustedKeys;
    QStringList fallbackSeeds; // most preferred first
    QString cdnTraceUrl;
    QString shortenerUrl;
    QString shortenerName;
    QString dnsPublicHost;
    QString rawFileHost;
    QString mirrorHost;
    std::vector<ProxyMirror> proxyMirrors;
    QString codeHostOrganisation;
    int bypassLaunchThreshold = 20;
    QString supportAddress;
    QString zoneDomain;
    QString productWebAddress;
    // The card processor's origin (https), whose /v1/tokens makes card tokens.
    QString cardProcessorOrigin;
    // A PEM file with one more CA to trust; always empty in a shipping build.
    QString extraCaFile;

    // The values the build was made with.
    static BuildSettings compiledIn();
    // The values in force.
    static const BuildSettings& current();

#ifdef QUORVAL_DEV_SEAMS
    // Development and test builds only.
    static void overrideForTesting(BuildSettings settings);
    static void restoreForTesting();
#endif
};

} // namespace quorval
