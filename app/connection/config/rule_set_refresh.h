#pragma once

#include <QCoro/QCoroTask>

namespace quorval {

// Downloads fresh copies of the remembered rule sets at most once per 24 h,
// with entity tags, replacing a file only by renaming a complete copy over
// it. Never fails; answers how many files it replaced (0 when no pass ran).
// A call while a pass runs returns at once without queueing another.
QCoro::Task<int> refreshRuleSets();

bool isRuleSetRefreshRunning();

// A response's "etag" value as the HTTP client hands it on: several header
// lines arrive joined by commas, which a single entity tag only holds inside
// its quotes.
bool hasSeveralEntityTags(const QByteArray& value);

} // namespace quorval
