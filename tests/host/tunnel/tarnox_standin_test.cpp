// The stand-in tunnel core through its C interface: configuration checks,
// rule-set files, listeners, handles, log lines, faults and the bookkeeping
// of the texts it hands out.

#include "tarnox.h"

#include "../../../tarnox/src/fault_plan.h"

#include "support/test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

// Written once by the environment below and read by the handle numbering test, which could not
// otherwise know what the first handle was when other tests ran before it.
std::int64_t firstHandleOfProcess = 0;

// Takes the process's first handle before any test runs, whichever test
// the process was started for.
class FirstHandleEnvironment : public ::testing::Environment {
public:
    // Runs before the fixture's first Setup call. The service is created and closed without being
    // started, because only its number matters.
    void SetUp() override
    {
        firstHandleOfProcess = NewService(R"({"outbounds":[{"type":"direct","tag":"direct-out"}]})", -1, nullptr);
        char* error = ServiceClose(firstHandleOfProcess);
        FreeString(error);
    }
};

// The initializer registers the environment before main runs the tests, and the test framework
// takes ownership of the object. The variable exists only to make that call happen.
[[maybe_unused]] auto* const firstHandleEnvironment = ::testing::AddGlobalTestEnvironment(new FirstHandleEnvironment);

// The core's texts, copied and freed as the host does.
std::optional<std::string> take(char* text)
{
    // Null means that the core reported no error. It stays distinct from an empty text, so tests
    // compare with nullopt for success.
    if (!text)
        return std::nullopt;
    // The copy has to come first, since the core's text may not be read once it is freed.
    std::string copy(text);
    FreeString(text);
    return copy;
}

std::string lastError()
{
    // The placeholder lets a missing error be compared and printed like any other text.
    return take(LibtarnoxGetLastError()).value_or("<none>");
}

// Reads one snapshot of the counters. A test that counts texts subtracts two snapshots, so what
// earlier tests left in the totals does not matter.
TarnoxStandinStats stats()
{
    TarnoxStandinStats s {};
    TarnoxStandinGetStats(&s);
    return s;
}

// Gathers what the core logs. The two lists grow together under the mutex, so entry i of one
// belongs to entry i of the other.
struct LogCollector {
    std::mutex mutex;
    std::vector<std::string> texts;
    std::vector<std::thread::id> threads;

    // The callback receives nothing but the text, so it has to find its collector through the
    // single instance.
    static void callback(const char* text)
    {
        LogCollector& c = instance();
        std::lock_guard lock(c.mutex);
        // Stores a copy, so nothing here depends on the core's buffer after the callback returns.
        c.texts.emplace_back(text);
        c.threads.push_back(std::this_thread::get_id());
    }

    static LogCollector& instance()
    {
        static LogCollector collector;
        return collector;
    }

    // Takes the mutex itself and must not be called by code that already holds it, as the mutex is
    // not recursive.
    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return texts.size();
    }

    // The collector outlives the single test, so the fixture empties it before each one. Both
    // lists are cleared to keep them paired.
    void clear()
    {
        std::lock_guard lock(mutex);
        texts.clear();
        threads.clear();
    }
};

// A listening loopback socket on a free port, held for the test's length.
class HeldPort {
public:
    HeldPort()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0 and the system picks a free one at bind.
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(fd_, 1), 0);
        // Reading the address back is the only way to learn which port was picked; it arrives in
        // network byte order and is converted below.
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~HeldPort() { release(); }
    // May be called early by a test and again by the destructor. The port number is kept, so a
    // test can still ask for it after the socket is closed.
    void release()
    {
        if (fd_ >= 0)
            ::close(fd_);
        // Marks the socket as closed, so a second release does not close a descriptor number that
        // may since belong to something else.
        fd_ = -1;
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Probes a port by really binding and listening on it, then closes the socket again, so the probe
// itself does not keep the port.
bool canBind(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Address reuse keeps remains of old connections from making the port look taken; a socket
    // still listening there makes the bind fail.
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 1) == 0;
    ::close(fd);
    return ok;
}

// Port 0 leaves the choice to the system; any other value asks for exactly that port.
std::string withInbound(int port)
{
    return R"({"inbounds":[{"type":"mixed","tag":"mixed-in","listen":"127.0.0.1","listen_port":)" + std::to_string(port)
        + R"(}],"outbounds":[{"type":"direct","tag":"direct-out"}]})";
}

// The path goes into the JSON text without escaping, so it must not contain quotes or backslashes.
std::string withRuleSet(const std::string& path)
{
    return R"({"outbounds":[{"type":"direct","tag":"direct-out"}],"route":{"rule_set":[)"
           R"({"tag":"geoip-cn","type":"local","format":"binary","path":")"
        + path + R"("}],"final":"direct-out"}})";
}

// Gives each test its own base folder, a fault-free environment and an empty log. Relative
// rule-set paths in the tests are written below this folder.
class TarnoxStandinTest : public ::testing::Test {
protected:
    QTemporaryDir base;

    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        ::unsetenv("TARNOX_STANDIN_FAULT");
        // The fault variable is cleared before this call, as a plan left in the environment could
        // make the set-up itself fail.
        ASSERT_EQ(take(::Setup(base.path().toUtf8().constData(), base.path().toUtf8().constData(), "/tmp", 0, 0)),
            std::nullopt);
        LogCollector::instance().clear();
    }

    // Runs even when a failed assertion ends the test early, so a fault plan does not carry over
    // to the next test in the process.
    void TearDown() override { ::unsetenv("TARNOX_STANDIN_FAULT"); }

    std::string basePath() const { return base.path().toStdString(); }

    // Creates the parent folders first and writes in binary mode, so the file holds exactly the
    // given bytes.
    void writeFile(const std::string& relative, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(basePath() + "/" + relative).parent_path());
        std::ofstream(basePath() + "/" + relative, std::ios::binary) << bytes;
    }

    // Creates and starts; the start's error, or empty when it runs.
    std::optional<std::string> startOnce(const std::string& config, std::int64_t* handleOut = nullptr)
    {
        TarnoxOptions options {};
        options.logCallback = &LogCollector::callback;
        const std::int64_t handle = NewService(config.c_str(), -1, &options);
        // A fatal assertion cannot be used in a function that returns a value, so a refused
        // configuration is recorded here and the function goes on.
        EXPECT_GT(handle, 0) << lastError();
        auto error = take(ServiceStart(handle));
        // Only a running service is handed to the caller, who must then close it. A failed start,
        // or a caller that gave no place for the handle, gets the service closed here, and the
        // caller's variable is left as it was.
        if (handleOut && !error)
            *handleOut = handle;
        else
            EXPECT_EQ(take(ServiceClose(handle)), std::nullopt);
        return error;
    }
};

} // namespace

// Only creates services and does not start them, so each refusal must come from the check of the
// configuration itself.
TEST_F(TarnoxStandinTest, ConfigurationsAreValidatedWithCoreStyleReasons)
{
    struct Case {
        const char* name;
        std::string config;
        std::string error; // empty: accepted
    };
    // Indexes in the reasons count from 0: the third outbound repeats tag "a" and is reported as
    // outbounds[2]. In the full shape, Proxy lists "auto" and "JP" before either is defined, so
    // references must be resolved against the whole list. Several cases leave out the outbound
    // type, which is accepted, so that the one fault under test is what gets reported.
    const std::vector<Case> cases = {
        {"minimal", R"({"outbounds":[{"type":"direct","tag":"direct-out"}]})", ""},
        {"full app shape",
            R"({"log":{"level":"info"},"dns":{"servers":[{"tag":"local","address":"local","detour":"direct-out"}]},)"
            R"("inbounds":[{"type":"tun","tag":"tun-in"}],)"
            R"("outbounds":[{"type":"selector","tag":"Proxy","outbounds":["auto","JP"],"default":"auto"},)"
            R"({"type":"urltest","tag":"auto","outbounds":["JP"]},{"type":"vless","tag":"JP","detour":"direct-out"},)"
            R"({"type":"direct","tag":"direct-out"},{"type":"selector","tag":"DomesticSplit","outbounds":["direct-out"]}],)"
            R"("route":{"rules":[{"rule_set":"geoip-cn","outbound":"DomesticSplit"}],"final":"Proxy",)"
            R"("rule_set":[{"tag":"geoip-cn","type":"remote","url":"https://rules.quorval.test/x.srs"}]}})",
            ""},
        {"not JSON", "{\"outbounds\": [", "decode config: invalid JSON at byte"},
        {"not an object", "[1,2]", "decode config: must be a JSON object"},
        {"no outbounds", R"({"inbounds":[]})", "decode config: outbounds: missing or not a list"},
        {"outbounds not a list", R"({"outbounds":{}})", "decode config: outbounds: missing or not a list"},
        {"outbound not an object", R"({"outbounds":["direct"]})", "decode config: outbounds[0]: must be an object"},
        {"missing tag", R"({"outbounds":[{"type":"direct"}]})", "decode config: outbounds[0]: missing tag"},
        {"tag not a text", R"({"outbounds":[{"tag":7}]})", "decode config: outbounds[0]: tag: must be a text"},
        {"duplicate tag", R"({"outbounds":[{"tag":"a"},{"tag":"b"},{"tag":"a"}]})",
            "decode config: outbounds[2]: duplicate outbound tag: a"},
        {"group member unknown", R"({"outbounds":[{"type":"selector","tag":"Proxy","outbounds":["US"]}]})",
            "decode config: outbounds[0]: outbound not found: US"},
        {"urltest member unknown", R"({"outbounds":[{"type":"urltest","tag":"auto","outbounds":["x"]}]})",
            "decode config: outbounds[0]: outbound not found: x"},
        {"empty group", R"({"outbounds":[{"type":"selector","tag":"Proxy","outbounds":[]}]})",
            "decode config: outbounds[0]: group without outbounds"},
        {"selector default unknown",
            R"({"outbounds":[{"tag":"a"},{"type":"selector","tag":"P","outbounds":["a"],"default":"b"}]})",
            "decode config: outbounds[1]: outbound not found: b"},
        {"detour unknown", R"({"outbounds":[{"tag":"a","detour":"gone"}]})",
            "decode config: outbounds[0]: outbound not found: gone"},
        {"dns detour unknown", R"({"dns":{"servers":[{"detour":"gone"}]},"outbounds":[{"tag":"a"}]})",
            "decode config: dns.servers[0]: outbound not found: gone"},
        {"rule outbound unknown", R"({"outbounds":[{"tag":"a"}],"route":{"rules":[{"outbound":"b"}]}})",
            "decode config: route.rules[0]: outbound not found: b"},
        {"final unknown", R"({"outbounds":[{"tag":"a"}],"route":{"final":"Proxy"}})",
            "decode config: route.final: outbound not found: Proxy"},
        {"local rule set without path",
            R"({"outbounds":[{"tag":"a"}],"route":{"rule_set":[{"tag":"r","type":"local"}]}})",
            "decode config: route.rule_set[0]: local rule-set without path"},
        {"duplicate rule-set tag",
            R"({"outbounds":[{"tag":"a"}],"route":{"rule_set":[{"tag":"r","type":"remote"},{"tag":"r","type":"remote"}]}})",
            "decode config: route.rule_set[1]: duplicate rule-set tag: r"},
        {"bad listen port", R"({"inbounds":[{"type":"mixed","listen_port":70000}],"outbounds":[{"tag":"a"}]})",
            "decode config: inbounds[0]: listen_port: must be a port number"},
    };
    for (const Case& c : cases) {
        const std::int64_t handle = NewService(c.config.c_str(), -1, nullptr);
        if (c.error.empty()) {
            EXPECT_GT(handle, 0) << c.name << ": " << lastError();
            // An accepted service holds a handle even though it was not started, and has to be
            // closed like any other.
            EXPECT_EQ(take(ServiceClose(handle)), std::nullopt) << c.name;
        } else {
            EXPECT_LT(handle, 0) << c.name;
            // A reverse search from position 0 can only match at the start, so this is a prefix
            // test. It leaves room for a varying tail, such as the byte position after the invalid
            // JSON reason.
            EXPECT_EQ(lastError().rfind(c.error, 0), 0u) << c.name;
        }
    }
}

TEST_F(TarnoxStandinTest, InvalidJsonReasonDoesNotQuoteTheConfiguration)
{
    // The configuration holds credentials; the reason lands in the log.
    const std::int64_t handle = NewService(R"({"outbounds":[{"tag":"a","password":"hunter2" oops}]})", -1, nullptr);
    // Without a refusal the last error would say nothing about this configuration, so the test
    // stops here.
    ASSERT_LT(handle, 0);
    const std::string reason = lastError();
    // The password stands before the broken spot and the stray word at it, so a reason quoting
    // context on either side would be caught.
    EXPECT_EQ(reason.find("hunter2"), std::string::npos) << reason;
    EXPECT_EQ(reason.find("oops"), std::string::npos) << reason;
}

TEST_F(TarnoxStandinTest, LocalRuleSetsAreCheckedAtStart)
{
    // The length counts the bytes: 3 for SRS, 1 for the byte 0x01 and 7 for the payload, 11 in
    // all.
    writeFile("rules/good.srs", std::string("SRS\x01payload", 11));
    writeFile("rules/bad.srs", "JSON{}");
    // Has the three letters but lacks the fourth header byte.
    writeFile("rules/short.srs", "SRS");
    // A second temp folder beside the base folder. Its file starts with the same header bytes as
    // the good one, so its refusal is down to where it lies.
    QTemporaryDir outside;
    std::ofstream(outside.path().toStdString() + "/other.srs", std::ios::binary) << "SRS\x01";

    struct Case {
        const char* name;
        std::string path;
        std::string error; // empty: starts
    };
    // From the base folder, "rules/../../other.srs" goes one level down and two up, ending in the
    // parent folder. The test puts no file there, yet expects the outside reason and not an open
    // error, so the location must be judged before the file is opened.
    const std::vector<Case> cases = {
        {"relative, valid", "rules/good.srs", ""},
        {"absolute under the base folder", basePath() + "/rules/good.srs", ""},
        {"missing file", "rules/missing.srs", "initialize rule-set[geoip-cn]: open "},
        {"wrong header", "rules/bad.srs", "initialize rule-set[geoip-cn]: invalid rule-set file"},
        {"header only", "rules/short.srs", "initialize rule-set[geoip-cn]: invalid rule-set file"},
        {"escapes the base folder", "rules/../../other.srs",
            "initialize rule-set[geoip-cn]: path outside the base folder"},
        {"absolute outside", outside.path().toStdString() + "/other.srs",
            "initialize rule-set[geoip-cn]: path outside the base folder"},
    };
    for (const Case& c : cases) {
        std::int64_t handle = 0;
        const auto error = startOnce(withRuleSet(c.path), &handle);
        if (c.error.empty()) {
            EXPECT_EQ(error, std::nullopt) << c.name;
            EXPECT_EQ(take(ServiceClose(handle)), std::nullopt) << c.name;
        } else {
            // The error text is dereferenced in the next check, so its presence has to be certain
            // first.
            ASSERT_TRUE(error.has_value()) << c.name;
            EXPECT_EQ(error->rfind(c.error, 0), 0u) << c.name << ": " << *error;
        }
    }
    // Covers both outcomes: the started services were closed in the loop, the failed ones inside
    // startOnce.
    EXPECT_EQ(stats().openServices, 0);
}

TEST_F(TarnoxStandinTest, PortInUseFailsTheStartAndOwnListenerIsReleasedOnClose)
{
    // Already listening, so the core's own bind to the same port must fail with the system's
    // reason.
    HeldPort held;
    auto error = startOnce(withInbound(held.port()));
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("start inbound/mixed[mixed-in]: listen tcp 127.0.0.1:" + std::to_string(held.port())
                  + ": bind: address already in use"),
        std::string::npos)
        << *error;

    // The port freed, the same configuration starts and really holds it.
    held.release();
    std::int64_t handle = 0;
    ASSERT_EQ(startOnce(withInbound(held.port()), &handle), std::nullopt);
    // Shows that a real socket is bound; a core that only pretended to listen would leave the port
    // free.
    EXPECT_FALSE(canBind(held.port()));
    EXPECT_EQ(take(ServiceClose(handle)), std::nullopt);
    // The port has to be free by the time the close returns, as there is no wait in between.
    EXPECT_TRUE(canBind(held.port()));
}

TEST_F(TarnoxStandinTest, AFailedListenerReleasesThoseBoundBeforeIt)
{
    // Both sockets are open at the same time, so the two ports are sure to differ. The probe then
    // gives its port up for the first inbound, while the second inbound runs into the held one.
    HeldPort held;
    HeldPort probe;
    const int first = probe.port();
    probe.release();
    const std::string config = R"({"inbounds":[{"type":"mixed","tag":"a","listen_port":)" + std::to_string(first)
        + R"(},{"type":"mixed","tag":"b","listen_port":)" + std::to_string(held.port())
        + R"(}],"outbounds":[{"tag":"direct-out"}]})";
    // Inbound "a" can bind and "b" cannot. The start as a whole must fail, and the port of "a"
    // must be free again afterwards.
    ASSERT_TRUE(startOnce(config).has_value());
    EXPECT_TRUE(canBind(first));
}

TEST_F(TarnoxStandinTest, HandlesStartAtOneAndAreNeverReused)
{
    // Holds in whatever order the tests run, because the environment took this handle before any
    // of them.
    EXPECT_EQ(firstHandleOfProcess, 1);
    const char* config = R"({"outbounds":[{"tag":"direct-out"}]})";
    const std::int64_t a = NewService(config, -1, nullptr);
    const std::int64_t b = NewService(config, -1, nullptr);
    EXPECT_GT(a, firstHandleOfProcess);
    // Run alone, this test gets a = 2 and b = 3. After other tests the numbers are higher, so only
    // the distance between them is fixed.
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(take(ServiceClose(a)), std::nullopt);
    const std::int64_t c = NewService(config, -1, nullptr);
    // Handle a is closed by now, yet the next number follows b and does not fill the gap: 4 after
    // 2 and 3.
    EXPECT_EQ(c, b + 1);

    // A closed handle is dead.
    EXPECT_TRUE(take(ServiceStart(a)).has_value());
    // Closing twice must give an error text, not a silent success.
    EXPECT_TRUE(take(ServiceClose(a)).has_value());
    EXPECT_EQ(take(ServiceClose(b)), std::nullopt);
    EXPECT_EQ(take(ServiceClose(c)), std::nullopt);
    // Zero and negative values are what a failed creation returns, so using them as handles must
    // give an error.
    EXPECT_TRUE(take(ServiceStart(0)).has_value());
    EXPECT_TRUE(take(ServiceStart(-1)).has_value());
}

TEST_F(TarnoxStandinTest, SecondStartOfOneServiceIsRefused)
{
    std::int64_t handle = 0;
    ASSERT_EQ(startOnce(R"({"outbounds":[{"tag":"direct-out"}]})", &handle), std::nullopt);
    // The refusal leaves the running service in place: the close below must still succeed.
    EXPECT_EQ(take(ServiceStart(handle)), "start service: already started");
    EXPECT_EQ(take(ServiceClose(handle)), std::nullopt);
}

TEST_F(TarnoxStandinTest, LogLinesComeFromTheCoresThreadAndStopWithClose)
{
    std::int64_t handle = 0;
    ASSERT_EQ(startOnce(withInbound(0), &handle), std::nullopt);
    LogCollector& log = LogCollector::instance();
    // Waits for three texts, since they arrive from another thread some time after the start has
    // returned. Without them the checks below would have nothing to look at.
    ASSERT_TRUE(testing_support::waitUntil([&] { return log.count() >= 3; }));
    EXPECT_EQ(take(ServiceClose(handle)), std::nullopt);
    // Taken after the close has returned. The pause below gives a late line time to show up, and
    // the count must not move.
    const std::size_t atClose = log.count();
    testing_support::spin(std::chrono::milliseconds(50));
    EXPECT_EQ(log.count(), atClose) << "a line after close returned";

    // Taken only now, since count() locks the same mutex and would block if it were called from
    // here.
    std::lock_guard lock(log.mutex);
    // The first text must carry the start-up lines, several of them joined by line breaks.
    const std::string& batch = log.texts.front();
    EXPECT_GE(std::count(batch.begin(), batch.end(), '\n'), 2) << "several lines in one text";
    EXPECT_NE(batch.find("\x1b["), std::string::npos) << "colour codes";
    EXPECT_NE(batch.find("tcp server started at 127.0.0.1:"), std::string::npos);
    bool debug = false;
    bool trace = false;
    // The level may stand in any of the texts, so both flags gather over the whole list. DEBUG may
    // appear anywhere in a text, while TRACE must be its very first word, with no colour code
    // before it.
    for (const std::string& text : log.texts) {
        debug = debug || text.find("DEBUG") != std::string::npos;
        trace = trace || text.rfind("TRACE", 0) == 0;
    }
    EXPECT_TRUE(debug);
    EXPECT_TRUE(trace);
    // The callback must not run on the thread that starts and closes the service, so a host has to
    // expect it concurrently.
    for (const auto& id : log.threads)
        EXPECT_NE(id, std::this_thread::get_id());
}

// Changes the plan between calls without a new set-up, so each call must act on the plan in force
// at that moment.
TEST_F(TarnoxStandinTest, InjectedFaultsFailOrDelayEachStep)
{
    const char* config = R"({"outbounds":[{"tag":"direct-out"}]})";

    ::setenv("TARNOX_STANDIN_FAULT", "setup=fail", 1);
    EXPECT_EQ(take(::Setup(basePath().c_str(), basePath().c_str(), "/tmp", 0, 0)), "setup: injected fault");

    ::setenv("TARNOX_STANDIN_FAULT", "create=fail", 1);
    // A failed creation shows as a negative handle, with the reason left in the last error.
    EXPECT_LT(NewService(config, -1, nullptr), 0);
    EXPECT_EQ(lastError(), "create service: injected fault");

    ::setenv("TARNOX_STANDIN_FAULT", "create=zero", 1);
    // Zero is a separate outcome from the negative handles: no valid service, but not the usual
    // failure value either.
    EXPECT_EQ(NewService(config, -1, nullptr), 0);

    ::setenv("TARNOX_STANDIN_FAULT", "start=fail,close=fail", 1);
    // The plan names only start and close, so the creation must still succeed.
    const std::int64_t handle = NewService(config, -1, nullptr);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(take(ServiceStart(handle)), "start service: injected fault");
    // Read after the failed start, which leaves the service open until it is closed. If 1 is open
    // here, 0 must be left after the close, although that close returns an error.
    const auto open = stats().openServices;
    EXPECT_EQ(take(ServiceClose(handle)), "close service: injected fault");
    EXPECT_EQ(stats().openServices, open - 1) << "a failed close still releases the service";
}

// Checks the parser alone, without the fixture or the environment variable.
TEST(TarnoxFaultPlanTest, PlansAreReadPerStep)
{
    using namespace std::chrono_literals;
    using tarnox::Step;
    struct Case {
        const char* plan;
        Step step;
        std::chrono::milliseconds delay;
        bool fail;
        bool zero;
    };
    // A comma separates steps and a plus sign joins the actions of one step. In
    // "start=delay:3000+fail,close=delay:8000" the start waits 3000 ms and fails, while the close
    // waits 8000 ms and succeeds. Delays that are negative or not numbers, and a step without an
    // action, have no effect. "restart=fail" must not be taken for "start" because of its ending.
    const std::vector<Case> cases = {
        {"", Step::start, 0ms, false, false},
        {"start=fail", Step::start, 0ms, true, false},
        {"start=fail", Step::close, 0ms, false, false},
        {"start=delay:3000", Step::start, 3000ms, false, false},
        {"start=delay:3000+fail,close=delay:8000", Step::start, 3000ms, true, false},
        {"start=delay:3000+fail,close=delay:8000", Step::close, 8000ms, false, false},
        {"setup=fail", Step::setup, 0ms, true, false},
        {"create=zero", Step::create, 0ms, false, true},
        {"start=delay:abc", Step::start, 0ms, false, false},
        {"start=delay:-5", Step::start, 0ms, false, false},
        {"restart=fail", Step::start, 0ms, false, false},
        {"start", Step::start, 0ms, false, false},
    };
    for (const Case& c : cases) {
        const auto action = tarnox::parseFaultAction(c.plan, c.step);
        EXPECT_EQ(action.delay, c.delay) << c.plan;
        EXPECT_EQ(action.fail, c.fail) << c.plan;
        EXPECT_EQ(action.zeroHandle, c.zero) << c.plan;
    }
}

TEST_F(TarnoxStandinTest, EveryReturnedTextIsCountedAndFreedOnce)
{
    // Only the differences from this snapshot count, as earlier calls have already moved the
    // totals.
    const TarnoxStandinStats before = stats();
    // Returns a number and not a text, so it adds nothing to the count of texts; it only sets an
    // error to fetch.
    EXPECT_LT(NewService("[]", -1, nullptr), 0);
    char* first = LibtarnoxGetLastError();
    char* second = LibtarnoxGetLastError();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Separate copies can be freed independently; a shared one would be freed twice below.
    EXPECT_NE(first, second) << "each call hands out its own copy";
    FreeString(first);
    FreeString(second);
    // Freeing null counts neither as a free nor as an invalid one: the checks below expect 2 freed
    // and no new invalid frees.
    FreeString(nullptr);

    TarnoxStandinStats after = stats();
    EXPECT_EQ(after.stringsReturned - before.stringsReturned, 2);
    EXPECT_EQ(after.stringsFreed - before.stringsFreed, 2);
    EXPECT_EQ(after.invalidFrees, before.invalidFrees);

    // A second free of the same text, or a text the core never gave, is
    // counted and not passed to the allocator.
    FreeString(first);
    // An array on the stack, which must not reach the allocator. The core has to tell it apart by
    // its address, since it gave out no such text.
    char foreign[] = "not from the core";
    FreeString(foreign);
    after = stats();
    // One for the repeated free and one for the foreign text.
    EXPECT_EQ(after.invalidFrees - before.invalidFrees, 2);
}
