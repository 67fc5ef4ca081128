#pragma once

// Texts the core hands out. Each is tracked until it comes back through
// FreeString, so a host that frees twice, or frees what the core never
// gave, is counted instead of corrupting the heap.

#include <cstdint>
#include <string_view>

namespace tarnox {

char* returnString(std::string_view text);
void freeString(char* text);

struct StringCounts {
    std::int64_t returned = 0;
    std::int64_t freed = 0;
    std::int64_t invalidFrees = 0;
};

StringCounts stringCounts();

} // namespace tarnox
