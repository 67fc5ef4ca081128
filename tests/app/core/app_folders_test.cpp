// Where the profile folder is: under the user's configuration folder, and
// without HOME and XDG_CONFIG_HOME still under a folder of this user's
// own, never the shared temporary folder another user could plant first.

#include "core/app_folders.h"

#include <QDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

// Sets (or, with none, unsets) the variables for one test.
class EnvironmentScope {
public:
    EnvironmentScope(std::initializer_list<std::pair<const char*, std::optional<QByteArray>>> values)
    {
        for (const auto& [name, value] : values) {
            saved_.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    ~EnvironmentScope()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

TEST(AppFolders, TheProfileIsTheUsersOwnWhateverTheEnvironmentLacks)
{
    const QString home = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_dir);
    struct Case {
        const char* name;
        std::optional<QByteArray> config;
        std::optional<QByteArray> homeVariable;
        QString folder;
    };
    const Case cases[] = {
        {"the configuration folder", QByteArray("/srv/quorval.test/config"), QByteArray("/srv/quorval.test/home"),
            QStringLiteral("/srv/quorval.test/config/com.brenmoor.quorval")},
        {"the home folder", std::nullopt, QByteArray("/srv/quorval.test/home"),
            QStringLiteral("/srv/quorval.test/home/.config/com.brenmoor.quorval")},
        {"a relative configuration folder", QByteArray("config"), QByteArray("/srv/quorval.test/home"),
            QStringLiteral("/srv/quorval.test/home/.config/com.brenmoor.quorval")},
        {"neither", std::nullopt, std::nullopt, QDir::cleanPath(home + "/.config/com.brenmoor.quorval")},
    };
    quorval::setAppBaseFolderOverride(std::nullopt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnvironmentScope environment({{"XDG_CONFIG_HOME", c.config}, {"HOME", c.homeVariable}});
        EXPECT_EQ(quorval::appBaseFolder(), c.folder);
    }
}

} // namespace
