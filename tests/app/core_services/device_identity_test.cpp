// The device identity read from OS files in a temp folder.

#include "core/device_identity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;
using quorval::DeviceIdentitySources;

// Feeds the identity readers with files and values made by the test and checks the name, serial
// and system that come out. The fixture writes an os-release and a machine-id file to a temp
// folder and hands their paths to the POSIX reader, which gives a full identity or nothing;
// `getDeviceIdentity` turns nothing into the "Unknown Device" answer. The Windows mapping takes
// plain values and needs no registry. Sources set for `getDeviceIdentity` hold for the whole
// process, so the fixture takes them out after each test.
constexpr const char* kMachineId = "4c1d2e9a7f3b4a6c8d0e1f2a3b4c5d6e\n";

class DeviceIdentityTest : public ::testing::Test {
protected:
    void TearDown() override { quorval::setDeviceIdentitySourcesForTesting(std::nullopt); }

    // Writing the same name again replaces the old content, since WriteOnly truncates. The file
    // closes on return, so the content is complete before a reader opens the path.
    QString write(const QString& name, const QByteArray& content)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    DeviceIdentitySources sources(const QByteArray& release, const QByteArray& machineId)
    {
        return {{write("os-release", release)}, {write("machine-id", machineId)}};
    }

    QTemporaryDir dir;
};

TEST_F(DeviceIdentityTest, PosixReadingNamesTheReleaseAndDerivesTheSerial)
{
    const auto identity = quorval::readPosixDeviceIdentity(sources(
        "# comment\nNAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\n",
        kMachineId));
    ASSERT_TRUE(identity);
    // PRETTY_NAME wins over NAME, and its quotes are stripped.
    EXPECT_EQ((*identity)["name"], "Debian GNU/Linux 12 (bookworm)");
    // On a Linux host this reads "linux 12": the kernel type in lower case, then VERSION_ID
    // without quotes.
    EXPECT_EQ((*identity)["system"], QSysInfo::kernelType().toLower().toStdString() + " 12");
    const std::string serial = (*identity)["serial"];
    EXPECT_EQ(serial, quorval::appSpecificSerial(QString::fromLatin1(kMachineId)).toStdString());
    EXPECT_EQ(serial.size(), 32u);
    // Finding no character outside the set means the serial is all lower-case hex digits.
    EXPECT_EQ(serial.find_first_not_of("0123456789abcdef"), std::string::npos);
    // The machine id itself never leaves the machine.
    EXPECT_EQ(identity->dump().find("4c1d2e9a"), std::string::npos);
}

TEST_F(DeviceIdentityTest, SerialIsStableAndDiffersPerMachine)
{
    // The line break at the end of a machine-id file must not change the serial.
    EXPECT_EQ(quorval::appSpecificSerial("abc"), quorval::appSpecificSerial("abc\n"));
    EXPECT_NE(quorval::appSpecificSerial("abc"), quorval::appSpecificSerial("abd"));
}

TEST_F(DeviceIdentityTest, ReleaseWithoutPrettyNameOrVersion)
{
    // NAME steps in for the missing PRETTY_NAME, here in single quotes. Without VERSION_ID the
    // system is the kernel type alone, with no space after it.
    const auto identity = quorval::readPosixDeviceIdentity(sources("NAME='Arch Linux'\nID=arch\n", kMachineId));
    ASSERT_TRUE(identity);
    EXPECT_EQ((*identity)["name"], "Arch Linux");
    EXPECT_EQ((*identity)["system"], QSysInfo::kernelType().toLower().toStdString());
}

TEST_F(DeviceIdentityTest, TheFirstReadableFileOfEachListCounts)
{
    DeviceIdentitySources s = sources("PRETTY_NAME=\"Second\"\n", kMachineId);
    // These paths lead to files that don't exist, so the reader has to go on to the next entry in
    // each list.
    s.osReleasePaths.prepend(dir.filePath("missing-os-release"));
    s.machineIdPaths.prepend(dir.filePath("missing-machine-id"));
    const auto identity = quorval::readPosixDeviceIdentity(s);
    ASSERT_TRUE(identity);
    EXPECT_EQ((*identity)["name"], "Second");
}

// One reason for which no identity can be read; `machineId` is written only when
// `machineIdReadable` is true.
struct UnreadableCase {
    const char* name;
    bool releaseReadable;
    bool machineIdReadable;
    QByteArray machineId;
};

class DeviceIdentityFallbackTest : public DeviceIdentityTest, public ::testing::WithParamInterface<UnreadableCase> { };

TEST_P(DeviceIdentityFallbackTest, AnswersTheUnknownDevice)
{
    const UnreadableCase& c = GetParam();
    DeviceIdentitySources s;
    s.osReleasePaths = {c.releaseReadable ? write("os-release", "PRETTY_NAME=\"X\"\n") : dir.filePath("no-os-release")};
    s.machineIdPaths = {c.machineIdReadable ? write("machine-id", c.machineId) : dir.filePath("no-machine-id")};
    // The reader itself reports the failure as an empty result; the fallback is added one level
    // up, in `getDeviceIdentity`.
    EXPECT_FALSE(quorval::readPosixDeviceIdentity(s));

    quorval::setDeviceIdentitySourcesForTesting(s);
    const auto identity = testing_support::runTask(quorval::getDeviceIdentity());
    ASSERT_TRUE(identity);
    EXPECT_EQ(*identity, (Json {{"name", "Unknown Device"}, {"serial", "unknown"}, {"system", "unknown"}}));
}

// A blank machine id counts as a missing one: the file opens, but " \n" holds nothing besides
// white space, so no serial is derived from it.
INSTANTIATE_TEST_SUITE_P(Unreadable, DeviceIdentityFallbackTest,
    ::testing::Values(UnreadableCase {"NoReleaseFile", false, true, kMachineId},
        UnreadableCase {"NoMachineId", true, false, {}}, UnreadableCase {"BlankMachineId", true, true, " \n"}),
    [](const ::testing::TestParamInfo<UnreadableCase>& info) { return std::string(info.param.name); });

TEST_F(DeviceIdentityTest, GetDeviceIdentityReadsOnceAndKeepsTheAnswer)
{
    const DeviceIdentitySources s = sources("PRETTY_NAME=\"First\"\n", kMachineId);
    quorval::setDeviceIdentitySourcesForTesting(s);
    const auto first = testing_support::runTask(quorval::getDeviceIdentity());
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)["name"], "First");
    // The file changes but the sources are not set again, so the second call must still answer
    // "First".
    write("os-release", "PRETTY_NAME=\"Changed\"\n");
    const auto second = testing_support::runTask(quorval::getDeviceIdentity());
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, *first) << second->dump();
}

struct WindowsCase {
    const char* name;
    const char* product;
    const char* displayVersion;
    const char* machineId;
    int build;
    Json expected;
};

class WindowsIdentityTest : public ::testing::TestWithParam<WindowsCase> { };

TEST_P(WindowsIdentityTest, MapsTheRegistryValues)
{
    const WindowsCase& c = GetParam();
    EXPECT_EQ(quorval::windowsDeviceIdentity(c.product, c.displayVersion, c.machineId, c.build), c.expected);
}

// Build 19045 lies below 22000 and keeps its "10", while 22631 turns it into "11". The braces
// around "{A1B2-C3}" are dropped from the serial. With no display version the system keeps its
// space, "windows ", unlike the POSIX reading.
INSTANTIATE_TEST_SUITE_P(Registry, WindowsIdentityTest,
    ::testing::Values(WindowsCase {"Windows10", "Windows 10 Pro", "22H2", "{A1B2-C3}", 19045,
                          Json {{"name", "Windows 10 Pro"}, {"serial", "A1B2-C3"}, {"system", "windows 22H2"}}},
        // From build 22000 the registry's 10 reads 11.
        WindowsCase {"Windows11FromBuild22000", "Windows 10 Pro", "23H2", "A1B2", 22631,
            Json {{"name", "Windows 11 Pro"}, {"serial", "A1B2"}, {"system", "windows 23H2"}}},
        // Missing values read as empty text.
        WindowsCase {"MissingValues", "", "", "", 22000, Json {{"name", ""}, {"serial", ""}, {"system", "windows "}}}),
    [](const ::testing::TestParamInfo<WindowsCase>& info) { return std::string(info.param.name); });

TEST(ApplePlatformTest, IsOffHere)
{
    EXPECT_FALSE(quorval::isApplePlatform());
}

} // namespace
