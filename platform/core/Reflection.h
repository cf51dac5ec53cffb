// Compile-time checked reflection of components: one description per class gives its type
// name, its configurable fields and its operations callable by name. The scene loader, template
// copies, delayed calls, button bindings and animation events all work through it.
//
//   class Door : public Engine::Behaviour {
//       SW_COMPONENT(Door, Engine::Behaviour)
//   public:
//       float speed = 2.0f;           // m/s
//       Engine::Ref<Engine::Object> panel;
//       void Open();
//   };
//   SW_REFLECT(Door) { type.Field("speed", &Door::speed); type.Field("panel", &Door::panel);
//                      type.Op("Open", &Door::Open); }
//
// The description is a member of the class, so it may name private fields and operations: an
// operation bound by name from a button, a delayed call or an animation event need not be
// public. A field may also be a record, a plain struct with reflected fields of its own (records
// nest), or a list of records:
//
//   struct Hinge {
//       SW_RECORD(Hinge)
//       float angle = 90.0f;
//       std::vector<Engine::Ref<Engine::Object>> stops;
//   };
//   SW_REFLECT_RECORD(Hinge) { type.Field("angle", &Hinge::angle); type.Field("stops", ...); }
//   ... inside Door: Hinge hinge; std::vector<Hinge> extraHinges;
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/math/Math.h"

namespace Engine {

class Component;
class Object;
class Sequence;
struct TypeInfo;

// ---- enumerations -------------------------------------------------------------------------

/// Names and values of an enumeration, parsed once from its declaration text.
struct EnumInfo {
    std::string typeName;
    std::vector<std::pair<std::string, int>> values;
    EnumInfo(std::string_view typeName, std::string_view declaration);
    /// Value of a name, or false when the name is not declared.
    bool Parse(std::string_view name, int& out) const;
    /// True when v is one of the declared values.
    bool Has(int v) const;
    /// Name of a value, or an empty view.
    std::string_view Name(int v) const;
};

/// Declares an enumeration with reflection at namespace scope.
#define SW_ENUM(Name, ...)                                         \
    enum class Name : int { __VA_ARGS__ };                         \
    inline const ::Engine::EnumInfo& SwEnumInfo(Name*) {           \
        static const ::Engine::EnumInfo info(#Name, #__VA_ARGS__); \
        return info;                                               \
    }
/// Declares an enumeration with reflection inside a class.
#define SW_NESTED_ENUM(Name, ...)                                  \
    enum class Name : int { __VA_ARGS__ };                         \
    friend const ::Engine::EnumInfo& SwEnumInfo(Name*) {           \
        static const ::Engine::EnumInfo info(#Name, #__VA_ARGS__); \
        return info;                                               \
    }

template <class E>
concept ReflectedEnum = std::is_enum_v<E> && requires(E* e) {
    { SwEnumInfo(e) } -> std::same_as<const EnumInfo&>;
};

template <ReflectedEnum E>
const EnumInfo& EnumInfoOf() {
    return SwEnumInfo(static_cast<E*>(nullptr));
}

// ---- asset references ---------------------------------------------------------------------

/// An asset shared by reference: a clip, mesh, controller, sprite or data record set. Asset
/// classes carry `static constexpr const char* kAssetType`, the name the loaders know them by.
template <class T>
using Asset = std::shared_ptr<T>;

template <class T>
concept AssetClass = requires {
    { T::kAssetType } -> std::convertible_to<const char*>;
};

// ---- fields -------------------------------------------------------------------------------

enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Enum,
    Vec2,
    Vec3,
    Quat,
    Color,
    ObjectRef,
    ComponentRef,
    Asset,
    List,
    Record
};

const char* FieldKindName(FieldKind kind);

/// How a list field is reached: element count, resizing and element addresses.
struct ListOps {
    size_t (*size)(const void* list);
    void (*resize)(void* list, size_t n);
    void* (*at)(void* list, size_t i);
};

/// The type of one field or list element.
struct ValueType {
    FieldKind kind = FieldKind::Int;
    const EnumInfo* enumInfo = nullptr;      // Enum
    const TypeInfo* (*refType)() = nullptr;  // ComponentRef: the referenced class
    const char* assetType = nullptr;         // Asset: the asset class name
    void (*setAsset)(void* field, std::shared_ptr<void> asset) = nullptr;
    std::shared_ptr<void> (*getAsset)(const void* field) = nullptr;
    const TypeInfo* (*recordType)() = nullptr;  // Record: the record's fields
};

struct FieldInfo {
    std::string name;
    ValueType type;
    ValueType element;  // List: the type of its elements
    const ListOps* list = nullptr;
    bool required = false;  // a reference that must be set in a scene file
    // The field in its owner: a Component* (passed as void*) for component fields, the
    // record itself for record fields.
    void* (*address)(void* owner, const FieldInfo& self) = nullptr;
    void (*copy)(void* dst, const void* src) = nullptr;
    alignas(16) unsigned char member[16] = {};  // the member pointer, stored untyped
    void* Address(Component* c) const { return address(c, *this); }
    const void* Address(const Component* c) const {
        return address(const_cast<Component*>(c), *this);
    }
    /// The field inside a record of the type that declares it.
    void* AddressIn(void* record) const { return address(record, *this); }
    const void* AddressIn(const void* record) const {
        return address(const_cast<void*>(record), *this);
    }
};

// ---- operations ---------------------------------------------------------------------------

enum class ArgKind { None, Int, Float, Bool, String, Object };

const char* ArgKindName(ArgKind kind);

/// The argument of an operation called by name.
struct OpArg {
    ArgKind kind = ArgKind::None;
    int i = 0;
    float f = 0.0f;
    bool b = false;
    std::string s;
    Ref<Object> object;

    static OpArg None() { return {}; }
    static OpArg Int(int v) {
        OpArg a;
        a.kind = ArgKind::Int;
        a.i = v;
        return a;
    }
    static OpArg Float(float v) {
        OpArg a;
        a.kind = ArgKind::Float;
        a.f = v;
        return a;
    }
    static OpArg Bool(bool v) {
        OpArg a;
        a.kind = ArgKind::Bool;
        a.b = v;
        return a;
    }
    static OpArg String(std::string v) {
        OpArg a;
        a.kind = ArgKind::String;
        a.s = std::move(v);
        return a;
    }
    static OpArg ObjectArg(Object* o);
};

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    /// Calls the operation; an operation that returns a sequence has it started on `c`.
    void (*invoke)(Component* c, const OpArg& arg, const OpInfo& self) = nullptr;
    // The member pointer, stored untyped for invoke.
    alignas(16) unsigned char member[32] = {};
};

// ---- types --------------------------------------------------------------------------------

/// Bits of the engine calls a component class overrides; only those are scheduled.
namespace Step {
inline constexpr uint32_t Frame = 1u << 0;
inline constexpr uint32_t Physics = 1u << 1;
inline constexpr uint32_t Late = 1u << 2;
inline constexpr uint32_t IK = 1u << 3;
inline constexpr uint32_t Gui = 1u << 4;
inline constexpr uint32_t Trigger = 1u << 5;
inline constexpr uint32_t Collision = 1u << 6;
}  // namespace Step

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    Component* (*create)() = nullptr;  // null for abstract classes and records
    bool record = false;               // a record (SW_RECORD), not a component
    uint32_t steps = 0;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;

    /// The field of this name, searched here and in the base classes.
    const FieldInfo* FindField(std::string_view fieldName) const;
    const OpInfo* FindOp(std::string_view opName) const;
    bool IsA(const TypeInfo& other) const;
    /// Calls f for every field, base classes first.
    template <class F>
    void ForEachField(F&& f) const {
        if (base) base->ForEachField(f);
        for (const FieldInfo& fi : fields) f(fi);
    }
};

/// Component classes by name, for the scene loader.
namespace TypeRegistry {
/// Registers a component class under its name. Registering the same class again is harmless;
/// a different class under a name already taken is an error in the log, and returns false.
bool Add(const TypeInfo& type);
const TypeInfo* Find(std::string_view name);
std::vector<const TypeInfo*> All();
template <class T>
bool Register() {
    return Add(T::StaticType());
}
}  // namespace TypeRegistry

// ---- value traits -------------------------------------------------------------------------

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};
template <class T>
struct IsAsset : std::false_type {};
template <class T>
struct IsAsset<std::shared_ptr<T>> : std::bool_constant<AssetClass<T>> {
    using Target = T;
};

template <class T>
concept ReflectedRecord = requires {
    { T::kSwRecord } -> std::convertible_to<bool>;
    { T::StaticType() } -> std::same_as<const TypeInfo&>;
};

template <class T>
ValueType ValueTypeOf() {
    ValueType v;
    if constexpr (std::is_same_v<T, bool>)
        v.kind = FieldKind::Bool;
    else if constexpr (std::is_same_v<T, int>)
        v.kind = FieldKind::Int;
    else if constexpr (std::is_same_v<T, float>)
        v.kind = FieldKind::Float;
    else if constexpr (std::is_same_v<T, std::string>)
        v.kind = FieldKind::String;
    else if constexpr (ReflectedEnum<T>) {
        v.kind = FieldKind::Enum;
        v.enumInfo = &EnumInfoOf<T>();
    } else if constexpr (std::is_same_v<T, Vec2>)
        v.kind = FieldKind::Vec2;
    else if constexpr (std::is_same_v<T, Vec3>)
        v.kind = FieldKind::Vec3;
    else if constexpr (std::is_same_v<T, Quat>)
        v.kind = FieldKind::Quat;
    else if constexpr (std::is_same_v<T, Color>)
        v.kind = FieldKind::Color;
    else if constexpr (IsRef<T>::value) {
        using Target = typename IsRef<T>::Target;
        if constexpr (std::is_same_v<Target, Object>) {
            v.kind = FieldKind::ObjectRef;
        } else {
            v.kind = FieldKind::ComponentRef;
            v.refType = []() -> const TypeInfo* { return &Target::StaticType(); };
        }
    } else if constexpr (IsAsset<T>::value) {
        using Target = typename IsAsset<T>::Target;
        v.kind = FieldKind::Asset;
        v.assetType = Target::kAssetType;
        v.setAsset = [](void* field, std::shared_ptr<void> a) {
            *static_cast<T*>(field) = std::static_pointer_cast<Target>(a);
        };
        v.getAsset = [](const void* field) -> std::shared_ptr<void> {
            return *static_cast<const T*>(field);
        };
    } else if constexpr (ReflectedRecord<T>) {
        v.kind = FieldKind::Record;
        v.recordType = []() -> const TypeInfo* { return &T::StaticType(); };
    } else {
        static_assert(sizeof(T) == 0, "this field type cannot be reflected");
    }
    return v;
}

template <class T>
constexpr bool kReflectableScalar =
    std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
    std::is_same_v<T, std::string> || ReflectedEnum<T> || std::is_same_v<T, Vec2> ||
    std::is_same_v<T, Vec3> || std::is_same_v<T, Quat> || std::is_same_v<T, Color> ||
    IsRef<T>::value || IsAsset<T>::value || ReflectedRecord<T>;

// ---- builder ------------------------------------------------------------------------------

template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    /// A configurable field. `required` marks a reference that scene files must set.
    template <class M>
    TypeBuilder& Field(std::string_view name, M C::*member, bool required = false) {
        FieldInfo f;
        f.name = std::string(name);
        f.required = required;
        using Mp = M C::*;
        static_assert(sizeof(Mp) <= sizeof(FieldInfo::member));
        std::memcpy(f.member, &member, sizeof(Mp));
        f.address = [](void* owner, const FieldInfo& self) -> void* {
            Mp mp;
            std::memcpy(&mp, self.member, sizeof(Mp));
            if constexpr (std::is_base_of_v<Component, C>)
                return &(static_cast<C*>(static_cast<Component*>(owner))->*mp);
            else
                return &(static_cast<C*>(owner)->*mp);
        };
        f.copy = [](void* dst, const void* src) {
            *static_cast<M*>(dst) = *static_cast<const M*>(src);
        };
        if constexpr (IsVector<M>::value) {
            using E = typename IsVector<M>::Element;
            static_assert(kReflectableScalar<E>, "list elements must be reflectable values");
            static const ListOps ops{
                [](const void* l) { return static_cast<const M*>(l)->size(); },
                [](void* l, size_t n) { static_cast<M*>(l)->resize(n); },
                [](void* l, size_t i) -> void* { return &(*static_cast<M*>(l))[i]; }};
            f.type.kind = FieldKind::List;
            f.element = ValueTypeOf<E>();
            f.list = &ops;
        } else {
            f.type = ValueTypeOf<M>();
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    /// An operation callable by name: no argument, or one int, float, bool, string or object.
    template <class R, class... A>
    TypeBuilder& Op(std::string_view name, R (C::*fn)(A...)) {
        static_assert(sizeof...(A) <= 1, "operations take at most one argument");
        static_assert(std::is_void_v<R> || std::is_same_v<R, Sequence>,
                      "operations return nothing or a sequence");
        using Fn = R (C::*)(A...);
        static_assert(sizeof(Fn) <= sizeof(OpInfo::member));
        OpInfo op;
        op.name = std::string(name);
        if constexpr (sizeof...(A) == 1) op.arg = ArgKindOf<std::remove_cvref_t<A>...>();
        std::memcpy(op.member, &fn, sizeof(Fn));
        op.invoke = [](Component* c, const OpArg& arg, const OpInfo& self) {
            Fn f;
            std::memcpy(&f, self.member, sizeof(Fn));
            C* obj = static_cast<C*>(c);
            if constexpr (std::is_void_v<R>) {
                CallWith(obj, f, arg);
            } else {
                StartReturned(c, CallWith(obj, f, arg));
            }
        };
        info_.ops.push_back(std::move(op));
        return *this;
    }

private:
    template <class A>
    static constexpr ArgKind ArgKindOf() {
        if constexpr (std::is_same_v<A, int>)
            return ArgKind::Int;
        else if constexpr (std::is_same_v<A, float>)
            return ArgKind::Float;
        else if constexpr (std::is_same_v<A, bool>)
            return ArgKind::Bool;
        else if constexpr (std::is_same_v<A, std::string> || std::is_same_v<A, std::string_view>)
            return ArgKind::String;
        else if constexpr (std::is_same_v<A, Object*>)
            return ArgKind::Object;
        else
            static_assert(sizeof(A) == 0, "unsupported operation argument");
    }

    template <class F>
    static auto CallWith(C* obj, F f, const OpArg& arg) {
        return CallImpl(obj, f, arg);
    }
    template <class R>
    static R CallImpl(C* obj, R (C::*f)(), const OpArg&) {
        return (obj->*f)();
    }
    template <class R, class A>
    static R CallImpl(C* obj, R (C::*f)(A), const OpArg& arg) {
        using P = std::remove_cvref_t<A>;
        if constexpr (std::is_same_v<P, int>)
            return (obj->*f)(arg.i);
        else if constexpr (std::is_same_v<P, float>)
            return (obj->*f)(arg.f);
        else if constexpr (std::is_same_v<P, bool>)
            return (obj->*f)(arg.b);
        else if constexpr (std::is_same_v<P, std::string> || std::is_same_v<P, std::string_view>)
            return (obj->*f)(arg.s);
        else
            return (obj->*f)(arg.object.Get());
    }
    static void StartReturned(Component* c, Sequence&& s);

    TypeInfo& info_;
};

namespace Detail {
void StartSequenceOn(Component* c, Sequence&& s);
template <class T>
constexpr uint32_t StepsOf();
}  // namespace Detail

template <class C>
void TypeBuilder<C>::StartReturned(Component* c, Sequence&& s) {
    Detail::StartSequenceOn(c, std::move(s));
}

/// Calls f(Handle&) for every object and component reference a field holds, in its lists and
/// records too. `addr` is the field's address.
template <class F>
void ForEachRefIn(const ValueType& t, void* addr, F& f);

template <class F>
void ForEachRef(const FieldInfo& field, void* addr, F&& f) {
    if (field.type.kind != FieldKind::List) {
        ForEachRefIn(field.type, addr, f);
        return;
    }
    if (field.element.kind != FieldKind::ObjectRef &&
        field.element.kind != FieldKind::ComponentRef && field.element.kind != FieldKind::Record)
        return;
    for (size_t i = 0, n = field.list->size(addr); i < n; ++i)
        ForEachRefIn(field.element, field.list->at(addr, i), f);
}

template <class F>
void ForEachRefIn(const ValueType& t, void* addr, F& f) {
    if (t.kind == FieldKind::ObjectRef || t.kind == FieldKind::ComponentRef) {
        // A Ref<T> is exactly a handle in memory.
        f(*static_cast<Handle*>(addr));
    } else if (t.kind == FieldKind::Record) {
        for (const FieldInfo& rf : t.recordType()->fields) ForEachRef(rf, rf.AddressIn(addr), f);
    }
}

namespace Detail {
template <class R>
TypeInfo BuildRecord(const char* name, void (*describe)(TypeBuilder<R>&)) {
    TypeInfo info;
    info.name = name;
    info.record = true;
    TypeBuilder<R> builder(info);
    describe(builder);
    return info;
}
}  // namespace Detail

/// Calls an operation by name with an argument converted to what it takes (ints, floats and
/// bools convert among themselves). Unknown names and unusable arguments are logged as errors
/// and return false.
bool InvokeOp(Component* c, std::string_view name, const OpArg& arg = {});

}  // namespace Engine

/// Declares reflection inside a component class. Put it first in the class body; what
/// follows it is private.
#define SW_COMPONENT(Class, BaseClass)                          \
public:                                                         \
    using Base = BaseClass;                                     \
    static const ::Engine::TypeInfo& StaticType();              \
    const ::Engine::TypeInfo& Type() const override {           \
        return StaticType();                                    \
    }                                                           \
                                                                \
private:                                                        \
    static void SwDescribe(::Engine::TypeBuilder<Class>& type); \
                                                                \
private:

/// Declares reflection inside a record (a struct of reflected fields used as a field of
/// components or of other records). Put it first in the struct body; what follows is public.
#define SW_RECORD(Class)                                        \
public:                                                         \
    static constexpr bool kSwRecord = true;                     \
    static const ::Engine::TypeInfo& StaticType();              \
                                                                \
private:                                                        \
    static void SwDescribe(::Engine::TypeBuilder<Class>& type); \
                                                                \
public:

/// Defines the reflection of a component class in its source file; the body that follows
/// describes fields and operations through `type`. It is a member of the class: private
/// fields and operations may be named.
#define SW_REFLECT(Class)                                                   \
    const ::Engine::TypeInfo& Class::StaticType() {                         \
        static const ::Engine::TypeInfo info =                              \
            ::Engine::Detail::BuildType<Class>(#Class, &Class::SwDescribe); \
        return info;                                                        \
    }                                                                       \
    void Class::SwDescribe([[maybe_unused]] ::Engine::TypeBuilder<Class>& type)

/// Defines the reflection of a record in its source file, like SW_REFLECT; only fields.
#define SW_REFLECT_RECORD(Class)                                              \
    const ::Engine::TypeInfo& Class::StaticType() {                           \
        static const ::Engine::TypeInfo info =                                \
            ::Engine::Detail::BuildRecord<Class>(#Class, &Class::SwDescribe); \
        return info;                                                          \
    }                                                                         \
    void Class::SwDescribe([[maybe_unused]] ::Engine::TypeBuilder<Class>& type)
