/*
 * Pins down how a JSON value is parsed, read, written back and reported on when it is broken.
 * Parsing answers through a bool, an out value and an error string, while reading a parsed
 * document falls back to null, zero, false or empty. Tests of good input go through parseOk and
 * inspect the value it returns. Tests of bad input call parse themselves and check the error's
 * prefix and position, and in several cases that the value was reset. The file test adds a
 * temporary folder and a search path, so that bare file names resolve there.
 */
#include "engine/services/json.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "support/search_path_scope.h"
#include "support/temp_dir.h"

namespace {

// Uses EXPECT because gtest's fatal assertions need a function returning void. After a failed
// parse the caller still gets v, and its own checks go on and report more.
eng::JsonValue parseOk(const std::string& text) {
  eng::JsonValue v;
  std::string error;
  EXPECT_TRUE(eng::JsonValue::parse(text, v, error)) << text << ": " << error;
  EXPECT_EQ(error, "");
  return v;
}

TEST(JsonTest, ReadsTypesAndMembers) {
  const auto doc = parseOk(
      R"({"名称": "小龙", "怪编号": 1, "攻击成长": 1.5, "ok": true, "nothing": null,
          "list": [1, "two", 3.5], "obj": {"a": 1}})");
  EXPECT_TRUE(doc.isObject());
  EXPECT_EQ(doc["名称"].type(), eng::JsonValue::Type::String);
  EXPECT_EQ(doc["怪编号"].type(), eng::JsonValue::Type::Int);
  EXPECT_EQ(doc["攻击成长"].type(), eng::JsonValue::Type::Double);
  EXPECT_EQ(doc["ok"].type(), eng::JsonValue::Type::Bool);
  EXPECT_TRUE(doc["nothing"].isNull());
  EXPECT_TRUE(doc["list"].isArray());
  EXPECT_TRUE(doc["obj"].isObject());
  EXPECT_EQ(doc["名称"].asString(), "小龙");
  EXPECT_EQ(doc["list"].size(), 3u);
  EXPECT_EQ(doc["list"][1].asString(), "two");
  EXPECT_EQ(doc["obj"]["a"].asInt(), 1);
  EXPECT_TRUE(doc.has("nothing"));
  EXPECT_FALSE(doc.has("missing"));
}

TEST(JsonTest, MissingMembersAndOutOfRangeIndexesReadAsEmpty) {
  const auto doc = parseOk(R"({"list": [1], "n": 5})");
  // Six different misses: an absent key, an index one past the end, a member and an element of a
  // number, a chain that goes on after a miss, and a default value. The chain works because a miss
  // yields a value that can be indexed again.
  for (const auto& v : {doc["missing"], doc["list"][1], doc["n"]["x"], doc["n"][0],
                        doc["missing"]["deeper"][3], eng::JsonValue()}) {
    EXPECT_TRUE(v.isNull());
    EXPECT_EQ(v.asInt(), 0);
    EXPECT_EQ(v.asDouble(), 0.0);
    EXPECT_EQ(v.asString(), "");
    EXPECT_FALSE(v.asBool());
    EXPECT_EQ(v.size(), 0u);
    EXPECT_TRUE(v.keys().empty());
  }
}

TEST(JsonTest, ConvertsBetweenTypes) {
  struct Case {
    std::string json;
    int asInt;
    double asDouble;
    std::string asString;
    bool asBool;
  };
  // A double loses its fraction and is clamped to the int range, so 1e300 gives INT_MAX. A string
  // counts as a number only as a whole, outer spaces aside: " 3.5 " gives 3 but "12abc" gives 0.
  // The string "true" is a true bool although its number is 0.
  const Case cases[] = {
      {"7", 7, 7.0, "7", true},
      {"-3", -3, -3.0, "-3", true},
      {"0", 0, 0.0, "0", false},
      {"2.9", 2, 2.9, "2.9", true},
      {"-2.9", -2, -2.9, "-2.9", true},  // toward zero
      {"1e300", INT_MAX, 1e300, "1e+300", true},
      {"-1e300", INT_MIN, -1e300, "-1e+300", true},
      {"18446744073709551615", INT_MAX, 18446744073709551615.0, "18446744073709551615", true},
      {R"("12")", 12, 12.0, "12", true},
      {R"(" 3.5 ")", 3, 3.5, " 3.5 ", true},
      {R"("12abc")", 0, 0.0, "12abc", false},
      {R"("")", 0, 0.0, "", false},
      {R"("true")", 0, 0.0, "true", true},
      {"true", 1, 1.0, "true", true},
      {"false", 0, 0.0, "false", false},
      {"null", 0, 0.0, "", false},
      {"[1]", 0, 0.0, "", false},
      {R"({"a":1})", 0, 0.0, "", false},
  };
  for (const auto& c : cases) {
    const auto v = parseOk(c.json);
    EXPECT_EQ(v.asInt(), c.asInt) << c.json;
    EXPECT_DOUBLE_EQ(v.asDouble(), c.asDouble) << c.json;
    EXPECT_EQ(v.asString(), c.asString) << c.json;
    EXPECT_EQ(v.asBool(), c.asBool) << c.json;
  }
}

TEST(JsonTest, KeysAndDumpKeepDocumentOrder) {
  const auto doc =
      parseOk(R"({"zeta": 1, "alpha": [true, null], "中": "文", "beta": {"y": 2, "x": 1}})");
  // Members kept in a sorted map would come out as alpha before zeta, and x before y below.
  EXPECT_EQ(doc.keys(), (std::vector<std::string>{"zeta", "alpha", "中", "beta"}));
  EXPECT_EQ(doc["beta"].keys(), (std::vector<std::string>{"y", "x"}));
  EXPECT_EQ(doc.dump(), R"({"zeta":1,"alpha":[true,null],"中":"文","beta":{"y":2,"x":1}})");
  EXPECT_EQ(doc["beta"].dump(), R"({"y":2,"x":1})");
  EXPECT_EQ(eng::JsonValue().dump(), "null");
}

TEST(JsonTest, ChildValuesOutliveTheirParent) {
  eng::JsonValue child;
  {
    const auto doc = parseOk(R"({"rows": [{"名称": "小龙"}]})");
    // The child is read only after doc is destroyed, so it has to own or share its data; a bare
    // pointer into the parent would dangle.
    child = doc["rows"][0];
  }
  EXPECT_EQ(child["名称"].asString(), "小龙");
  eng::JsonValue moved = std::move(child);
  EXPECT_EQ(moved["名称"].asString(), "小龙");
  eng::JsonValue copy = moved;
  EXPECT_EQ(copy.dump(), moved.dump());
}

TEST(JsonTest, IndexesWithAnyIntegerType) {
  const auto doc = parseOk("[10, 20, 30]");
  const int i = 1;
  const unsigned u = 2;
  const long l = -1;
  // The literal 0 is the delicate index: it also converts to a null pointer, so an overload taking
  // a C string key could make the call ambiguous.
  EXPECT_EQ(doc[0].asInt(), 10);
  EXPECT_EQ(doc[i].asInt(), 20);
  EXPECT_EQ(doc[u].asInt(), 30);
  EXPECT_EQ(doc[size_t{2}].asInt(), 30);
  EXPECT_TRUE(doc[l].isNull());
  EXPECT_TRUE(doc[3].isNull());
}

TEST(JsonTest, SkipsComments) {
  const auto doc = parseOk("// data\n[1, /* two */ 2]");
  EXPECT_EQ(doc.size(), 2u);
  EXPECT_EQ(doc[1].asInt(), 2);
}

TEST(JsonTest, ParseErrorsNameLineAndColumnAndResetTheValue) {
  struct Case {
    std::string text;
    std::string where;
  };
  const Case cases[] = {
      {"", "line 1, column 1"},   {"{\"a\": 1,\n  \"b\": }", "line 2, column 8"},
      {"[1, 2", "line 1"},        {"{\"a\": tru}", "line 1"},
      {"[1] trailing", "line 1"}, {"\"\xff\"", "line 1"},  // not UTF-8
  };
  for (const auto& c : cases) {
    // Starts from a filled value, so the null check below shows that a failed parse clears it.
    eng::JsonValue v = parseOk("[1]");
    std::string error;
    EXPECT_FALSE(eng::JsonValue::parse(c.text, v, error)) << c.text;
    EXPECT_EQ(error.rfind("JSON parse error at ", 0), 0u) << error;
    EXPECT_NE(error.find(c.where), std::string::npos) << error;
    EXPECT_TRUE(v.isNull());
  }
}

TEST(JsonTest, ErrorsQuoteAShortExcerptWithLineAndColumn) {
  struct Case {
    std::string text;
    std::string where;
  };
  // Ten mebibytes without a closing quote, and below it a number of over a million digits. An
  // error that quoted the whole token would break the 400 character limit.
  const std::string longString = "[\"" + std::string(10u << 20, 'x');  // never closed
  const std::string longNumber = "[" + std::string(1u << 20, '9') + "e999999]";
  const Case cases[] = {
      {"[1e400]", "line 1, column 6"},  // a number overflow carried no position
      {"[1,\n -1e400]", "line 2, column 7"}, {longString, "line 1, column"},
      {longNumber, "line 1, column"},        {"\n\n" + std::string(300, '"'), "line 3, column"},
  };
  for (const auto& c : cases) {
    eng::JsonValue v;
    std::string error;
    EXPECT_FALSE(eng::JsonValue::parse(c.text, v, error));
    EXPECT_EQ(error.rfind("JSON parse error at " + c.where, 0), 0u) << eng::textExcerpt(error, 300);
    EXPECT_LT(error.size(), 400u) << eng::textExcerpt(error, 300);
  }
}

TEST(JsonTest, NestingDeeperThanTheLimitIsRefusedWhereItStarts) {
  const size_t limit = eng::JsonValue::kMaxDepth;
  eng::JsonValue v;
  std::string error;
  const std::string deepest = std::string(limit, '[') + std::string(limit, ']');
  ASSERT_TRUE(eng::JsonValue::parse(deepest, v, error)) << error;
  EXPECT_EQ(v.dump(), deepest);
  const std::string tooDeep = "{\"a\": " + std::string(100000, '[');
  EXPECT_FALSE(eng::JsonValue::parse(tooDeep, v, error));
  // The prefix is 6 characters long and its object takes one level. With a limit of 10, nine
  // brackets would fit and the tenth, in column 6 + 10 = 16, would be refused.
  EXPECT_EQ(error, "JSON parse error at line 1, column " + std::to_string(6 + limit) +
                       ": nested deeper than " + std::to_string(limit) + " arrays or objects");
  EXPECT_TRUE(v.isNull());
}

TEST(JsonTest, ExcerptCutsOnACharacterBoundary) {
  EXPECT_EQ(eng::textExcerpt("short"), "short");
  // The limit counts the kept text only; the three dots come on top of it.
  EXPECT_EQ(eng::textExcerpt("abcdef", 3), "abc...");
  // Each character takes three bytes, so a cut at 4 would split the second one; it moves back to
  // 3.
  EXPECT_EQ(eng::textExcerpt("\xe9\xbe\x99\xe9\xaa\xa8", 4), "\xe9\xbe\x99...");  // 龙 of 龙骨
}

TEST(JsonTest, EscapeMakesAnyTextAValidStringLiteral) {
  // The explicit length of 10 keeps the text after the embedded zero, where a plain C string would
  // end.
  const std::string cases[] = {
      "plain",
      "say \"hi\"",
      "back\\slash",
      "line\nbreak\ttab\r\b\f",
      std::string("nul\0byte\x01\x1f", 10),
      "龙骨 🐉",
      "",
  };
  for (const auto& text : cases) {
    const auto v = parseOk("\"" + eng::jsonEscape(text) + "\"");
    EXPECT_EQ(v.asString(), text);
  }
  EXPECT_EQ(eng::jsonEscape("a\"b\\c\n\x01"), "a\\\"b\\\\c\\n\\u0001");
  EXPECT_EQ(eng::jsonEscape("龙"), "龙");
}

TEST(JsonTest, FileErrorsNameTheFile) {
  testsupport::TempDir dir;
  // Each temporary stream is destroyed at the end of its statement, which writes the file out
  // before it is parsed.
  std::ofstream(dir.file("good.json")) << R"({"a": [1, 2]})";
  std::ofstream(dir.file("bad.json")) << "{\"a\": [1, 2}\n";
  testsupport::SearchPathScope paths({dir.path()});

  eng::JsonValue v;
  std::string error;
  ASSERT_TRUE(eng::JsonValue::parseFile("good.json", v, error)) << error;
  EXPECT_EQ(v["a"][1].asInt(), 2);

  EXPECT_FALSE(eng::JsonValue::parseFile("bad.json", v, error));
  EXPECT_EQ(error.rfind("\"bad.json\": JSON parse error at line 1, column ", 0), 0u) << error;
  EXPECT_TRUE(v.isNull());

  EXPECT_FALSE(eng::JsonValue::parseFile("absent.json", v, error));
  EXPECT_EQ(error, "\"absent.json\": file not found");
}

}  // namespace
