#pragma once

#include "connection/config/rule_set_environment.h"
#include "core/config_text.h"
#include "core/key_value_store.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace config_test {

using quorval::Json;

QString encoded(std::string_view json);
// The JSON text inside a configuration text; empty when it does not decode.
std::string jsonOf(const QString& text);
Json parse(std::string_view json);

// Rule sets in temporary folders: the host's "rules" folder, a folder of
// seed copies, the preferences store and a clock the test sets. Installs
// itself as the rule-set environment and takes itself out again.
class RuleSetWorld {
public:
    RuleSetWorld();
    ~RuleSetWorld();
    RuleSetWorld(const RuleSetWorld&) = delete;
    RuleSetWorld& operator=(const RuleSetWorld&) = delete;

    QString base() const { return base_.path(); }
    QString rulesDir() const { return base() + QStringLiteral("/rules"); }
    QString assetsDir() const { return base() + QStringLiteral("/assets"); }

    // None: the host gives no folder.
    void setHostFolder(std::optional<QString> folder) { hostFolder_ = std::move(folder); }
    void setStoreAvailable(bool available) { storeAvailable_ = available; }
    void useBundledAssets();
    void trustTestCa();
    void setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds response);
    void reinstall();

    quorval::KeyValueStore& store() { return *store_; }
    std::int64_t now = 1'700'000'000'000;
    int folderQuestions = 0;

    void writeRule(const std::string& name, const QByteArray& bytes) const;
    std::optional<QByteArray> readRule(const std::string& name) const;
    void writeAsset(const std::string& name, const QByteArray& bytes) const;

private:
    QTemporaryDir base_;
    std::unique_ptr<quorval::KeyValueStore> store_;
    std::optional<QString> hostFolder_;
    bool storeAvailable_ = true;
    quorval::RuleSetEnvironment environment_;
};

// The debug lines of the connection's categories while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const;
    bool contains(const QString& line) const { return lines().contains(line); }
};

inline const QByteArray kValidRule = QByteArray("SRS\x01payload", 11);

} // namespace config_test
