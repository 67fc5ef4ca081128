#include "connection/config/rule_set_seeding.h"

#include "connection/config/rule_set_environment.h"
#include "connection/config/rule_set_files.h"
#include "core/private_files.h"

#include <QCoreApplication>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

namespace quorval {

namespace {

struct PreparationSlot {
    std::optional<QFuture<void>> future;
    std::uint64_t generation = 0;
};

PreparationSlot& preparationSlot()
{
    static PreparationSlot slot;
    return slot;
}

std::filesystem::path fileSystemPath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

} // namespace

bool replaceFileAtomically(const QString& path, const QByteArray& bytes, const QString& suffix)
{
    const QString sibling = path + suffix;
    {
        // A stale sibling goes first, a link by its own name, and the new
        // one is never written through a link.
        QFile::remove(sibling);
        QFile file(sibling);
        if (!openWithoutLinks(file, QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        if (file.write(bytes) != bytes.size() || !file.flush())
            return false;
    }
    // QFile::rename refuses an existing target; this replaces it in one step.
    std::error_code error;
    std::filesystem::rename(fileSystemPath(sibling), fileSystemPath(path), error);
    return !error;
}

void seedRuleSets(const QString& folder, const std::vector<std::string>& names, const QString& assetFolder)
{
    for (const std::string& name : names) {
        try {
            const QString path = ruleSetFilePath(folder, name);
            if (isValidRuleSetFile(path))
                continue;
            QFile asset(assetFolder + QLatin1Char('/') + QString::fromStdString(name));
            if (!asset.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = asset.readAll();
            if (bytes.isEmpty())
                continue;
            replaceFileAtomically(path, bytes, QStringLiteral(".seed"));
        } catch (const std::exception&) {
            // One name's failure leaves the others to go on.
        }
    }
}

QFuture<void> prepareRuleSets(const QString& folder, const std::vector<std::string>& names)
{
    auto& slot = preparationSlot();
    // A finished preparation whose slot has not been emptied yet is no
    // longer in flight.
    if (slot.future && !slot.future->isFinished())
        return *slot.future;
    // File work off the event loop: seed copies can be large.
    QFuture<void> preparation = QtConcurrent::run(seedRuleSets, folder, names, ruleSetEnvironment().assetFolder);
    const std::uint64_t generation = ++slot.generation;
    slot.future = preparation;
    preparation.then(QCoreApplication::instance(), [generation] {
        auto& current = preparationSlot();
        if (current.generation == generation)
            current.future.reset();
    });
    return preparation;
}

} // namespace quorval
