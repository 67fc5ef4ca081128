/*
 * Checks what the account forms take in, picks the gap between their sections and empties their
 * fields. The free functions hold the rules, and the QML singleton hands the same ones to views,
 * turning a loose QML size into an optional number on the way.
 */
#include "ui/forms/form_rules.h"

#include <QQmlEngine>
#include <QRegularExpression>

namespace quorval {

namespace {

// Default options keep \w to ASCII letters, digits and underscore; \A and
// \z anchor at the very ends of the text, where "$" would also match
// before a final newline.
const QRegularExpression& usernamePattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\A[A-Za-z0-9]{8,20}\\z"));
    return pattern;
}

const QRegularExpression& emailPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\A[\\w.\\-]+@([\\w\\-]+\\.)+[\\w\\-]{2,4}\\z"));
    return pattern;
}

} // namespace

bool isValidUsername(const QString& text)
{
    return usernamePattern().match(text.trimmed()).hasMatch();
}

bool isValidEmail(const QString& text)
{
    return emailPattern().match(text).hasMatch();
}

bool hasAtSign(const QString& text)
{
    return text.contains(QLatin1Char('@'));
}

double responsiveGap(const ResponsiveMetrics& metrics, std::optional<double> size)
{
    // Presence decides, not the value: a size of 0 is scaled like any other.
    if (size)
        return metrics.scale(*size);
    if (metrics.isDesktop())
        return 24;
    return metrics.spacingUnit * (metrics.isTablet() ? 5 : 4);
}

void clearTextField(QObject* field)
{
    if (!field)
        return;
    field->setProperty("text", QString());
    field->setProperty("cursorPosition", 0);
}

FormRules* FormRules::create(QQmlEngine*, QJSEngine*)
{
    static FormRules* rules = new FormRules;
    // The one static object serves every caller, so a QML engine must not delete it.
    QQmlEngine::setObjectOwnership(rules, QQmlEngine::CppOwnership);
    return rules;
}

double FormRules::responsiveGap(const ResponsiveMetrics& metrics, const QVariant& size) const
{
    bool ok = false;
    // A value that does not convert to a number leaves ok false and gets the default gap, as
    // undefined does.
    const double value = size.isValid() && !size.isNull() ? size.toDouble(&ok) : 0;
    return quorval::responsiveGap(metrics, ok ? std::optional<double>(value) : std::nullopt);
}

} // namespace quorval
