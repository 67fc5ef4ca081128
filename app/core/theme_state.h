/*
 * Exposes one stored theme to QML as read-only properties, each a part of that single value. C++
 * code replaces the whole theme through show, and the properties share one changed signal, so a
 * single replacement makes the bindings on them read again. C++ callers and the QML engine work on
 * the same object: instance() holds it and create() hands it to the engine.
 */
#pragma once

#include "core/theme.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace quorval {

// The theme views draw with, as the QML singleton "Theme". The app
// configuration puts the current theme here at every build; until it does,
// views get the light theme.
class ThemeState : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(quorval::ColorScheme colors READ colors NOTIFY changed)
    Q_PROPERTY(quorval::DividerStyle divider READ divider NOTIFY changed)
    Q_PROPERTY(quorval::CardStyle card READ card NOTIFY changed)
    Q_PROPERTY(quorval::InputStyle input READ input NOTIFY changed)
    Q_PROPERTY(quorval::ButtonStyle filledButton READ filledButton NOTIFY changed)
    Q_PROPERTY(quorval::ButtonStyle elevatedButton READ elevatedButton NOTIFY changed)
    Q_PROPERTY(quorval::ButtonStyle outlinedButton READ outlinedButton NOTIFY changed)
    Q_PROPERTY(quorval::ButtonStyle textButton READ textButton NOTIFY changed)
    Q_PROPERTY(quorval::SwitchStyle switches READ switches NOTIFY changed)
    Q_PROPERTY(quorval::ProgressStyle progress READ progress NOTIFY changed)
    Q_PROPERTY(quorval::ChipStyle chip READ chip NOTIFY changed)
    Q_PROPERTY(quorval::SurfaceStyle snackBar READ snackBar NOTIFY changed)
    Q_PROPERTY(quorval::SurfaceStyle bottomSheet READ bottomSheet NOTIFY changed)
    Q_PROPERTY(quorval::SurfaceStyle dialog READ dialog NOTIFY changed)
    Q_PROPERTY(quorval::SurfaceStyle appBar READ appBar NOTIFY changed)
    Q_PROPERTY(QColor cardColor READ cardColor NOTIFY changed)
    Q_PROPERTY(QColor canvasColor READ canvasColor NOTIFY changed)
    Q_PROPERTY(QColor scaffoldBackground READ scaffoldBackground NOTIFY changed)

public:
    static ThemeState& instance();
    // The QML engine calls this to get the singleton. Both arguments are ignored, so every engine
    // receives the same object.
    static ThemeState* create(QQmlEngine*, QJSEngine*);

    // The reference is to the stored theme itself, so its contents change at the next differing
    // show; copy it to keep the old values.
    const ThemeData& current() const { return current_; }
    // Notifies only when the theme differs from the one shown.
    void show(const ThemeData& theme);

    // Read from the colour scheme rather than a flag of its own, so dark and colors cannot
    // disagree.
    bool dark() const { return current_.colors.dark; }
    // This getter and those below return copies, and the properties have no WRITE, so a reader
    // cannot alter the stored theme.
    ColorScheme colors() const { return current_.colors; }
    DividerStyle divider() const { return current_.divider; }
    CardStyle card() const { return current_.card; }
    InputStyle input() const { return current_.input; }
    ButtonStyle filledButton() const { return current_.filledButton; }
    ButtonStyle elevatedButton() const { return current_.elevatedButton; }
    ButtonStyle outlinedButton() const { return current_.outlinedButton; }
    ButtonStyle textButton() const { return current_.textButton; }
    SwitchStyle switches() const { return current_.switches; }
    ProgressStyle progress() const { return current_.progress; }
    ChipStyle chip() const { return current_.chip; }
    SurfaceStyle snackBar() const { return current_.snackBar; }
    SurfaceStyle bottomSheet() const { return current_.bottomSheet; }
    SurfaceStyle dialog() const { return current_.dialog; }
    SurfaceStyle appBar() const { return current_.appBar; }
    QColor cardColor() const { return current_.cardColor; }
    QColor canvasColor() const { return current_.canvasColor; }
    QColor scaffoldBackground() const { return current_.scaffoldBackground; }

Q_SIGNALS:
    // Emitted after the new theme is stored, so a handler that reads back already sees it.
    void changed();

private:
    // Private so that QML has to go through create(): it prefers a public default constructor,
    // which would give it a second object with a theme of its own.
    ThemeState();

    ThemeData current_;
};

} // namespace quorval
