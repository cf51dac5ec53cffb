// A read-only JSON document in a few flat arrays: no allocation per value, and every value knows
// its parent, so that the JSON pointer of a value is only spelled out when a message needs it.
// Object members are kept in key order with the last of duplicate keys winning, as the library's
// own document does. Nesting depth costs no stack: neither parsing nor any walk here recurses. A
// vectorised parser reads the text; where it refuses the text (or is too deep for it), the JSON
// library's streaming parser reads it again, so that what is accepted and every error message (with
// line and column) are the library's. Internal to the assets facility.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class JsonTree {
public:
    enum class Kind : uint8_t { Null, Bool, Int, Unsigned, Float, String, Array, Object };

    /// Where the text is not valid JSON: 1-based line and column, the JSON pointer of the
    /// value being read there ("" at the top), and what is wrong.
    struct SyntaxError {
        size_t line = 0;
        size_t column = 0;
        std::string pointer;
        std::string what;
    };

    class Value;
    class Builder;

    /// Which parser reads the text: the fast one with the library as its fallback, or the
    /// library alone (for tests that compare the two).
    enum class Reader : uint8_t { Fast, Reference };

    /// Reads `text`; on failure returns false with `error` set and leaves the tree empty.
    bool Parse(std::string_view text, SyntaxError& error, Reader reader = Reader::Fast);
    /// The top-level value; only valid after a successful Parse.
    Value Root() const;

private:
    friend class Value;
    static constexpr uint32_t kNone = 0xffffffffu;
    struct Node {
        Kind kind = Kind::Null;
        bool flag = false;
        uint32_t parent = kNone;
        uint32_t slot = 0;  // index in the parent array, or the key's offset in chars_
        uint32_t keyLength = 0;
        uint32_t first = 0;  // Array, Object: children in links_; String: offset in chars_
        uint32_t count = 0;  // children, or the string's length
        union {
            int64_t i;
            uint64_t u;
            double d;
        };
        Node() : i(0) {}
    };
    bool ParseFast(std::string_view text);
    std::vector<Node> nodes_;
    std::vector<uint32_t> links_;
    std::string chars_;
};

/// A handle on one value of a tree (or on no value: a key that is not there). Cheap to copy;
/// valid while the tree lives.
class JsonTree::Value {
public:
    Value() = default;
    explicit operator bool() const { return tree_ != nullptr; }

    Kind GetKind() const { return N().kind; }
    bool IsNull() const { return N().kind == Kind::Null; }
    bool IsBool() const { return N().kind == Kind::Bool; }
    bool IsString() const { return N().kind == Kind::String; }
    bool IsArray() const { return N().kind == Kind::Array; }
    bool IsObject() const { return N().kind == Kind::Object; }
    bool IsNumber() const {
        const Kind k = N().kind;
        return k == Kind::Int || k == Kind::Unsigned || k == Kind::Float;
    }
    bool IsInteger() const { return N().kind == Kind::Int || N().kind == Kind::Unsigned; }

    bool Bool() const { return N().flag; }
    std::string_view Str() const;
    /// The number as a double (any number kind).
    double Number() const;
    /// A whole number that fits in `int`, else false.
    bool GetInt(int& out) const;

    /// Elements of an array or members of an object.
    size_t Size() const { return IsArray() || IsObject() ? N().count : 0; }
    /// Element `k` of an array, or member `k` of an object in key order.
    Value operator[](size_t k) const { return {tree_, tree_->links_[N().first + k]}; }
    /// The member of an object with this key, or no value.
    Value Find(std::string_view key) const;
    bool Has(std::string_view key) const { return static_cast<bool>(Find(key)); }
    /// The key of an object member.
    std::string_view Key() const;

    /// What the value is, for messages: "a string", "an array", "a whole number", ...
    const char* TypeName() const;
    /// The JSON pointer of this value from the root ("" for the root itself).
    std::string Pointer() const;
    /// A short text of the value for messages: at most about 60 characters, never the whole
    /// of a deep or long value.
    std::string Summary() const;

private:
    friend class JsonTree;
    Value(const JsonTree* tree, uint32_t index) : tree_(tree), index_(index) {}
    // No value reads as a null with no members.
    const Node& N() const { return tree_ ? tree_->nodes_[index_] : kNoNode; }
    static const Node kNoNode;
    const JsonTree* tree_ = nullptr;
    uint32_t index_ = 0;
};

}  // namespace Engine
