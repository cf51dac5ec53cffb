// A read-only JSON document whose values know where they are, so that the JSON pointer of a value
// is only spelled out when a message needs it. Object members are read in key order with the
// last of duplicate keys winning, as the library's own document does. Nesting depth costs no
// stack: neither parsing nor any walk here recurses. A vectorised parser reads the text and its
// own flat record of the values (its tape) is read in place, with nothing copied; where it
// refuses the text (or is too deep for it, or reads a value differently), the JSON library's
// streaming parser reads it again into a few flat arrays of nodes, links and characters, so that
// what is accepted and every error message (with line and column) are the library's. Internal
// to the assets facility.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace simdjson::dom {
class parser;
}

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
    class Members;
    class Elements;
    class Builder;

    /// Which parser reads the text: the fast one with the library as its fallback, or the
    /// library alone (for tests that compare the two).
    enum class Reader : uint8_t { Fast, Reference };

    JsonTree();
    ~JsonTree();
    JsonTree(const JsonTree&) = delete;
    JsonTree& operator=(const JsonTree&) = delete;

    /// Reads `text`; on failure returns false with `error` set and leaves the tree empty.
    bool Parse(std::string_view text, SyntaxError& error, Reader reader = Reader::Fast);
    /// The top-level value; only valid after a successful Parse.
    Value Root() const;

private:
    friend class Value;
    friend class Members;
    friend class Elements;
    static constexpr uint32_t kNone = 0xffffffffu;

    // ---- the vectorised parser's tape, read in place ----
    // Each value is one 64-bit word (numbers: two, the second holding the number) with its
    // kind in the top byte; a container's word holds the index just past its closing word and
    // its element count, a string's the offset of its length and bytes.
    static constexpr uint64_t kPayload = 0x00ffffffffffffffull;
    char TapeType(uint32_t at) const { return static_cast<char>(tape_[at] >> 56); }
    // The index past the value at `at`.
    uint32_t TapeAfter(uint32_t at) const {
        switch (TapeType(at)) {
            case '[':
            case '{':
                return static_cast<uint32_t>(tape_[at]);
            case 'l':
            case 'u':
            case 'd':
                return at + 2;
            default:
                return at + 1;
        }
    }
    std::string_view TapeString(uint32_t at) const {
        const uint8_t* p = strings_ + (tape_[at] & kPayload);
        uint32_t length;
        std::memcpy(&length, p, sizeof length);
        return {reinterpret_cast<const char*>(p + sizeof length), length};
    }
    uint64_t TapeBits(uint32_t at) const { return tape_[at + 1]; }
    // Keys are short: compared byte by byte here rather than through a library call.
    static bool SameKey(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) return false;
        return true;
    }
    static bool KeyLess(std::string_view a, std::string_view b) {
        const size_t n = a.size() < b.size() ? a.size() : b.size();
        for (size_t i = 0; i < n; ++i)
            if (a[i] != b[i])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
        return a.size() < b.size();
    }
    // The members of the object at `at` in key order, the last of equal keys kept, appended to
    // order_ as the indices of their keys; returns false (appending nothing) when the text has
    // them in that order already.
    bool TapeSortMembers(uint32_t at) const;
    size_t TapeCount(uint32_t at) const;
    static bool TapeFits(std::string_view text);

    const uint64_t* tape_ = nullptr;  // set while the tree reads a tape
    const uint8_t* strings_ = nullptr;
    std::unique_ptr<simdjson::dom::parser> parser_;
    mutable std::vector<uint32_t> order_;  // members put in key order, for the ranges alive

    // ---- the library's reading, in flat arrays ----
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
    void Clear();
    std::vector<Node> nodes_;
    std::vector<uint32_t> links_;
    std::string chars_;
};

/// A handle on one value of a tree (or on no value: a key that is not there). Cheap to copy;
/// valid while the tree lives and until it reads another text.
class JsonTree::Value {
public:
    Value() = default;
    explicit operator bool() const { return tree_ != nullptr; }

    Kind GetKind() const;
    bool IsNull() const { return GetKind() == Kind::Null; }
    bool IsBool() const { return GetKind() == Kind::Bool; }
    // On the tape each of these is one type byte: tested without the whole kind switch.
    bool IsString() const { return IsTape('"', Kind::String); }
    bool IsArray() const { return IsTape('[', Kind::Array); }
    bool IsObject() const { return IsTape('{', Kind::Object); }
    bool IsNumber() const {
        const Kind k = GetKind();
        return k == Kind::Int || k == Kind::Unsigned || k == Kind::Float;
    }
    bool IsInteger() const {
        const Kind k = GetKind();
        return k == Kind::Int || k == Kind::Unsigned;
    }

    bool Bool() const;
    std::string_view Str() const;
    /// The number as a double (any number kind).
    double Number() const;
    /// A whole number that fits in `int`, else false.
    bool GetInt(int& out) const;
    /// Any number as a double, else false (one look at the value where IsNumber and Number
    /// would take two).
    bool GetNumber(double& out) const {
        if (OnTape()) {
            const char t = tree_->TapeType(index_);
            const uint64_t bits = tree_->TapeBits(index_);
            if (t == 'd')
                std::memcpy(&out, &bits, sizeof out);
            else if (t == 'l')
                out = static_cast<double>(static_cast<int64_t>(bits));
            else if (t == 'u')
                out = static_cast<double>(bits);
            else
                return false;
            return true;
        }
        if (!IsNumber()) return false;
        out = Number();
        return true;
    }

    /// Elements of an array or members of an object (equal keys counted once).
    size_t Size() const {
        // An array's count is on the tape (up to 2^24 - 1).
        if (OnTape() && tree_->TapeType(index_) == '[' &&
            ((tree_->tape_[index_] >> 32) & 0xffffff) < 0xffffff)
            return static_cast<size_t>((tree_->tape_[index_] >> 32) & 0xffffff);
        return SlowSize();
    }
    /// Element `k` of an array, or member `k` of an object in key order. Walks are cheaper
    /// with Members() and Elements().
    Value operator[](size_t k) const;
    /// The members of an object in key order; nothing for other values.
    Members GetMembers() const;
    /// The elements of an array in order; nothing for other values.
    Elements GetElements() const;
    /// The member of an object with this key, or no value.
    Value Find(std::string_view key) const;
    bool Has(std::string_view key) const { return static_cast<bool>(Find(key)); }
    /// The key of an object member.
    std::string_view Key() const {
        if (OnTape()) return key_ == kNone ? std::string_view{} : tree_->TapeString(key_);
        return NodeKey();
    }

    /// What the value is, for messages: "a string", "an array", "a whole number", ...
    const char* TypeName() const;
    /// The JSON pointer of this value from the root ("" for the root itself).
    std::string Pointer() const;
    /// A short text of the value for messages: at most about 60 characters, never the whole
    /// of a deep or long value.
    std::string Summary() const;

private:
    friend class JsonTree;
    friend class Members;
    friend class Elements;
    Value(const JsonTree* tree, uint32_t index, uint32_t key = kNone)
        : tree_(tree), index_(index), key_(key) {}
    // No value reads as a null with no members.
    const Node& N() const { return tree_ ? tree_->nodes_[index_] : kNoNode; }
    bool OnTape() const { return tree_ && tree_->tape_; }
    bool IsTape(char type, Kind kind) const {
        return OnTape() ? tree_->TapeType(index_) == type : GetKind() == kind;
    }
    std::string_view NodeKey() const;
    size_t SlowSize() const;
    static const Node kNoNode;
    const JsonTree* tree_ = nullptr;
    uint32_t index_ = 0;    // in nodes_, or on the tape
    uint32_t key_ = kNone;  // on the tape: where the key of an object member is
};

/// The members of an object in key order, the last of equal keys kept (for a range-for; it is
/// neither copied nor kept).
class JsonTree::Members {
public:
    class Iterator {
    public:
        Value operator*() const;
        Iterator& operator++();
        bool operator!=(const Iterator& o) const { return pos_ != o.pos_; }

    private:
        friend class Members;
        Iterator(const Members* m, uint32_t pos) : m_(m), pos_(pos) {}
        const Members* m_;
        uint32_t pos_;
    };
    Members(const Members&) = delete;
    Members& operator=(const Members&) = delete;
    ~Members();
    /// How many members there are (read from the tape's count, or the list's length).
    size_t Count() const {
        if (first_ == end_) return 0;
        if (mode_ != Mode::Tape) return end_ - first_;
        return static_cast<size_t>((tree_->tape_[first_ - 1] >> 32) & 0xffffff);
    }
    Iterator begin() const { return {this, first_}; }
    Iterator end() const { return {this, end_}; }

private:
    friend class Value;
    enum class Mode : uint8_t { Nodes, Tape, Sorted };
    Members(const JsonTree* tree, Mode mode, uint32_t first, uint32_t end, uint32_t parent)
        : tree_(tree), mode_(mode), first_(first), end_(end), parent_(parent) {}
    const JsonTree* tree_;
    Mode mode_;
    // Nodes: positions in links_; Tape: tape indices of the first key and of the closing word;
    // Sorted: positions in the tree's order_, which it gives back when it goes.
    uint32_t first_, end_;
    uint32_t parent_;  // Nodes: the object's node
};

/// The elements of an array in order (for a range-for).
class JsonTree::Elements {
public:
    class Iterator {
    public:
        Value operator*() const;
        Iterator& operator++();
        bool operator!=(const Iterator& o) const { return pos_ != o.pos_; }

    private:
        friend class Elements;
        Iterator(const Elements* e, uint32_t pos) : e_(e), pos_(pos) {}
        const Elements* e_;
        uint32_t pos_;
    };
    Iterator begin() const { return {this, first_}; }
    Iterator end() const { return {this, end_}; }

private:
    friend class Value;
    Elements(const JsonTree* tree, bool tape, uint32_t first, uint32_t end)
        : tree_(tree), tape_(tape), first_(first), end_(end) {}
    const JsonTree* tree_;
    bool tape_;
    uint32_t first_, end_;  // positions in links_, or tape indices of the first and closing word
};

// ---- inline reads, on the hot path of every scene file ----

inline JsonTree::Kind JsonTree::Value::GetKind() const {
    if (!OnTape()) return N().kind;
    switch (tree_->TapeType(index_)) {
        case 'n':
            return Kind::Null;
        case 't':
        case 'f':
            return Kind::Bool;
        case 'l':
            // Whole numbers from 0 up are unsigned, whichever parser read them.
            return static_cast<int64_t>(tree_->TapeBits(index_)) < 0 ? Kind::Int : Kind::Unsigned;
        case 'u':
            return Kind::Unsigned;
        case 'd':
            return Kind::Float;
        case '"':
            return Kind::String;
        case '[':
            return Kind::Array;
        case '{':
            return Kind::Object;
        default:
            return Kind::Null;
    }
}

inline bool JsonTree::Value::Bool() const {
    return OnTape() ? tree_->TapeType(index_) == 't' : N().flag;
}

inline std::string_view JsonTree::Value::Str() const {
    if (OnTape())
        return tree_->TapeType(index_) == '"' ? tree_->TapeString(index_) : std::string_view{};
    const Node& n = N();
    if (n.kind != Kind::String) return {};
    return std::string_view(tree_->chars_).substr(n.first, n.count);
}

inline JsonTree::Elements JsonTree::Value::GetElements() const {
    if (OnTape()) {
        if (tree_->TapeType(index_) != '[') return {tree_, true, 0, 0};
        return {tree_, true, index_ + 1, static_cast<uint32_t>(tree_->tape_[index_]) - 1};
    }
    const Node& n = N();
    if (n.kind != Kind::Array) return {tree_, false, 0, 0};
    return {tree_, false, n.first, n.first + n.count};
}

inline JsonTree::Value JsonTree::Elements::Iterator::operator*() const {
    if (e_->tape_) return {e_->tree_, pos_};
    return {e_->tree_, e_->tree_->links_[pos_]};
}

inline JsonTree::Elements::Iterator& JsonTree::Elements::Iterator::operator++() {
    pos_ = e_->tape_ ? e_->tree_->TapeAfter(pos_) : pos_ + 1;
    return *this;
}

inline JsonTree::Value JsonTree::Members::Iterator::operator*() const {
    const JsonTree& t = *m_->tree_;
    switch (m_->mode_) {
        case Mode::Tape:
            return {&t, pos_ + 1, pos_};
        case Mode::Sorted:
            return {&t, t.order_[pos_] + 1, t.order_[pos_]};
        case Mode::Nodes:
            break;
    }
    return {&t, t.links_[pos_]};
}

inline JsonTree::Members::Iterator& JsonTree::Members::Iterator::operator++() {
    pos_ = m_->mode_ == Mode::Tape ? m_->tree_->TapeAfter(pos_ + 1) : pos_ + 1;
    return *this;
}

}  // namespace Engine
