// Frame cost of the user interface: layout, pointer dispatch and drawing of a full screen of
// labelled buttons, and laying out and drawing one label.
#include <benchmark/benchmark.h>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/ui/TextRenderer.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiText.h"

using namespace Engine;

namespace {

// Counts quads and keeps no state, so that only the UI's own work is measured.
class CountingOverlay final : public Overlay2D {
public:
    // Ids count up from 1, so each texture gets an id of its own and 0 is not handed out.
    TextureId CreateTexture(int, int, const uint8_t*) override { return {++next}; }
    void UpdateTexture(TextureId, int, int, const uint8_t*) override {}
    void DestroyTexture(TextureId) override {}
    void DrawQuad(const PixelRect&, const Color&, TextureId, const Vec4&) override { ++quads; }
    void SetClip(const PixelRect&) override {}
    Vec2 ScreenSize() const override { return {1920, 1080}; }
    uint32_t next = 0;
    size_t quads = 0;
};

void BM_ButtonScreen(benchmark::State& state) {
    LogCapture quiet;
    // Declared before the world, so it outlives the UiSystem that is given its address.
    CountingOverlay overlay;
    World world(1);
    auto* input = world.AddSubsystem(std::make_unique<InputService>());
    world.AddSubsystem(std::make_unique<UiSystem>(input, &overlay));
    Object* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<UiCanvas>();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        Object* b = world.CreateObject("Button", canvas);
        // Twenty columns 95 px apart and rows 50 px apart, the row coming from integer division:
        // button 47 is in column 7 of row 2, so its offset is (675, 110). The last column ends at
        // 1905 px and the tenth row at 505 px, so 200 buttons still fit the reported screen.
        b->AddComponent<UiRect>()->Set({0, 0}, {0, 0}, {0, 0},
                                       {10.0f + (i % 20) * 95, 10.0f + (i / 20) * 50}, {90, 45});
        b->AddComponent<UiImage>();
        b->AddComponent<UiButton>();
        Object* label = world.CreateObject("Label", b);
        label->AddComponent<UiRect>()->Stretch();
        auto* t = label->AddComponent<UiText>();
        t->text = "Level " + std::to_string(i);
        t->fontSize = 20;
        t->alignment = TextAlignment::MiddleCenter;
    }
    int frame = 0;
    for (auto _ : state) {
        // A finger taps a different button every frame.
        const Vec2 at(50.0f + (frame % 20) * 95, 30.0f + ((frame / 20) % 10) * 50);
        // Even frames press and odd frames release with the same finger id, so each press is
        // released before the next one begins. The point walks through 20 columns and 10 rows and
        // repeats after 200 frames.
        input->InjectTouch(1, (frame & 1) ? PointerPhase::Up : PointerPhase::Down, at);
        world.Step(1.0f / 60.0f);
        ++frame;
    }
    // Averages over the frames this run stepped; the lower bound of 1 keeps the division valid if
    // the loop body never ran.
    state.counters["quads/frame"] =
        benchmark::Counter(static_cast<double>(overlay.quads) / std::max(1, frame));
}
BENCHMARK(BM_ButtonScreen)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_Label(benchmark::State& state) {
    CountingOverlay overlay;
    TextRenderer text(&overlay);
    std::string error;
    // Loaded ahead of the timed loop, so reading the file is not measured. Without the font the
    // benchmark is reported as skipped with the loader's message.
    auto font = Font::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", error);
    if (!font) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string line =
        "16.7 ms (60 fps) - the quick brown excavator digs over the lazy truck";
    for (auto _ : state)
        benchmark::DoNotOptimize(text.Draw(font, {0, 0, 400, 200}, line, 22,
                                           TextAlignment::TopCenter, {1, 1, 1, 1}, true));
}
BENCHMARK(BM_Label)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
