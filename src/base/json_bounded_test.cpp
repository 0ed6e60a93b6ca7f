#include "base/json_bounded.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(JsonBounded, RefusesPastTheLimitsAndParsesWithinThem) {
    struct Case {
        const char* name;
        std::string text;
        bool parsed;
        bool tooComplex;
    };
    const JsonLimits limits{.maxDepth = 3, .maxValues = 6};
    const Case cases[] = {
        {"within", R"({"job":{"id":"1","data":"QQ=="},"f":[1]})", true, false},
        {"depth at the limit", "[[[]]]", true, false},
        {"one level too deep", "[[[[]]]]", false, true},
        {"values at the limit", "[{},{},{},{},{}]", true, false},
        {"one value too many", "[{},{},{},{},{},{}]", false, true},
        {"too many, then broken", "[1,2,3,4,5,6,7", false, true},
        {"broken within", "[1,2", false, false},
        {"empty", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = parseJsonBounded(c.text, limits);
        EXPECT_EQ(v.has_value(), c.parsed);
        if (v) {
            EXPECT_EQ(*v, *parseJson(c.text));
        } else {
            EXPECT_EQ(v.error().is(kJsonTooComplex), c.tooComplex) << v.error().text();
            if (!c.tooComplex) {
                EXPECT_EQ(v.error().text(), parseJson(c.text).error().text());
            }
        }
    }
    EXPECT_EQ(parseJsonBounded("[[[[]]]]", limits).error().text(),
              "ответ слишком сложен для разбора: вложенность глубже 3");
    EXPECT_EQ(parseJsonBounded("[{},{},{},{},{},{}]", limits).error().text(),
              "ответ слишком сложен для разбора: больше 6 значений");
}

}  // namespace
}  // namespace base
