/*
 * Turns a failure's text into a sentence to show the user. The text is first searched for the
 * rules' needles; if none occurs, text carrying the exception prefix is shown without it, short
 * text passes unchanged, and longer text gives way to a general sentence. The overload for
 * exceptions sends what() through the same steps.
 */
#include "api/records/friendly_error.h"

#include <QString>

#include <array>

namespace quorval {

namespace {

// A rule with a single needle fills its second slot with "". The search skips empty needles,
// because an empty string is found in every text and would make the first rule match always.
// Matching is case-sensitive.
struct Rule {
    std::array<std::string_view, 2> needles;
    std::string_view text;
};

// First match wins, so a failure that mentions both an amount of 1500 and
// "Exception:" reads as a server error.
constexpr std::array<Rule, 8> rules {{
    {{"SocketException", ""}, "Network connection error. Please check your internet connection."},
    {{"TimeoutException", ""}, "Request timed out. Please try again."},
    {{"FormatException", ""}, "Invalid data format received from server."},
    {{"401", "Unauthorized"}, "Authentication failed. Please login again."},
    {{"403", "Forbidden"}, "You do not have permission to perform this action."},
    {{"404", "Not Found"}, "The requested resource was not found."},
    {{"500", "Internal Server Error"}, "Server error occurred. Please try again later."},
    {{"insufficient balance", ""}, "Insufficient balance to complete this transaction."},
}};

constexpr std::string_view exceptionPrefix = "Exception:";
constexpr qsizetype longestShownText = 100;

} // namespace

std::string friendlyErrorMessage(std::string_view failureText)
{
    for (const Rule& rule : rules)
        for (std::string_view needle : rule.needles)
            if (!needle.empty() && failureText.find(needle) != std::string_view::npos)
                return std::string(rule.text);

    if (failureText.find(exceptionPrefix) != std::string_view::npos) {
        std::string bare;
        // Cuts out every occurrence, not just a leading one: "Exception: Exception: no funds" has
        // hits at 0 and 11, leaving "  no funds", which is trimmed to "no funds". This branch
        // returns before the length test, so long text is shown whole.
        for (std::size_t pos = 0;;) {
            const std::size_t hit = failureText.find(exceptionPrefix, pos);
            bare.append(failureText.substr(pos, hit == std::string_view::npos ? hit : hit - pos));
            if (hit == std::string_view::npos)
                break;
            pos = hit + exceptionPrefix.size();
        }
        return QString::fromUtf8(bare.data(), qsizetype(bare.size())).trimmed().toStdString();
    }

    // Length in characters, not in bytes.
    if (QString::fromUtf8(failureText.data(), qsizetype(failureText.size())).size() <= longestShownText)
        return std::string(failureText);
    return "An error occurred. Please try again.";
}

std::string friendlyErrorMessage(const std::exception& failure)
{
    return friendlyErrorMessage(std::string_view(failure.what()));
}

} // namespace quorval
