/*
 * Builds referral links as text from a code and a web address or short domain, keeping no state
 * between calls. Both kinds of link use the same check and the same encoding of the code, but they
 * differ when it is unusable: the main link falls back to the bare web address, the short link
 * comes back empty. A published domain is cleaned before it reaches a short link.
 */
#include "referral/referral_links.h"

#include "api/build_settings.h"

#include <QRegularExpression>
#include <QUrl>
#include <QVariantMap>

namespace quorval {

namespace {

const QString kPlaceholder = QStringLiteral("...");

// What a path segment may keep unencoded besides the unreserved characters.
const QByteArray kSegmentSafe = QByteArrayLiteral("!$&'()*+,;=:@");

// The code has to stay one path segment, so a slash, "?", "#" or "%" in it is escaped: "a/b"
// becomes "a%2Fb".
QString encodedSegment(const QString& segment)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(segment, kSegmentSafe));
}

// Expects lower case text, as an upper case letter fails. 63 is the DNS limit for one label;
// hyphens at the ends are left to the caller.
bool isHostLabel(const QString& label)
{
    if (label.isEmpty() || label.size() > 63)
        return false;
    for (const QChar c : label) {
        const bool letterOrDigit = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        if (!letterOrDigit && c != u'-')
            return false;
    }
    return true;
}

} // namespace

bool isUsableReferralCode(const QString& code)
{
    const QString trimmed = code.trimmed();
    return !trimmed.isEmpty() && trimmed != kPlaceholder;
}

QString referralLink(const QString& code, const QString& webAddress)
{
    const QUrl base(webAddress);
    QStringList segments;
    for (const QString& segment : base.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts))
        segments << segment;
    const QString trimmed = code.trimmed();
    if (isUsableReferralCode(trimmed))
        segments << QStringLiteral("r") << encodedSegment(trimmed);
    // Only scheme, host and port are carried over, so a query or user part of the address is
    // dropped. The segments are already encoded and are appended as text, because QUrl::setPath
    // would by default turn their "%" into "%25".
    QUrl link;
    link.setScheme(base.scheme());
    link.setHost(base.host());
    link.setPort(base.port());
    QString text = link.toString(QUrl::FullyEncoded);
    for (const QString& segment : segments)
        text += u'/' + segment;
    return text;
}

QString referralLink(const QString& code)
{
    return referralLink(code, BuildSettings::current().productWebAddress);
}

QString cleanShortDomain(const QString& domain)
{
    static const QRegularExpression scheme(QStringLiteral("^https?://"));
    static const QRegularExpression rest(QStringLiteral("[/?#].*$"));
    QString host = domain.trimmed().toLower();
    // The scheme has to go first: the cut at the first "/" would otherwise leave just "https:".
    host.remove(scheme);
    host.remove(rest);
    if (host.isEmpty())
        return {};
    // Unicode names become their ASCII form; anything that is not a name
    // (blanks, "user@", ":port", stray symbols) fails the label check.
    host = QString::fromLatin1(QUrl::toAce(host));
    const QStringList labels = host.split(u'.');
    for (const QString& label : labels) {
        if (!isHostLabel(label) || label.startsWith(u'-') || label.endsWith(u'-'))
            return {};
    }
    return host;
}

QString shortReferralLink(const QString& code, const QString& domain)
{
    const QString host = cleanShortDomain(domain);
    if (host.isEmpty())
        return {};
    const QString trimmed = code.trimmed();
    if (!isUsableReferralCode(trimmed))
        return {};
    return QStringLiteral("https://") + host + u'/' + QLatin1String(kShortLinkSegment) + u'/' + encodedSegment(trimmed);
}

std::optional<QString> firstShortDomain(const QVariantList& entries)
{
    for (const QVariant& entry : entries) {
        QVariant value = entry;
        // A map without a "domain" gives an invalid value, which is not a string and is skipped
        // like a blank one.
        if (entry.typeId() == QMetaType::QVariantMap)
            value = entry.toMap().value(QStringLiteral("domain"));
        else if (entry.typeId() == QMetaType::QVariantHash)
            value = entry.toHash().value(QStringLiteral("domain"));
        const QString text = value.typeId() == QMetaType::QString ? value.toString().trimmed() : QString();
        if (!text.isEmpty())
            return text;
    }
    return std::nullopt;
}

} // namespace quorval
