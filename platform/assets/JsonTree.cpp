/*
 * Turns JSON text into nodes held in flat arrays and answers questions about them. Parse tries the
 * vectorised parser first; where that gives up, the arrays are emptied and the JSON library reads
 * the text again. Both paths report values in document order to a Builder, which appends nodes and
 * characters at once but writes a container's links only when it closes, since its children are
 * known only then. A Value is a tree pointer and a node index, so it looks its data up in these
 * arrays, and another Parse replaces what it refers to.
 */
#include "platform/assets/JsonTree.h"

#include <simdjson.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/assets/JsonText.h"

namespace Engine {

using Json = nlohmann::json;

// Lays values out as they arrive in document order: containers get their children as one
// contiguous run of links, written when the container closes. Both parsers feed it.
class JsonTree::Builder {
public:
    // The tree's arrays must be empty at this point, because Root() takes node 0 to be the first
    // value added.
    explicit Builder(JsonTree& tree) : t_(tree) {}

    bool Null() { return Add(Kind::Null) != kNone; }
    bool Bool(bool v) {
        const uint32_t n = Add(Kind::Bool);
        t_.nodes_[n].flag = v;
        return true;
    }
    // Whole numbers from 0 up are unsigned, whichever parser read them ("-0" too).
    bool Int(int64_t v) {
        if (v >= 0) return Unsigned(static_cast<uint64_t>(v));
        t_.nodes_[Add(Kind::Int)].i = v;
        return true;
    }
    bool Unsigned(uint64_t v) {
        t_.nodes_[Add(Kind::Unsigned)].u = v;
        return true;
    }
    bool Float(double v) {
        t_.nodes_[Add(Kind::Float)].d = v;
        return true;
    }
    bool String(std::string_view v) {
        // Checked before Add, which clears keyPending_: when a string is refused, PendingPointer
        // can still name the key it belongs to.
        if (!Room(v.size())) return false;
        const uint32_t n = Add(Kind::String);
        t_.nodes_[n].first = static_cast<uint32_t>(t_.chars_.size());
        t_.nodes_[n].count = static_cast<uint32_t>(v.size());
        t_.chars_ += v;
        return true;
    }
    // The key waits in keyOffset_ and keyLength_ until Add copies both into the node of its value.
    // After that the keys of a nested object may overwrite them.
    bool Key(std::string_view k) {
        if (!Room(k.size())) return false;
        keyPending_ = true;
        keyOffset_ = static_cast<uint32_t>(t_.chars_.size());
        keyLength_ = static_cast<uint32_t>(k.size());
        t_.chars_ += k;
        return true;
    }
    bool Open(Kind kind) {
        if (!Room(0)) return false;
        const uint32_t n = Add(kind);
        // Add has just pushed the container itself onto scratch_, as a child of its own parent.
        // The mark is taken after that, so it covers only the container's children.
        open_.push_back({n, scratch_.size()});
        return true;
    }
    // Moves the children above the mark from scratch_ into links_ and cuts scratch_ back, which
    // leaves the container's own index there for its parent. For [[7,8],9] the nodes are 0
    // (outer), 1 (inner), 2, 3 and 4; the inner array closes first and writes links 2,3 (first 0,
    // count 2), then the outer one writes 1,4 (first 2, count 2).
    bool Close(bool object) {
        const Frame f = open_.back();
        open_.pop_back();
        auto begin = scratch_.begin() + static_cast<std::ptrdiff_t>(f.mark);
        if (object) {
            // Key order, the last of equal keys kept, as the library's document has it.
            const auto key = [this](uint32_t n) {
                const Node& node = t_.nodes_[n];
                return std::string_view(t_.chars_).substr(node.slot, node.keyLength);
            };
            // The sort has to be stable so that equal keys stay in document order and the loop
            // below can keep the last of each run. {"b":1,"a":2,"b":3} sorts to a=2, b=1, b=3 and
            // keeps a=2, b=3. The dropped node stays in nodes_, but no link leads to it.
            std::stable_sort(begin, scratch_.end(),
                             [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
            auto out = begin;
            for (auto it = begin; it != scratch_.end(); ++it) {
                if (it + 1 != scratch_.end() && key(*it) == key(*(it + 1))) continue;
                *out++ = *it;
            }
            scratch_.erase(out, scratch_.end());
        }
        // The reference holds because nothing is added to nodes_ here. The children's run starts
        // at the current end of links_, so first is taken before the insert.
        Node& node = t_.nodes_[f.node];
        node.first = static_cast<uint32_t>(t_.links_.size());
        node.count = static_cast<uint32_t>(scratch_.size() - f.mark);
        t_.links_.insert(t_.links_.end(), begin, scratch_.end());
        scratch_.resize(f.mark);
        return true;
    }

    /// The JSON pointer of the value the parser was reading: the innermost open container
    /// and the key just read or the next index.
    std::string PendingPointer() const {
        if (open_.empty()) return {};
        const Frame& f = open_.back();
        // The container already has its parent and slot from Add, so Pointer() works although its
        // links are not written yet.
        std::string out = Value(&t_, f.node).Pointer() + "/";
        // In an array the number of children so far is the index of the next one: after two
        // elements the pointer ends in "/2". In an object with no key waiting, the slash is taken
        // off again and the object itself is named.
        if (t_.nodes_[f.node].kind == Kind::Array)
            out += std::to_string(scratch_.size() - f.mark);
        else if (keyPending_)
            out += JsonText::PointerKey(std::string_view(t_.chars_).substr(keyOffset_, keyLength_));
        else
            out.pop_back();
        return out;
    }

    // Set by Room and by the feed's parse_error. Both parse paths check it as well as the parser's
    // own result, and what_ becomes the text of the syntax error.
    bool failed_ = false;
    std::string what_;

private:
    // Offsets are 32-bit: a text that would overflow them is refused as too large.
    bool Room(size_t more) {
        // The bound on nodes stays below kNone, which marks a node without a parent and so cannot
        // serve as an index.
        if (t_.chars_.size() + more < UINT32_MAX && t_.nodes_.size() < UINT32_MAX - 1) return true;
        failed_ = true;
        what_ = "the text is too large";
        return false;
    }

    // Appends a node, ties it to the innermost open container and lists it in scratch_ as that
    // container's child. Callers fill in the value through the returned index.
    uint32_t Add(Kind kind) {
        keyPending_ = false;
        const uint32_t n = static_cast<uint32_t>(t_.nodes_.size());
        Node& node = t_.nodes_.emplace_back();
        node.kind = kind;
        if (!open_.empty()) {
            const Frame& f = open_.back();
            node.parent = f.node;
            // The meaning of slot depends on the parent: the key's offset in chars_ under an
            // object, the position under an array. Key() and Pointer() therefore look at the
            // parent's kind before using it.
            if (t_.nodes_[f.node].kind == Kind::Object) {
                node.slot = keyOffset_;
                node.keyLength = keyLength_;
            } else {
                node.slot = static_cast<uint32_t>(scratch_.size() - f.mark);
            }
        }
        scratch_.push_back(n);
        return n;
    }

    // One container that is still open. The mark is an offset and not an iterator because scratch_
    // may reallocate while children are added.
    struct Frame {
        uint32_t node;
        size_t mark;  // where its children start in scratch_
    };
    JsonTree& t_;
    std::vector<Frame> open_;
    // A stack of node indices: the children so far of every open container, outermost first, each
    // run starting at its frame's mark.
    std::vector<uint32_t> scratch_;
    uint32_t keyOffset_ = 0;
    uint32_t keyLength_ = 0;
    bool keyPending_ = false;  // a key was read and its value not yet
};

namespace {

// The JSON library's stream of values, passed on to the builder.
class SaxFeed : public nlohmann::json_sax<Json> {
public:
    explicit SaxFeed(JsonTree::Builder& b) : b_(b) {}
    bool null() override { return b_.Null(); }
    bool boolean(bool v) override { return b_.Bool(v); }
    bool number_integer(number_integer_t v) override { return b_.Int(v); }
    bool number_unsigned(number_unsigned_t v) override { return b_.Unsigned(v); }
    bool number_float(number_float_t v, const string_t&) override { return b_.Float(v); }
    bool string(string_t& v) override { return b_.String(v); }
    // JSON text has no binary values; the override is there because the interface demands it.
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return b_.Open(JsonTree::Kind::Object); }
    bool key(string_t& k) override { return b_.Key(k); }
    bool end_object() override { return b_.Close(true); }
    bool start_array(std::size_t) override { return b_.Open(JsonTree::Kind::Array); }
    bool end_array() override { return b_.Close(false); }
    // Keeps the position and the message for Parse, which turns them into a line and a column.
    // Returning false ends the parse.
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) override {
        b_.failed_ = true;
        position_ = position;
        b_.what_ = e.what();
        return false;
    }
    // How many bytes the library had read when it met the error; stays 0 when the parse ended for
    // another reason.
    size_t position_ = 0;

private:
    JsonTree::Builder& b_;
};

// Texts up to this size reuse one parser and its buffers (about three times the text: a
// 4 MB level keeps some 11 MB, and saves a few milliseconds of fresh memory on every load);
// larger ones get a parser of their own, so that one huge file does not keep its memory for
// the rest of the run.
constexpr size_t kReusedParserLimit = 8u << 20;

}  // namespace

// The vectorised parser's document, walked without recursion. Returns false where that parser
// refuses the text or gives a value the reference parser would read differently (a negative
// zero, which the reference parser reads as a whole number when written "-0"); the reference
// parser then reads it and reports any error.
bool JsonTree::ParseFast(std::string_view text) {
    // The next parse overwrites the parser's document. Nothing may point into it after this method
    // returns, which is why the builder copies every string and key into chars_.
    static simdjson::dom::parser shared;
    std::unique_ptr<simdjson::dom::parser> own;
    simdjson::dom::parser* parser = &shared;
    if (text.size() > kReusedParserLimit) {
        own = std::make_unique<simdjson::dom::parser>();
        parser = own.get();
    }
    simdjson::dom::element root;
    // This parser reads some bytes beyond the end of its input. The true lets it copy the text to
    // a padded buffer of its own where that is needed.
    if (parser->parse(text.data(), text.size(), true).get(root) != simdjson::SUCCESS) return false;
    Builder b(*this);
    struct Frame {
        bool object;
        simdjson::dom::array::iterator a, aEnd;
        simdjson::dom::object::iterator o, oEnd;
    };
    // Takes the place of recursion: one frame for each container being walked, in step with the
    // builder's own open containers, so each frame popped is matched by one Close.
    std::vector<Frame> stack;
    using simdjson::dom::element_type;
    // Reports one value. A container only gets a frame and is opened; the loop below walks its
    // children. The unchecked getters are valid because the switch has just established the type.
    const auto visit = [&](simdjson::dom::element e) -> bool {
        switch (e.type()) {
            case element_type::ARRAY: {
                const simdjson::dom::array a = e.get_array().value_unsafe();
                stack.push_back({false, a.begin(), a.end(), {}, {}});
                return b.Open(Kind::Array);
            }
            case element_type::OBJECT: {
                const simdjson::dom::object o = e.get_object().value_unsafe();
                stack.push_back({true, {}, {}, o.begin(), o.end()});
                return b.Open(Kind::Object);
            }
            case element_type::INT64:
                return b.Int(e.get_int64().value_unsafe());
            case element_type::UINT64:
                return b.Unsigned(e.get_uint64().value_unsafe());
            case element_type::DOUBLE: {
                const double d = e.get_double().value_unsafe();
                // Both tests are needed: -0.0 compares equal to 0.0, and the sign bit alone would
                // also refuse -1.5.
                if (d == 0.0 && std::signbit(d)) return false;
                return b.Float(d);
            }
            case element_type::STRING:
                return b.String(e.get_string().value_unsafe());
            case element_type::BOOL:
                return b.Bool(e.get_bool().value_unsafe());
            case element_type::NULL_VALUE:
                return b.Null();
        }
        return false;
    };
    bool ok = visit(root);
    while (ok && !stack.empty()) {
        // This reference is good only until visit is called, since visit may push a frame and move
        // the stack. The current item is therefore copied and the iterator advanced before the
        // call.
        Frame& f = stack.back();
        if (f.object) {
            if (f.o == f.oEnd) {
                stack.pop_back();
                ok = b.Close(true);
                continue;
            }
            const simdjson::dom::key_value_pair kv = *f.o;
            ++f.o;
            ok = b.Key(kv.key) && visit(kv.value);
        } else {
            if (f.a == f.aEnd) {
                stack.pop_back();
                ok = b.Close(false);
                continue;
            }
            const simdjson::dom::element e = *f.a;
            ++f.a;
            ok = visit(e);
        }
    }
    if (ok && !b.failed_) return true;
    // Part of the text may already be in the arrays. They are emptied so that the library's parser
    // starts again at node 0.
    nodes_.clear();
    links_.clear();
    chars_.clear();
    return false;
}

// The reserved sizes are estimates that save reallocation; the arrays still grow when a text needs
// more.
bool JsonTree::Parse(std::string_view text, SyntaxError& error, Reader reader) {
    nodes_.clear();
    links_.clear();
    chars_.clear();
    nodes_.reserve(text.size() / 8);
    links_.reserve(text.size() / 8);
    chars_.reserve(text.size() / 2);
    if (reader == Reader::Fast && ParseFast(text)) return true;
    Builder builder(*this);
    SaxFeed feed(builder);
    bool ok = false;
    try {
        ok = Json::sax_parse(text.begin(), text.end(), &feed) && !builder.failed_;
    } catch (const std::exception& e) {
        // The library reports through parse_error; this is only a guard (allocation).
        builder.failed_ = true;
        builder.what_ = e.what();
    }
    if (ok && !nodes_.empty()) return true;
    size_t line = 1, column = 1;
    const size_t end = std::min<size_t>(feed.position_ > 0 ? feed.position_ - 1 : 0, text.size());
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    // "[json.exception.parse_error.101] parse error at ..." is cut to begin at "parse error".
    // Other errors lose the bracketed code instead, so a number beyond a double leaves "number
    // overflow parsing '1e999'".
    std::string what = builder.what_.empty() ? "no value" : builder.what_;
    // The library's text starts with its own error code; keep the description.
    if (const size_t p = what.find("parse error"); p != std::string::npos)
        what = what.substr(p);
    else if (what.rfind("[json.exception.", 0) == 0 && what.find("] ") != std::string::npos)
        what = what.substr(what.find("] ") + 2);
    // PendingPointer reads nodes_ and chars_, so the error has to be filled in before they are
    // cleared.
    error = {line, column, builder.PendingPointer(), what};
    nodes_.clear();
    links_.clear();
    chars_.clear();
    return false;
}

// Stands in for a key that is not there: a null without parent or children. Find on it gives no
// value again, so lookups can be chained without a test after each step. operator[] goes to the
// tree directly and needs an index below Size().
const JsonTree::Node JsonTree::Value::kNoNode{};

JsonTree::Value JsonTree::Root() const {
    return {this, 0};
}

// The view points into the tree's own characters and ends with the tree or its next Parse. Other
// kinds give an empty view, just as an empty string does.
std::string_view JsonTree::Value::Str() const {
    const Node& n = N();
    if (n.kind != Kind::String) return {};
    return std::string_view(tree_->chars_).substr(n.first, n.count);
}

// Anything but a number gives 0, so callers who must tell that from a real 0 check IsNumber()
// first. Whole numbers beyond 2^53 may be rounded.
double JsonTree::Value::Number() const {
    const Node& n = N();
    switch (n.kind) {
        case Kind::Int:
            return static_cast<double>(n.i);
        case Kind::Unsigned:
            return static_cast<double>(n.u);
        case Kind::Float:
            return n.d;
        default:
            return 0.0;
    }
}

// On false, out keeps its old value. A number written 3.0 is a Float and is refused although it is
// whole.
bool JsonTree::Value::GetInt(int& out) const {
    const Node& n = N();
    if (n.kind == Kind::Unsigned) {
        // 2147483647 passes and 2147483648 is refused; comparing as unsigned 64-bit keeps large
        // values from wrapping to negative ones.
        if (n.u > static_cast<uint64_t>(INT_MAX)) return false;
        out = static_cast<int>(n.u);
        return true;
    }
    // The builder stores numbers from 0 up as Unsigned, so these are negative.
    if (n.kind == Kind::Int) {
        if (n.i < INT_MIN || n.i > INT_MAX) return false;
        out = static_cast<int>(n.i);
        return true;
    }
    return false;
}

// Searches the half-open range lo to hi and gives no value when it is empty. The comparison has to
// stay the same as the one Close sorts by, or keys that exist would be missed.
JsonTree::Value JsonTree::Value::Find(std::string_view key) const {
    const Node& n = N();
    if (n.kind != Kind::Object) return {};
    // Members are in key order: a binary search.
    size_t lo = 0, hi = n.count;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const uint32_t m = tree_->links_[n.first + mid];
        const Node& c = tree_->nodes_[m];
        const std::string_view k = std::string_view(tree_->chars_).substr(c.slot, c.keyLength);
        if (k == key) return {tree_, m};
        if (k < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return {};
}

// Under an array, slot is an index and not an offset into chars_, so elements and the root give an
// empty key.
std::string_view JsonTree::Value::Key() const {
    const Node& n = N();
    if (n.parent == kNone || tree_->nodes_[n.parent].kind != Kind::Object) return {};
    return std::string_view(tree_->chars_).substr(n.slot, n.keyLength);
}

// The wording matches JsonTypeName, so messages read the same whichever document a value comes
// from.
const char* JsonTree::Value::TypeName() const {
    switch (N().kind) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return "a boolean";
        case Kind::String:
            return "a string";
        case Kind::Array:
            return "an array";
        case Kind::Object:
            return "an object";
        case Kind::Float:
            return "a decimal number";
        case Kind::Int:
        case Kind::Unsigned:
            return "a whole number";
    }
    return "an unusable value";
}

// Climbs from the value to the root, then writes the steps in reverse. In {"a":[5,{"b":1}]} the 1
// gives "/a/1/b". The root is not put in the chain, so its own pointer is empty.
std::string JsonTree::Value::Pointer() const {
    if (!tree_) return {};
    std::vector<uint32_t> chain;
    for (uint32_t at = index_; tree_->nodes_[at].parent != kNone; at = tree_->nodes_[at].parent)
        chain.push_back(at);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Node& n = tree_->nodes_[*it];
        out += '/';
        if (tree_->nodes_[n.parent].kind == Kind::Object)
            out +=
                JsonText::PointerKey(std::string_view(tree_->chars_).substr(n.slot, n.keyLength));
        else
            out += std::to_string(n.slot);
    }
    return out;
}

std::string JsonTree::Value::Summary() const {
    // Counted in bytes of the string: 60 are shown whole, 61 are cut to 60 and followed by "...".
    // Control characters become "?" so that a message stays on one line.
    constexpr size_t kLimit = 60;
    const Node& n = N();
    switch (n.kind) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return n.flag ? "true" : "false";
        case Kind::Int:
            return std::to_string(n.i);
        case Kind::Unsigned:
            return std::to_string(n.u);
        case Kind::Float: {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.9g", n.d);
            return buf;
        }
        case Kind::String: {
            const std::string_view s = Str();
            std::string out = "\"";
            for (char c : s.substr(0, kLimit))
                out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
            return out + (s.size() > kLimit ? "...\"" : "\"");
        }
        case Kind::Array:
            return n.count == 0 ? "[]" : "an array of " + std::to_string(n.count) + " elements";
        case Kind::Object:
            return n.count == 0 ? "{}" : "an object of " + std::to_string(n.count) + " members";
    }
    return "?";
}

}  // namespace Engine
