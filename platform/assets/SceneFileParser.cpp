// Parsing of scene and template files: the document, its objects, components, template
// instances and their overrides. Field values are read in SceneFileValues.cpp.
#include <algorithm>

#include "platform/assets/JsonText.h"
#include "platform/assets/SceneFileParser.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace Engine::SceneFileDetail {

using JsonText::JsonTypeName;
using JsonText::PointerKey;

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

std::unique_ptr<SceneFile::Data> Parser::Run(std::string_view text) {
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

void Parser::Error(const std::string& where, const std::string& what) {
    ++errorCount_;
    if (errorCount_ > 50) return;  // one bad file must not flood the log
    errors_.push_back(where.empty() ? label_ + ": " + what : label_ + ": " + where + ": " + what);
}

void Parser::Warn(const std::string& where, const std::string& what) {
    Log::Warning("[SceneFile] ", label_, ": ", where, ": ", what);
}

void Parser::ReportSyntax(std::string_view text, const Json::parse_error& e) {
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
    if (const size_t p = what.find("parse error"); p != std::string::npos) what = what.substr(p);
    ++errorCount_;
    errors_.push_back(label_ + ":" + std::to_string(line) + ":" + std::to_string(column) +
                      ": not valid JSON: " + what);
}

int Parser::NewNode(int parent, const std::string& where) {
    if (nodes_.size() >= kMaxObjects) {
        if (!tooBig_)
            Error(where, "the file holds more than " + std::to_string(kMaxObjects) + " objects");
        tooBig_ = true;
        return -1;
    }
    nodes_.emplace_back();
    nodes_.back().parent = parent;
    nodes_.back().where = where;
    return static_cast<int>(nodes_.size() - 1);
}

void Parser::ParseNode(const Json& j, const std::string& where, int parent, int depth) {
    if (!j.is_object()) {
        Error(where, std::string("an object entry must be a JSON object, not ") + JsonTypeName(j));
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
    if (const auto id = j.find("id"); id != j.end()) DefineId(*id, Child(where, "id"), {root, -1});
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
            Error(cw, std::string("\"components\" must be an array, not ") + JsonTypeName(*comps));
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

int Parser::Instantiate(const Json& path, const std::string& where, int parent,
                        const std::string& nodeWhere) {
    if (!path.is_string()) {
        Error(where,
              std::string("a template is named by its resource path, not ") + JsonTypeName(path));
        return -1;
    }
    if (!context_.templates) {
        Error(where, "templates cannot be used here");
        return -1;
    }
    std::string error;
    std::shared_ptr<const SceneFile> file = context_.templates(path.get<std::string>(), error);
    if (!file) {
        Error(where,
              error.empty() ? "template " + Quoted(path.get<std::string>()) + " not found" : error);
        return -1;
    }
    const SceneFile::Data& t = TemplateData(*file);
    if (t.roots != 1) {
        Error(where,
              "template " + Quoted(path.get<std::string>()) + " must have exactly one root object");
        return -1;
    }
    if (nodes_.size() + t.nodes.size() > kMaxObjects) {
        if (!tooBig_)
            Error(where, "the file holds more than " + std::to_string(kMaxObjects) + " objects");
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

void Parser::ParseObjectProps(const Json& j, const std::string& where, int n) {
    if (const auto v = j.find("name"); v != j.end()) {
        if (v->is_string())
            nodes_[n].name = v->get<std::string>();
        else
            Error(Child(where, "name"), std::string("expected a string, got ") + JsonTypeName(*v));
    }
    if (const auto v = j.find("tag"); v != j.end()) {
        if (v->is_string())
            nodes_[n].tag = v->get<std::string>();
        else
            Error(Child(where, "tag"), std::string("expected a string, got ") + JsonTypeName(*v));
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

void Parser::ParseTransform(const Json& t, const std::string& where, int n) {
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

void Parser::DefineId(const Json& id, const std::string& where, IdTarget target) {
    if (!id.is_string() || id.get<std::string>().empty()) {
        Error(where, "an id is a non-empty string");
        return;
    }
    const auto [it, fresh] = ids_.emplace(id.get<std::string>(), target);
    if (!fresh) Error(where, "the id " + Quoted(id.get<std::string>()) + " is used twice");
}

void Parser::ParseComponent(const Json& j, const std::string& where, int n) {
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
        Error(Child(where, "type"), "unknown component type " + Quoted(type->get<std::string>()));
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

void Parser::ParseEnabled(const Json& v, const std::string& where, Comp& c) {
    if (!v.is_boolean()) {
        Error(where, std::string("expected true or false, got ") + JsonTypeName(v));
    } else if (!c.type->IsA(Behaviour::StaticType())) {
        Error(where, "component " + Quoted(c.type->name) + " has no enabled switch");
    } else {
        c.enabled = v.get<bool>();
    }
}

void Parser::ParseFields(const Json& j, const std::string& where, Comp& c) {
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

void Parser::ParseOverrides(const Json& j, const std::string& where, int root, size_t end) {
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
            if (const auto id = o.find("id"); id != o.end()) DefineId(*id, Child(w, "id"), {n, -1});
            for (const char* k : {"fields", "enabled", "index"})
                if (o.contains(k)) Error(Child(w, k), "needs \"component\" naming the component");
        } else {
            const int ci = FindComponent(*type, o, w, n);
            if (ci < 0) continue;
            Comp& c = nodes_[n].comps[ci];
            if (const auto id = o.find("id"); id != o.end()) DefineId(*id, Child(w, "id"), {n, ci});
            if (const auto e = o.find("enabled"); e != o.end())
                ParseEnabled(*e, Child(w, "enabled"), c);
            if (const auto f = o.find("fields"); f != o.end()) {
                // Parse into a scratch record first: `c` may move while values resolve.
                Comp scratch;
                scratch.type = c.type;
                ParseFields(*f, Child(w, "fields"), scratch);
                for (Assign& a : scratch.fields) nodes_[n].comps[ci].fields.push_back(std::move(a));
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

int Parser::FindComponent(const Json& type, const Json& o, const std::string& w, int n) {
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
        Error(Child(w, "component"), "unknown component type " + Quoted(type.get<std::string>()));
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

int Parser::FindInInstance(int root, size_t end, std::string_view path) const {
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

const SceneFile::Data& Parser::TemplateData(const SceneFile& f) {
    return f.Content();
}

}  // namespace Engine::SceneFileDetail
