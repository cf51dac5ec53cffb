// The tour: one run through the character test ground "ProvingGround" by the player's own
// inputs only (`--bot tour`, keys and mouse; `--input touch`, the man's touch panel). It plays
// the scene's man (the one with the player controller), seen through his camera rig, brings
// the man's touch panel and the places only the tour needs ("Proving/TourPanel",
// "Proving/Tour", made by tools/content/tour.py) into the scene,
// and plays the legs of TourLegs in order. It prints one line per leg with the game time, and ends
// the run with 0 when every leg passed, or with 1 naming the leg that did not pass, and why, when
// it fails or runs out of time.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bots/TourInput.h"
#include "framework/core/HumanoidCore.h"
#include "platform/core/BotRegistry.h"
#include "platform/core/Ref.h"
#include "platform/core/Subsystem.h"
#include "platform/math/Math.h"

namespace Engine {
class Camera;
class Object;
}  // namespace Engine

namespace Gaitwork::Camera {
class CameraCore;
}

class TourBot final : public Engine::Subsystem {
public:
    explicit TourBot(const Engine::BotPlay& play);

    void FrameBegin(Engine::World& world) override;
    void SceneLoaded(Engine::World& world) override;

    /// Called instead of ending the run once every leg passed (a bot that tours as part of a
    /// longer run); the bot then does nothing more.
    void OnFinished(std::function<void(Engine::World&)> finished) {
        finished_ = std::move(finished);
    }

    /// The templates the tour brings into the scene (its places, the man's touch panel), and
    /// the scene it tours.
    static constexpr const char* kTemplate = "Proving/Tour";
    static constexpr const char* kPanelTemplate = "Proving/TourPanel";
    static constexpr const char* kScene = "ProvingGround";

    // ---- for the legs -------------------------------------------------------------------------
    Engine::World& GetWorld() const { return *world_; }
    Gaitwork::Player::HumanoidCore& Core() const { return *core_.Get(); }
    /// Where the man stands (his model's origin).
    Engine::Vec3 At() const;
    /// His horizontal speed, m/s.
    float Speed() const;
    TourInput& Input() { return input_; }
    /// Walks (or runs) the man toward `target` on the ground, turning the view along; true,
    /// and the stick let go, once he is within `reach` metres of it.
    bool GoTo(const Engine::Vec3& target, bool run = false, float reach = 0.5f);
    /// Turns the view toward this horizontal direction; true once it looks within 10°.
    bool Face(const Engine::Vec3& direction);
    /// The leg's phase: 0 when it starts; Next moves on and restarts PhaseTime.
    int Phase() const { return phase_; }
    void Next();
    /// Goes to this phase (back to an earlier one for a repeat); restarts PhaseTime.
    void GoPhase(int phase);
    double PhaseTime() const;
    double LegTime() const;
    /// A value the leg keeps across its frames (a peak, a start), 0 when it starts.
    float& Kept(int index) { return kept_[index]; }
    /// Points the leg keeps across its frames (where things stood when it began), empty when it
    /// starts.
    std::vector<Engine::Vec3>& Marks() { return marks_; }
    /// The tour's own places in the scene (the root of "Proving/Tour"), the man's camera rig
    /// and the camera he is seen through.
    Engine::Object* Area() const;
    Gaitwork::Camera::CameraCore* Rig() const;
    Engine::Camera* View() const;
    /// What the leg's line says after "passed" or "failed".
    void Note(std::string note) { note_ = std::move(note); }
    std::string& NoteText() { return note_; }

private:
    void Start(Engine::World& world);
    void EndLeg(Engine::World& world, bool passed, const std::string& why);

    TourInput input_;
    Engine::World* world_ = nullptr;
    Engine::Ref<Gaitwork::Player::HumanoidCore> core_;
    Engine::Ref<Engine::Object> model_;
    Engine::Ref<Engine::Object> yaw_;  // the camera rig's yaw pivot
    Engine::Ref<Engine::Object> area_;
    Engine::Ref<Gaitwork::Camera::CameraCore> rig_;
    Engine::Ref<Engine::Camera> camera_;
    bool started_ = false;
    bool done_ = false;
    size_t leg_ = 0;
    int phase_ = 0;
    double legSince_ = 0.0;
    double phaseSince_ = 0.0;
    double startedAt_ = 0.0;
    double firstFrame_ = -1.0;  // the game time of the bot's first frame
    float kept_[4] = {};
    std::vector<Engine::Vec3> marks_;
    std::string note_;
    std::function<void(Engine::World&)> finished_;
};
