/*
 * Builds the light and dark themes in two passes. A colour scheme is a flat table of colours; one
 * shared function copies it into the theme and derives the card, input, button, switch and chip
 * styles from it, often as the same colour at a lower opacity. A second pass sets the snack bar,
 * sheet, dialog and app bar from a short table of its own and replaces the page colours of the
 * first, so it must run last.
 */
#include "core/theme.h"

namespace quorval {

namespace {

// QColor::fromRgb ignores the alpha bits, so these six-digit values come out opaque; withOpacity
// makes them translucent afterwards.
QColor rgb(QRgb value)
{
    return QColor::fromRgb(value);
}

} // namespace

ColorScheme lightColorScheme()
{
    ColorScheme s;
    s.dark = false;
    s.primary = rgb(0x008CA8);
    s.onPrimary = rgb(0xFFFFFF);
    s.primaryContainer = rgb(0xD2F6FC);
    s.onPrimaryContainer = rgb(0x061F35);
    s.secondary = rgb(0x45DAE9);
    s.onSecondary = rgb(0x061F35);
    s.secondaryContainer = rgb(0xE0F8FC);
    s.onSecondaryContainer = rgb(0x061F35);
    s.error = rgb(0xC73D51);
    s.onError = rgb(0xFFFFFF);
    s.surface = rgb(0xFFFFFF);
    s.onSurface = rgb(0x102F46);
    s.surfaceContainerHigh = rgb(0xEBF7FC);
    s.surfaceContainerHighest = rgb(0xDDEFF7);
    s.onSurfaceVariant = rgb(0x677F90);
    s.outline = rgb(0x7AA7BA);
    s.outlineVariant = rgb(0xDCE7EE);
    s.background = rgb(0xFFFFFF);
    s.onBackground = rgb(0x000000);
    return s;
}

ColorScheme darkColorScheme()
{
    ColorScheme s;
    s.dark = true;
    s.primary = rgb(0x4BDCEC);
    s.onPrimary = rgb(0x002D37);
    s.primaryContainer = rgb(0x07527A);
    s.onPrimaryContainer = rgb(0xD6F7FF);
    s.secondary = rgb(0x8BE9F5);
    s.onSecondary = rgb(0x062635);
    s.secondaryContainer = rgb(0x153D55);
    s.onSecondaryContainer = rgb(0xD9F7FC);
    s.error = rgb(0xFFB4AB);
    s.onError = rgb(0x000000);
    s.surface = rgb(0x0A263A);
    s.onSurface = rgb(0xEAF8FF);
    s.surfaceContainerHigh = rgb(0x102F45);
    s.surfaceContainerHighest = rgb(0x173B52);
    s.onSurfaceVariant = rgb(0x9CB5C6);
    s.outline = rgb(0x789AAD);
    s.outlineVariant = rgb(0x264255);
    s.background = rgb(0x121212);
    s.onBackground = rgb(0xFFFFFF);
    return s;
}

// Replaces the alpha rather than scaling it, and works on a copy, so the scheme's own colour stays
// opaque. The range is 0 to 1: 0.15 gives an alpha of about 38 out of 255.
QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

ThemeData buildTheme(const ColorScheme& scheme)
{
    ThemeData t;
    t.colors = scheme;

    t.divider.color = withOpacity(scheme.outline, 0.15);
    t.divider.space = 1;
    t.divider.thickness = 1;

    t.card.color = scheme.surface;
    // A fixed colour, so the shadow has the same tint in both themes.
    t.card.shadowColor = withOpacity(rgb(0x07527A), 0.11);
    t.card.surfaceTint = Qt::transparent;
    t.card.elevation = 0;
    t.card.margin = 0;
    t.card.radius = 18;
    t.card.borderWidth = 1;
    t.card.borderColor = withOpacity(scheme.primary, 0.14);

    t.input.filled = true;
    t.input.fillColor = withOpacity(scheme.surface, 0.94);
    t.input.borderColor = withOpacity(scheme.primary, 0.17);
    t.input.focusedBorderColor = scheme.primary;
    t.input.errorBorderColor = scheme.error;

    t.filledButton.background = scheme.primary;
    t.filledButton.foreground = scheme.onPrimary;
    // Copied once the filled colours are set; a later change to filledButton would not reach it.
    t.elevatedButton = t.filledButton;
    t.elevatedButton.elevation = 0;

    t.outlinedButton.borderWidth = 1;
    t.outlinedButton.borderColor = withOpacity(scheme.primary, 0.38);
    t.outlinedButton.foreground = scheme.primary;

    t.textButton.radius = 14;
    t.textButton.paddingHorizontal = 12;
    t.textButton.paddingVertical = 8;
    t.textButton.minimumWidth = 64;
    t.textButton.minimumHeight = 40;
    t.textButton.foreground = scheme.primary;

    t.switches.thumbOn = scheme.primary;
    t.switches.thumbOff = scheme.surface;
    t.switches.trackOn = withOpacity(scheme.primary, 0.5);
    t.switches.trackOff = withOpacity(scheme.outline, 0.26);

    t.progress.color = scheme.primary;
    t.progress.trackColor = withOpacity(scheme.primary, 0.11);

    t.chip.background = withOpacity(scheme.primary, 0.07);
    t.chip.selectedBackground = withOpacity(scheme.primary, 0.15);
    t.chip.borderWidth = 1;
    t.chip.borderColor = withOpacity(scheme.primary, 0.14);
    t.chip.radius = 999;
    t.chip.labelWeight = 600;
    t.chip.labelColor = scheme.onSurface;

    t.cardColor = scheme.surface;
    // The overrides replace this and the scaffold colour: the light page goes from 0xFFFFFF to
    // 0xF2F7FB, the dark one from 0x0A263A to 0x091A28.
    t.canvasColor = scheme.surface;
    t.scaffoldBackground = scheme.surface;
    return t;
}

namespace {

// Filled by position from brace lists, so the order of the fields matters: two swapped colours
// would still compile.
struct Overrides {
    QRgb snackBarBackground;
    QRgb snackBarText;
    QRgb sheetBackground;
    QRgb dialogBorder;
    QRgb appBarForeground;
    bool lightSystemIcons;
    QRgb canvas;
};

void applyOverrides(ThemeData& t, const Overrides& o)
{
    t.snackBar.floating = true;
    t.snackBar.background = rgb(o.snackBarBackground);
    t.snackBar.foreground = rgb(o.snackBarText);

    t.bottomSheet.background = rgb(o.sheetBackground);
    t.bottomSheet.modalBackground = rgb(o.sheetBackground);
    t.bottomSheet.surfaceTint = Qt::transparent;
    t.bottomSheet.showDragHandle = true;

    t.dialog.background = rgb(o.sheetBackground);
    t.dialog.elevation = 0;
    t.dialog.surfaceTint = Qt::transparent;
    t.dialog.radius = 24;
    t.dialog.borderWidth = 1;
    t.dialog.borderColor = withOpacity(rgb(o.dialogBorder), 0.2);

    t.appBar.background = Qt::transparent;
    t.appBar.foreground = rgb(o.appBarForeground);
    t.appBar.elevation = 0;
    t.appBar.centerTitle = true;
    t.appBar.lightSystemIcons = o.lightSystemIcons;

    t.cardColor = rgb(o.sheetBackground);
    t.canvasColor = rgb(o.canvas);
    t.scaffoldBackground = rgb(o.canvas);
}

} // namespace

void applyLightOverrides(ThemeData& theme)
{
    // The sheet, dialog border and app bar colours repeat the light scheme's surface, primary and
    // onSurface as literals, so a change there must be made here too if they are to match. The
    // dark list does the same.
    applyOverrides(theme, {0x061F35, 0xFFFFFF, 0xFFFFFF, 0x008CA8, 0x102F46, false, 0xF2F7FB});
}

void applyDarkOverrides(ThemeData& theme)
{
    // The snack bar stands out by reversed contrast: dark text on 0xEAF8FF here, white text on
    // 0x061F35 in the light theme.
    applyOverrides(theme, {0xEAF8FF, 0x091A28, 0x0A263A, 0x4BDCEC, 0xEAF8FF, true, 0x091A28});
}

ThemeData lightTheme()
{
    ThemeData theme = buildTheme(lightColorScheme());
    applyLightOverrides(theme);
    return theme;
}

ThemeData darkTheme()
{
    ThemeData theme = buildTheme(darkColorScheme());
    applyDarkOverrides(theme);
    return theme;
}

} // namespace quorval
