// The referral links: the main link on the web address, the short link on
// a published domain, and which domain is used.

#include "referral/referral_links.h"

#include <QVariantMap>

#include <gtest/gtest.h>

using namespace quorval;

namespace {
// Referral codes and domains go in as a user or a server might give them, and finished links are
// compared as text. isUsableReferralCode decides whether a code may appear in a link; without one,
// referralLink falls back to the bare web address while shortReferralLink gives an empty string.
// firstShortDomain only picks an entry, and shortReferralLink does the cleaning, so the last test
// runs the two together. The expected main links are built from this address.
const QString kWeb = QStringLiteral("https://www.quorval.example");
}

TEST(ReferralLinksTest, UsableCodes)
{
    // Surrounding blanks are ignored, and what is left must not be empty or exactly three dots.
    // Four dots pass, so this is a whole match and not a prefix test.
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("DEMO42"), true},
        {QStringLiteral("  DEMO42 "), true},
        {QString(), false},
        {QStringLiteral("   "), false},
        {QStringLiteral("..."), false},
        {QStringLiteral(" ... "), false},
        {QStringLiteral("...."), true},
    };
    for (const auto& [code, usable] : cases)
        EXPECT_EQ(isUsableReferralCode(code), usable) << code.toStdString();
}

TEST(ReferralLinksTest, MainLinks)
{
    struct Case {
        QString web;
        QString code;
        QString link;
    };
    // An unusable code gives the web address with no /r/ after it. Slashes are tidied without
    // losing the port or the path: ":8443//app/" with code X becomes ":8443/app/r/X".
    const Case cases[] = {
        {kWeb, QStringLiteral("DEMO42"), kWeb + QStringLiteral("/r/DEMO42")},
        {kWeb, QStringLiteral("  DEMO42\t"), kWeb + QStringLiteral("/r/DEMO42")},
        {kWeb, QString(), kWeb},
        {kWeb, QStringLiteral("..."), kWeb},
        {kWeb + u'/', QStringLiteral("DEMO42"), kWeb + QStringLiteral("/r/DEMO42")},
        {QStringLiteral("https://quorval.example:8443//app/"), QStringLiteral("X"),
            QStringLiteral("https://quorval.example:8443/app/r/X")},
        // A segment stays one segment: "/" and blanks are encoded.
        {kWeb, QStringLiteral("a/b c"), kWeb + QStringLiteral("/r/a%2Fb%20c")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(referralLink(c.code, c.web), c.link) << c.code.toStdString();
}

TEST(ReferralLinksTest, ShortLinksKeepOnlyAHostName)
{
    // The blanks around the code make each successful row check trimming as well.
    const QString code = QStringLiteral(" DEMO42 ");
    const QString expected = QStringLiteral("https://go.quorval.test/97853747/DEMO42");
    struct Case {
        QString domain;
        QString link;
    };
    // Scheme, path, query and fragment are cut off, letters are lowered and "bücher" becomes its
    // ASCII form. What remains must be a plain host name, so a port, which the main link keeps, is
    // refused here, as are user info, blanks, empty labels, a leading hyphen and an underscore.
    const Case cases[] = {
        {QStringLiteral("go.quorval.test"), expected},
        {QStringLiteral("  GO.Quorval.TEST  "), expected},
        {QStringLiteral("https://go.quorval.test/path?q=1#f"), expected},
        {QStringLiteral("http://go.quorval.test?x"), expected},
        {QStringLiteral("go.quorval.test#frag"), expected},
        {QStringLiteral("xn--bcher-kva.test"), QStringLiteral("https://xn--bcher-kva.test/97853747/DEMO42")},
        {QStringLiteral("bücher.test"), QStringLiteral("https://xn--bcher-kva.test/97853747/DEMO42")},
        // Nothing left, or not a host name: no short link at all.
        {QStringLiteral("https://"), QString()},
        {QStringLiteral("/path"), QString()},
        {QStringLiteral("evil.test@go.quorval.test"), QString()},
        {QStringLiteral("go.quorval.test:8080"), QString()},
        {QStringLiteral("go quorval.test"), QString()},
        {QStringLiteral("go..quorval.test"), QString()},
        {QStringLiteral("-go.quorval.test"), QString()},
        {QStringLiteral("go_quorval.test"), QString()},
        {QStringLiteral("javascript:alert(1)"), QString()},
    };
    // Qt treats a null and an empty string as equal, so this does not tell which of the two came
    // back.
    for (const Case& c : cases)
        EXPECT_EQ(shortReferralLink(code, c.domain), c.link) << c.domain.toStdString();
    // A good domain does not help when the code is unusable.
    EXPECT_EQ(shortReferralLink(QStringLiteral("..."), QStringLiteral("go.quorval.test")), QString());
    EXPECT_EQ(shortReferralLink(QString(), QStringLiteral("go.quorval.test")), QString());
}

TEST(ReferralLinksTest, FirstShortDomainTakesTheFirstNonBlankEntryOnly)
{
    // An entry may be plain text or a map with a "domain" key. The blanks are here to show that
    // the chosen value is trimmed.
    const QVariantMap mapped {{QStringLiteral("domain"), QStringLiteral(" go.quorval.test ")}};
    struct Case {
        const char* name;
        QVariantList entries;
        std::optional<QString> domain;
    };
    // The number 42 could be turned into text by QVariant, but it is passed over like a blank. A
    // map without the key leaves nothing to choose.
    const Case cases[] = {
        {"empty", {}, std::nullopt},
        {"blank then map", {QStringLiteral("  "), mapped}, QStringLiteral("go.quorval.test")},
        {"text", {QStringLiteral("qv.quorval.test"), mapped}, QStringLiteral("qv.quorval.test")},
        {"numbers and nulls count as blank", {QVariant(42), QVariant(), mapped}, QStringLiteral("go.quorval.test")},
        {"map without a domain", {QVariantMap {{QStringLiteral("host"), QStringLiteral("x.test")}}}, std::nullopt},
        // Chosen even though it cleans to nothing; the next is not tried.
        {"only a scheme", {QStringLiteral("https://"), mapped}, QStringLiteral("https://")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(firstShortDomain(c.entries), c.domain);
    }
    // The two steps together give no link, although the second entry would have made one.
    EXPECT_EQ(shortReferralLink(QStringLiteral("DEMO42"), *firstShortDomain({QStringLiteral("https://"), mapped})),
        QString());
}
