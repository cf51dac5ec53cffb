/*
 * Describes small component classes to the reflection system, then reaches their fields,
 * enumeration and operations purely by name and checks the effect on the real object. The
 * SW_REFLECT bodies fill in the names. The tests look them up through TypeRegistry or StaticType,
 * or call them at once through InvokeOp and after a delay through Invoke. Gearbox keeps the last
 * value of each argument type and Latch keeps a list of calls, so a call leaves a trace to
 * compare. Delayed calls and the later steps of a sequence take effect only once the test advances
 * frames.
 */
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

// The values count on from the first one: Reverse is -1, so Neutral is 0, First is 1 and Second is
// 2. The enumeration test depends on these numbers.
SW_ENUM(Gear, Reverse = -1, Neutral, First, Second)

class Gearbox : public Behaviour {
    SW_COMPONENT(Gearbox, Behaviour)
public:
    Gear gear = Gear::Neutral;
    float ratio = 1.5f;
    std::string label;
    std::vector<int> teeth;
    int lastInt = 0;
    float lastFloat = 0;
    bool lastBool = false;
    std::string lastString;
    Object* lastObject = nullptr;

    void SetInt(int v) { lastInt = v; }
    void SetFloat(float v) { lastFloat = v; }
    void SetBool(bool v) { lastBool = v; }
    void SetString(std::string v) { lastString = std::move(v); }
    void SetObject(Object* o) { lastObject = o; }
};
// Only the names given here can be looked up. The last* members are not listed, so the tests read
// them directly.
SW_REFLECT(Gearbox) {
    type.Field("gear", &Gearbox::gear);
    type.Field("ratio", &Gearbox::ratio);
    type.Field("label", &Gearbox::label);
    type.Field("teeth", &Gearbox::teeth);
    type.Op("SetInt", &Gearbox::SetInt);
    type.Op("SetFloat", &Gearbox::SetFloat);
    type.Op("SetBool", &Gearbox::SetBool);
    type.Op("SetString", &Gearbox::SetString);
    type.Op("SetObject", &Gearbox::SetObject);
}

class Reflection : public Testing::EngineTest {};

TEST_F(Reflection, FieldsAreReachableByName) {
    TypeRegistry::Register<Gearbox>();
    const TypeInfo* t = TypeRegistry::Find("Gearbox");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->IsA(Behaviour::StaticType()));
    // The type is picked at run time, so the result has to be cast down. The cast is valid because
    // t was found under the name this class registered.
    auto* g = static_cast<Gearbox*>(Make("g")->AddComponent(*t));

    const FieldInfo* ratio = t->FindField("ratio");
    ASSERT_NE(ratio, nullptr);
    // Address gives an untyped pointer, so the kind has to be known before the cast to float* that
    // follows.
    EXPECT_EQ(ratio->type.kind, FieldKind::Float);
    *static_cast<float*>(ratio->Address(g)) = 3.0f;
    EXPECT_EQ(g->ratio, 3.0f);

    const FieldInfo* teeth = t->FindField("teeth");
    // An assertion, not an expectation, because the steps below go through teeth->list, which only
    // makes sense for a list field.
    ASSERT_EQ(teeth->type.kind, FieldKind::List);
    EXPECT_EQ(teeth->element.kind, FieldKind::Int);
    void* list = teeth->Address(g);
    // Growing the empty vector to 3 fills it with zeros, and writing 12 at index 2 gives {0, 0,
    // 12}. The element address is taken after the resize, since growing a vector can move its
    // elements.
    teeth->list->resize(list, 3);
    *static_cast<int*>(teeth->list->at(list, 2)) = 12;
    EXPECT_EQ(g->teeth, (std::vector<int>{0, 0, 12}));
    EXPECT_EQ(t->FindField("nothing"), nullptr);
}

TEST_F(Reflection, EnumerationsKnowTheirNamesAndValues) {
    const EnumInfo& e = EnumInfoOf<Gear>();
    // 99 belongs to no enumerator, so a Parse that returned true without writing v would be
    // noticed.
    int v = 99;
    EXPECT_TRUE(e.Parse("Reverse", v));
    EXPECT_EQ(v, -1);
    EXPECT_TRUE(e.Parse("Second", v));
    EXPECT_EQ(v, 2);
    EXPECT_FALSE(e.Parse("Third", v));
    EXPECT_TRUE(e.Has(0));
    EXPECT_FALSE(e.Has(3));
    EXPECT_EQ(e.Name(1), "First");
    // Compares addresses: the field has to refer to the same EnumInfo object, not to an equal
    // copy.
    EXPECT_EQ(Gearbox::StaticType().FindField("gear")->type.enumInfo, &e);
}

TEST_F(Reflection, OperationsByNameConvertTheirArgument) {
    auto* g = Make("g")->AddComponent<Gearbox>();
    Object* other = Make("other");
    struct Case {
        const char* op;
        OpArg arg;
    };
    // SetFloat and SetBool are deliberately handed an int: 2 has to arrive as 2.0f and 1 as true.
    const Case cases[] = {{"SetInt", OpArg::Int(3)},
                          {"SetFloat", OpArg::Int(2)},
                          {"SetBool", OpArg::Int(1)},
                          {"SetString", OpArg::String("hi")},
                          {"SetObject", OpArg::ObjectArg(other)}};
    for (const Case& c : cases) EXPECT_TRUE(InvokeOp(g, c.op, c.arg)) << c.op;
    EXPECT_EQ(g->lastInt, 3);
    EXPECT_EQ(g->lastFloat, 2.0f);
    EXPECT_TRUE(g->lastBool);
    EXPECT_EQ(g->lastString, "hi");
    EXPECT_EQ(g->lastObject, other);
    EXPECT_EQ(log.ErrorCount(), 0u);
}

TEST_F(Reflection, BadCallsAreLoggedNotFatal) {
    auto* g = Make("g")->AddComponent<Gearbox>();
    EXPECT_FALSE(InvokeOp(g, "Explode"));
    // Conversion has limits: an int may become a float or a bool, but a string is not turned into
    // an int.
    EXPECT_FALSE(InvokeOp(g, "SetInt", OpArg::String("x")));
    EXPECT_TRUE(log.ContainsError("[Gearbox] has no operation \"Explode\""));
    EXPECT_TRUE(log.ContainsError("takes int, not string"));
    // A delayed call has no argument to give: an operation that needs one is refused.
    g->Invoke("SetInt", 0.0f);
    // Set after the delayed call was requested. lastInt starts at 0, so without this a call made
    // with a default argument of 0 would go unseen.
    g->lastInt = 5;
    Frames(2);
    EXPECT_EQ(g->lastInt, 5);
    EXPECT_TRUE(log.ContainsError("\"SetInt\" takes int and cannot be invoked by name"));
}

}  // namespace

// A second class whose reflected name is already taken.
namespace elsewhere {
class Gearbox : public Engine::Behaviour {
    SW_COMPONENT(Gearbox, Engine::Behaviour)
};
SW_REFLECT(Gearbox) {}
}  // namespace elsewhere

namespace {

TEST_F(Reflection, TwoClassesUnderOneNameAreAnError) {
    EXPECT_TRUE(TypeRegistry::Register<Gearbox>());
    EXPECT_TRUE(TypeRegistry::Register<Gearbox>());  // the same class again is harmless
    EXPECT_FALSE(TypeRegistry::Register<elsewhere::Gearbox>());
    EXPECT_TRUE(log.ContainsError("two component types are registered under the name"));
    // The first registration stays in force; the refused class must not replace it.
    EXPECT_EQ(TypeRegistry::Find("Gearbox"), &Gearbox::StaticType());
}

// Operations bound by name (buttons, delayed calls, animation events) need not be public.
class Latch : public Behaviour {
    SW_COMPONENT(Latch, Behaviour)
public:
    std::vector<std::string> calls;

private:
    void Close() { calls.push_back("Close"); }
    void Knock(int times) { calls.push_back("Knock " + std::to_string(times)); }
    // One call leaves two entries at different times: the first during the call, the second after
    // a later frame resumes it.
    Sequence Swing() {
        calls.push_back("Swing begins");
        co_await NextFrame();
        calls.push_back("Swing ends");
    }
    float stiffness = 1.0f;
};
// Taking the address of the private members compiles here, so this body has the access of the
// class itself.
SW_REFLECT(Latch) {
    type.Field("stiffness", &Latch::stiffness);
    type.Op("Close", &Latch::Close);
    type.Op("Knock", &Latch::Knock);
    type.Op("Swing", &Latch::Swing);
}

TEST_F(Reflection, PrivateOperationsAreCalledByName) {
    auto* latch = Make("door")->AddComponent<Latch>();
    EXPECT_TRUE(InvokeOp(latch, "Knock", OpArg::Int(2)));
    EXPECT_TRUE(InvokeOp(latch, "Swing"));
    // Even with a delay of zero, Close does not run inside this call, as the next check shows.
    latch->Invoke("Close", 0.0f);
    EXPECT_EQ(latch->calls, (std::vector<std::string>{"Knock 2", "Swing begins"}));
    Frames(2);
    // Order matters here: the second half of Swing comes before the delayed Close.
    EXPECT_EQ(latch->calls,
              (std::vector<std::string>{"Knock 2", "Swing begins", "Swing ends", "Close"}));
    EXPECT_NE(Latch::StaticType().FindField("stiffness"), nullptr);
    EXPECT_EQ(log.ErrorCount(), 0u);
}

class Ticker : public Behaviour {
    SW_COMPONENT(Ticker, Behaviour)
public:
    // The empty bodies are enough: the step mask depends on which hooks are overridden, not on
    // what they do.
    void OnFrame() override {}
    void OnTriggerExit(Collider&) override {}
};
SW_REFLECT(Ticker) {}

TEST_F(Reflection, OnlyOverriddenHooksAreScheduled) {
    EXPECT_EQ(Gearbox::StaticType().steps, 0u);
    EXPECT_EQ(Ticker::StaticType().steps, Step::Frame | Step::Trigger);
}

}  // namespace
