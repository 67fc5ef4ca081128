/*
 * Holds the parts of the guard that need ApiClient or the messenger but not the action's value
 * type, so the templates can call them as plain functions.
 */
#include "api/guarded_call.h"

#include "api/api_client.h"
#include "api/records/friendly_error.h"
#include "ui/messenger/vmx_messenger.h"

namespace quorval::guard_detail {

std::chrono::milliseconds limitDuration()
{
    return ApiClient::instance().timing().realDuration(ApiWait::guardLimit, kGuardLimit);
}

AnswerRound::Ticket sessionTicket()
{
    return ApiClient::instance().sessionTicket();
}

void reportFailure(const ViewContext& context, bool showErrorSnack, const std::string& text)
{
    // A view that is gone, or no longer in a window, is not on show.
    if (!showErrorSnack || !context || !context->window())
        return;
    VmxMessenger::showError(context.data(), QString::fromStdString(text));
}

// Rethrowing brings back the exception's type. Anything not derived from std::exception carries no
// text that could be read, so it gets a fixed phrase.
std::string failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return friendlyErrorMessage(error);
    } catch (...) {
        return friendlyErrorMessage(std::string_view("unknown failure"));
    }
}

} // namespace quorval::guard_detail
