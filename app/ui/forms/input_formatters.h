#pragma once

#include <QRegularExpression>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace quorval {

// A text field's value as a formatter sees it: the text and its selection
// (start == end is a cursor). A value set by a formatter has no composing
// range: setting a field's text drops any pending input-method text.
struct TextEditValue {
    QString text;
    int selectionStart = 0;
    int selectionEnd = 0;

    static TextEditValue collapsed(QString text, int cursor) { return {std::move(text), cursor, cursor}; }
    static TextEditValue atEnd(QString text)
    {
        const int length = static_cast<int>(text.size());
        return {std::move(text), length, length};
    }
    bool operator==(const TextEditValue&) const = default;
};

// One input filter of a field: given the value before and after the user's
// edit, the value the field shows.
class InputFormatter {
public:
    virtual ~InputFormatter() = default;
    virtual TextEditValue format(const TextEditValue& oldValue, const TextEditValue& newValue) const = 0;
};

using InputFormatterList = std::vector<std::shared_ptr<const InputFormatter>>;

// The filters in order, each given the previous one's result.
TextEditValue applyFormatters(
    const InputFormatterList& formatters, const TextEditValue& oldValue, const TextEditValue& newValue);

// Keeps only the characters that match a one-character pattern such as
// "[A-Za-z0-9]"; the selection moves with the characters kept before it.
class AllowCharactersFormatter : public InputFormatter {
public:
    explicit AllowCharactersFormatter(const QString& characterClass);
    TextEditValue format(const TextEditValue& oldValue, const TextEditValue& newValue) const override;

private:
    QRegularExpression allowed_;
};

// At most `maxLength` characters: a longer text is cut at the end, except
// that an edit of a text already at the limit is refused as a whole (the
// character typed in the middle is the one that does not fit).
class LengthLimitFormatter : public InputFormatter {
public:
    explicit LengthLimitFormatter(int maxLength);
    TextEditValue format(const TextEditValue& oldValue, const TextEditValue& newValue) const override;

private:
    int maxLength_;
};

// The text upper-cased; the selection stays where it was.
class UpperCaseInputFormatter : public InputFormatter {
public:
    TextEditValue format(const TextEditValue& oldValue, const TextEditValue& newValue) const override;
};

// The filter of one code box: a text of two or more characters is a paste,
// whose digits go to `onPaste`; the box keeps the first digit.
class DigitBoxInputFormatter : public InputFormatter {
public:
    using PasteAction = std::function<void(const QString& digits)>;

    explicit DigitBoxInputFormatter(PasteAction onPaste);
    TextEditValue format(const TextEditValue& oldValue, const TextEditValue& newValue) const override;

private:
    PasteAction onPaste_;
};

// Builds a list from its text form, one entry per filter: "allow:<class>",
// "max:<n>", "upper". Unknown entries are skipped.
InputFormatterList formattersFromSpec(const QStringList& spec);

} // namespace quorval
