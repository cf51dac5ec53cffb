// Parsing of scene and template files: the document, its objects, components, template
// instances and their overrides. Field values are read in SceneFileValues.cpp. Messages name
// the JSON pointer of the value they are about; it is spelled out only when one is reported.
#include "platform/assets/SceneFileParser.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace Engine::SceneFileDetail {

// Turns the JSON text of a scene into a flat array of nodes that name their parent, and the
// targets of their references, by index. Run drives it: ParseNode walks the object entries depth
// first, appends a node for each or copies a whole template in, and hands components, fields and
// overrides to their own methods. Ids, parents named by id and references are gathered in shared
// tables meanwhile, since any of them may point further down the file. The resolving passes follow
// once the walk has ended without an error. Errors are counted rather than thrown, so one run can
// report many.
bool IsRefKind(FieldKind k) {
    return k == FieldKind::ObjectRef || k == FieldKind::ComponentRef;
}

std::string Quoted(std::string_view s) {
    std::string out = "\"";
    // The cast matters where plain char is signed: bytes from 0x80 up would be negative there,
    // count as below 0x20 and turn into '?'.
    for (char c : s.substr(0, 80)) out += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
    if (s.size() > 80) out += "...";
    return out + "\"";
}

// Gives null as soon as a stage has counted an error, so a result exists only for a file without
// errors; warnings do not stop it. An empty "objects" array is valid and gives data without nodes.
// The members are not reset here, so each text needs a Parser of its own.
std::unique_ptr<SceneFile::Data> Parser::Run(std::string_view text) {
    JsonTree::SyntaxError syntax;
    if (!tree_.Parse(text, syntax)) {
        // Counted by hand because this message starts with label:line:column, which ErrorAt does
        // not write.
        ++errorCount_;
        errors_.push_back(label_ + ":" + std::to_string(syntax.line) + ":" +
                          std::to_string(syntax.column) + ": " +
                          (syntax.pointer.empty() ? "" : syntax.pointer + ": ") +
                          "not valid JSON: " + syntax.what);
        return nullptr;
    }
    const JValue doc = tree_.Root();
    if (!doc.IsObject()) {
        ErrorAt("", std::string("a scene file holds an object with \"objects\", not ") +
                        doc.TypeName());
        return nullptr;
    }
    // "generator" names the tool that writes a generated file; the engine does not use it.
    WarnUnknown(doc, {"objects", "generator"});
    if (const JValue generator = doc.Find("generator"); generator && !generator.IsString())
        Error(doc, "generator",
              std::string("expected a string naming the tool that writes the file, got ") +
                  generator.TypeName());
    const JValue objects = doc.Find("objects");
    if (!objects || !objects.IsArray()) {
        Error(doc, "objects", "a scene file needs an array \"objects\"");
        return nullptr;
    }
    for (const JValue o : objects.GetElements()) {
        // Once the object limit is hit, further entries could not be stored and the load has
        // failed already.
        if (tooBig_) break;
        ParseNode(o, -1, 0);
    }
    if (errorCount_ > 0) return nullptr;
    // The order of the passes is fixed. Parents need the complete id table. CheckDepth reads the
    // depths that ResolveParents fills in, and a cycle leaves those unfinished, hence the error
    // test between the two. ResolveRefs looks up paths by parent and name, so the parents must be
    // final by then.
    ResolveParents();
    if (errorCount_ > 0) return nullptr;
    CheckDepth();
    if (errorCount_ > 0) return nullptr;
    ResolveRefs();
    // Comes after ResolveRefs because a required reference counts as set only once its target node
    // is filled in.
    if (context_.requireReferences) CheckRequired();
    if (errorCount_ > 0) return nullptr;
    auto data = std::make_unique<SceneFile::Data>();
    data->label = label_;
    // Moves the nodes out of the parser, so nothing that reads them may follow.
    Reorder(*data);
    return data;
}

// Counting goes on past the limit: the 50th error is still written, the 51st only raises the count
// that Run tests.
void Parser::ErrorAt(const std::string& where, const std::string& what) {
    ++errorCount_;
    if (errorCount_ > 50) return;  // one bad file must not flood the log
    errors_.push_back(where.empty() ? label_ + ": " + what : label_ + ": " + where + ": " + what);
}

void Parser::Error(JValue at, const std::string& what) {
    // The same limit as in ErrorAt, tested before the pointer text is built, so that a file with
    // thousands of errors does not pay for messages that are dropped.
    if (errorCount_ >= 50) {
        ++errorCount_;
        return;
    }
    ErrorAt(at ? at.Pointer() : std::string(), what);
}

// For a member that may be missing and so has no value to point at: the key is added to the
// pointer of the object that should hold it.
void Parser::Error(JValue at, std::string_view key, const std::string& what) {
    if (errorCount_ >= 50) {
        ++errorCount_;
        return;
    }
    ErrorAt((at ? at.Pointer() : std::string()) + "/" + JsonText::PointerKey(key), what);
}

void Parser::Warn(JValue at, const std::string& what) {
    Log::Warning("[SceneFile] ", label_, ": ", at.Pointer(), ": ", what);
}

// These are warnings and leave the error count alone, so a misspelled key does not fail the load.
void Parser::WarnUnknown(JValue j, std::initializer_list<std::string_view> known) {
    for (const JValue m : j.GetMembers()) {
        bool ok = false;
        for (std::string_view name : known) ok = ok || m.Key() == name;
        if (!ok) Warn(m, "unknown key, ignored");
    }
}

// Gives the new node's index, or -1 at the limit, which is reported once thanks to the flag.
// Adding a node may move the whole array, so callers keep indexes, not references, across calls.
int Parser::NewNode(int parent, JValue at) {
    if (nodes_.size() >= kMaxObjects) {
        if (!tooBig_)
            Error(at, "the file holds more than " + std::to_string(kMaxObjects) + " objects");
        tooBig_ = true;
        return -1;
    }
    nodes_.emplace_back();
    nodes_.back().parent = parent;
    nodes_.back().at = at;
    return static_cast<int>(nodes_.size() - 1);
}

// A node is appended before its children are parsed, so parents stand before their nested children
// and each subtree is one run; Reorder relies on this when no parent is named by id. The depth
// counts nesting in this file alone, 0 for a top entry; CheckDepth later measures the whole chain,
// templates included.
void Parser::ParseNode(JValue j, int parent, int depth) {
    if (!j.IsObject()) {
        Error(j, std::string("an object entry must be a JSON object, not ") + j.TypeName());
        return;
    }
    // This also bounds the recursion, which a check after the walk could not do.
    if (depth > kMaxNesting) {
        Error(j, "objects are nested more than " + std::to_string(kMaxNesting) + " deep");
        return;
    }
    // One pass over the members: no lookup per key.
    JValue tmpl, id, par, comps, overrides, kids;
    Props props;
    // The members are gathered first and used below in a fixed order, so the order of the keys in
    // the file does not matter: "overrides" may stand before "template".
    for (const JValue m : j.GetMembers()) {
        const std::string_view key = m.Key();
        if (KeyIs(key, "name"))
            props.name = m;
        else if (KeyIs(key, "transform"))
            props.transform = m;
        else if (KeyIs(key, "components"))
            comps = m;
        else if (KeyIs(key, "children"))
            kids = m;
        else if (KeyIs(key, "id"))
            id = m;
        else if (KeyIs(key, "tag"))
            props.tag = m;
        else if (KeyIs(key, "layer"))
            props.layer = m;
        else if (KeyIs(key, "active"))
            props.active = m;
        else if (KeyIs(key, "parent"))
            par = m;
        else if (KeyIs(key, "template"))
            tmpl = m;
        else if (KeyIs(key, "overrides"))
            overrides = m;
        else
            Warn(m, "unknown key, ignored");
    }
    if (overrides && !tmpl) Warn(overrides, "unknown key, ignored");
    int root = -1;
    size_t templateEnd = 0;
    if (tmpl) {
        root = Instantiate(tmpl, parent, j);
        if (root < 0) return;
        // Taken before children are added: the nodes from root up to here are exactly the
        // template's copy, which is the range that override paths search.
        templateEnd = nodes_.size();
    } else {
        root = NewNode(parent, j);
        if (root < 0) return;
    }
    // Runs after the copy, so a name or transform in the entry replaces the one of the template's
    // root, and before the overrides, so an override of the root wins over both.
    ParseObjectProps(props, root);
    if (id) DefineId(id, {root, -1});
    // The id may belong to an object further down, so it is noted here and looked up in
    // ResolveParents. On a top entry null means no parent; on a nested one even null is an error,
    // as nesting already gives the parent.
    if (const JValue p = par) {
        const JValue ref = p.Find("ref");
        if (parent >= 0) {
            Error(p, "a nested object cannot name another parent");
        } else if (p.IsString()) {
            parents_.push_back({root, p.Str(), p});
        } else if (ref && ref.IsString()) {
            parents_.push_back({root, ref.Str(), p});
        } else if (!p.IsNull()) {
            Error(p, "a parent is named by its id (a string)");
        }
    }
    if (comps) {
        if (!comps.IsArray()) {
            Error(comps, std::string("\"components\" must be an array, not ") + comps.TypeName());
        } else {
            // Components of the entry go behind those the template brought, so component indexes
            // stored in the template's references stay right.
            nodes_[root].comps.reserve(nodes_[root].comps.size() + comps.Size());
            for (const JValue c : comps.GetElements()) ParseComponent(c, root);
        }
    }
    if (tmpl && overrides) ParseOverrides(overrides, root, templateEnd);
    if (kids) {
        if (!kids.IsArray()) {
            Error(kids, std::string("\"children\" must be an array, not ") + kids.TypeName());
        } else {
            for (const JValue kid : kids.GetElements()) {
                if (tooBig_) break;
                ParseNode(kid, root, depth + 1);
            }
        }
    }
}

// Copies the template's nodes to the end of the array and gives the index of the copied root, or
// -1 after reporting an error. The template's ids are not entered in this file's table; an object
// or component inside the instance gets an id here through an override.
int Parser::Instantiate(JValue path, int parent, JValue node) {
    if (!path.IsString()) {
        Error(path,
              std::string("a template is named by its resource path, not ") + path.TypeName());
        return -1;
    }
    if (!context_.templates) {
        Error(path, "templates cannot be used here");
        return -1;
    }
    std::string error;
    // Held until the copy is done, because the data read below belongs to this file object.
    std::shared_ptr<const SceneFile> file = context_.templates(path.Str(), error);
    if (!file) {
        Error(path, error.empty() ? "template " + Quoted(path.Str()) + " not found" : error);
        return -1;
    }
    const SceneFile::Data& t = TemplateData(*file);
    if (t.roots != 1) {
        Error(path, "template " + Quoted(path.Str()) + " must have exactly one root object");
        return -1;
    }
    // Tested for the whole template before anything is copied, so an instance is never added in
    // part.
    if (nodes_.size() + t.nodes.size() > kMaxObjects) {
        if (!tooBig_)
            Error(path, "the file holds more than " + std::to_string(kMaxObjects) + " objects");
        tooBig_ = true;
        return -1;
    }
    const int base = static_cast<int>(nodes_.size());
    nodes_.insert(nodes_.end(), t.nodes.begin(), t.nodes.end());
    for (size_t n = base; n < nodes_.size(); ++n) {
        Node& copy = nodes_[n];
        // Indexes in the template count from its own first node. With base 10, parents -1, 0, 1
        // become the instance's parent, 10 and 11.
        copy.parent = copy.parent < 0 ? parent : copy.parent + base;
        // Messages about the copied objects point at the instance in this file.
        copy.at = node;
        for (Comp& c : copy.comps) c.at = node;
    }
    // References inside the template move along in the same way, so they point into this instance:
    // node 2 becomes 12 with base 10. Negative ones are unset and stay so. The component index
    // needs no shift, since each node's components are copied in order.
    ForEachValue(nodes_, base, [base](Value& v) {
        if (v.refNode >= 0) v.refNode += base;
    });
    return base;
}

Parser::Props Parser::FindProps(JValue j) {
    return {j.Find("name"), j.Find("tag"), j.Find("layer"), j.Find("active"), j.Find("transform")};
}

// Shared by object entries and overrides. A property that is not given leaves the node's value as
// it is, which is what keeps a template's values under a partial override. A wrong one is reported
// and the others are still read.
void Parser::ParseObjectProps(const Props& p, int n) {
    if (const JValue v = p.name) {
        if (v.IsString())
            nodes_[n].name = v.Str();
        else
            Error(v, std::string("expected a string, got ") + v.TypeName());
    }
    if (const JValue v = p.tag) {
        if (v.IsString())
            nodes_[n].tag = v.Str();
        else
            Error(v, std::string("expected a string, got ") + v.TypeName());
    }
    if (const JValue v = p.layer) {
        int layer = -1;
        if (v.IsString()) {
            // Without a layer lookup in the context each layer name is reported as unknown;
            // numbers still work.
            layer = context_.layers ? context_.layers(v.Str()) : -1;
            if (layer < 0 || layer > 31)
                Error(v, "there is no layer named " + Quoted(v.Str()));
            else
                nodes_[n].layer = layer;
        } else if (!v.GetInt(layer) || layer < 0 || layer > 31) {
            Error(v, "a layer is a whole number 0..31 or a layer name");
        } else {
            nodes_[n].layer = layer;
        }
    }
    if (const JValue v = p.active) {
        if (v.IsBool())
            nodes_[n].active = v.Bool();
        else
            Error(v, std::string("expected true or false, got ") + v.TypeName());
    }
    if (const JValue t = p.transform) ParseTransform(t, n);
}

void Parser::ParseTransform(JValue t, int n) {
    if (!t.IsObject()) {
        Error(t, std::string("a transform is an object, not ") + t.TypeName());
        return;
    }
    Value v;
    for (const JValue m : t.GetMembers()) {
        const std::string_view key = m.Key();
        if (KeyIs(key, "position") || KeyIs(key, "scale")) {
            if (ParseFloats(m, 3, 3, v)) {
                const Vec3 p(v.f[0], v.f[1], v.f[2]);
                // Beyond this a world transform overflows to infinity once composed.
                const float limit = KeyIs(key, "position") ? kMaxPosition : kMaxScale;
                // Written as "not all within the limit" rather than "one beyond it", so that a
                // NaN, for which each comparison is false, is rejected too.
                if (!(std::fabs(p.x) <= limit && std::fabs(p.y) <= limit &&
                      std::fabs(p.z) <= limit)) {
                    Error(m, std::string(key) + " values must lie within +-" +
                                 (KeyIs(key, "position") ? "1e9" : "1e6"));
                    continue;
                }
                (KeyIs(key, "position") ? nodes_[n].position : nodes_[n].scale) = p;
            }
        } else if (KeyIs(key, "rotation")) {
            if (ParseRotation(m, v)) nodes_[n].rotation = QuatXYZW(v.f[0], v.f[1], v.f[2], v.f[3]);
        } else {
            Warn(m, "unknown key, ignored");
        }
    }
}

// Objects and components share one table, so a component may not reuse an object's id. On a
// duplicate the first target stays, and the error stops the load before ids are resolved.
void Parser::DefineId(JValue id, IdTarget target) {
    if (!id.IsString() || id.Str().empty()) {
        Error(id, "an id is a non-empty string");
        return;
    }
    const auto [it, fresh] = ids_.emplace(id.Str(), target);
    if (!fresh) Error(id, "the id " + Quoted(id.Str()) + " is used twice");
}

void Parser::ParseComponent(JValue j, int n) {
    if (!j.IsObject()) {
        Error(j, std::string("a component entry must be a JSON object, not ") + j.TypeName());
        return;
    }
    // One range read twice: for the type and id first, then for the rest in key order.
    const JsonTree::Members members = j.GetMembers();
    JValue type, id;
    for (const JValue m : members) {
        const std::string_view key = m.Key();
        if (KeyIs(key, "type"))
            type = m;
        else if (KeyIs(key, "id"))
            id = m;
    }
    if (!type || !type.IsString()) {
        Error(j, "a component needs a \"type\" naming its class");
        return;
    }
    const TypeInfo* info = TypeNamed(type.Str());
    if (!info) {
        Error(type, "unknown component type " + Quoted(type.Str()));
        return;
    }
    if (!info->create) {
        Error(type, "component type " + Quoted(info->name) + " is abstract");
        return;
    }
    Comp c;
    c.type = info;
    c.at = j;
    // The component is added to the node only at the end, but its id is entered before that. The
    // present size is the index it will get, as nothing else adds a component to this node in
    // between.
    const int ci = static_cast<int>(nodes_[n].comps.size());
    if (id) DefineId(id, {n, ci});
    for (const JValue m : members) {
        const std::string_view key = m.Key();
        if (KeyIs(key, "type") || KeyIs(key, "id")) continue;
        if (KeyIs(key, "enabled"))
            ParseEnabled(m, c);
        else if (KeyIs(key, "fields"))
            ParseFields(m, *c.type, c.fields, 0);
        else
            Warn(m, "unknown key, ignored");
    }
    nodes_[n].comps.push_back(std::move(c));
}

void Parser::ParseEnabled(JValue v, Comp& c) {
    if (!v.IsBool()) {
        Error(v, std::string("expected true or false, got ") + v.TypeName());
    } else if (!c.type->IsA(Behaviour::StaticType())) {
        Error(v, "component " + Quoted(c.type->name) + " has no enabled switch");
    } else {
        c.enabled = v.Bool();
    }
}

// Appends to the list without replacing earlier values of the same field, so the order of the list
// carries meaning: overrides rely on theirs coming later. A field that fails is reported and left
// out, and the rest are still read.
void Parser::ParseFields(JValue j, const TypeInfo& type, std::vector<Assign>& out, int depth) {
    if (!j.IsObject()) {
        Error(j, std::string("\"fields\" must be an object, not ") + j.TypeName());
        return;
    }
    const JsonTree::Members members = j.GetMembers();
    out.reserve(out.size() + members.Count());
    for (const JValue m : members) {
        const FieldInfo* f = FieldNamed(type, m.Key());
        if (!f) {
            Error(m, (type.record ? "record " : "component ") + Quoted(type.name) +
                         " has no field " + Quoted(m.Key()));
            continue;
        }
        // Read in place; a value that fails leaves again.
        Assign& a = out.emplace_back();
        a.field = f;
        const bool ok = f->type.kind == FieldKind::List ? ParseList(m, *f, a.value, depth)
                                                        : ParseValue(m, f->type, a.value, depth);
        if (!ok) out.pop_back();
    }
}

// Keeps the first eight types found, in the order they were met, and drops none; names beyond
// those go to the registry each time. A name that is not found is not kept. The names are views
// into the file's text.
const TypeInfo* Parser::TypeNamed(std::string_view name) {
    // A file names few types, over and over: the last ones found are asked first.
    for (const auto& [known, type] : types_)
        if (known == name) return type;
    const TypeInfo* type = TypeRegistry::Find(name);
    if (type && types_.size() < 8) types_.emplace_back(name, type);
    return type;
}

// Searches the type itself before its bases, so a field of a derived class hides one of the same
// name further up. The result must be the address inside the type's own list, because
// CheckRequiredField matches fields by address.
const FieldInfo* Parser::FieldNamed(const TypeInfo& type, std::string_view name) {
    // The loop below reads the first character, which an empty name does not have.
    if (name.empty()) return type.FindField(name);
    for (const TypeInfo* t = &type; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name.size() == name.size() && f.name[0] == name[0] &&
                std::equal(name.begin(), name.end(), f.name.begin()))
                return &f;
    return nullptr;
}

// Overrides are applied in file order, and each sees the result of those before it. If one renames
// the object at "Arm" to "Limb", the next must use the path "Limb".
void Parser::ParseOverrides(JValue j, int root, size_t end) {
    if (!j.IsArray()) {
        Error(j, std::string("\"overrides\" must be an array, not ") + j.TypeName());
        return;
    }
    for (const JValue o : j.GetElements()) {
        if (!o.IsObject()) {
            Error(o, std::string("an override must be a JSON object, not ") + o.TypeName());
            continue;
        }
        std::string_view path;
        if (const JValue p = o.Find("path")) {
            if (!p.IsString()) {
                Error(p, "a path is a string of names separated by \"/\"");
                continue;
            }
            path = p.Str();
        }
        const int n = FindInInstance(root, end, path);
        if (n < 0) {
            Error(o, "path", "the template has no object at " + Quoted(path));
            continue;
        }
        ParseObjectProps(FindProps(o), n);
        const JValue type = o.Find("component");
        if (!type) {
            // Without "component" the id goes to the object; with it, to the component found
            // below.
            if (const JValue id = o.Find("id")) DefineId(id, {n, -1});
            for (const char* k : {"fields", "enabled", "index"})
                if (const JValue m = o.Find(k))
                    Error(m, "needs \"component\" naming the component");
        } else {
            const int ci = FindComponent(type, o, n);
            if (ci < 0) continue;
            Comp& c = nodes_[n].comps[ci];
            if (const JValue id = o.Find("id")) DefineId(id, {n, ci});
            if (const JValue e = o.Find("enabled")) ParseEnabled(e, c);
            if (const JValue f = o.Find("fields")) {
                // Parse into a scratch list first: `c` may move while values resolve.
                std::vector<Assign> scratch;
                ParseFields(f, *c.type, scratch, 0);
                // Added behind the template's own values. If the template sets a field to 3 and
                // the override to 5, both stay in the list and the later one counts; for a record,
                // CheckRequiredField gathers the members of both. The component is reached by
                // index again for the reason given above.
                for (Assign& a : scratch) nodes_[n].comps[ci].fields.push_back(std::move(a));
            }
        }
        WarnUnknown(o, {"path", "component", "index", "id", "fields", "enabled", "name", "tag",
                        "layer", "active", "transform"});
    }
}

// Gives the component's index in the node, or -1 after reporting an error. The named type may be
// abstract, since it only selects a component and creates none.
int Parser::FindComponent(JValue type, JValue o, int n) {
    if (!type.IsString()) {
        Error(type, "a component is named by its type");
        return -1;
    }
    int index = 0;
    if (const JValue ix = o.Find("index")) {
        if (!ix.GetInt(index) || index < 0) {
            Error(ix, "an index is a whole number from 0");
            return -1;
        }
    }
    const TypeInfo* t = TypeRegistry::Find(type.Str());
    if (!t) {
        Error(type, "unknown component type " + Quoted(type.Str()));
        return -1;
    }
    int seen = 0;
    // Derived types match too, and the counter advances on a match alone. For components A, B and
    // one derived from B, asking for B with index 1 passes A, counts B as number 0 and returns
    // position 2.
    for (size_t ci = 0; ci < nodes_[n].comps.size(); ++ci)
        if (nodes_[n].comps[ci].type->IsA(*t) && seen++ == index) return static_cast<int>(ci);
    Error(type, "object " + Quoted(nodes_[n].name) + " of the template has no component " +
                    Quoted(t->name) + (index ? " number " + std::to_string(index) : ""));
    return -1;
}

// Follows a path such as "Arm/Hand" one name at a time from the instance's root, whose own name is
// not part of it. An empty path gives the root, and among children of the same name the first is
// taken. A trailing slash changes nothing, as the rest of the path is then empty.
int Parser::FindInInstance(int root, size_t end, std::string_view path) const {
    int at = root;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        int found = -1;
        // Starting behind the current node is enough because children stand after their parent in
        // the copy; the end keeps the search inside this instance.
        for (size_t n = at + 1; n < end && found < 0; ++n)
            if (nodes_[n].parent == at && nodes_[n].name == name) found = static_cast<int>(n);
        if (found < 0) return -1;
        at = found;
    }
    return at;
}

// The result is a reference into the given file, so the caller must keep that file alive while
// using it.
const SceneFile::Data& Parser::TemplateData(const SceneFile& f) {
    return f.Content();
}

}  // namespace Engine::SceneFileDetail
