// Test components that write every engine notice they receive into a shared journal.
#pragma once

#include <string>
#include <vector>

#include "platform/core/World.h"

namespace Testing {

/// The journal of notices, as "name:Notice" lines.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

class Recorder : public Engine::Behaviour {
    SW_COMPONENT(Recorder, Engine::Behaviour)
public:
    std::string label = "r";
    int frames = 0;
    int physicsSteps = 0;
    int lateSteps = 0;

    void OnCreate() override { Note("Create"); }
    void OnEnable() override { Note("Enable"); }
    void OnDisable() override { Note("Disable"); }
    void OnStart() override { Note("Start"); }
    void OnFrame() override {
        ++frames;
        if (logFrames) Note("Frame");
    }
    void OnPhysicsStep() override {
        ++physicsSteps;
        if (logFrames) Note("Physics");
    }
    void OnLateFrame() override {
        ++lateSteps;
        if (logFrames) Note("Late");
    }
    void OnDestroy() override { Note("Destroy"); }

    bool logFrames = false;

private:
    void Note(const char* what) { Journal().push_back(label + ":" + what); }
};

}  // namespace Testing
