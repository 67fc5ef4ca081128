#pragma once

// Turning the configuration the backend delivered into the one the host
// starts: the user's zone and route mode, node selection's member order and
// local rule sets. Every step gives back its input unchanged when it fails,
// so a usable configuration always comes out.

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace quorval {

// What node selection offers the pipeline: the configuration with its
// urltest members reordered, or the input itself when it declines or fails.
class ConfigReorderer {
public:
    virtual ~ConfigReorderer() = default;
    virtual QCoro::Task<QString> reorderSafely(QString text, std::optional<QString> zone) = 0;
};

// Node selection binds itself here; until then the reorder step declines
// with "not-attached". The pointer is not owned.
void setConfigReorderer(ConfigReorderer* reorderer);
ConfigReorderer* configReorderer();

// "Proxy" selector default = the zone ("auto" when none or empty);
// "DomesticSplit" selector default = "Proxy" in global route mode, else
// "direct-out".
QString applySelectorDefaults(const QString& text, bool globalRouteMode, const std::optional<QString>& zone);

// For the one retry after a failed start: turns the core's cache file off
// where the configuration has one.
QString disableCacheFile(const QString& text);

QCoro::Task<QString> buildConfig(QString text, bool globalRouteMode, std::optional<QString> zone);

// The tag that a selector's default names and no outbound of the
// configuration has (a zone whose servers are all out of service, for one),
// which the core refuses at start; none when every default is there or the
// text does not decode, which the core reports itself.
std::optional<QString> missingDefaultOutbound(const QString& text);

} // namespace quorval
