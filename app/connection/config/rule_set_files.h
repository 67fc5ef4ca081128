#pragma once

// Local copies of the configuration's remote rule sets: the file name taken
// from an address, the header test, and the remembered address map.

#include "core/config_text.h"

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace quorval {

// File name -> address, in configuration order.
using RuleSetUrls = nlohmann::ordered_map<std::string, std::string>;

// A name the folder can hold as it is: ASCII letters, digits, ".", "-" and
// "_", ending in ".srs", without "..".
bool isRuleSetFileName(std::string_view name);

// The file name of a rule-set entry: the last path segment of its "url",
// percent-decoded; none when there is no acceptable one.
std::optional<std::string> ruleSetFileName(const Json& entry);

bool hasRuleSetHeader(QByteArrayView bytes);
// Never fails: a missing or unreadable file is simply not valid.
bool isValidRuleSetFile(const QString& path);

// The file's path for file access, with the platform's separator; the
// configuration names it "rules/" + name whatever the platform.
QString ruleSetFilePath(const QString& folder, const std::string& name);

RuleSetUrls collectRuleSetUrls(const Json& config);

// Both never fail; they use the store of ruleSetEnvironment(). An empty map
// leaves the stored copy alone.
void saveRuleSetUrls(const RuleSetUrls& urls);
RuleSetUrls loadRuleSetUrls();

} // namespace quorval
