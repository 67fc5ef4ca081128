/*
 * Runs a service that checks its local rule-set files, listens on loopback TCP ports and emits log
 * lines from a thread of its own until it is closed. start goes through these steps in that order
 * and returns the first failure as text, or nothing on success. mutex_ serialises start and close,
 * while the log thread waits on waitMutex_ instead, so close can join it with mutex_ held. After
 * close, the same object can be started again. No connection is accepted on the listeners here.
 */
#include "core_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace tarnox {

namespace fs = std::filesystem;

namespace {

constexpr std::array<char, 3> kRuleSetMagic = {'S', 'R', 'S'};
// Magic plus a version byte.
constexpr std::size_t kRuleSetMinimumSize = 4;
constexpr auto kHeartbeat = std::chrono::seconds(1);

std::string errnoText(int error)
{
    std::string text = std::strerror(error);
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

std::string stamp(const char* level, const char* colour, std::chrono::seconds uptime)
{
    // An uptime of 7 seconds at level INFO gives "INFO[0007] "; the colour reset is added only
    // when a colour was given.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s%s%s[%04lld] ", colour, level, *colour ? "\x1b[0m" : "",
        static_cast<long long>(uptime.count()));
    return buffer;
}

bool isUnder(const fs::path& file, const fs::path& folder)
{
    std::error_code error;
    // Both paths are resolved first, so ".." steps and symbolic links count by where they lead,
    // and a file that does not exist can still be judged. With the folder /data, /database/x
    // becomes "../database/x" and is refused, though a plain prefix comparison would let it pass.
    // The folder itself gives "." and is refused too, as is a path that cannot be resolved.
    const fs::path realFolder = fs::weakly_canonical(folder, error);
    if (error)
        return false;
    const fs::path realFile = fs::weakly_canonical(file, error);
    if (error)
        return false;
    const fs::path relative = realFile.lexically_relative(realFolder);
    return !relative.empty() && *relative.begin() != ".." && *relative.begin() != ".";
}

} // namespace

SocketHandle& SocketHandle::operator=(SocketHandle&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        // The source is left at -1, so its destructor does not close the descriptor that now
        // belongs here.
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

SocketHandle::~SocketHandle()
{
    if (fd_ >= 0)
        ::close(fd_);
}

CoreService::CoreService(ServiceConfig config, TarnoxLogCallback logCallback)
    : config_(std::move(config))
    , logCallback_(logCallback)
{
}

CoreService::~CoreService()
{
    // The log thread uses this object, so it has to end before the members are destroyed.
    close();
}

std::optional<std::string> CoreService::start(const fs::path& baseFolder)
{
    std::lock_guard lock(mutex_);
    if (started_)
        return "start service: already started";
    if (auto failure = checkRuleSets(baseFolder))
        return failure;
    std::vector<std::string> started;
    if (auto failure = bindListeners(started)) {
        // A failure at the third listener leaves the first two open in listeners_; clearing closes
        // them, so their ports are free for the next attempt.
        listeners_.clear();
        return failure;
    }
    logThread_ = std::jthread(
        [this, started = std::move(started)](std::stop_token stop) mutable { runLog(stop, std::move(started)); });
    started_ = true;
    return std::nullopt;
}

void CoreService::close()
{
    // A repeated close finds started_ false and returns. The log callback must not call this,
    // since its thread would then be joining itself.
    std::lock_guard lock(mutex_);
    if (!started_)
        return;
    // The log thread ends before the listeners go, so its last line still
    // describes a running service and no callback runs after close returns.
    logThread_.request_stop();
    if (logThread_.joinable())
        logThread_.join();
    listeners_.clear();
    started_ = false;
}

std::optional<std::string> CoreService::checkRuleSets(const fs::path& baseFolder) const
{
    for (const LocalRuleSet& ruleSet : config_.localRuleSets) {
        const std::string where = "initialize rule-set[" + ruleSet.tag + "]: ";
        fs::path file(ruleSet.path);
        if (file.is_relative())
            file = baseFolder / file;
        // Absolute paths are not joined to the base folder but have to lie in it as well. The
        // check comes before the open, so a file outside is not read.
        if (!isUnder(file, baseFolder))
            return where + "path outside the base folder";
        std::ifstream in(file, std::ios::binary);
        if (!in)
            return where + "open " + file.string() + ": " + errnoText(ENOENT);
        std::array<char, kRuleSetMinimumSize> head {};
        in.read(head.data(), head.size());
        // A file holding just the three magic bytes is refused, as 3 is less than 4. The fourth
        // byte has to be there, but its value is not compared.
        if (static_cast<std::size_t>(in.gcount()) < kRuleSetMinimumSize
            || !std::equal(kRuleSetMagic.begin(), kRuleSetMagic.end(), head.begin()))
            return where + "invalid rule-set file: bad header";
    }
    return std::nullopt;
}

std::optional<std::string> CoreService::bindListeners(std::vector<std::string>& started)
{
    for (const InboundListener& inbound : config_.listeners) {
        // Only the exact text "::1" selects IPv6; any other address takes the IPv4 branch, which
        // binds to the IPv4 loopback address.
        const bool v6 = inbound.address == "::1";
        const std::string where = "start inbound/" + inbound.type + "[" + inbound.tag + "]: listen tcp "
            + (v6 ? "[::1]" : inbound.address) + ":" + std::to_string(inbound.port) + ": ";
        // Closes itself on each early return below, until it is moved into listeners_.
        // SOCK_CLOEXEC keeps programs the process launches from inheriting it and holding the
        // port.
        SocketHandle socket(::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (socket.fd() < 0)
            return where + "socket: " + errnoText(errno);
        const int yes = 1;
        // Lets a quick restart reuse a port still in TIME_WAIT; a port that
        // another listener holds still fails.
        ::setsockopt(socket.fd(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);

        int result = 0;
        if (v6) {
            sockaddr_in6 address {};
            address.sin6_family = AF_INET6;
            address.sin6_port = htons(inbound.port);
            address.sin6_addr = in6addr_loopback;
            result = ::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
        } else {
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_port = htons(inbound.port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            result = ::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
        }
        if (result != 0)
            return where + "bind: " + errnoText(errno);
        if (::listen(socket.fd(), 16) != 0)
            return where + "listen: " + errnoText(errno);

        sockaddr_storage bound {};
        socklen_t length = sizeof bound;
        std::uint16_t port = inbound.port;
        // With a configured port of 0 the system picks a free one, and this call finds out which,
        // so the log line names the real port. If it fails, the configured number is kept.
        if (::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&bound), &length) == 0)
            port = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                            : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
        started.push_back("inbound/" + inbound.type + "[" + inbound.tag + "]: tcp server started at "
            + (v6 ? "[::1]" : inbound.address) + ":" + std::to_string(port));
        listeners_.push_back(std::move(socket));
    }
    return std::nullopt;
}

void CoreService::emit(const std::string& text) const
{
    // The text is valid only during the call, so a receiver that needs it later has to copy it.
    if (logCallback_)
        logCallback_(text.c_str());
}

void CoreService::runLog(std::stop_token stop, std::vector<std::string> started)
{
    const auto begin = std::chrono::steady_clock::now();
    auto uptime = [begin] {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - begin);
    };

    // One text of several lines, as the real core batches its output.
    std::string batch = stamp("INFO", "\x1b[36m", uptime()) + "router: " + std::to_string(config_.localRuleSets.size())
        + " local rule-set(s) loaded\n";
    for (const std::string& line : started)
        batch += stamp("INFO", "\x1b[36m", uptime()) + line + "\n";
    batch += stamp("INFO", "", uptime()) + "core: started (stand-in, carries no traffic)\n";
    emit(batch);
    emit(stamp("DEBUG", "\x1b[37m", uptime()) + "dns: cache ready");
    emit(stamp("TRACE", "", uptime()) + "router: waiting for connections");

    std::unique_lock lock(waitMutex_);
    for (int beat = 1;; ++beat) {
        // The predicate is constantly false, so the wait ends only after a full beat or on a stop
        // request, and its result is false either way; stop_requested is what tells them apart. A
        // stop request wakes the wait at once, so close does not sit out the rest of a beat.
        if (wake_.wait_for(lock, stop, kHeartbeat, [] { return false; }) || stop.stop_requested())
            break;
        // Beats 1 to 9 log a heartbeat, and beat 10 the running line, about every ten seconds.
        if (beat % 10 == 0)
            emit(stamp("INFO", "\x1b[36m", uptime()) + "core: running, 0 connections");
        else
            emit(stamp("DEBUG", "\x1b[37m", uptime()) + "core: heartbeat");
    }
    emit(stamp("INFO", "\x1b[36m", uptime()) + "core: closed");
}

} // namespace tarnox
