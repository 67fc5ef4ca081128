/*
 * Works out what one step has to act out from a textual plan. faultFor reads the environment and
 * hands the text to parseFaultAction, which picks the entries for the wanted step and lets apply
 * fold each action into one FaultAction. The caller then gives that result to actOut for the delay
 * and the failure, and reads zeroHandle itself.
 */
#include "fault_plan.h"

#include <charconv>
#include <cstdlib>
#include <thread>

namespace tarnox {

namespace {

std::string_view stepName(Step step)
{
    switch (step) {
    case Step::setup:
        return "setup";
    case Step::create:
        return "create";
    case Step::start:
        return "start";
    case Step::close:
        return "close";
    }
    return {};
}

void apply(std::string_view action, FaultAction& out)
{
    constexpr std::string_view delayPrefix = "delay:";
    if (action == "fail") {
        out.fail = true;
    } else if (action == "zero") {
        out.zeroHandle = true;
    } else if (action.starts_with(delayPrefix)) {
        const auto digits = action.substr(delayPrefix.size());
        long long ms = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), ms);
        // The whole remainder must be a number of at least 0: "delay:3000" sets 3000 ms, while
        // "delay:3s" stops at the "s" and leaves the delay as it was.
        if (error == std::errc() && end == digits.data() + digits.size() && ms >= 0)
            out.delay = std::chrono::milliseconds(ms);
    }
}

} // namespace

FaultAction parseFaultAction(std::string_view plan, Step step)
{
    FaultAction result;
    const std::string_view wanted = stepName(step);
    while (!plan.empty()) {
        const auto comma = plan.find(',');
        const std::string_view entry = plan.substr(0, comma);
        plan = comma == std::string_view::npos ? std::string_view() : plan.substr(comma + 1);

        const auto equals = entry.find('=');
        if (equals == std::string_view::npos || entry.substr(0, equals) != wanted)
            continue;
        std::string_view actions = entry.substr(equals + 1);
        while (!actions.empty()) {
            const auto plus = actions.find('+');
            // Actions add up across "+" and repeated entries: a flag once set stays set, and a
            // later valid delay replaces an earlier one.
            apply(actions.substr(0, plus), result);
            actions = plus == std::string_view::npos ? std::string_view() : actions.substr(plus + 1);
        }
    }
    return result;
}

FaultAction faultFor(Step step)
{
    const char* plan = std::getenv("TARNOX_STANDIN_FAULT");
    return plan ? parseFaultAction(plan, step) : FaultAction {};
}

bool actOut(const FaultAction& action)
{
    if (action.delay.count() > 0)
        std::this_thread::sleep_for(action.delay);
    return action.fail;
}

} // namespace tarnox
