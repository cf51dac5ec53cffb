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
// the rest of the run. A tree holds its parser while it reads the parser's tape; one read
// inside another (a template read while a scene is read) gets a parser of its own.
constexpr size_t kReusedParserLimit = 8u << 20;

std::unique_ptr<simdjson::dom::parser>& SpareParser() {
    static std::unique_ptr<simdjson::dom::parser> spare;
    return spare;
}

}  // namespace

JsonTree::JsonTree() = default;

JsonTree::~JsonTree() {
    // The larger buffers are the ones kept (a template read inside a level leaves its small
    // parser behind first).
    if (!parser_ || parser_->capacity() > kReusedParserLimit) return;
    std::unique_ptr<simdjson::dom::parser>& spare = SpareParser();
    if (!spare || spare->capacity() < parser_->capacity()) spare = std::move(parser_);
}

void JsonTree::Clear() {
    tape_ = nullptr;
    strings_ = nullptr;
    order_.clear();
    nodes_.clear();
    links_.clear();
    chars_.clear();
}

// Whether the library reads the numbers as the vectorised parser does: that parser reads a
// negative zero ("-0", "-0.0", "-0e3") as a decimal number, the library reads "-0" as a whole
// number, so a text with a negative zero goes to the library. The text is searched for "-0"
// and each place read on (a "-0" inside a string or an exponent only costs the slower read).
bool JsonTree::TapeFits(std::string_view text) {
    for (size_t at = text.find("-0"); at != std::string_view::npos; at = text.find("-0", at + 2)) {
        size_t k = at + 2;
        if (k < text.size() && text[k] == '.')
            for (++k; k < text.size() && text[k] == '0';) ++k;
        if (k < text.size() && text[k] >= '1' && text[k] <= '9') continue;     // not zero
        if (at > 0 && (text[at - 1] == 'e' || text[at - 1] == 'E')) continue;  // an exponent
        return false;
    }
    return true;
}

bool JsonTree::ParseFast(std::string_view text) {
    if (text.size() >= UINT32_MAX / 2) return false;  // indices are 32-bit
    if (!TapeFits(text)) return false;
    if (!parser_) {
        if (text.size() <= kReusedParserLimit && SpareParser())
            parser_ = std::move(SpareParser());
        else
            parser_ = std::make_unique<simdjson::dom::parser>();
    }
    simdjson::dom::element root;
    if (parser_->parse(text.data(), text.size(), true).get(root) != simdjson::SUCCESS) {
        if (text.size() > kReusedParserLimit) parser_.reset();
        return false;
    }
    const simdjson::dom::document& doc = parser_->doc;
    tape_ = doc.tape.get();
    strings_ = doc.string_buf.get();
    return true;
}

bool JsonTree::Parse(std::string_view text, SyntaxError& error, Reader reader) {
    Clear();
    if (reader == Reader::Fast && ParseFast(text)) return true;
    nodes_.reserve(text.size() / 8);
    links_.reserve(text.size() / 8);
    chars_.reserve(text.size() / 2);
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
    std::string what = builder.what_.empty() ? "no value" : builder.what_;
    // The library's text starts with its own error code; keep the description.
    if (const size_t p = what.find("parse error"); p != std::string::npos)
        what = what.substr(p);
    else if (what.rfind("[json.exception.", 0) == 0 && what.find("] ") != std::string::npos)
        what = what.substr(what.find("] ") + 2);
    error = {line, column, builder.PendingPointer(), what};
    Clear();
    return false;
}

// Stands in for a key that is not there: a null without parent or children. Find on it gives no
// value again, so lookups can be chained without a test after each step. operator[] goes to the
// tree directly and needs an index below Size().
const JsonTree::Node JsonTree::Value::kNoNode{};

JsonTree::Value JsonTree::Root() const {
    return {this, tape_ ? 1u : 0u};
}

// ---- members in key order, on the tape ----

namespace {

// Short lists are put in order by insertion (stable, no allocation); long ones by the library.
template <class Less>
void StableOrder(uint32_t* begin, uint32_t* end, Less less) {
    if (end - begin > 32) {
        std::stable_sort(begin, end, less);
        return;
    }
    for (uint32_t* i = begin + 1; i < end; ++i) {
        const uint32_t x = *i;
        uint32_t* j = i;
        for (; j > begin && less(x, *(j - 1)); --j) *j = *(j - 1);
        *j = x;
    }
}

}  // namespace

bool JsonTree::TapeSortMembers(uint32_t at) const {
    // An object of one member is in order; most files (every file the library or the scene
    // writer wrote) have their keys in order already: one pass tells.
    if (((tape_[at] >> 32) & 0xffffff) <= 1) return false;
    const uint32_t close = static_cast<uint32_t>(tape_[at]) - 1;
    bool ordered = true;
    std::string_view last;
    for (uint32_t k = at + 1; k < close && ordered; k = TapeAfter(k + 1)) {
        const std::string_view key = TapeString(k);
        ordered = k == at + 1 || KeyLess(last, key);
        last = key;
    }
    if (ordered) return false;
    const size_t start = order_.size();
    for (uint32_t k = at + 1; k < close; k = TapeAfter(k + 1)) order_.push_back(k);
    uint32_t* begin = order_.data() + start;
    uint32_t* end = order_.data() + order_.size();
    StableOrder(begin, end,
                [this](uint32_t a, uint32_t b) { return KeyLess(TapeString(a), TapeString(b)); });
    // Of equal keys the last one stays.
    uint32_t* out = begin;
    for (uint32_t* it = begin; it != end; ++it) {
        if (it + 1 != end && SameKey(TapeString(*it), TapeString(*(it + 1)))) continue;
        *out++ = *it;
    }
    order_.resize(static_cast<size_t>(out - order_.data()));
    return true;
}

size_t JsonTree::TapeCount(uint32_t at) const {
    constexpr uint64_t kSaturated = 0xffffff;
    const uint64_t count = (tape_[at] >> 32) & kSaturated;
    if (TapeType(at) == '[') {
        if (count < kSaturated) return count;
        size_t n = 0;
        const uint32_t close = static_cast<uint32_t>(tape_[at]) - 1;
        for (uint32_t k = at + 1; k < close; k = TapeAfter(k)) ++n;
        return n;
    }
    const size_t start = order_.size();
    if (!TapeSortMembers(at)) {
        if (count < kSaturated) return count;
        size_t n = 0;
        const uint32_t close = static_cast<uint32_t>(tape_[at]) - 1;
        for (uint32_t k = at + 1; k < close; k = TapeAfter(k + 1)) ++n;
        return n;
    }
    const size_t n = order_.size() - start;
    order_.resize(start);
    return n;
}

JsonTree::Members JsonTree::Value::GetMembers() const {
    if (OnTape()) {
        if (tree_->TapeType(index_) != '{') return {tree_, Members::Mode::Tape, 0, 0, 0};
        const size_t start = tree_->order_.size();
        if (tree_->TapeSortMembers(index_))
            return {tree_, Members::Mode::Sorted, static_cast<uint32_t>(start),
                    static_cast<uint32_t>(tree_->order_.size()), 0};
        return {tree_, Members::Mode::Tape, index_ + 1,
                static_cast<uint32_t>(tree_->tape_[index_]) - 1, 0};
    }
    const Node& n = N();
    if (n.kind != Kind::Object) return {tree_, Members::Mode::Nodes, 0, 0, 0};
    return {tree_, Members::Mode::Nodes, n.first, n.first + n.count, index_};
}

JsonTree::Members::~Members() {
    // Ranges end in the reverse order they began: this one's keys are the last in order_.
    if (mode_ == Mode::Sorted) tree_->order_.resize(first_);
}

// ---- reads ----

double JsonTree::Value::Number() const {
    if (OnTape()) {
        const uint64_t bits = tree_->TapeBits(index_);
        switch (tree_->TapeType(index_)) {
            case 'l':
                return static_cast<double>(static_cast<int64_t>(bits));
            case 'u':
                return static_cast<double>(bits);
            case 'd': {
                double d;
                std::memcpy(&d, &bits, sizeof d);
                return d;
            }
            default:
                return 0.0;
        }
    }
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

bool JsonTree::Value::GetInt(int& out) const {
    if (OnTape()) {
        const uint64_t bits = tree_->TapeBits(index_);
        const char t = tree_->TapeType(index_);
        if (t == 'u' || (t == 'l' && static_cast<int64_t>(bits) >= 0)) {
            if (bits > static_cast<uint64_t>(INT_MAX)) return false;
            out = static_cast<int>(bits);
            return true;
        }
        if (t == 'l') {
            const int64_t i = static_cast<int64_t>(bits);
            if (i < INT_MIN) return false;
            out = static_cast<int>(i);
            return true;
        }
        return false;
    }
    const Node& n = N();
    if (n.kind == Kind::Unsigned) {
        if (n.u > static_cast<uint64_t>(INT_MAX)) return false;
        out = static_cast<int>(n.u);
        return true;
    }
    if (n.kind == Kind::Int) {
        if (n.i < INT_MIN || n.i > INT_MAX) return false;
        out = static_cast<int>(n.i);
        return true;
    }
    return false;
}

size_t JsonTree::Value::SlowSize() const {
    if (OnTape()) {
        const char t = tree_->TapeType(index_);
        return t == '[' || t == '{' ? tree_->TapeCount(index_) : 0;
    }
    return IsArray() || IsObject() ? N().count : 0;
}

JsonTree::Value JsonTree::Value::operator[](size_t k) const {
    if (OnTape()) {
        if (IsArray()) {
            for (const Value e : GetElements())
                if (k-- == 0) return e;
        } else {
            for (const Value m : GetMembers())
                if (k-- == 0) return m;
        }
        return {};
    }
    return {tree_, tree_->links_[N().first + k]};
}

JsonTree::Value JsonTree::Value::Find(std::string_view key) const {
    if (OnTape()) {
        if (tree_->TapeType(index_) != '{') return {};
        // The last member of that key, as the library keeps it.
        const uint32_t close = static_cast<uint32_t>(tree_->tape_[index_]) - 1;
        uint32_t found = kNone;
        for (uint32_t k = index_ + 1; k < close; k = tree_->TapeAfter(k + 1))
            if (SameKey(tree_->TapeString(k), key)) found = k;
        if (found == kNone) return {};
        return {tree_, found + 1, found};
    }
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

std::string_view JsonTree::Value::NodeKey() const {
    const Node& n = N();
    if (n.parent == kNone || tree_->nodes_[n.parent].kind != Kind::Object) return {};
    return std::string_view(tree_->chars_).substr(n.slot, n.keyLength);
}

const char* JsonTree::Value::TypeName() const {
    switch (GetKind()) {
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

std::string JsonTree::Value::Pointer() const {
    if (!tree_) return {};
    std::string out;
    if (OnTape()) {
        // Down from the root: in each container, the element whose span holds this value.
        const JsonTree& t = *tree_;
        uint32_t at = 1;
        while (at != index_) {
            const char type = t.TapeType(at);
            if (type != '[' && type != '{') break;  // not below: cannot happen for a value
            const uint32_t close = static_cast<uint32_t>(t.tape_[at]) - 1;
            bool found = false;
            if (type == '[') {
                size_t k = 0;
                for (uint32_t e = at + 1; e < close; e = t.TapeAfter(e), ++k) {
                    if (index_ >= e && index_ < t.TapeAfter(e)) {
                        out += '/' + std::to_string(k);
                        at = e;
                        found = true;
                        break;
                    }
                }
            } else {
                for (uint32_t m = at + 1; m < close; m = t.TapeAfter(m + 1)) {
                    if (index_ >= m + 1 && index_ < t.TapeAfter(m + 1)) {
                        out += '/';
                        out += JsonText::PointerKey(t.TapeString(m));
                        at = m + 1;
                        found = true;
                        break;
                    }
                }
            }
            if (!found) break;
        }
        return out;
    }
    std::vector<uint32_t> chain;
    for (uint32_t at = index_; tree_->nodes_[at].parent != kNone; at = tree_->nodes_[at].parent)
        chain.push_back(at);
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
    constexpr size_t kLimit = 60;
    switch (GetKind()) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return Bool() ? "true" : "false";
        case Kind::Int:
            if (OnTape()) return std::to_string(static_cast<int64_t>(tree_->TapeBits(index_)));
            return std::to_string(N().i);
        case Kind::Unsigned:
            if (OnTape()) return std::to_string(tree_->TapeBits(index_));
            return std::to_string(N().u);
        case Kind::Float: {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.9g", Number());
            return buf;
        }
        case Kind::String: {
            const std::string_view s = Str();
            std::string out = "\"";
            for (char c : s.substr(0, kLimit))
                out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
            return out + (s.size() > kLimit ? "...\"" : "\"");
        }
        case Kind::Array: {
            const size_t n = Size();
            return n == 0 ? "[]" : "an array of " + std::to_string(n) + " elements";
        }
        case Kind::Object: {
            const size_t n = Size();
            return n == 0 ? "{}" : "an object of " + std::to_string(n) + " members";
        }
    }
    return "?";
}

}  // namespace Engine
