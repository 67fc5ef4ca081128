#pragma once

// Putting the best-probed servers first in the configuration's "urltest"
// groups, under a plan that node selection makes.

#include "core/config_text.h"

#include <set>
#include <string>
#include <vector>

namespace quorval {

struct ReorderPlan {
    bool ok = false;
    std::string reason;
    int stage = 0; // 0, 1 or 2
    std::vector<std::string> promoted; // server tags, best first
    std::set<std::string> failedLast; // server tags whose probes failed
    std::set<std::string> lockedGroups; // groups not to reorder through
};

class AppliedReorder {
public:
    enum class Kind { refused, unchanged, reordered };

    static AppliedReorder refused() { return AppliedReorder(Kind::refused, {}); }
    static AppliedReorder unchanged() { return AppliedReorder(Kind::unchanged, {}); }
    static AppliedReorder reordered(Json config) { return AppliedReorder(Kind::reordered, std::move(config)); }

    Kind kind() const { return kind_; }
    // The new configuration; only for Kind::reordered.
    const Json& config() const { return config_; }
    Json takeConfig() { return std::move(config_); }

private:
    AppliedReorder(Kind kind, Json config)
        : kind_(kind)
        , config_(std::move(config))
    {
    }

    Kind kind_;
    Json config_;
};

// Never changes `config`. Unchanged when no member order moves; refused when
// the plan is not ok, the configuration has no graph, or the reordered copy
// differs in anything but urltest member order or brings a new problem.
// Throws ConfigShapeError where parseOutboundGraph does.
AppliedReorder applyReorder(const Json& config, const ReorderPlan& plan);

} // namespace quorval
