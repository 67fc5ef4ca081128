#pragma once

// The ways a broken backend, or a proxy in its place, answers badly: each
// turns a good answer of the fake into a wrong one of its kind.

#include "fakes/fake_backend.h"

#include <optional>
#include <string_view>
#include <vector>

namespace fakes {

enum class WrongShape {
    nullValues, // every value inside the envelope's "data" null, lists and maps kept
    missingKeys, // every map inside "data" without its plain values
    numbersAsText, // every number inside "data" as its decimal text
    listForMap, // every map inside "data" ("data" included) a list of its values
    mapForList, // every list inside "data" a map of its elements under "0", "1", ...
    emptyBody, // status 200 and nothing in the body
    notJson, // status 200 and plain text
    truncated, // the first half of the body
    htmlError, // status 500 with a proxy's HTML page
};

const std::vector<WrongShape>& allWrongShapes();
// "null-values", "missing-keys", ... as the development backend takes them.
std::string_view wrongShapeName(WrongShape shape);
std::optional<WrongShape> wrongShapeNamed(std::string_view name);

// The good answer reshaped; an answer that is not an envelope (no JSON
// object) keeps its body for the shapes that change "data".
FakeAnswer misshape(FakeAnswer good, WrongShape shape);
// For FakeBackend::reshape.
FakeReshape reshapeTo(WrongShape shape);

} // namespace fakes
