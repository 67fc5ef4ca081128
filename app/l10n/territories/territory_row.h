#pragma once

namespace quorval {

// One territory of a language as compiled-in constant data: UTF-8 texts,
// null where the language has no such form.
struct TerritoryRow {
    const char* code;
    const char* name;
    const char* shortName;
    const char* variantName;
};

} // namespace quorval
