#include "base/json.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "base/json_keys.h"

namespace base {
namespace {

struct Record {
    std::string name;
    int count = 7;
    double width = 1.5;
    std::vector<std::string> tags;
};

bool decode(const Json& v, Record& r) {
    return JsonFields(v)
        .field("name", r.name)
        .field("count", r.count)
        .field("width", r.width)
        .field("tags", r.tags)
        .ok();
}

TEST(JsonDecode, MatchesKeysWithoutCaseAndIgnoresOthers) {
    Record r;
    ASSERT_FALSE(decodeText(R"({"NAME":"a","Count":3,"extra":{"x":1},"tags":["p","q"]})", r));
    EXPECT_EQ(r.name, "a");
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.width, 1.5);  // absent keeps the default
    EXPECT_EQ(r.tags, (std::vector<std::string>{"p", "q"}));

    Record later;
    ASSERT_FALSE(decodeText(R"({"name":"first","NAME":"second"})", later));
    EXPECT_EQ(later.name, "second");  // the last matching member wins
}

TEST(JsonDecode, NullKeepsAndWrongTypesFail) {
    Record r;
    ASSERT_FALSE(decodeText(R"({"name":null,"count":null})", r));
    EXPECT_EQ(r.count, 7);

    struct Case {
        const char* text;
    };
    const Case bad[] = {
        {R"({"count":"3"})"}, {R"({"count":1.5})"}, {R"({"name":5})"}, {"[1,2]"}, {"not json"}, {""}};
    for (const auto& c : bad) {
        SCOPED_TRACE(c.text);
        Record x;
        EXPECT_TRUE(decodeText(c.text, x));
    }
}

TEST(JsonWrite, IsByteCompatibleWithGo) {
    OrderedJson j = OrderedJson::object();
    j["server"] = "https://x/?a=1&b=<2>";
    j["w"] = 58.0;
    j["h"] = 40.5;
    j["tiny"] = 0.0000001;
    j["big"] = 1e21;
    j["n"] = -3;
    j["list"] = OrderedJson::array();
    j["none"] = nullptr;
    j["obj"] = OrderedJson::object();
    j["text"] = std::string("a\"\\\n\t\x01\u2028ж", 11);
    EXPECT_EQ(writeJson(j),
              R"({"server":"https://x/?a=1\u0026b=\u003c2\u003e","w":58,"h":40.5,"tiny":1e-7,"big":1e+21,)"
              R"("n":-3,"list":[],"none":null,"obj":{},"text":"a\"\\\n\t\u0001\u2028ж"})");

    OrderedJson nested = OrderedJson::object();
    nested["a"] = OrderedJson::array({1, 2});
    nested["b"] = OrderedJson::object({{"c", true}});
    EXPECT_EQ(writeJsonIndented(nested),
              "{\n  \"a\": [\n    1,\n    2\n  ],\n  \"b\": {\n    \"c\": true\n  }\n}");
    EXPECT_EQ(writeJsonIndented(nested, " "),
              "{\n \"a\": [\n  1,\n  2\n ],\n \"b\": {\n  \"c\": true\n }\n}");
}

struct Keyed {
    std::string text;
    int64_t count = 0;
    bool flag = false;
    std::optional<std::vector<std::string>> list;
    std::map<std::string, std::string> table;
};

constexpr auto kKeyedKeys =
    jsonKeys(jsonKey("text", &Keyed::text), jsonKey("count", &Keyed::count, JsonWrite::OmitEmpty),
             jsonKey("flag", &Keyed::flag, JsonWrite::OmitEmpty), jsonKey("list", &Keyed::list),
             jsonKey("table", &Keyed::table, JsonWrite::OmitEmpty));

TEST(JsonKeys, ReadLikeJsonFieldsAndWrittenInTheTablesOrder) {
    Keyed k;
    k.list = std::vector<std::string>{"kept"};
    ASSERT_TRUE(decodeKeys(*parseJson(R"({"TABLE":{"a":"1"},"Text":"t","list":null,"other":5,"count":3})"), k,
                           kKeyedKeys));
    EXPECT_EQ(k.text, "t");
    EXPECT_EQ(k.count, 3);
    EXPECT_EQ(k.list, std::vector<std::string>{"kept"}) << "null leaves the field as it was";
    EXPECT_EQ(k.table, (std::map<std::string, std::string>{{"a", "1"}}));
    EXPECT_EQ(writeJson(encodeKeys(k, kKeyedKeys)),
              R"({"text":"t","count":3,"list":["kept"],"table":{"a":"1"}})");
    EXPECT_EQ(writeJson(encodeKeys(Keyed{}, kKeyedKeys)), R"({"text":"","list":null})")
        << "empty ones left out";
}

TEST(JsonKeys, AMistypedKeyFailsAndKeepsTheField) {
    Keyed k;
    k.list = std::vector<std::string>{"kept"};
    EXPECT_FALSE(decodeKeys(*parseJson(R"({"list":"x","count":2})"), k, kKeyedKeys));
    EXPECT_EQ(k.list, std::vector<std::string>{"kept"});
    EXPECT_EQ(k.count, 2) << "the other keys are still read";
    EXPECT_TRUE(decodeKeys(*parseJson(R"({"list":[]})"), k, kKeyedKeys));
    EXPECT_EQ(k.list, std::vector<std::string>{});
}

}  // namespace
}  // namespace base
