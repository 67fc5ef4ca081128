#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

namespace quorval {

class AppLocalizations;

// The direction of the text's first strong letter, skipping isolated runs
// as the bidirectional algorithm does when it picks a paragraph's
// direction; none when the text has no strong letter.
std::optional<Qt::LayoutDirection> firstStrongDirection(QStringView text);

// The text so that it lays out as a paragraph of `direction`: with a
// right-to-left or left-to-right mark in front when its first strong
// letter would set the other direction (for a right-to-left paragraph,
// also when it has none). Text laying out that way already, and empty
// text, are returned as they are.
QString inParagraphDirection(QString text, Qt::LayoutDirection direction);

// The message set that views read: every text of `texts` laid out in
// `direction`, the direction of its language. Text layout takes a
// paragraph's direction from its first letter, so a Persian text that
// starts with a Latin code would otherwise read left to right.
std::unique_ptr<AppLocalizations> directedMessages(
    std::unique_ptr<AppLocalizations> texts, Qt::LayoutDirection direction);

} // namespace quorval
