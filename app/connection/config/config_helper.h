#pragma once

#include "connection/config/rule_set_files.h"
#include "core/config_text.h"

#include <QString>

#include <QCoro/QCoroTask>

namespace quorval {

// The rule-set step of the build pipeline, and the address map it leaves
// for the rule-set refresh.
class ConfigHelper {
public:
    // Points every remote rule set with a valid local file at that file;
    // gives back `text` itself on any failure.
    static QCoro::Task<QString> useLocalRuleSets(QString text);
    // The same on a configuration already decoded; it does not fail.
    static QCoro::Task<Json> useLocalRuleSetsIn(Json config);

    // Replaced by every run of the rule-set step; empty until the first.
    static const RuleSetUrls& ruleSetUrls();
    static void setRuleSetUrls(RuleSetUrls urls);
    static void resetForTesting();
};

class RuleSetHelper {
public:
    // Rewrites the remote rule sets whose local files are valid into local
    // ones. On an error the map comes back as far as it got.
    static QCoro::Task<Json> rewriteRuleSets(Json config);
};

} // namespace quorval
