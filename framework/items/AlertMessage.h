// A queue of short messages shown one at a time above the middle of the screen: each stays
// `alertTime` seconds, then the screen stays blank for `breakTime` seconds before the next.
// Pickups feed it through the HUD manager (a full inventory, an item taken).
#pragma once

#include <deque>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/TextStyle.h"

namespace Gaitwork {

class AlertMessage : public Engine::Behaviour {
    SW_COMPONENT(AlertMessage, Engine::Behaviour)
public:
    float alertTime = 3.0f;  // s of game time a message stays on screen
    float breakTime = 1.0f;  // s of game time of blank screen after each message

    // ---- fixed tuning ----
    /// The label's box, in pixels of a 720-pixel-high screen: it is centred across and its top
    /// lies BoxRise above the middle. Taller screens scale box and font with their height, so
    /// the text keeps its size against the screen on a phone's many pixels.
    static constexpr int BoxWidth = 400;
    static constexpr int BoxHeight = 100;
    static constexpr int BoxRise = 200;
    static constexpr int FontSize = 22;  // px at the reference height
    static constexpr float ReferenceHeight = 720.0f;

    /// Queues a message behind those waiting. Messages queued before the queue starts wait
    /// for it and are shown like the others.
    void AddAlert(const std::string& message);

    /// The message on screen now, or null between messages.
    const std::string* Showing() const;
    /// Messages waiting, the one on screen included.
    size_t Count() const { return messages.size(); }

    void OnStart() override;
    void OnFrame() override;
    /// A display cut short by switching the queue off ends here, so the queue runs again when
    /// it is switched on: the message that was showing is shown again from its start.
    void OnDisable() override;
    void OnGui() override;

private:
    Engine::Sequence ShowMessage();

    std::deque<std::string> messages;  // oldest first
    bool showMessage = false;          // the oldest message is on screen
    bool processingBuffer = false;     // a display sequence is running
    Engine::SequenceId display = 0;
    Engine::TextStyle fontStyle;
};

}  // namespace Gaitwork
