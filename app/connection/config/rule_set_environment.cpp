/*
 * Keeps one RuleSetEnvironment for the whole process, built from the app's own services at the
 * first read unless another was set before.
 */
#include "connection/config/rule_set_environment.h"

#include "connection/vmx_channel.h"
#include "shell/key_value_store.h"

#include <QDateTime>

namespace quorval {

namespace {

std::optional<RuleSetEnvironment>& installed()
{
    static std::optional<RuleSetEnvironment> environment;
    return environment;
}

} // namespace

RuleSetEnvironment RuleSetEnvironment::standard()
{
    RuleSetEnvironment environment;
    // The lambdas put off each look-up until it is called, so building the environment neither
    // asks for the folder nor opens the store.
    environment.ruleSetDir = [] { return VmxChannel::instance().cachedRuleSetDir(); };
    environment.openStore = [] { return KeyValueStore::shared().store; };
    environment.assetFolder = QStringLiteral(":/assets/rules");
    environment.tls = QSslConfiguration::defaultConfiguration();
    environment.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    return environment;
}

const RuleSetEnvironment& ruleSetEnvironment()
{
    auto& environment = installed();
    if (!environment)
        environment = RuleSetEnvironment::standard();
    return *environment;
}

void setRuleSetEnvironment(RuleSetEnvironment environment)
{
    installed() = std::move(environment);
}

void resetRuleSetEnvironment()
{
    // References handed out earlier dangle after this; the next read builds the standard
    // environment again.
    installed().reset();
}

} // namespace quorval
