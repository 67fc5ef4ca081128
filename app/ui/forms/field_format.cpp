#include "ui/forms/field_format.h"

#include <QVariant>

namespace quorval {

TextEditValue readFieldValue(const QObject* field)
{
    if (!field)
        return {};
    TextEditValue value;
    value.text = field->property("text").toString();
    const int cursor = field->property("cursorPosition").toInt();
    const QVariant start = field->property("selectionStart");
    const QVariant end = field->property("selectionEnd");
    value.selectionStart = start.isValid() ? start.toInt() : cursor;
    value.selectionEnd = end.isValid() ? end.toInt() : cursor;
    if (value.selectionStart == value.selectionEnd)
        value.selectionStart = value.selectionEnd = cursor;
    return value;
}

void writeFieldValue(QObject* field, const TextEditValue& value)
{
    if (!field)
        return;
    field->setProperty("text", value.text);
    if (value.selectionStart == value.selectionEnd) {
        field->setProperty("cursorPosition", value.selectionEnd);
        return;
    }
    QMetaObject::invokeMethod(field, "select", Q_ARG(int, value.selectionStart), Q_ARG(int, value.selectionEnd));
}

FieldFormat::FieldFormat(QObject* parent)
    : QObject(parent)
{
}

void FieldFormat::setTarget(QObject* target)
{
    if (target_ == target)
        return;
    disconnect(changedConnection_);
    disconnect(editedConnection_);
    target_ = target;
    if (target_) {
        current_ = previous_ = target_->property("text").toString();
        // TextInput and TextField both have these; another object has none.
        changedConnection_ = connect(target_, SIGNAL(textChanged()), this, SLOT(onTextChanged()));
        editedConnection_ = connect(target_, SIGNAL(textEdited()), this, SLOT(onTextEdited()));
    }
    Q_EMIT targetChanged();
}

void FieldFormat::setFormatters(const QStringList& spec)
{
    if (spec_ == spec)
        return;
    spec_ = spec;
    formatters_ = formattersFromSpec(spec);
    Q_EMIT formattersChanged();
}

void FieldFormat::onTextChanged()
{
    if (!target_)
        return;
    previous_ = current_;
    current_ = target_->property("text").toString();
}

void FieldFormat::onTextEdited()
{
    if (!target_ || writing_)
        return;
    const TextEditValue edited = readFieldValue(target_);
    // The field may tell of the edit before or after its text change.
    const QString before = current_ == edited.text ? previous_ : current_;
    const TextEditValue oldValue = TextEditValue::atEnd(before);
    const TextEditValue shown = applyFormatters(formatters_, oldValue, edited);
    if (shown == edited)
        return;
    writing_ = true;
    writeFieldValue(target_, shown);
    writing_ = false;
    previous_ = before;
    current_ = shown.text;
}

} // namespace quorval
