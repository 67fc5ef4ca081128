// The generated variants against the data they were generated from: every
// message of every language, called through the same meta-object that QML
// uses, returns the data's text with its placeholders filled in.

#include "l10n/language_messages.h"
#include "l10n/plural_rules.h"
#include "l10n_data.h"

#include <gtest/gtest.h>

#include <QMetaMethod>
#include <QMetaProperty>

#include <limits>

using namespace quorval;
using namespace testing_l10n;

namespace {

// Values that show where each argument went: text arguments carry their
// name, and one holds a placeholder of its own, which must come out as it
// went in.
QVariant sampleArg(const std::string& name, const std::string& type, int index)
{
    // A seven-digit number shows digit grouping: sampleText expects 1234567, so a text with
    // separators would not match. Adding the index keeps two numbers in one message apart.
    if (type == "int")
        return QVariant::fromValue<qint64>(1234567 + index);
    // If a variant filled its placeholders one after another, the {code} inside this value could
    // be replaced by a later argument.
    if (index == 0)
        return QString::fromStdString("<" + name + ">{code}");
    return QString::fromStdString("<" + name + ">");
}

// Turns a sample argument into the text it should leave in the message: strings unchanged, numbers
// as bare digits.
std::string sampleText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString ? value.toString().toStdString()
                                                : std::to_string(value.value<qint64>());
}

// Finds a method by name and number of parameters and calls it as QML would, through the
// meta-object. A missing method or a failed call is recorded as a test failure, and the caller
// gets an empty string in the first case.
QString invoke(QObject* object, const std::string& name, const QList<QVariant>& args)
{
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() != QByteArray::fromStdString(name) || method.parameterCount() != args.size())
            continue;
        QString result;
        // QGenericArgument only points at the type name and the value, so args has to stay alive
        // and unchanged until the call returns. Positions past the end give an empty argument,
        // which marks the end of the list.
        auto arg = [&](int n) {
            return n < args.size() ? QGenericArgument(args[n].typeName(), args[n].constData()) : QGenericArgument();
        };
        // A return value needs a direct call, which has finished by the time invoke returns. Three
        // arguments are the most passed on here, so a message with more needs another arg().
        const bool called
            = method.invoke(object, Qt::DirectConnection, Q_RETURN_ARG(QString, result), arg(0), arg(1), arg(2));
        EXPECT_TRUE(called) << name;
        return result;
    }
    ADD_FAILURE() << "no invokable " << name << " with " << args.size() << " arguments";
    return {};
}

// The form the rules pick, worked out again from the data's form names.
std::string expectedForm(const std::string& code, qint64 count, const Json& forms)
{
    // An exact form wins over the category: for a count of 1, a form named =1 is chosen before one
    // is even looked up.
    const std::string exact = "=" + std::to_string(count);
    if (forms.contains(exact))
        return exact;
    // The order has to match the numeric values of the enum returned by pluralCategory, since its
    // result is used directly as the index.
    static const char* const kNames[] = {"zero", "one", "two", "few", "many", "other"};
    const std::string category = kNames[static_cast<int>(pluralCategory(QString::fromStdString(code), count))];
    if (forms.contains(category))
        return category;
    // Data that has no form for two uses few in its place when it has one, and only then other.
    if (category == "two" && forms.contains("few"))
        return "few";
    return "other";
}

// The counts cover the places where plural rules tend to change: the teens, numbers ending in 1 or
// 2 beyond twenty, the hundreds, a million and negatives. The smallest qint64 is included because
// its negation does not fit the type.
const qint64 kCounts[] = {0, 1, 2, 3, 4, 5, 10, 11, 12, 14, 21, 22, 25, 99, 100, 101, 102, 103, 111, 1000000, -1, -2,
    std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()};

} // namespace

TEST(CompiledMessages, VariantsAreTheTwentySevenInLookupOrder)
{
    // Both lists are indexed together below, so a difference in length has to stop the test here.
    ASSERT_EQ(languageMessages.size(), l10nData().languages.size());
    for (std::size_t i = 0; i < languageMessages.size(); ++i) {
        EXPECT_EQ(languageMessages[i].code, l10nData().languages[i]);
        const auto messages = languageMessages[i].create();
        EXPECT_EQ(messages->localeCode(), QLatin1String(languageMessages[i].code));
    }
}

// Goes through every language and message and picks the check by kind: plain texts are read as
// properties, templates are called with sample arguments, and the rest are called once per count.
TEST(CompiledMessages, EveryTextIsTheDatasText)
{
    const L10nData& data = l10nData();
    for (const LanguageVariant& variant : languageMessages) {
        const std::string code = variant.code;
        const auto messages = variant.create();
        for (const Message& message : data.messages) {
            SCOPED_TRACE(code + " " + message.id);
            // A message absent from the zh_SG table is compared with the zh text, because value()
            // falls back to it.
            const Json& value = *data.value(code, message.id);
            if (message.kind == "plain") {
                EXPECT_EQ(messages->property(message.id.c_str()).toString().toStdString(), value.get<std::string>());
                continue;
            }
            if (message.kind == "template") {
                QList<QVariant> args;
                std::map<std::string, std::string> values;
                // The arguments are built in the order of the data, which therefore has to be the
                // parameter order of the generated method. The same samples are kept by name for
                // substitute().
                for (const auto& [name, type] : message.args) {
                    args.push_back(sampleArg(name, type, int(args.size())));
                    values[name] = sampleText(args.back());
                }
                EXPECT_EQ(invoke(messages.get(), message.id, args).toStdString(),
                    substitute(value.get<std::string>(), values));
                continue;
            }
            // The expected text is the chosen form with the count put in as bare digits, minus
            // sign included.
            for (const qint64 count : kCounts) {
                const std::string form = expectedForm(code, count, value);
                EXPECT_EQ(invoke(messages.get(), message.id, {QVariant::fromValue(count)}).toStdString(),
                    substitute(value.at(form).get<std::string>(), {{message.plural, std::to_string(count)}}))
                    << "count " << count;
            }
        }
    }
}

// A constant property can be used in a QML binding without a change signal. Messages that take
// arguments have to be methods and must not appear as properties too.
TEST(CompiledMessages, PlainMessagesAreConstantProperties)
{
    const auto messages = languageMessages.front().create();
    const QMetaObject* meta = messages->metaObject();
    for (const Message& message : l10nData().messages) {
        const int index = meta->indexOfProperty(message.id.c_str());
        if (message.kind == "plain") {
            ASSERT_GE(index, 0) << message.id;
            EXPECT_TRUE(meta->property(index).isConstant()) << message.id;
        } else {
            EXPECT_LT(index, 0) << message.id << " is not a property";
        }
    }
}
