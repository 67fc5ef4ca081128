#pragma once

#include "core/services/responsive_metrics.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJSEngine;
class QQmlEngine;

namespace quorval {

// The account forms' rules, shared by every screen that asks for a user
// name, an e-mail address or a code.

// The trimmed text is 8 to 20 ASCII letters and digits, nothing else.
bool isValidUsername(const QString& text);

// The e-mail rule: letters, digits, underscores, dots and hyphens, "@", one
// or more dotted labels, then 2 to 4 of those characters up to the very end
// of the text (a final newline does not pass). The text is tested as given:
// the caller says whether it trims.
bool isValidEmail(const QString& text);

// An identifier with "@" is judged as an e-mail address, any other as a
// user name.
bool hasAtSign(const QString& text);

// The vertical gap between form sections: a given design size scaled, else
// 24 on a desktop-class window, or 5 (tablet) and 4 (phone) base units.
double responsiveGap(const ResponsiveMetrics& metrics, std::optional<double> size = std::nullopt);

// Empties a text field (a TextInput or TextField) with the cursor at the
// start, so its listeners see the change; the one way the screens empty a
// field. Null does nothing.
void clearTextField(QObject* field);

// The rules for views.
class FormRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static FormRules* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE bool isValidUsername(const QString& text) const { return quorval::isValidUsername(text); }
    Q_INVOKABLE bool isValidEmail(const QString& text) const { return quorval::isValidEmail(text); }
    Q_INVOKABLE bool hasAtSign(const QString& text) const { return quorval::hasAtSign(text); }
    // `size` undefined or null: the default gap of the window class.
    Q_INVOKABLE double responsiveGap(const quorval::ResponsiveMetrics& metrics, const QVariant& size = {}) const;
    Q_INVOKABLE void clearTextField(QObject* field) const { quorval::clearTextField(field); }

private:
    FormRules() = default;
};

} // namespace quorval
