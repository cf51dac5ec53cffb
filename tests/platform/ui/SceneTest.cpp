// The UI components as scene files describe them: fields by name, enumerations, component and
// asset references, and a click bound by name with an argument.
#include <gtest/gtest.h>

#include "platform/assets/SceneFile.h"
#include "platform/core/AssetRegistry.h"
#include "platform/ui/TouchJoystick.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiTypes.h"
#include "tests/platform/ui/UiFixture.h"

using namespace Engine;

namespace {

// Builds a small interface from scene JSON and taps it once to show that the pieces were wired
// together. The component types and the asset root are set up first, then the text is parsed,
// built into the fixture's world and run for one frame. The tap travels from the injected touch
// through the button to an operation on another object, which stores the converted argument.
class LevelPicker : public Behaviour {
    SW_COMPONENT(LevelPicker, Behaviour)
public:
    // Starts outside the tested value, so a 3 can come only from the click.
    int level = -1;
    void Button(int value) { level = value; }
};
SW_REFLECT(LevelPicker) {
    // The string is what a scene's onClick names; binding goes by this name.
    type.Op("Button", &LevelPicker::Button);
}

// With zero anchors and pivot, Level3 covers x 100 to 400 and y 100 to 220 on a 1920x1080 screen.
// The scene uses both kinds of reference: onClickObject points to an object id, while knob gives a
// path and a component type, and its target appears later in the text than the reference.
const char* kScene = R"({"objects": [
  {"id": "list", "name": "LevelSelection", "components": [{"type": "LevelPicker"}]},
  {"id": "canvas", "name": "Canvas", "components": [
     {"type": "UiCanvas", "fields": {"referenceSize": [1920, 1080], "heightWeight": 1}}]},
  {"name": "Level3", "parent": "canvas", "components": [
     {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                   "offset": [100, 100], "size": [300, 120]}},
     {"type": "UiImage", "fields": {"sprite": "ui/button.png"}},
     {"type": "UiButton", "fields": {"onClickObject": {"ref": "list"}, "onClick": "Button",
                                     "onClickArg": "3"}}],
   "children": [
     {"name": "Caption", "components": [
        {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}},
        {"type": "UiText", "fields": {"text": "Level 4", "alignment": "MiddleCenter",
                                      "fontSize": 40, "color": [1, 1, 1, 1]}}]}]},
  {"name": "Stick", "parent": "canvas", "components": [
     {"type": "UiRect", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                                   "offset": [60, -60], "size": [300, 300]}},
     {"type": "TouchJoystick", "fields": {"knob": {"path": "Canvas/Stick/Knob", "component": "UiRect"}}}],
   "children": [{"name": "Knob", "components": [{"type": "UiRect"}]}]}
]})";

class UiSceneTest : public Testing::UiTest {};

TEST_F(UiSceneTest, ASceneFileBuildsAWorkingInterface) {
    RegisterUiTypes();
    TypeRegistry::Register<LevelPicker>();
    AssetRegistry::SetRoot(Testing::SourceDir() + "/assets");
    std::vector<std::string> errors;
    auto file = SceneFile::Parse(kScene, "Ui.json", {}, errors);
    // Stops here on failure because file is dereferenced next; the check on errors avoids indexing
    // an empty list.
    ASSERT_TRUE(file) << (errors.empty() ? "" : errors[0]);
    file->Build(*world, false);
    Frame();
    Object* button = world->Find("Level3");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->GetComponent<UiImage>()->sprite->Sliced());
    EXPECT_EQ(button->GetComponentInChildren<UiText>()->alignment, TextAlignment::MiddleCenter);
    EXPECT_TRUE(world->Find("Stick")->GetComponent<TouchJoystick>()->knob);

    // Inside Level3's rectangle. Down and up are both queued before one frame, which must still
    // count as a click.
    Touch(1, PointerPhase::Down, {200, 150});
    Touch(1, PointerPhase::Up, {200, 150});
    Frame();
    // The argument was the string "3" in the scene and arrives as an int.
    EXPECT_EQ(world->Find("LevelSelection")->GetComponent<LevelPicker>()->level, 3);
    EXPECT_EQ(log.ErrorCount(), 0u);
}

}  // namespace
