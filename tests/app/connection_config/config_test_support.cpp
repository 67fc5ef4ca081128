/*
 * Gives the configuration tests a sandbox on temporary folders and a way to read what the
 * connection code logs. RuleSetWorld creates the folders and the store, fills an environment whose
 * callbacks point back into itself, and installs it process-wide, so a test changes the world and
 * then runs the code under test. LogCapture swaps in a Qt message handler that copies matching
 * lines to a buffer guarded by a mutex and passes each message on.
 */
#include "config_test_support.h"

#include "connection/config/config_helper.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QSslCertificate>

#include <gtest/gtest.h>

namespace config_test {

namespace {

// A free coroutine taking its argument by value keeps the folder in its own frame, so a suspended
// task does not depend on the lambda that started it.
QCoro::Task<std::optional<QString>> answerFolder(std::optional<QString> folder)
{
    co_return folder;
}

QMutex logMutex;
std::optional<QStringList> capturedLines;
QtMessageHandler previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        // The lock ends before the message is forwarded; QMutex is not recursive, so a previous
        // handler that logs would otherwise deadlock here.
        QMutexLocker lock(&logMutex);
        if (capturedLines && context.category && QByteArray(context.category).startsWith("quorval.connection"))
            capturedLines->append(message);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

QString encoded(std::string_view json)
{
    return QString::fromLatin1(QByteArray(json.data(), static_cast<qsizetype>(json.size())).toBase64());
}

std::string jsonOf(const QString& text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? decoded.decoded.toStdString() : std::string();
}

Json parse(std::string_view json)
{
    return Json::parse(json);
}

RuleSetWorld::RuleSetWorld()
{
    EXPECT_TRUE(base_.isValid());
    QDir(base()).mkpath(QStringLiteral("rules"));
    QDir(base()).mkpath(QStringLiteral("assets"));
    QDir(base()).mkpath(QStringLiteral("store"));
    auto opened = quorval::KeyValueStore::open(base() + QStringLiteral("/store"));
    EXPECT_TRUE(opened.store) << opened.error.toStdString();
    store_ = std::move(opened.store);
    hostFolder_ = rulesDir();

    // The callbacks read this object's members when called, so setHostFolder, setStoreAvailable
    // and a new value of now take effect without reinstall.
    environment_.ruleSetDir = [this] {
        ++folderQuestions;
        return answerFolder(hostFolder_);
    };
    environment_.openStore = [this] { return storeAvailable_ ? store_.get() : nullptr; };
    environment_.assetFolder = assetsDir();
    environment_.tls = QSslConfiguration::defaultConfiguration();
    environment_.nowMs = [this] { return now; };
    reinstall();
    quorval::ConfigHelper::resetForTesting();
}

RuleSetWorld::~RuleSetWorld()
{
    // Must happen before the members go, because the installed callbacks hold this object's
    // address.
    quorval::resetRuleSetEnvironment();
    quorval::ConfigHelper::resetForTesting();
}

void RuleSetWorld::reinstall()
{
    quorval::setRuleSetEnvironment(environment_);
}

void RuleSetWorld::useBundledAssets()
{
    environment_.assetFolder = QStringLiteral(":/assets/rules");
    reinstall();
}

void RuleSetWorld::trustTestCa()
{
    auto tls = QSslConfiguration::defaultConfiguration();
    // Replaces the CA list instead of adding to it, so the system's roots no longer count.
    tls.setCaCertificates(QSslCertificate::fromPath(QStringLiteral(TEST_CERT_DIR "/ca.pem")));
    environment_.tls = tls;
    reinstall();
}

void RuleSetWorld::setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds response)
{
    environment_.connectTimeout = connect;
    environment_.responseTimeout = response;
    reinstall();
}

void RuleSetWorld::writeRule(const std::string& name, const QByteArray& bytes) const
{
    QFile file(rulesDir() + QLatin1Char('/') + QString::fromStdString(name));
    // A fatal assertion returns only from this helper; the calling test records the failure but
    // runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

std::optional<QByteArray> RuleSetWorld::readRule(const std::string& name) const
{
    QFile file(rulesDir() + QLatin1Char('/') + QString::fromStdString(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void RuleSetWorld::writeAsset(const std::string& name, const QByteArray& bytes) const
{
    QFile file(assetsDir() + QLatin1Char('/') + QString::fromStdString(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Only one capture may live at a time: a second would save captureMessage as previousHandler, and
// forwarding would call itself without end.
LogCapture::LogCapture()
{
    QLoggingCategory::setFilterRules(QStringLiteral("quorval.connection.*.debug=true"));
    QMutexLocker lock(&logMutex);
    capturedLines.emplace();
    previousHandler = qInstallMessageHandler(captureMessage);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previousHandler);
    QMutexLocker lock(&logMutex);
    capturedLines.reset();
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&logMutex);
    return capturedLines ? *capturedLines : QStringList();
}

} // namespace config_test
