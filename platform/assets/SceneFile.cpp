#include "platform/assets/SceneFile.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

#include "platform/assets/JsonText.h"
#include "platform/core/AssetRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace Engine {

using Json = nlohmann::json;

namespace {

// Guards against files that would exhaust memory or the stack.
constexpr size_t kMaxObjects = 250000;
constexpr int kMaxNesting = 64;

// ---- the intermediate form ------------------------------------------------------------------

struct Value {
    FieldKind kind = FieldKind::Int;
    bool b = false;
    int i = 0;
    float f[4] = {0, 0, 0, 0};
    std::string s;
    std::shared_ptr<void> asset;
    int refNode = -1;  // resolved reference: node index, and component index or -1
    int refComp = -1;
    int pending = -1;  // while parsing: index of the unresolved reference
    std::vector<Value> items;
};

struct Assign {
    const FieldInfo* field = nullptr;
    Value value;
};

struct Comp {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    std::vector<Assign> fields;
    std::string where;
};

struct Node {
    std::string name = "Object";
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    int parent = -1;
    Vec3 position{0.0f};
    Quat rotation = Identity();
    Vec3 scale{1.0f};
    std::vector<Comp> comps;
    std::string where;
};

using JsonText::JsonTypeName;
using JsonText::PointerKey;

// Calls f for every value of a node list, list elements included.
template <class F>
void ForEachValue(std::vector<Node>& nodes, size_t from, F&& f) {
    for (size_t n = from; n < nodes.size(); ++n)
        for (Comp& c : nodes[n].comps)
            for (Assign& a : c.fields) {
                f(a.value, a);
                for (Value& item : a.value.items) f(item, a);
            }
}

bool IsRefKind(FieldKind k) {
    return k == FieldKind::ObjectRef || k == FieldKind::ComponentRef;
}

std::string Child(const std::string& where, std::string_view key) {
    return where + "/" + PointerKey(key);
}
std::string Child(const std::string& where, size_t index) {
    return where + "/" + std::to_string(index);
}


std::string Quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s.substr(0, 80)) out += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
    if (s.size() > 80) out += "...";
    return out + "\"";
}

}  // namespace

struct SceneFile::Data {
    std::string label;
    std::vector<Node> nodes;
    size_t roots = 0;
};

namespace {

// An unresolved reference: by id or by path, optionally naming the component type.
struct PendingRef {
    bool byPath = false;
    std::string text;
    const TypeInfo* filter = nullptr;
    FieldKind kind = FieldKind::ObjectRef;
    const TypeInfo* refType = nullptr;  // the field's component class
    std::string where;
};

struct PendingParent {
    int node;
    std::string id;
    std::string where;
};

struct IdTarget {
    int node;
    int comp;  // -1: the object itself
};

class Parser {
public:
    Parser(std::string_view label, const SceneFileContext& context,
           std::vector<std::string>& errors)
        : label_(label), context_(context), errors_(errors) {}

    std::unique_ptr<SceneFile::Data> Run(std::string_view text) {
        Json doc;
        try {
            doc = Json::parse(text.begin(), text.end());
        } catch (const Json::parse_error& e) {
            ReportSyntax(text, e);
            return nullptr;
        }
        if (!doc.is_object()) {
            Error("", std::string("a scene file holds an object with \"objects\", not ") +
                          JsonTypeName(doc));
            return nullptr;
        }
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "objects") Warn(Child("", it.key()), "unknown key, ignored");
        const auto objects = doc.find("objects");
        if (objects == doc.end() || !objects->is_array()) {
            Error("/objects", "a scene file needs an array \"objects\"");
            return nullptr;
        }
        for (size_t i = 0; i < objects->size() && !tooBig_; ++i)
            ParseNode((*objects)[i], Child("/objects", i), -1, 0);
        if (errorCount_ > 0) return nullptr;
        ResolveParents();
        if (errorCount_ > 0) return nullptr;
        ResolveRefs();
        CheckRequired();
        if (errorCount_ > 0) return nullptr;
        auto data = std::make_unique<SceneFile::Data>();
        data->label = label_;
        Reorder(*data);
        return data;
    }

private:
    // ---- messages ----
    void Error(const std::string& where, const std::string& what) {
        ++errorCount_;
        if (errorCount_ > 50) return;  // one bad file must not flood the log
        errors_.push_back(where.empty() ? label_ + ": " + what
                                        : label_ + ": " + where + ": " + what);
    }
    void Warn(const std::string& where, const std::string& what) {
        Log::Warning("[SceneFile] ", label_, ": ", where, ": ", what);
    }
    void ReportSyntax(std::string_view text, const Json::parse_error& e) {
        size_t line = 1, column = 1;
        const size_t end = std::min<size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
        for (size_t i = 0; i < end; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string what = e.what();
        // The library's text starts with its own error code; keep the description.
        if (const size_t p = what.find("parse error"); p != std::string::npos)
            what = what.substr(p);
        ++errorCount_;
        errors_.push_back(label_ + ":" + std::to_string(line) + ":" + std::to_string(column) +
                          ": not valid JSON: " + what);
    }

    // ---- nodes ----
    int NewNode(int parent, const std::string& where) {
        if (nodes_.size() >= kMaxObjects) {
            if (!tooBig_)
                Error(where,
                      "the file holds more than " + std::to_string(kMaxObjects) + " objects");
            tooBig_ = true;
            return -1;
        }
        nodes_.emplace_back();
        nodes_.back().parent = parent;
        nodes_.back().where = where;
        return static_cast<int>(nodes_.size() - 1);
    }

    void ParseNode(const Json& j, const std::string& where, int parent, int depth) {
        if (!j.is_object()) {
            Error(where,
                  std::string("an object entry must be a JSON object, not ") + JsonTypeName(j));
            return;
        }
        if (depth > kMaxNesting) {
            Error(where, "objects are nested more than " + std::to_string(kMaxNesting) + " deep");
            return;
        }
        int root = -1;
        size_t templateEnd = 0;
        const auto tmpl = j.find("template");
        if (tmpl != j.end()) {
            root = Instantiate(*tmpl, Child(where, "template"), parent, where);
            if (root < 0) return;
            templateEnd = nodes_.size();
        } else {
            root = NewNode(parent, where);
            if (root < 0) return;
        }
        ParseObjectProps(j, where, root);
        if (const auto id = j.find("id"); id != j.end())
            DefineId(*id, Child(where, "id"), {root, -1});
        if (const auto p = j.find("parent"); p != j.end()) {
            if (parent >= 0) {
                Error(Child(where, "parent"), "a nested object cannot name another parent");
            } else if (p->is_string()) {
                parents_.push_back({root, p->get<std::string>(), Child(where, "parent")});
            } else if (p->is_object() && p->contains("ref") && (*p)["ref"].is_string()) {
                parents_.push_back({root, (*p)["ref"].get<std::string>(), Child(where, "parent")});
            } else if (!p->is_null()) {
                Error(Child(where, "parent"), "a parent is named by its id (a string)");
            }
        }
        if (const auto comps = j.find("components"); comps != j.end()) {
            const std::string cw = Child(where, "components");
            if (!comps->is_array()) {
                Error(cw,
                      std::string("\"components\" must be an array, not ") + JsonTypeName(*comps));
            } else {
                for (size_t i = 0; i < comps->size(); ++i)
                    ParseComponent((*comps)[i], Child(cw, i), root);
            }
        }
        if (tmpl != j.end()) {
            if (const auto ov = j.find("overrides"); ov != j.end())
                ParseOverrides(*ov, Child(where, "overrides"), root, templateEnd);
        }
        if (const auto kids = j.find("children"); kids != j.end()) {
            const std::string kw = Child(where, "children");
            if (!kids->is_array()) {
                Error(kw, std::string("\"children\" must be an array, not ") + JsonTypeName(*kids));
            } else {
                for (size_t i = 0; i < kids->size() && !tooBig_; ++i)
                    ParseNode((*kids)[i], Child(kw, i), root, depth + 1);
            }
        }
        static const char* const known[] = {"template",  "id",       "parent",   "components",
                                            "overrides", "children", "name",     "tag",
                                            "layer",     "active",   "transform"};
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool ok = false;
            for (const char* k : known) ok = ok || it.key() == k;
            if (it.key() == "overrides" && tmpl == j.end()) ok = false;
            if (!ok) Warn(Child(where, it.key()), "unknown key, ignored");
        }
    }

    // Copies a parsed template's objects in; returns the index of its root.
    int Instantiate(const Json& path, const std::string& where, int parent,
                    const std::string& nodeWhere) {
        if (!path.is_string()) {
            Error(where, std::string("a template is named by its resource path, not ") +
                             JsonTypeName(path));
            return -1;
        }
        if (!context_.templates) {
            Error(where, "templates cannot be used here");
            return -1;
        }
        std::string error;
        std::shared_ptr<const SceneFile> file = context_.templates(path.get<std::string>(), error);
        if (!file) {
            Error(where, error.empty()
                             ? "template " + Quoted(path.get<std::string>()) + " not found"
                             : error);
            return -1;
        }
        const SceneFile::Data& t = TemplateData(*file);
        if (t.roots != 1) {
            Error(where, "template " + Quoted(path.get<std::string>()) +
                             " must have exactly one root object");
            return -1;
        }
        if (nodes_.size() + t.nodes.size() > kMaxObjects) {
            if (!tooBig_)
                Error(where,
                      "the file holds more than " + std::to_string(kMaxObjects) + " objects");
            tooBig_ = true;
            return -1;
        }
        const int base = static_cast<int>(nodes_.size());
        nodes_.insert(nodes_.end(), t.nodes.begin(), t.nodes.end());
        for (size_t n = base; n < nodes_.size(); ++n) {
            Node& node = nodes_[n];
            node.parent = node.parent < 0 ? parent : node.parent + base;
        }
        nodes_[base].where = nodeWhere;
        ForEachValue(nodes_, base, [base](Value& v, Assign&) {
            if (v.refNode >= 0) v.refNode += base;
        });
        return base;
    }

    static const SceneFile::Data& TemplateData(const SceneFile& f);

    void ParseObjectProps(const Json& j, const std::string& where, int n) {
        if (const auto v = j.find("name"); v != j.end()) {
            if (v->is_string())
                nodes_[n].name = v->get<std::string>();
            else
                Error(Child(where, "name"),
                      std::string("expected a string, got ") + JsonTypeName(*v));
        }
        if (const auto v = j.find("tag"); v != j.end()) {
            if (v->is_string())
                nodes_[n].tag = v->get<std::string>();
            else
                Error(Child(where, "tag"),
                      std::string("expected a string, got ") + JsonTypeName(*v));
        }
        if (const auto v = j.find("layer"); v != j.end()) {
            int layer = -1;
            if (v->is_string()) {
                layer = context_.layers ? context_.layers(v->get<std::string>()) : -1;
                if (layer < 0 || layer > 31)
                    Error(Child(where, "layer"),
                          "there is no layer named " + Quoted(v->get<std::string>()));
                else
                    nodes_[n].layer = layer;
            } else if (!v->is_number_integer() || !GetInt(*v, layer) || layer < 0 || layer > 31) {
                Error(Child(where, "layer"), "a layer is a whole number 0..31 or a layer name");
            } else {
                nodes_[n].layer = layer;
            }
        }
        if (const auto v = j.find("active"); v != j.end()) {
            if (v->is_boolean())
                nodes_[n].active = v->get<bool>();
            else
                Error(Child(where, "active"),
                      std::string("expected true or false, got ") + JsonTypeName(*v));
        }
        if (const auto t = j.find("transform"); t != j.end())
            ParseTransform(*t, Child(where, "transform"), n);
    }

    void ParseTransform(const Json& t, const std::string& where, int n) {
        if (!t.is_object()) {
            Error(where, std::string("a transform is an object, not ") + JsonTypeName(t));
            return;
        }
        Value v;
        for (auto it = t.begin(); it != t.end(); ++it) {
            const std::string w = Child(where, it.key());
            if (it.key() == "position" || it.key() == "scale") {
                if (ParseFloats(*it, w, 3, 3, v)) {
                    const Vec3 p(v.f[0], v.f[1], v.f[2]);
                    (it.key() == "position" ? nodes_[n].position : nodes_[n].scale) = p;
                }
            } else if (it.key() == "rotation") {
                if (ParseRotation(*it, w, v))
                    nodes_[n].rotation = QuatXYZW(v.f[0], v.f[1], v.f[2], v.f[3]);
            } else {
                Warn(w, "unknown key, ignored");
            }
        }
    }

    void DefineId(const Json& id, const std::string& where, IdTarget target) {
        if (!id.is_string() || id.get<std::string>().empty()) {
            Error(where, "an id is a non-empty string");
            return;
        }
        const auto [it, fresh] = ids_.emplace(id.get<std::string>(), target);
        if (!fresh) Error(where, "the id " + Quoted(id.get<std::string>()) + " is used twice");
    }

    // ---- components ----
    void ParseComponent(const Json& j, const std::string& where, int n) {
        if (!j.is_object()) {
            Error(where,
                  std::string("a component entry must be a JSON object, not ") + JsonTypeName(j));
            return;
        }
        const auto type = j.find("type");
        if (type == j.end() || !type->is_string()) {
            Error(where, "a component needs a \"type\" naming its class");
            return;
        }
        const TypeInfo* info = TypeRegistry::Find(type->get<std::string>());
        if (!info) {
            Error(Child(where, "type"),
                  "unknown component type " + Quoted(type->get<std::string>()));
            return;
        }
        if (!info->create) {
            Error(Child(where, "type"), "component type " + Quoted(info->name) + " is abstract");
            return;
        }
        Comp c;
        c.type = info;
        c.where = where;
        const int ci = static_cast<int>(nodes_[n].comps.size());
        if (const auto id = j.find("id"); id != j.end()) DefineId(*id, Child(where, "id"), {n, ci});
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            if (k == "type" || k == "id") continue;
            if (k == "enabled")
                ParseEnabled(*it, Child(where, k), c);
            else if (k == "fields")
                ParseFields(*it, Child(where, k), c);
            else
                Warn(Child(where, k), "unknown key, ignored");
        }
        nodes_[n].comps.push_back(std::move(c));
    }

    void ParseEnabled(const Json& v, const std::string& where, Comp& c) {
        if (!v.is_boolean()) {
            Error(where, std::string("expected true or false, got ") + JsonTypeName(v));
        } else if (!c.type->IsA(Behaviour::StaticType())) {
            Error(where, "component " + Quoted(c.type->name) + " has no enabled switch");
        } else {
            c.enabled = v.get<bool>();
        }
    }

    void ParseFields(const Json& j, const std::string& where, Comp& c) {
        if (!j.is_object()) {
            Error(where, std::string("\"fields\" must be an object, not ") + JsonTypeName(j));
            return;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string w = Child(where, it.key());
            const FieldInfo* f = c.type->FindField(it.key());
            if (!f) {
                Error(w, "component " + Quoted(c.type->name) + " has no field " + Quoted(it.key()));
                continue;
            }
            Assign a;
            a.field = f;
            bool ok = false;
            if (f->type.kind == FieldKind::List) {
                ok = ParseList(*it, w, *f, a.value);
            } else {
                ok = ParseValue(*it, w, f->type, a.value);
            }
            if (ok) c.fields.push_back(std::move(a));
        }
    }

    void ParseOverrides(const Json& j, const std::string& where, int root, size_t end) {
        if (!j.is_array()) {
            Error(where, std::string("\"overrides\" must be an array, not ") + JsonTypeName(j));
            return;
        }
        for (size_t i = 0; i < j.size(); ++i) {
            const Json& o = j[i];
            const std::string w = Child(where, i);
            if (!o.is_object()) {
                Error(w, std::string("an override must be a JSON object, not ") + JsonTypeName(o));
                continue;
            }
            std::string path;
            if (const auto p = o.find("path"); p != o.end()) {
                if (!p->is_string()) {
                    Error(Child(w, "path"), "a path is a string of names separated by \"/\"");
                    continue;
                }
                path = p->get<std::string>();
            }
            const int n = FindInInstance(root, end, path);
            if (n < 0) {
                Error(Child(w, "path"), "the template has no object at " + Quoted(path));
                continue;
            }
            ParseObjectProps(o, w, n);
            const auto type = o.find("component");
            if (type == o.end()) {
                if (const auto id = o.find("id"); id != o.end())
                    DefineId(*id, Child(w, "id"), {n, -1});
                for (const char* k : {"fields", "enabled", "index"})
                    if (o.contains(k))
                        Error(Child(w, k), "needs \"component\" naming the component");
            } else {
                const int ci = FindComponent(*type, o, w, n);
                if (ci < 0) continue;
                Comp& c = nodes_[n].comps[ci];
                if (const auto id = o.find("id"); id != o.end())
                    DefineId(*id, Child(w, "id"), {n, ci});
                if (const auto e = o.find("enabled"); e != o.end())
                    ParseEnabled(*e, Child(w, "enabled"), c);
                if (const auto f = o.find("fields"); f != o.end()) {
                    // Parse into a scratch record first: `c` may move while values resolve.
                    Comp scratch;
                    scratch.type = c.type;
                    ParseFields(*f, Child(w, "fields"), scratch);
                    for (Assign& a : scratch.fields)
                        nodes_[n].comps[ci].fields.push_back(std::move(a));
                }
            }
            static const char* const known[] = {"path",   "component", "index",    "id",
                                                "fields", "enabled",   "name",     "tag",
                                                "layer",  "active",    "transform"};
            for (auto it = o.begin(); it != o.end(); ++it) {
                bool ok = false;
                for (const char* k : known) ok = ok || it.key() == k;
                if (!ok) Warn(Child(w, it.key()), "unknown key, ignored");
            }
        }
    }

    int FindComponent(const Json& type, const Json& o, const std::string& w, int n) {
        if (!type.is_string()) {
            Error(Child(w, "component"), "a component is named by its type");
            return -1;
        }
        int index = 0;
        if (const auto ix = o.find("index"); ix != o.end()) {
            if (!ix->is_number_integer() || !GetInt(*ix, index) || index < 0) {
                Error(Child(w, "index"), "an index is a whole number from 0");
                return -1;
            }
        }
        const TypeInfo* t = TypeRegistry::Find(type.get<std::string>());
        if (!t) {
            Error(Child(w, "component"),
                  "unknown component type " + Quoted(type.get<std::string>()));
            return -1;
        }
        int seen = 0;
        for (size_t ci = 0; ci < nodes_[n].comps.size(); ++ci)
            if (nodes_[n].comps[ci].type->IsA(*t) && seen++ == index) return static_cast<int>(ci);
        Error(Child(w, "component"), "object " + Quoted(nodes_[n].name) +
                                         " of the template has no component " + Quoted(t->name) +
                                         (index ? " number " + std::to_string(index) : ""));
        return -1;
    }

    // The node at a path of names below an instance root ("" is the root itself).
    int FindInInstance(int root, size_t end, std::string_view path) const {
        int at = root;
        while (!path.empty()) {
            const size_t slash = path.find('/');
            const std::string_view name = path.substr(0, slash);
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
            int found = -1;
            for (size_t n = at + 1; n < end && found < 0; ++n)
                if (nodes_[n].parent == at && nodes_[n].name == name) found = static_cast<int>(n);
            if (found < 0) return -1;
            at = found;
        }
        return at;
    }

    // ---- values ----
    static bool GetInt(const Json& v, int& out) {
        if (v.is_number_unsigned()) {
            const auto u = v.get<uint64_t>();
            if (u > static_cast<uint64_t>(INT_MAX)) return false;
            out = static_cast<int>(u);
            return true;
        }
        if (v.is_number_integer()) {
            const auto s = v.get<int64_t>();
            if (s < INT_MIN || s > INT_MAX) return false;
            out = static_cast<int>(s);
            return true;
        }
        return false;
    }

    bool ParseFloat(const Json& v, const std::string& where, float& out) {
        if (!v.is_number()) {
            Error(where, std::string("expected a number, got ") + JsonTypeName(v));
            return false;
        }
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) {
            Error(where, "the number is too large for a float");
            return false;
        }
        out = static_cast<float>(d);
        return true;
    }

    bool ParseFloats(const Json& v, const std::string& where, size_t minN, size_t maxN,
                     Value& out) {
        if (!v.is_array() || v.size() < minN || v.size() > maxN) {
            const std::string count = minN == maxN
                                          ? std::to_string(minN)
                                          : std::to_string(minN) + " to " + std::to_string(maxN);
            Error(where,
                  "expected an array of " + count + " numbers, got " +
                      (v.is_array() ? std::to_string(v.size()) + " elements" : JsonTypeName(v)));
            return false;
        }
        for (size_t k = 0; k < v.size(); ++k)
            if (!ParseFloat(v[k], Child(where, k), out.f[k])) return false;
        return true;
    }

    // [x, y, z] Euler degrees or [x, y, z, w] quaternion, into f[0..3] as x, y, z, w.
    bool ParseRotation(const Json& v, const std::string& where, Value& out) {
        if (!ParseFloats(v, where, 3, 4, out)) return false;
        Quat q;
        if (v.size() == 3) {
            q = Euler(out.f[0], out.f[1], out.f[2]);
        } else {
            q = QuatXYZW(out.f[0], out.f[1], out.f[2], out.f[3]);
            const float len = std::sqrt(glm::dot(q, q));
            if (!(len > 1e-6f) || !std::isfinite(len)) {
                Error(where, "a rotation quaternion cannot be zero");
                return false;
            }
            // Nearly unit quaternions are taken as written, so that written files read back
            // bit for bit; others are normalised.
            if (std::fabs(len - 1.0f) > 1e-3f) {
                Warn(where, "quaternion is not of unit length; normalised");
                q = q / len;
            }
        }
        out.f[0] = q.x;
        out.f[1] = q.y;
        out.f[2] = q.z;
        out.f[3] = q.w;
        return true;
    }

    bool ParseColor(const Json& v, const std::string& where, Value& out) {
        out.f[3] = 1.0f;
        if (v.is_string()) {
            const std::string s = v.get<std::string>();
            const bool shape =
                (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
            if (!shape) {
                Error(where, "a colour string is \"#RRGGBB\" or \"#RRGGBBAA\", not " + Quoted(s));
                return false;
            }
            for (size_t k = 0; k * 2 + 1 < s.size(); ++k)
                out.f[k] =
                    static_cast<float>(std::stoi(s.substr(1 + k * 2, 2), nullptr, 16)) / 255.0f;
            return true;
        }
        if (!ParseFloats(v, where, 3, 4, out)) return false;
        if (v.size() == 3) out.f[3] = 1.0f;
        return true;
    }

    bool ParseValue(const Json& v, const std::string& where, const ValueType& t, Value& out) {
        out.kind = t.kind;
        switch (t.kind) {
            case FieldKind::Bool:
                if (!v.is_boolean()) break;
                out.b = v.get<bool>();
                return true;
            case FieldKind::Int:
                if (v.is_number_integer()) {
                    if (GetInt(v, out.i)) return true;
                    Error(where, "the number is outside the range of a 32-bit integer");
                    return false;
                }
                break;
            case FieldKind::Float:
                return ParseFloat(v, where, out.f[0]);
            case FieldKind::String:
                if (v.is_string()) {
                    out.s = v.get<std::string>();
                    return true;
                }
                if (v.is_object() && v.size() == 1 && v.contains("setting"))
                    return ParseSetting(v["setting"], Child(where, "setting"), out);
                break;
            case FieldKind::Enum:
                return ParseEnum(v, where, *t.enumInfo, out);
            case FieldKind::Vec2:
                return ParseFloats(v, where, 2, 2, out);
            case FieldKind::Vec3:
                return ParseFloats(v, where, 3, 3, out);
            case FieldKind::Quat:
                return ParseRotation(v, where, out);
            case FieldKind::Color:
                return ParseColor(v, where, out);
            case FieldKind::ObjectRef:
            case FieldKind::ComponentRef:
                return ParseRef(v, where, t, out);
            case FieldKind::Asset:
                return ParseAsset(v, where, t, out);
            case FieldKind::List:
                break;
        }
        Error(where, std::string("expected ") + ExpectedText(t) + ", got " + JsonTypeName(v));
        return false;
    }

    static const char* ExpectedText(const ValueType& t) {
        switch (t.kind) {
            case FieldKind::Bool:
                return "true or false";
            case FieldKind::Int:
                return "a whole number";
            case FieldKind::String:
                return "a string";
            default:
                return FieldKindName(t.kind);
        }
    }

    bool ParseSetting(const Json& key, const std::string& where, Value& out) {
        if (!key.is_string()) {
            Error(where, "a setting is named by its key (a string)");
            return false;
        }
        const std::string* value =
            context_.settings ? context_.settings(key.get<std::string>()) : nullptr;
        if (!value) {
            Error(where, "there is no setting " + Quoted(key.get<std::string>()));
            return false;
        }
        out.s = *value;
        return true;
    }

    bool ParseEnum(const Json& v, const std::string& where, const EnumInfo& e, Value& out) {
        std::string names;
        for (const auto& [name, value] : e.values) names += (names.empty() ? "" : ", ") + name;
        if (v.is_string()) {
            if (e.Parse(v.get<std::string>(), out.i)) return true;
            Error(where, Quoted(v.get<std::string>()) + " is not a value of " + e.typeName + " (" +
                             names + ")");
            return false;
        }
        if (v.is_number_integer()) {
            if (GetInt(v, out.i) && e.Has(out.i)) return true;
            Error(where,
                  "value " + v.dump() + " is out of range for " + e.typeName + " (" + names + ")");
            return false;
        }
        Error(where,
              std::string("expected a value name of ") + e.typeName + ", got " + JsonTypeName(v));
        return false;
    }

    bool ParseRef(const Json& v, const std::string& where, const ValueType& t, Value& out) {
        if (v.is_null()) return true;
        const char* form = "a reference is null, {\"ref\": ID} or {\"path\": \"A/B\"}";
        if (!v.is_object()) {
            Error(where, std::string(form) + ", not " + JsonTypeName(v));
            return false;
        }
        PendingRef p;
        p.kind = t.kind;
        p.refType = t.refType ? t.refType() : nullptr;
        p.where = where;
        const auto ref = v.find("ref");
        const auto path = v.find("path");
        if ((ref == v.end()) == (path == v.end())) {
            Error(where, form);
            return false;
        }
        const Json& text = ref != v.end() ? *ref : *path;
        if (!text.is_string() || text.get<std::string>().empty()) {
            Error(where, form);
            return false;
        }
        p.byPath = path != v.end();
        p.text = text.get<std::string>();
        if (const auto c = v.find("component"); c != v.end()) {
            if (t.kind != FieldKind::ComponentRef) {
                Error(Child(where, "component"), "an object reference does not name a component");
                return false;
            }
            p.filter = c->is_string() ? TypeRegistry::Find(c->get<std::string>()) : nullptr;
            if (!p.filter) {
                Error(Child(where, "component"),
                      "unknown component type " +
                          (c->is_string() ? Quoted(c->get<std::string>()) : c->dump()));
                return false;
            }
            if (p.refType && !p.filter->IsA(*p.refType)) {
                Error(Child(where, "component"),
                      Quoted(p.filter->name) + " is not a " + Quoted(p.refType->name));
                return false;
            }
        }
        for (auto it = v.begin(); it != v.end(); ++it)
            if (it.key() != "ref" && it.key() != "path" && it.key() != "component")
                Warn(Child(where, it.key()), "unknown key, ignored");
        out.pending = static_cast<int>(refs_.size());
        refs_.push_back(std::move(p));
        return true;
    }

    bool ParseAsset(const Json& v, const std::string& where, const ValueType& t, Value& out) {
        if (v.is_null()) return true;
        if (!v.is_string()) {
            Error(where, std::string("an asset is named by its path, not ") + JsonTypeName(v));
            return false;
        }
        std::string error;
        out.asset = AssetRegistry::LoadUntyped(t.assetType, v.get<std::string>(), error);
        if (!out.asset) {
            Error(where,
                  error.empty() ? "cannot load asset " + Quoted(v.get<std::string>()) : error);
            return false;
        }
        return true;
    }

    bool ParseList(const Json& v, const std::string& where, const FieldInfo& f, Value& out) {
        out.kind = FieldKind::List;
        if (!v.is_array()) {
            Error(where, std::string("expected an array (list of ") +
                             FieldKindName(f.element.kind) + "), got " + JsonTypeName(v));
            return false;
        }
        bool ok = true;
        out.items.resize(v.size());
        for (size_t k = 0; k < v.size(); ++k)
            ok = ParseValue(v[k], Child(where, k), f.element, out.items[k]) && ok;
        return ok;
    }

    // ---- resolution ----
    void ResolveParents() {
        for (const PendingParent& p : parents_) {
            const auto it = ids_.find(p.id);
            if (it == ids_.end()) {
                Error(p.where, "no object has the id " + Quoted(p.id));
                continue;
            }
            if (it->second.comp >= 0) {
                Error(p.where, "the id " + Quoted(p.id) + " names a component, not an object");
                continue;
            }
            nodes_[p.node].parent = it->second.node;
        }
        // A parent chain longer than the number of objects has a cycle.
        for (size_t n = 0; n < nodes_.size(); ++n) {
            int at = nodes_[n].parent;
            size_t steps = 0;
            while (at >= 0 && steps <= nodes_.size()) {
                if (at == static_cast<int>(n)) break;
                at = nodes_[at].parent;
                ++steps;
            }
            if (at == static_cast<int>(n)) {
                Error(nodes_[n].where + "/parent",
                      "object " + Quoted(nodes_[n].name) + " would be its own ancestor");
                return;
            }
        }
    }

    int FindByPath(std::string_view path) const {
        int at = -1;
        while (true) {
            const size_t slash = path.find('/');
            const std::string_view name = path.substr(0, slash);
            int found = -1;
            const auto& list = at < 0 ? roots_ : children_[at];
            for (int n : list)
                if (nodes_[n].name == name) {
                    found = n;
                    break;
                }
            if (found < 0) return -1;
            at = found;
            if (slash == std::string_view::npos) return at;
            path = path.substr(slash + 1);
        }
    }

    void ResolveRefs() {
        children_.assign(nodes_.size(), {});
        roots_.clear();
        for (size_t n = 0; n < nodes_.size(); ++n) {
            if (nodes_[n].parent < 0)
                roots_.push_back(static_cast<int>(n));
            else
                children_[nodes_[n].parent].push_back(static_cast<int>(n));
        }
        ForEachValue(nodes_, 0, [this](Value& v, Assign&) {
            if (v.pending < 0) return;
            const PendingRef& p = refs_[v.pending];
            v.pending = -1;
            IdTarget target{-1, -1};
            if (p.byPath) {
                target.node = FindByPath(p.text);
                if (target.node < 0) {
                    Error(p.where, "no object at path " + Quoted(p.text));
                    return;
                }
            } else {
                const auto it = ids_.find(p.text);
                if (it == ids_.end()) {
                    Error(p.where, "no object or component has the id " + Quoted(p.text));
                    return;
                }
                target = it->second;
            }
            if (p.kind == FieldKind::ObjectRef) {
                if (target.comp >= 0) {
                    Error(p.where, "the id " + Quoted(p.text) +
                                       " names a component; this field takes an object");
                    return;
                }
                v.refNode = target.node;
                return;
            }
            const TypeInfo* want = p.filter ? p.filter : p.refType;
            const Node& node = nodes_[target.node];
            if (target.comp >= 0) {
                const TypeInfo* have = node.comps[target.comp].type;
                if (want && !have->IsA(*want)) {
                    Error(p.where, "the id " + Quoted(p.text) + " names a " + Quoted(have->name) +
                                       ", not a " + Quoted(want->name));
                    return;
                }
            } else {
                for (size_t c = 0; c < node.comps.size() && target.comp < 0; ++c)
                    if (!want || node.comps[c].type->IsA(*want)) target.comp = static_cast<int>(c);
                if (target.comp < 0) {
                    Error(p.where, "object " + Quoted(node.name) + " has no component " +
                                       Quoted(want ? want->name : "?"));
                    return;
                }
            }
            v.refNode = target.node;
            v.refComp = target.comp;
        });
    }

    void CheckRequired() {
        for (const Node& node : nodes_)
            for (const Comp& c : node.comps)
                c.type->ForEachField([&](const FieldInfo& f) {
                    if (!f.required) return;
                    const Assign* last = nullptr;
                    for (const Assign& a : c.fields)
                        if (a.field == &f) last = &a;
                    bool set = last != nullptr;
                    if (set && f.type.kind == FieldKind::List) {
                        set = !last->value.items.empty();
                        for (const Value& item : last->value.items)
                            set = set && (!IsRefKind(item.kind) || item.refNode >= 0) &&
                                  (item.kind != FieldKind::Asset || item.asset);
                    } else if (set && IsRefKind(f.type.kind)) {
                        set = last->value.refNode >= 0;
                    } else if (set && f.type.kind == FieldKind::Asset) {
                        set = last->value.asset != nullptr;
                    }
                    if (!set)
                        Error(c.where, "component " + Quoted(c.type->name) + " of object " +
                                           Quoted(node.name) + " needs its field " +
                                           Quoted(f.name) + " set");
                });
    }

    // Puts parents before their children (a "parent" id may name a later object) and keeps
    // the file order among siblings.
    void Reorder(SceneFile::Data& data) {
        std::vector<int> order;
        order.reserve(nodes_.size());
        std::vector<int> stack;
        for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(*it);
        while (!stack.empty()) {
            const int n = stack.back();
            stack.pop_back();
            order.push_back(n);
            for (auto it = children_[n].rbegin(); it != children_[n].rend(); ++it)
                stack.push_back(*it);
        }
        std::vector<int> newIndex(nodes_.size(), -1);
        for (size_t k = 0; k < order.size(); ++k) newIndex[order[k]] = static_cast<int>(k);
        data.nodes.reserve(order.size());
        for (int old : order) {
            data.nodes.push_back(std::move(nodes_[old]));
            Node& n = data.nodes.back();
            if (n.parent >= 0) n.parent = newIndex[n.parent];
        }
        ForEachValue(data.nodes, 0, [&](Value& v, Assign&) {
            if (v.refNode >= 0) v.refNode = newIndex[v.refNode];
        });
        data.roots = roots_.size();
    }

    std::string label_;
    const SceneFileContext& context_;
    std::vector<std::string>& errors_;
    size_t errorCount_ = 0;
    bool tooBig_ = false;
    std::vector<Node> nodes_;
    std::vector<PendingRef> refs_;
    std::vector<PendingParent> parents_;
    std::unordered_map<std::string, IdTarget> ids_;
    std::vector<std::vector<int>> children_;
    std::vector<int> roots_;
};

// Writes one parsed value into a field or list element.
void WriteValue(const ValueType& t, void* addr, const Value& v, const std::vector<Object*>& objects,
                const std::vector<size_t>& compBase, const std::vector<Component*>& comps) {
    switch (t.kind) {
        case FieldKind::Bool:
            *static_cast<bool*>(addr) = v.b;
            break;
        case FieldKind::Int:
        case FieldKind::Enum:
            *static_cast<int*>(addr) = v.i;
            break;
        case FieldKind::Float:
            *static_cast<float*>(addr) = v.f[0];
            break;
        case FieldKind::String:
            *static_cast<std::string*>(addr) = v.s;
            break;
        case FieldKind::Vec2:
            *static_cast<Vec2*>(addr) = Vec2(v.f[0], v.f[1]);
            break;
        case FieldKind::Vec3:
            *static_cast<Vec3*>(addr) = Vec3(v.f[0], v.f[1], v.f[2]);
            break;
        case FieldKind::Quat:
            *static_cast<Quat*>(addr) = QuatXYZW(v.f[0], v.f[1], v.f[2], v.f[3]);
            break;
        case FieldKind::Color:
            *static_cast<Color*>(addr) = Color{v.f[0], v.f[1], v.f[2], v.f[3]};
            break;
        case FieldKind::ObjectRef:
            // A Ref<Object> field is exactly a handle in memory.
            *static_cast<Handle*>(addr) =
                v.refNode >= 0 ? objects[v.refNode]->GetHandle() : Handle{};
            break;
        case FieldKind::ComponentRef:
            *static_cast<Handle*>(addr) =
                v.refNode >= 0 ? comps[compBase[v.refNode] + v.refComp]->GetHandle() : Handle{};
            break;
        case FieldKind::Asset:
            t.setAsset(addr, v.asset);
            break;
        case FieldKind::List:
            break;
    }
}

}  // namespace

const SceneFile::Data& Parser::TemplateData(const SceneFile& f) {
    return f.Content();
}

SceneFile::SceneFile(std::unique_ptr<Data> data) : data_(std::move(data)) {}
SceneFile::~SceneFile() = default;

const std::string& SceneFile::Label() const {
    return data_->label;
}
size_t SceneFile::ObjectCount() const {
    return data_->nodes.size();
}
size_t SceneFile::RootCount() const {
    return data_->roots;
}

std::shared_ptr<const SceneFile> SceneFile::Parse(std::string_view text, std::string_view label,
                                                  const SceneFileContext& context,
                                                  std::vector<std::string>& errors) {
    const size_t before = errors.size();
    try {
        Parser parser(label, context, errors);
        std::unique_ptr<Data> data = parser.Run(text);
        if (!data || errors.size() > before) return nullptr;
        return std::shared_ptr<const SceneFile>(new SceneFile(std::move(data)));
    } catch (const std::exception& e) {
        // The checks above should leave nothing to throw; never let a file take the game down.
        errors.push_back(std::string(label) + ": cannot be read: " + e.what());
        return nullptr;
    }
}

std::shared_ptr<const SceneFile> SceneFile::Load(const std::string& file,
                                                 const SceneFileContext& context,
                                                 std::vector<std::string>& errors) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        errors.push_back(file + ": cannot be opened");
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        errors.push_back(file + ": cannot be read");
        return nullptr;
    }
    return Parse(text.str(), file, context, errors);
}

namespace {

// Writes live objects back into the file format: every object and component gets an id
// ("o3", "o3c1") so that references inside the written hierarchy survive.
class Writer {
public:
    std::string Run(const std::vector<const Object*>& roots) {
        for (const Object* r : roots) Number(*r);
        Json objects = Json::array();
        for (const Object* r : roots) objects.push_back(WriteObject(*r));
        return Json{{"objects", objects}}.dump(2);
    }

private:
    void Number(const Object& o) {
        const size_t n = objects_++;
        ids_[Key(o.GetHandle())] = Log::Concat("o", n);
        size_t c = 0;
        for (const auto& comp : o.Components())
            ids_[Key(comp->GetHandle())] = Log::Concat("o", n, "c", c++);
        for (const Transform* child : o.GetTransform().Children()) Number(child->GetObject());
    }
    static uint64_t Key(Handle h) { return (static_cast<uint64_t>(h.generation) << 32) | h.index; }

    static Json Floats(std::initializer_list<float> f) {
        Json a = Json::array();
        for (float v : f) a.push_back(v);
        return a;
    }

    Json WriteRef(Handle h) const {
        if (!h) return nullptr;
        const auto it = ids_.find(Key(h));
        // A reference out of the written objects cannot be expressed in the file.
        if (it == ids_.end() || !HandleTable::Resolve(h)) return nullptr;
        return Json{{"ref", it->second}};
    }

    Json WriteValue(const ValueType& t, const void* addr) const {
        switch (t.kind) {
            case FieldKind::Bool:
                return *static_cast<const bool*>(addr);
            case FieldKind::Int:
                return *static_cast<const int*>(addr);
            case FieldKind::Float:
                return *static_cast<const float*>(addr);
            case FieldKind::String:
                return *static_cast<const std::string*>(addr);
            case FieldKind::Enum: {
                const int v = *static_cast<const int*>(addr);
                const std::string_view name = t.enumInfo->Name(v);
                return name.empty() ? Json(v) : Json(std::string(name));
            }
            case FieldKind::Vec2: {
                const Vec2& v = *static_cast<const Vec2*>(addr);
                return Floats({v.x, v.y});
            }
            case FieldKind::Vec3: {
                const Vec3& v = *static_cast<const Vec3*>(addr);
                return Floats({v.x, v.y, v.z});
            }
            case FieldKind::Quat: {
                const Quat& q = *static_cast<const Quat*>(addr);
                return Floats({q.x, q.y, q.z, q.w});
            }
            case FieldKind::Color: {
                const Color& c = *static_cast<const Color*>(addr);
                return Floats({c.r, c.g, c.b, c.a});
            }
            case FieldKind::ObjectRef:
            case FieldKind::ComponentRef:
                return WriteRef(*static_cast<const Handle*>(addr));
            case FieldKind::Asset: {
                const std::shared_ptr<void> a = t.getAsset(addr);
                const std::string path = a ? AssetRegistry::PathOf(a.get()) : std::string();
                return path.empty() ? Json(nullptr) : Json(path);
            }
            case FieldKind::List:
                break;
        }
        return nullptr;
    }

    Json WriteObject(const Object& o) const {
        const Transform& t = o.GetTransform();
        const Vec3 p = t.LocalPosition(), s = t.LocalScale();
        const Quat q = t.LocalRotation();
        Json j = {{"id", ids_.at(Key(o.GetHandle()))},
                  {"name", o.Name()},
                  {"tag", o.Tag()},
                  {"layer", o.Layer()},
                  {"active", o.ActiveSelf()},
                  {"transform",
                   {{"position", Floats({p.x, p.y, p.z})},
                    {"rotation", Floats({q.x, q.y, q.z, q.w})},
                    {"scale", Floats({s.x, s.y, s.z})}}}};
        Json comps = Json::array();
        for (const auto& c : o.Components()) {
            if (c->DestroyPending()) continue;
            const TypeInfo& type = c->Type();
            Json fields = Json::object();
            type.ForEachField([&](const FieldInfo& f) {
                const void* addr = f.Address(c.get());
                if (f.type.kind != FieldKind::List) {
                    fields[f.name] = WriteValue(f.type, addr);
                    return;
                }
                Json list = Json::array();
                for (size_t k = 0, n = f.list->size(addr); k < n; ++k)
                    list.push_back(WriteValue(f.element, f.list->at(const_cast<void*>(addr), k)));
                fields[f.name] = list;
            });
            Json entry = {
                {"type", type.name}, {"id", ids_.at(Key(c->GetHandle()))}, {"fields", fields}};
            if (type.IsA(Behaviour::StaticType())) entry["enabled"] = c->Enabled();
            comps.push_back(entry);
        }
        if (!comps.empty()) j["components"] = comps;
        Json children = Json::array();
        for (const Transform* child : t.Children())
            children.push_back(WriteObject(child->GetObject()));
        if (!children.empty()) j["children"] = children;
        return j;
    }

    std::unordered_map<uint64_t, std::string> ids_;
    size_t objects_ = 0;
};

}  // namespace

std::string SceneFile::Write(const std::vector<const Object*>& roots) {
    return Writer().Run(roots);
}

std::vector<Object*> SceneFile::Build(World& world, bool dormant) const {
    const std::vector<Node>& nodes = data_->nodes;
    std::vector<Object*> objects(nodes.size(), nullptr);
    std::vector<size_t> compBase(nodes.size(), 0);
    std::vector<Component*> comps;
    std::vector<Object*> roots;
    // Everything is made dormant first, so that no component runs before every field of every
    // object is set; parents always come before their children.
    for (size_t n = 0; n < nodes.size(); ++n) {
        const Node& node = nodes[n];
        Object* parent = node.parent >= 0 ? objects[node.parent] : nullptr;
        Object* o = world.CreateDormant(node.name, parent);
        objects[n] = o;
        if (!parent) roots.push_back(o);
        o->SetTag(node.tag);
        o->SetLayer(node.layer);
        if (!node.active) o->SetActive(false);
        Transform& t = o->GetTransform();
        t.SetLocalPositionAndRotation(node.position, node.rotation);
        t.SetLocalScale(node.scale);
        compBase[n] = comps.size();
        for (const Comp& c : node.comps) {
            Component* added = o->AddComponent(*c.type);
            comps.push_back(added);
            if (!c.enabled) static_cast<Behaviour*>(added)->SetEnabled(false);
        }
    }
    for (size_t n = 0; n < nodes.size(); ++n) {
        for (size_t ci = 0; ci < nodes[n].comps.size(); ++ci) {
            Component* c = comps[compBase[n] + ci];
            for (const Assign& a : nodes[n].comps[ci].fields) {
                void* addr = a.field->Address(c);
                if (a.field->type.kind == FieldKind::List) {
                    const ListOps& list = *a.field->list;
                    list.resize(addr, a.value.items.size());
                    for (size_t k = 0; k < a.value.items.size(); ++k)
                        WriteValue(a.field->element, list.at(addr, k), a.value.items[k], objects,
                                   compBase, comps);
                } else {
                    WriteValue(a.field->type, addr, a.value, objects, compBase, comps);
                }
            }
        }
    }
    if (!dormant)
        for (Object* root : roots) world.Awaken(root);
    return roots;
}

}  // namespace Engine
