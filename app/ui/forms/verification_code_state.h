#pragma once

#include "ui/forms/input_formatters.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace quorval {

// The state of a row of one-digit code boxes: the boxes' texts, where the
// focus goes after each edit, and the paste that spreads a whole code over
// the boxes. The view shows `boxes` and moves the focus on
// `focusRequested`; every edit of a box comes here through `boxInput`.
class VerificationCodeState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int length READ length WRITE setLength NOTIFY lengthChanged)
    Q_PROPERTY(QStringList boxes READ boxes NOTIFY boxesChanged)
    Q_PROPERTY(bool isPasting READ isPasting NOTIFY boxesChanged)

public:
    static constexpr int defaultLength = 6;

    explicit VerificationCodeState(QObject* parent = nullptr);

    int length() const { return static_cast<int>(boxes_.size()); }
    void setLength(int length);
    QStringList boxes() const { return boxes_; }
    bool isPasting() const { return isPasting_; }

    // The boxes' texts joined; shorter than `length` while a box is empty.
    Q_INVOKABLE QString code() const { return boxes_.join(QString()); }
    // Every box empty, then the focus on the first; no `edited`.
    Q_INVOKABLE void clear();
    Q_INVOKABLE void focusFirstBox();

    // The user edited box `index` to `text` with the cursor at `cursor`:
    // the box's filters (digits only, then the paste check) run, the
    // boxes change, and the answer is the text box `index` shows now.
    Q_INVOKABLE QString boxInput(int index, const QString& text, int cursor);
    // Enter in box `index`: the next box takes the focus; the last does
    // nothing.
    Q_INVOKABLE void submitInBox(int index);
    // Spreads digits over the boxes from the first one.
    Q_INVOKABLE void paste(const QString& digits);

Q_SIGNALS:
    void lengthChanged();
    void boxesChanged();
    void focusRequested(int index);
    // After every change of the boxes by the user, with the code.
    void edited(const QString& code);
    // The code was completed in the last box, or by a whole pasted code.
    void completed(const QString& code);
    // The platform's tap feedback; a desktop has nothing to shake.
    void feedbackRequested();

private:
    void boxChanged(int index);

    QStringList boxes_;
    bool isPasting_ = false;
    // Set by a paste during the edit of one box.
    bool pastedInEdit_ = false;
};

} // namespace quorval
