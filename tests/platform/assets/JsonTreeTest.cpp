#include "platform/assets/JsonTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Engine::JsonTree;
using Reader = JsonTree::Reader;

// Every value of a tree in document order as text: depth, kind, key, and contents. Walks with
// a stack, so deep trees are fine.
std::string Dump(const JsonTree& tree) {
    std::string out;
    std::vector<std::pair<JsonTree::Value, size_t>> stack{{tree.Root(), 0}};
    while (!stack.empty()) {
        const auto [v, depth] = stack.back();
        stack.pop_back();
        out += std::to_string(depth) + ":" + std::to_string(static_cast<int>(v.GetKind())) + "@" +
               std::string(v.Key()) + "=";
        if (v.IsString()) out += v.Str();
        if (v.IsNumber()) {
            // The raw bytes go into the text, so -0 and 0 stay distinct and no digits are lost to
            // formatting.
            const double d = v.Number();
            char bits[sizeof d];
            std::memcpy(bits, &d, sizeof d);
            out.append(bits, sizeof d);
        }
        if (v.IsBool()) out += v.Bool() ? "t" : "f";
        out += "\n";
        // Children are pushed last to first so that the first is popped next, which gives document
        // order. The test before the decrement makes a size of zero end the loop at once.
        for (size_t k = v.Size(); k-- > 0;) stack.push_back({v[k], depth + 1});
    }
    return out;
}

// The fast reader and the library's reader accept the same texts and read them into the same
// trees, with the same messages for what they refuse.
TEST(JsonTreeTest, BothReadersAgree) {
    const std::string deep = std::string(2000, '[') + std::string(2000, ']');
    // More members than are put in order by insertion, out of order, one key twice.
    std::string many = "{";
    for (int k = 39; k >= 0; --k)
        many += "\"k" + std::to_string(k) + "\": " + std::to_string(k) + ",";
    many += "\"k5\": \"again\"}";
    const std::vector<std::string> texts = {
        many,
        R"({"z": {"b": 1, "a": 2}, "a": {"y": [], "x": {}}, "m": [{"q": 1, "p": 2}]})",
        R"({"a": 1, "b": {"c": "x-0 in a string"}})",  // "-0" outside a number
        R"([-0.5, -0.05, 1e-0, 2E-05, -10])",          // no negative zero after all
        R"([-0.0e1, 1])",
        R"({"b": 1, "a": [true, false, null], "b": 2, "c": {"x": "y"}})",  // duplicate key
        R"([0, -0, -0.0, 1.5e3, -7, 18446744073709551615, 18446744073709551616])",
        R"([1e400])",
        R"([-0, 0, 5, -5])",
        R"([-1e-400, 2.2250738585072014e-308, 4.9e-324])",
        R"(["\u00e9\ud83d\ude00", "tab\tin", "nul\u0000x"])",
        "\xEF\xBB\xBF{\"bom\": 1}",
        "[\"\xC3\x28\"]",  // invalid UTF-8
        "[\"a\x01\"]",     // unescaped control character
        R"({"a": 1,})",
        "  [1, 2]  ",
        "[1] [2]",
        "",
        "{\n  \"a\": [1,\n   2,,\n]}",
        deep,
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 60));
        JsonTree fast, reference;
        JsonTree::SyntaxError fastError, referenceError;
        const bool fastOk = fast.Parse(text, fastError, Reader::Fast);
        const bool referenceOk = reference.Parse(text, referenceError, Reader::Reference);
        ASSERT_EQ(fastOk, referenceOk);
        if (fastOk) {
            EXPECT_EQ(Dump(fast), Dump(reference));
        } else {
            EXPECT_EQ(fastError.line, referenceError.line);
            EXPECT_EQ(fastError.column, referenceError.column);
            EXPECT_EQ(fastError.what, referenceError.what);
        }
    }
}

// A tree reads the fast parser's record in place; a second tree read while the first lives
// (a template read inside a scene) must not overwrite it.
TEST(JsonTreeTest, TreesReadOneInsideAnotherKeepTheirValues) {
    JsonTree outer;
    JsonTree::SyntaxError error;
    ASSERT_TRUE(outer.Parse(R"({"list": [1, {"name": "first", "b": true}], "a": "x"})", error));
    {
        JsonTree inner;
        ASSERT_TRUE(inner.Parse(R"({"list": "other", "zz": [null, null, null]})", error));
        EXPECT_EQ(inner.Root().Find("list").Str(), "other");
    }
    JsonTree after;
    ASSERT_TRUE(after.Parse(R"([3, 4])", error));
    const JsonTree::Value name = outer.Root().Find("list")[1].Find("name");
    EXPECT_EQ(name.Str(), "first");
    EXPECT_EQ(name.Pointer(), "/list/1/name");
    std::string keys;
    for (const JsonTree::Value m : outer.Root().GetMembers()) keys += std::string(m.Key()) + ",";
    EXPECT_EQ(keys, "a,list,");
    EXPECT_EQ(after.Root()[1].Number(), 4.0);
}

TEST(JsonTreeTest, PointersSummariesAndErrorsStayShort) {
    JsonTree tree;
    JsonTree::SyntaxError error;
    // At 100000 levels, code that recursed once per level could exhaust the call stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    ASSERT_TRUE(tree.Parse(R"({"a/b": [{"~k": )" + deep + "}]}", error));
    const JsonTree::Value v = tree.Root().Find("a/b")[0].Find("~k");
    // JSON Pointer writes "/" in a key as "~1" and "~" as "~0", so "a/b" becomes "a~1b" and "~k"
    // becomes "~0k". The 0 between them is the array index.
    EXPECT_EQ(v.Pointer(), "/a~1b/0/~0k");
    // Counts direct elements: the outermost array holds one, the next array.
    EXPECT_EQ(v.Summary(), "an array of 1 elements");
    EXPECT_FALSE(tree.Root().Find("a/b")[0].Find("missing"));
    EXPECT_FALSE(tree.Root().Find("nothing").Find("deeper"));  // no value: asks nothing
    // Parses into the same tree again, so v from the earlier text must not be used from here on.
    ASSERT_TRUE(tree.Parse("[\"" + std::string(500, 'x') + "\"]", error));
    // The 500-character string has to be shortened in its summary.
    EXPECT_LT(tree.Root()[0].Summary().size(), 70u);

    EXPECT_FALSE(tree.Parse("{\"a\":\n  [1e400]}", error));
    EXPECT_EQ(error.line, 2u);
    EXPECT_NE(error.what.find("number overflow"), std::string::npos) << error.what;
}

}  // namespace
