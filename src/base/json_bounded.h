// Parsing an answer from a peer within limits: a first pass only counts
// values and nesting, so a body of millions of tiny values is refused before
// a single one is built (a built value costs tens of bytes per byte of "{}").
#pragma once

#include <cstddef>
#include <string_view>

#include "base/error.h"
#include "base/json.h"

namespace base {

struct JsonLimits {
    size_t maxDepth = 64;
    size_t maxValues = 100000;  // every object, array, string, number, true, false and null
};

// As parseJson, except that a text past the limits is refused with
// kJsonTooComplex (its text names the limit) and nothing is built.
Result<Json> parseJsonBounded(std::string_view text, const JsonLimits& limits = {});

extern const Error kJsonTooComplex;

}  // namespace base
