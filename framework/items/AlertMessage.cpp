#include "framework/items/AlertMessage.h"

#include <algorithm>

#include "platform/ui/Gui.h"

using namespace Engine;

namespace Gaitwork {

SW_REFLECT(AlertMessage) {
    type.Field("alertTime", &AlertMessage::alertTime);
    type.Field("breakTime", &AlertMessage::breakTime);
}

void AlertMessage::AddAlert(const std::string& message) {
    messages.push_back(message);
}

const std::string* AlertMessage::Showing() const {
    return showMessage && !messages.empty() ? &messages.front() : nullptr;
}

void AlertMessage::OnStart() {
    // Messages queued before the start stay: they were meant to be shown.
    fontStyle = TextStyle{};
    fontStyle.fontSize = FontSize;
    fontStyle.alignment = TextAlignment::TopCenter;
    // Light text on a dark rim reads over a bright sky and over dark ground alike.
    fontStyle.color = Color(1.0f, 0.96f, 0.82f, 1.0f);
    fontStyle.wordWrap = true;
}

void AlertMessage::OnFrame() {
    if (!messages.empty() && !processingBuffer) display = StartSequence(ShowMessage());
}

void AlertMessage::OnDisable() {
    // Switching the object off ends the sequence where it stood; without this the queue
    // would count it as running for good.
    if (processingBuffer) StopSequence(display);
    showMessage = false;
    processingBuffer = false;
}

Sequence AlertMessage::ShowMessage() {
    showMessage = true;
    processingBuffer = true;
    co_await Wait(alertTime);
    showMessage = false;
    if (!messages.empty()) messages.pop_front();
    co_await Wait(breakTime);
    processingBuffer = false;
}

void AlertMessage::OnGui() {
    const std::string* text = Showing();
    if (!text || !Gui::Shown()) return;
    const int w = Gui::ScreenWidth(), h = Gui::ScreenHeight();
    const float scale = std::max(1.0f, static_cast<float>(h) / ReferenceHeight);
    const float boxW = BoxWidth * scale, boxH = BoxHeight * scale;
    const PixelRect box{static_cast<float>(w / 2) - boxW / 2,
                        static_cast<float>(h / 2) - BoxRise * scale, boxW, boxH};
    TextStyle style = fontStyle;
    style.fontSize = static_cast<int>(static_cast<float>(fontStyle.fontSize) * scale);
    TextStyle rim = style;
    rim.color = Color(0.04f, 0.05f, 0.07f, 0.9f);
    const float d = std::max(1.0f, 1.5f * scale);
    for (const Vec2 o : {Vec2(-d, 0), Vec2(d, 0), Vec2(0, -d), Vec2(0, d)})
        Gui::Label({box.x + o.x, box.y + o.y, box.w, box.h}, *text, rim);
    Gui::Label(box, *text, style);
}

}  // namespace Gaitwork
