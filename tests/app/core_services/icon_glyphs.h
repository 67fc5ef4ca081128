#pragma once

// Every glyph that the views address by code point, with its face.

#include "core/services/icon_font.h"

namespace shell_services_testing {

using Style = quorval::IconFont::Style;

struct Glyph {
    const char* name;
    Style style;
    char32_t codePoint;
};

inline const Glyph kGlyphs[] = {
    // Snack bars, copy buttons, chevrons and the back arrow.
    {"circle-check", Style::Regular, 0xF058},
    {"circle-exclamation", Style::Solid, 0xF06A},
    {"triangle-exclamation", Style::Solid, 0xF071},
    {"circle-info", Style::Solid, 0xF05A},
    {"copy", Style::Regular, 0xF0C5},
    {"chevron-down", Style::Solid, 0xF078},
    {"arrow-left", Style::Solid, 0xF060},
    // Server picker.
    {"wand-magic-sparkles", Style::Solid, 0xE2CA},
    {"circle", Style::Regular, 0xF111},
    // Devices and orders.
    {"arrows-rotate", Style::Solid, 0xF021},
    {"mobile-screen-button", Style::Solid, 0xF3CD},
    {"mobile-screen", Style::Solid, 0xF3CF},
    {"chevron-right", Style::Solid, 0xF054},
    {"laptop", Style::Solid, 0xF109},
    {"desktop", Style::Solid, 0xF390},
    {"android", Style::Brands, 0xF17B},
    {"clock", Style::Regular, 0xF017},
    {"bag-shopping", Style::Solid, 0xF290},
    {"file-lines", Style::Regular, 0xF15C},
    {"tag", Style::Solid, 0xF02B},
    // Legal sheets.
    {"shield-halved", Style::Solid, 0xF3ED},
    // Payment panel: the generic card, the lock and gift, and the brands.
    {"credit-card", Style::Regular, 0xF09D},
    {"lock", Style::Solid, 0xF023},
    {"gift", Style::Solid, 0xF06B},
    {"cc-visa", Style::Brands, 0xF1F0},
    {"cc-mastercard", Style::Brands, 0xF1F1},
    {"cc-amex", Style::Brands, 0xF1F3},
    {"cc-discover", Style::Brands, 0xF1F2},
    {"cc-jcb", Style::Brands, 0xF24B},
    {"alipay", Style::Brands, 0xF642},
    {"weixin", Style::Brands, 0xF1D7},
    // The notices' compose button: a bell with a plus.
    {"bell", Style::Solid, 0xF0F3},
    {"plus", Style::Solid, 0xF067},
    // Share targets.
    {"whatsapp", Style::Brands, 0xF232},
    {"telegram", Style::Brands, 0xF2C6},
};

} // namespace shell_services_testing
