/*
 * Carries a theme's colours, sizes and weights between C++ and QML as plain structs, and declares
 * the functions that fill them. A ColorScheme goes into buildTheme, which answers a ThemeData; the
 * light or dark overrides then take that ThemeData and change it in place. The styles hold colours
 * of their own with no link back to the scheme, so a new scheme needs a new ThemeData. The structs
 * compare member by member, which lets a caller tell whether a rebuilt theme differs.
 */
#pragma once

// The app's colour schemes and the component values built from them. Value
// types, exposed to QML as read-only value types through the Theme
// singleton.

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorval {

// The colour roles have no defaults: one that is not filled in stays an invalid QColor, and only
// tertiary has a fallback for that.
struct ColorScheme {
    // Q_GADGET ends with private access, so the `public:` after the properties is needed for C++
    // code to reach the members. The same holds for the other gadgets below.
    Q_GADGET
    QML_VALUE_TYPE(colorScheme)
    QML_UNCREATABLE("Read from Theme")
    Q_PROPERTY(bool dark MEMBER dark)
    Q_PROPERTY(QColor primary MEMBER primary)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer)
    Q_PROPERTY(QColor onPrimaryContainer MEMBER onPrimaryContainer)
    Q_PROPERTY(QColor secondary MEMBER secondary)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary)
    Q_PROPERTY(QColor secondaryContainer MEMBER secondaryContainer)
    Q_PROPERTY(QColor onSecondaryContainer MEMBER onSecondaryContainer)
    Q_PROPERTY(QColor tertiary READ tertiary)
    Q_PROPERTY(QColor error MEMBER error)
    Q_PROPERTY(QColor onError MEMBER onError)
    Q_PROPERTY(QColor surface MEMBER surface)
    Q_PROPERTY(QColor onSurface MEMBER onSurface)
    Q_PROPERTY(QColor surfaceContainerHigh MEMBER surfaceContainerHigh)
    Q_PROPERTY(QColor surfaceContainerHighest MEMBER surfaceContainerHighest)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant)
    Q_PROPERTY(QColor outline MEMBER outline)
    Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant)
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(QColor onBackground MEMBER onBackground)

public:
    bool dark = false;
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    // The app's schemes set no tertiary colour; left invalid, the role
    // takes the secondary colour, as the toolkit derives it.
    QColor explicitTertiary;
    QColor error;
    QColor onError;
    QColor surface;
    QColor onSurface;
    QColor surfaceContainerHigh;
    QColor surfaceContainerHighest;
    QColor onSurfaceVariant;
    QColor outline;
    QColor outlineVariant;
    QColor background;
    QColor onBackground;

    // Worked out at each read, so a later change of secondary shows here too while
    // explicitTertiary is unset. Qt::transparent is a valid colour and would be kept, not
    // replaced.
    QColor tertiary() const { return explicitTertiary.isValid() ? explicitTertiary : secondary; }

    // Compares the stored explicitTertiary, not the resulting role: a scheme that leaves it unset
    // differs from one that sets it to the secondary colour, though both read the same tertiary.
    bool operator==(const ColorScheme&) const = default;
};

struct DividerStyle {
    Q_GADGET
    QML_VALUE_TYPE(dividerStyle)
    QML_UNCREATABLE("Read from Theme")
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(qreal space MEMBER space)
    Q_PROPERTY(qreal thickness MEMBER thickness)

public:
    QColor color;
    qreal space = 1;
    qreal thickness = 1;

    bool operator==(const DividerStyle&) const = default;
};

// The defaults give a flat card: no elevation, no margin and a border of 1. The border has a width
// but no colour until the theme sets one.
struct CardStyle {
    Q_GADGET
    QML_VALUE_TYPE(cardStyle)
    QML_UNCREATABLE("Read from Theme")
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(QColor shadowColor MEMBER shadowColor)
    Q_PROPERTY(QColor surfaceTint MEMBER surfaceTint)
    Q_PROPERTY(qreal elevation MEMBER elevation)
    Q_PROPERTY(qreal margin MEMBER margin)
    Q_PROPERTY(qreal radius MEMBER radius)
    Q_PROPERTY(qreal borderWidth MEMBER borderWidth)
    Q_PROPERTY(QColor borderColor MEMBER borderColor)

public:
    QColor color;
    QColor shadowColor;
    // Transparent is a valid colour with zero alpha, unlike the unset colours beside it, which are
    // invalid.
    QColor surfaceTint = Qt::transparent;
    qreal elevation = 0;
    qreal margin = 0;
    qreal radius = 18;
    qreal borderWidth = 1;
    QColor borderColor;

    bool operator==(const CardStyle&) const = default;
};

// Holds three borders: normal, focused and error. By default focus widens the line from 1 to 1.5,
// while an error keeps the width of 1 and so differs from the normal border by colour alone.
struct InputStyle {
    Q_GADGET
    QML_VALUE_TYPE(inputStyle)
    QML_UNCREATABLE("Read from Theme")
    Q_PROPERTY(bool filled MEMBER filled)
    Q_PROPERTY(QColor fillColor MEMBER fillColor)
    Q_PROPERTY(qreal paddingHorizontal MEMBER paddingHorizontal)
    Q_PROPERTY(qreal paddingVertical MEMBER paddingVertical)
    Q_PROPERTY(qreal radius MEMBER radius)
    Q_PROPERTY(qreal gapPadding MEMBER gapPadding)
    Q_PROPERTY(qreal borderWidth MEMBER borderWidth)
    Q_PROPERTY(QColor borderColor MEMBER borderColor)
    Q_PROPERTY(qreal focusedBorderWidth MEMBER focusedBorderWidth)
    Q_PROPERTY(QColor focusedBorderColor MEMBER focusedBorderColor)
    Q_PROPERTY(qreal errorBorderWidth MEMBER errorBorderWidth)
    Q_PROPERTY(QColor errorBorderColor MEMBER errorBorderColor)

public:
    bool filled = true;
    QColor fillColor;
    qreal paddingHorizontal = 16;
    qreal paddingVertical = 15;
    qreal radius = 16;
    qreal gapPadding = 4;
    qreal borderWidth = 1;
    QColor borderColor;
    qreal focusedBorderWidth = 1.5;
    QColor focusedBorderColor;
    qreal errorBorderWidth = 1;
    QColor errorBorderColor;

    bool operator==(const InputStyle&) const = default;
};

// One type serves the four button kinds in ThemeData. The defaults draw no border and no
// background, which leaves foreground as the one colour that has to be set.
struct ButtonStyle {
    Q_GADGET
    QML_VALUE_TYPE(buttonStyle)
    QML_UNCREATABLE("Read from Theme")
    Q_PROPERTY(int fontWeight MEMBER fontWeight)
    Q_PROPERTY(qreal radius MEMBER radius)
    Q_PROPERTY(qreal borderWidth MEMBER borderWidth)
    Q_PROPERTY(QColor borderColor MEMBER borderColor)
    Q_PROPERTY(qreal paddingHorizontal MEMBER paddingHorizontal)
    Q_PROPERTY(qreal paddingVertical MEMBER paddingVertical)
    Q_PROPERTY(qreal minimumWidth MEMBER minimumWidth)
    Q_PROPERTY(qreal minimumHeight MEMBER minimumHeight)
    Q_PROPERTY(qreal elevation MEMBER elevation)
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(QColor foreground MEMBER foreground)

public:
    // On Qt 6's font weight scale 700 is QFont::Bold; the chip label's 600 is DemiBold.
    int fontWeight = 700;
    qreal radius = 18;
    qreal borderWidth = 0;
    QColor borderColor = Qt::transparent;
    qreal paddingHorizontal = 20;
    qreal paddingVertical = 13;
    qreal minimumWidth = 48;
    // Vertical padding of 13 on both edges leaves 22 of this height for the label; raising the
    // padding takes from that room.
    qreal minimumHeight = 48;
    qreal elevation = 0;
    QColor background = Qt::transparent;
    QColor foreground;

    bool operator==(const ButtonStyle&) const = default;
};

// None of the four colours has a default, so both the on and the off pair must be filled.
struct SwitchStyle {
    Q_GADGET
    QML_VALUE_TYPE(switchStyle)
    QML_UNCREATABLE("Read from Theme")
    Q_PROPERTY(QColor thumbOn MEMBER thumbOn)
    Q_PROPERTY(QColor thumbOff MEMBER thumbOff)
    Q_PROPERTY(QColor trackOn MEMBER trackOn)
    Q_PROPERTY(QColor trackOff MEMBER trackOff)

public:
    QColor thumbOn;
    QColor thumbOff;
    QColor trackOn;
    QColor trackOff;

    bool operator==(const SwitchStyle&) const = default;
};

struct ProgressStyle {
    Q_GADGET
    QML_VALUE_TYPE(progressStyle)
    QML_UNCREATABLE("Read from Theme")
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(QColor trackColor MEMBER trackColor)

public:
    QColor color;
    QColor trackColor;

    bool operator==(const ProgressStyle&) const = default;
};

struct ChipStyle {
    Q_GADGET
    QML_VALUE_TYPE(chipStyle)
    QML_UNCREATABLE("Read from Theme")
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(QColor selectedBackground MEMBER selectedBackground)
    Q_PROPERTY(qreal borderWidth MEMBER borderWidth)
    Q_PROPERTY(QColor borderColor MEMBER borderColor)
    Q_PROPERTY(qreal radius MEMBER radius)
    Q_PROPERTY(int labelWeight MEMBER labelWeight)
    Q_PROPERTY(QColor labelColor MEMBER labelColor)

public:
    QColor background;
    QColor selectedBackground;
    qreal borderWidth = 1;
    QColor borderColor;
    // Far more than half a chip's height. A Qt Quick Rectangle limits its radius to half the
    // shorter side, so a chip 32 high gets 16 and fully round ends.
    qreal radius = 999;
    int labelWeight = 600;
    QColor labelColor;

    bool operator==(const ChipStyle&) const = default;
};

// Shared by snack bars, bottom sheets, dialogs and app bars, so some members matter to one of them
// and not to the others. The flags start off and the sizes at 0; a surface states just what it
// needs.
struct SurfaceStyle {
    Q_GADGET
    QML_VALUE_TYPE(surfaceStyle)
    QML_UNCREATABLE("Read from Theme")
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(QColor modalBackground MEMBER modalBackground)
    Q_PROPERTY(QColor foreground MEMBER foreground)
    Q_PROPERTY(QColor surfaceTint MEMBER surfaceTint)
    Q_PROPERTY(qreal elevation MEMBER elevation)
    Q_PROPERTY(qreal radius MEMBER radius)
    Q_PROPERTY(qreal borderWidth MEMBER borderWidth)
    Q_PROPERTY(QColor borderColor MEMBER borderColor)
    Q_PROPERTY(bool floating MEMBER floating)
    Q_PROPERTY(bool showDragHandle MEMBER showDragHandle)
    Q_PROPERTY(bool centerTitle MEMBER centerTitle)
    Q_PROPERTY(bool lightSystemIcons MEMBER lightSystemIcons)

public:
    QColor background;
    QColor modalBackground;
    QColor foreground;
    QColor surfaceTint = Qt::transparent;
    qreal elevation = 0;
    qreal radius = 0;
    qreal borderWidth = 0;
    QColor borderColor = Qt::transparent;
    bool floating = false;
    bool showDragHandle = false;
    bool centerTitle = false;
    bool lightSystemIcons = false;

    bool operator==(const SurfaceStyle&) const = default;
};

// One theme: the scheme and the component values built from it.
struct ThemeData {
    // A copy of the scheme. Changing a role here later does not recolour the styles below, which
    // hold their own values.
    ColorScheme colors;
    // The current component design, standard density everywhere and the
    // sparkle ink for tap splashes.
    bool currentDesign = true;
    qreal densityHorizontal = 0;
    qreal densityVertical = 0;
    bool sparkleInk = true;

    DividerStyle divider;
    CardStyle card;
    InputStyle input;
    ButtonStyle filledButton;
    ButtonStyle elevatedButton;
    ButtonStyle outlinedButton;
    ButtonStyle textButton;
    // Plural because `switch` is a C++ keyword.
    SwitchStyle switches;
    ProgressStyle progress;
    ChipStyle chip;

    // Set by the light and dark overrides.
    SurfaceStyle snackBar;
    SurfaceStyle bottomSheet;
    SurfaceStyle dialog;
    SurfaceStyle appBar;
    QColor cardColor;
    QColor canvasColor;
    QColor scaffoldBackground;

    // Takes in the scheme, the styles and the loose colours, so a single changed value makes two
    // themes unequal. A member added later is compared without further work.
    bool operator==(const ThemeData&) const = default;
};

ColorScheme lightColorScheme();
ColorScheme darkColorScheme();

// A colour with its opacity set to `opacity` (0 to 1).
QColor withOpacity(QColor color, qreal opacity);

// Knows the scheme alone; the surfaces and colours marked above as set by the overrides need one
// of the two calls below as well.
ThemeData buildTheme(const ColorScheme& scheme);
// Writes into the theme it is given, so it comes after buildTheme, whose result would otherwise
// replace the overrides. Use the one that matches the scheme's brightness.
void applyLightOverrides(ThemeData& theme);
void applyDarkOverrides(ThemeData& theme);

// buildTheme of the scheme with its overrides.
ThemeData lightTheme();
ThemeData darkTheme();

} // namespace quorval
