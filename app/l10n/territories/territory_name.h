#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace quorval {

// One entry of a territory table: the code it is stored under, its display
// name and, where the language has them, CLDR's short and variant forms.
// A short or variant form may be the same text as the name; it is kept all
// the same.
class TerritoryName {
public:
    TerritoryName(QString code, QString name, std::optional<QString> shortName, std::optional<QString> variantName)
        : code_(std::move(code))
        , name_(std::move(name))
        , shortName_(std::move(shortName))
        , variantName_(std::move(variantName))
    {
    }

    // Three digits for a UN M.49 region, two upper-case letters otherwise.
    const QString& code() const { return code_; }
    const QString& name() const { return name_; }
    const std::optional<QString>& shortName() const { return shortName_; }
    const std::optional<QString>& variantName() const { return variantName_; }

    friend bool operator==(const TerritoryName&, const TerritoryName&) = default;

private:
    QString code_;
    QString name_;
    std::optional<QString> shortName_;
    std::optional<QString> variantName_;
};

} // namespace quorval
