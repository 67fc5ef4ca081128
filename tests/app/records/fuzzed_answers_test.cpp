// Answers that broke a record reader. Each is either refused with a record
// failure or read into a record whose written map reads back unchanged: the
// checks the records fuzzer makes of every input.

#include "api/records/app_exception.h"
#include "api/records/device.h"
#include "api/records/ticket.h"
#include "api/records/user.h"
#include "record_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quorval {
namespace {

using namespace testing_records;

class FuzzedAnswers : public RecordTest { };

enum class Outcome { refused, read };

struct FuzzedCase {
    const char* name;
    const char* answer;
    std::function<Json(const Json&)> readAndWrite;
    Outcome outcome;
};

template <typename Record> std::function<Json(const Json&)> via()
{
    return [](const Json& map) { return Record::fromJson(map).toJson(); };
}

TEST_F(FuzzedAnswers, AreRefusedOrReadBackUnchanged)
{
    const FuzzedCase cases[] = {
        // An offset that moves a date out of the four-digit years: the date
        // was written as "-001-12-31T23:00:00.000Z", which no reader takes.
        {"a year 0000 date moved before it", R"({"created_at": "0000-01-01T00:00:00+01:00"})", via<Device>(),
            Outcome::refused},
        {"a year 9999 date moved past it", R"({"updated_at": "9999-12-31T23:59:59-01:00"})", via<User>(),
            Outcome::refused},
        // A reply time that cannot be written reads as now, like any other
        // unreadable one, instead of being written in a form read as now.
        {"a reply time moved before year 0000",
            R"({"responses": [{"from": "admin", "time": "0000-01-01T00:00:00+00:01", "txt": "t"}]})",
            via<SupportTicket>(), Outcome::read},
        {"the first and last instants that fit",
            R"({"created_at": "0000-01-01T00:00:00Z", "updated_at": "9999-12-31T23:59:59.999999Z"})", via<Device>(),
            Outcome::read},
    };
    for (const FuzzedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Json answer = Json::parse(c.answer);
        if (c.outcome == Outcome::refused) {
            EXPECT_THROW(c.readAndWrite(answer), RecordReadError);
            continue;
        }
        Json written;
        ASSERT_NO_THROW(written = c.readAndWrite(answer));
        Json again;
        ASSERT_NO_THROW(again = c.readAndWrite(written)) << written.dump();
        EXPECT_EQ(again, written);
    }
}

} // namespace
} // namespace quorval
