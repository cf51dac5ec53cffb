/*
 * Implements the runtime lookups behind component reflection: enumeration tables built from
 * declaration text, searches of fields and operations by name, a process-wide map of types, and
 * calls of an operation by name. Lookups on a type walk its base chain from the most derived class
 * upward, so the nearest declaration wins. A call by name goes from the component's own type to
 * the operation, then through argument conversion, and ends in the stored invoke function. The
 * type map holds pointers only, so each registered description must outlive its use there.
 */
#include "platform/core/Reflection.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace Engine {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Built on the first call, so a registration that runs during static initialization finds a
// constructed map whatever the order of the source files. The transparent std::less<> lets find
// take a string_view without building a string.
std::map<std::string, const TypeInfo*, std::less<>>& Types() {
    static std::map<std::string, const TypeInfo*, std::less<>> types;
    return types;
}

}  // namespace

// Follows the language's numbering: an item without a value gets the previous one plus one. "A, B
// = 5, C" gives A 0, B 5, C 6.
EnumInfo::EnumInfo(std::string_view name, std::string_view declaration) : typeName(name) {
    int next = 0;
    while (!declaration.empty()) {
        const size_t comma = declaration.find(',');
        std::string_view item = Trim(declaration.substr(0, comma));
        declaration =
            comma == std::string_view::npos ? std::string_view{} : declaration.substr(comma + 1);
        // A trailing comma in the declaration leaves an empty item, which must not use up a
        // number.
        if (item.empty()) continue;
        const size_t eq = item.find('=');
        std::string_view id = Trim(item.substr(0, eq));
        if (eq != std::string_view::npos) {
            std::string_view num = Trim(item.substr(eq + 1));
            int v = 0;
            std::from_chars(num.data(), num.data() + num.size(), v);
            next = v;
        }
        values.emplace_back(std::string(id), next++);
    }
}

bool EnumInfo::Parse(std::string_view n, int& out) const {
    for (const auto& [vn, v] : values)
        if (vn == n) {
            out = v;
            return true;
        }
    return false;
}

bool EnumInfo::Has(int v) const {
    return std::any_of(values.begin(), values.end(), [v](const auto& p) { return p.second == v; });
}

// When two names share a value, the first declared is returned: for "A = 1, B = 1", Name(1) gives
// "A". The view points into `values`, so it is valid only as long as this EnumInfo.
std::string_view EnumInfo::Name(int v) const {
    for (const auto& [vn, val] : values)
        if (val == v) return vn;
    return {};
}

const char* FieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool:
            return "bool";
        case FieldKind::Int:
            return "int";
        case FieldKind::Float:
            return "float";
        case FieldKind::String:
            return "string";
        case FieldKind::Enum:
            return "enumeration";
        case FieldKind::Vec2:
            return "vector2";
        case FieldKind::Vec3:
            return "vector3";
        case FieldKind::Quat:
            return "rotation";
        case FieldKind::Color:
            return "colour";
        case FieldKind::ObjectRef:
            return "object reference";
        case FieldKind::ComponentRef:
            return "component reference";
        case FieldKind::Asset:
            return "asset reference";
        case FieldKind::List:
            return "list";
        case FieldKind::Record:
            return "record";
    }
    // Reached only by a value outside the enumeration; without a default case, compilers can warn
    // about an enumerator left out above.
    return "?";
}

const char* ArgKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None:
            return "none";
        case ArgKind::Int:
            return "int";
        case ArgKind::Float:
            return "float";
        case ArgKind::Bool:
            return "bool";
        case ArgKind::String:
            return "string";
        case ArgKind::Object:
            return "object";
    }
    return "?";
}

OpArg OpArg::ObjectArg(Object* o) {
    OpArg a;
    a.kind = ArgKind::Object;
    // A null pointer becomes a default handle, while the kind stays Object, so Convert still
    // accepts it for an operation that takes an object.
    a.object = Ref<Object>::FromHandle(o ? o->GetHandle() : Handle{});
    return a;
}

// The result points into the type's `fields` vector, so it stays valid only while that vector is
// unchanged.
const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == fieldName) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view opName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const OpInfo& o : t->ops)
            if (o.name == opName) return &o;
    return nullptr;
}

// Compares addresses, not names, which works because StaticType returns one static description per
// class. A type counts as being itself.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

namespace TypeRegistry {

bool Add(const TypeInfo& type) {
    // emplace leaves an existing entry alone, so `it` then shows who already holds the name.
    auto [it, added] = Types().emplace(type.name, &type);
    if (added || it->second == &type) return true;
    // Two classes under one name would make scene files ambiguous: the first one stays.
    Log::Error("[Reflection] two component types are registered under the name \"", type.name,
               "\"; the second is refused");
    return false;
}

const TypeInfo* Find(std::string_view name) {
    auto& types = Types();
    auto it = types.find(name);
    return it == types.end() ? nullptr : it->second;
}

// The map is ordered, so the types come out sorted by name, not in order of registration.
std::vector<const TypeInfo*> All() {
    std::vector<const TypeInfo*> out;
    for (const auto& [n, t] : Types()) out.push_back(t);
    return out;
}

}  // namespace TypeRegistry

namespace {

// Converts an argument to the kind an operation takes; numbers and bools convert freely.
bool Convert(const OpArg& in, ArgKind want, OpArg& out) {
    // The whole argument is copied first, so a string or object payload is already in place when
    // the kinds match. On failure `out` is left partly filled and must not be used.
    out = in;
    out.kind = want;
    // An operation without a parameter accepts whatever it is given, and the value is ignored.
    if (want == ArgKind::None || in.kind == want) return true;
    // Goes through double because it holds every 32-bit int and every float exactly.
    auto asNumber = [&](double& v) {
        switch (in.kind) {
            case ArgKind::Int:
                v = in.i;
                return true;
            case ArgKind::Float:
                v = in.f;
                return true;
            case ArgKind::Bool:
                v = in.b ? 1 : 0;
                return true;
            default:
                return false;
        }
    };
    double v = 0;
    switch (want) {
        case ArgKind::Int:
            if (!asNumber(v)) return false;
            // The cast drops the fraction toward zero: 2.7 becomes 2 and -2.7 becomes -2.
            out.i = static_cast<int>(v);
            return true;
        case ArgKind::Float:
            if (!asNumber(v)) return false;
            out.f = static_cast<float>(v);
            return true;
        case ArgKind::Bool:
            if (!asNumber(v)) return false;
            out.b = v != 0;
            return true;
        case ArgKind::String:
            // Equal kinds returned earlier, so this is a number, bool, object or missing argument,
            // none of which turns into text.
            return false;
        case ArgKind::Object:
            return in.kind == ArgKind::None;  // a null object
        default:
            return false;
    }
}

}  // namespace

bool InvokeOp(Component* c, std::string_view name, const OpArg& arg) {
    if (!c) return false;
    // Looking the operation up through the component's dynamic type is what makes the unchecked
    // downcast inside `invoke` valid: the operation belongs to that class or one of its bases.
    const OpInfo* op = c->Type().FindOp(name);
    if (!op) {
        Log::Error("[", c->Type().name, "] has no operation \"", name, "\" to call");
        return false;
    }
    OpArg converted;
    if (!Convert(arg, op->arg, converted)) {
        Log::Error("[", c->Type().name, "] operation \"", name, "\" takes ", ArgKindName(op->arg),
                   ", not ", ArgKindName(arg.kind));
        return false;
    }
    // The operation is passed to its own function because the member pointer to call is stored in
    // its bytes.
    op->invoke(c, converted, *op);
    return true;
}

}  // namespace Engine
