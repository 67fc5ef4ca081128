#pragma once

#include "ui/forms/input_formatters.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace quorval {

// Puts input filters on a text field (a TextInput or TextField): after each
// edit of the user's the filters see the value before and after it, and the
// field shows their result. A field given this has no maximumLength of its
// own, so a filter sees a whole paste before anything cuts it.
//
//     FieldFormat { target: field; formatters: ["max:32", "allow:[A-Za-z0-9-]", "upper"] }
class FieldFormat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(QStringList formatters READ formatters WRITE setFormatters NOTIFY formattersChanged)

public:
    explicit FieldFormat(QObject* parent = nullptr);

    QObject* target() const { return target_; }
    void setTarget(QObject* target);
    QStringList formatters() const { return spec_; }
    void setFormatters(const QStringList& spec);

Q_SIGNALS:
    void targetChanged();
    void formattersChanged();

private Q_SLOTS:
    void onTextChanged();
    void onTextEdited();

private:
    QPointer<QObject> target_;
    QStringList spec_;
    InputFormatterList formatters_;
    QString previous_;
    QString current_;
    bool writing_ = false;
    QMetaObject::Connection changedConnection_;
    QMetaObject::Connection editedConnection_;
};

// The field's value as the filters see it.
TextEditValue readFieldValue(const QObject* field);
// Shows a value in the field: its text, then its selection.
void writeFieldValue(QObject* field, const TextEditValue& value);

} // namespace quorval
