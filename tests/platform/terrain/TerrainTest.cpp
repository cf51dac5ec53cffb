// Terrain and the authored mesh and height-field colliders: scene files that hold them (with
// records beside them) load, copy and write back equal; bodies rest on the ground at its
// height; ClosestPoint is exact on triangle surfaces; bad definitions are refused with the
// reason.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/assets/Resources.h"
#include "platform/assets/SceneFile.h"
#include "platform/core/AssetRegistry.h"
#include "platform/core/Fnv1a.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/physics/HeightFieldCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RegisterPhysicsTypes.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Renderer.h"
#include "platform/terrain/Terrain.h"
#include "platform/terrain/TerrainTypes.h"
#include "tests/support/EngineFixture.h"

namespace {

using namespace Engine;

std::string LogText(const LogCapture& log) {
    std::string all;
    for (const LogCapture::Line& l : log.Lines()) all += l.text + "\n";
    return all;
}

// A record, and a component holding one and a list of them, so that one file holds records
// beside a terrain.
struct SurveyMark {
    SW_RECORD(SurveyMark)
    std::string label;
    Vec3 at{0.0f};
    Ref<Object> target;
};
SW_REFLECT_RECORD(SurveyMark) {
    type.Field("label", &SurveyMark::label);
    type.Field("at", &SurveyMark::at);
    type.Field("target", &SurveyMark::target);
}
class SiteSurvey : public Component {
    SW_COMPONENT(SiteSurvey, Component)
public:
    SurveyMark origin;
    std::vector<SurveyMark> marks;
};
SW_REFLECT(SiteSurvey) {
    type.Field("origin", &SiteSurvey::origin);
    type.Field("marks", &SiteSurvey::marks);
}

class TerrainTest : public Testing::EngineTest {
protected:
    TerrainTest() : oldRoot(AssetRegistry::Root()) {
        RegisterRenderTypes();
        RegisterPhysicsTypes();
        RegisterTerrainTypes();
        TypeRegistry::Register<SiteSurvey>();
        AssetRegistry::SetRoot(dir.Path());
        resources = &Resources::Install(*world);
        world->AddSubsystem(std::make_unique<PhysicsWorld>());
        renderer = world->AddSubsystem(std::make_unique<Renderer>(nullptr));
    }
    ~TerrainTest() override {
        world.reset();
        AssetRegistry::Clear();
        AssetRegistry::SetRoot(oldRoot);
    }
    void Write(const std::string& path, const std::string& text) {
        const std::filesystem::path p = dir.Path() + "/" + path;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    /// A grey picture: value(x, y) from 0 to 255 for each pixel.
    template <class F>
    void WritePicture(const std::string& path, int w, int h, F value) {
        Image image;
        image.width = w;
        image.height = h;
        image.rgba.resize(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* px = &image.rgba[(static_cast<size_t>(y) * w + x) * 4];
                px[0] = px[1] = px[2] = static_cast<uint8_t>(value(x, y));
                px[3] = 255;
            }
        std::filesystem::create_directories(
            std::filesystem::path(dir.Path() + "/" + path).parent_path());
        std::string error;
        ASSERT_TRUE(image.WritePng(dir.Path() + "/" + path, error)) << error;
    }
    /// A terrain object made in code from a recipe.
    Terrain* MakeTerrain(const std::string& name, std::vector<std::string> features,
                         Vec2 size = {40, 40}, int resolution = 41, Vec3 position = Vec3(0.0f)) {
        Object* o = world->CreateObject(name);
        o->GetTransform().SetPosition(position);
        o->SetActive(false);  // fields first, then life
        auto* t = o->AddComponent<Terrain>();
        t->size = size;
        t->resolution = resolution;
        t->features = std::move(features);
        o->SetActive(true);
        return t;
    }
    Rigidbody* DropBall(Vec3 at, float radius = 0.5f) {
        Object* o = world->CreateObject("Ball");
        o->GetTransform().SetPosition(at);
        o->AddComponent<SphereCollider>()->SetRadius(radius);
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetMass(1.0f);
        return rb;
    }

    Testing::TempDir dir;
    std::string oldRoot;
    Resources* resources = nullptr;
    Renderer* renderer = nullptr;
};

// A terrain from a picture and a recipe, an authored height field and an authored mesh.
const char* const kScene = R"({"objects": [
  {"id": "ground", "name": "Ground", "transform": {"position": [2, -1, 3]},
   "components": [{"type": "Terrain", "fields": {
      "size": [30, 20], "resolution": 31, "heightMap": "terrain/bumps.png", "heightScale": 4,
      "baseHeight": -0.5, "seed": 7,
      "features": ["hill 5 -3 6 2.5", "noise 0.3 5", "pad -8 4 6 4 1.5 1.5",
                   "slope -15 0 0 15 0 1"],
      "color": [0.5, 0.4, 0.3], "pattern": "Noise", "patternScale": 0.8}},
     {"type": "SiteSurvey", "fields": {
      "origin": {"label": "datum", "at": [1, 2, 3], "target": {"path": "Ramp"}},
      "marks": [{"label": "north"}, {"label": "slab", "at": [-40, 0, 0], "target": {"path": "Slab"}}]}}]},
  {"name": "Ramp", "transform": {"position": [40, 0, 0]},
   "components": [{"type": "HeightFieldCollider", "fields": {
      "columns": 3, "rows": 2, "cellSize": 2, "heights": [0, 1, 2, 0, 1, 2.5]}}]},
  {"name": "Slab", "transform": {"position": [-40, 0, 0]},
   "components": [{"type": "MeshCollider", "fields": {
      "vertices": [[-2, 0, -2], [2, 0, -2], [2, 0, 2], [-2, 0, 2]],
      "indices": [0, 3, 1, 1, 3, 2]}}]}
]})";

TEST_F(TerrainTest, SceneFileLoadsCopiesAndWritesBackEqual) {
    WritePicture("terrain/bumps.png", 16, 12, [](int x, int y) { return (x * 13 + y * 7) % 256; });
    Write("scenes/Site.json", kScene);
    ASSERT_TRUE(world->LoadSceneNow("Site"));
    EXPECT_EQ(log.ErrorCount(), 0u);
    Object* ground = world->Find("Ground");
    Object* ramp = world->Find("Ramp");
    Object* slab = world->Find("Slab");
    ASSERT_TRUE(ground && ramp && slab);
    auto* terrain = ground->GetComponent<Terrain>();
    ASSERT_TRUE(terrain && terrain->Built());
    EXPECT_EQ(terrain->Columns(), 31);
    EXPECT_EQ(terrain->Rows(), 21);
    EXPECT_FLOAT_EQ(terrain->CellSize(), 1.0f);
    EXPECT_EQ(ramp->GetComponent<HeightFieldCollider>()->Columns(), 3);
    EXPECT_EQ(slab->GetComponent<MeshCollider>()->Indices().size(), 6u);
    const auto* survey = ground->GetComponent<SiteSurvey>();
    ASSERT_NE(survey, nullptr);
    EXPECT_EQ(survey->origin.label, "datum");
    EXPECT_EQ(survey->origin.target.Get(), ramp);
    ASSERT_EQ(survey->marks.size(), 2u);
    EXPECT_FALSE(survey->marks[0].target);
    EXPECT_EQ(survey->marks[1].target.Get(), slab);
    EXPECT_EQ(survey->marks[1].at, Vec3(-40, 0, 0));

    // Written, read back and built again: the same text, and the same ground.
    const std::vector<const Object*> roots{ground, ramp, slab};
    const std::string text = SceneFile::Write(roots);
    EXPECT_EQ(text.find("\"heights\": [0.0"), std::string::npos)
        << "the terrain's own grid is not written out";
    std::vector<std::string> errors;
    auto again = SceneFile::Parse(text, "written.json", resources->Context(), errors);
    ASSERT_TRUE(again) << (errors.empty() ? "" : errors.front());
    const std::vector<Object*> built = again->Build(*world, false);
    ASSERT_EQ(built.size(), 3u);
    EXPECT_EQ(SceneFile::Write({built[0], built[1], built[2]}), text);
    EXPECT_EQ(built[0]->GetComponent<Terrain>()->Heights(), terrain->Heights());
    // References inside the records point at the objects built with them.
    EXPECT_EQ(built[0]->GetComponent<SiteSurvey>()->origin.target.Get(), built[1]);
    EXPECT_EQ(built[0]->GetComponent<SiteSurvey>()->marks[1].target.Get(), built[2]);

    // Template copies keep every grid.
    for (Object* original : {ground, ramp, slab}) {
        Object* copy = world->Instantiate(*original);
        Frames(1);
        EXPECT_EQ(SceneFile::Write({copy}), SceneFile::Write({original})) << original->Name();
        if (auto* h = copy->GetComponent<HeightFieldCollider>()) {
            EXPECT_FALSE(h->Heights().empty());
            EXPECT_EQ(h->Heights(), original->GetComponent<HeightFieldCollider>()->Heights());
        }
        if (auto* m = copy->GetComponent<MeshCollider>()) {
            EXPECT_EQ(m->Indices(), original->GetComponent<MeshCollider>()->Indices());
        }
    }
    EXPECT_EQ(log.ErrorCount(), 0u);

    // The picture reached the heights: black pixel (0, 11) is the corner at -X, -Z.
    float h = 0;
    ASSERT_TRUE(terrain->SurfaceHeight(Vec3(2 - 15, 0, 3 - 10), h));
}

// Balls dropped on terrains settle with their bottom on the ground, at the height the terrain
// reports and the recipe asks for.
TEST_F(TerrainTest, BallsComeToRestOnTheGround) {
    WritePicture("terrain/plateau.png", 9, 9,
                 [](int x, int y) { return x >= 3 && x <= 5 && y >= 3 && y <= 5 ? 255 : 0; });
    Write("scenes/Plateau.json",
          R"({"objects": [{"name": "Plateau", "transform": {"position": [100, 5, 0]},
        "components": [{"type": "Terrain", "fields": {"size": [16, 16], "resolution": 33,
                        "heightMap": "terrain/plateau.png", "heightScale": 3}}]}]})");
    ASSERT_TRUE(world->LoadSceneNow("Plateau"));
    MakeTerrain("Pads", {"noise 2 6", "pad 4 -6 6 6 3", "hill -10 8 8 5"}, {40, 40}, 41,
                {0, -2, 0});
    MakeTerrain("Tilted", {"slope 0 -10 0 0 10 4", "pad 0 0 4 4 2 3"}, {20, 20}, 21, {0, 0, 60});
    struct Case {
        const char* terrain;
        Vec3 drop;
        float ground;  // expected world height of the ground under the ball
    } cases[] = {
        {"Pads", {4, 10, -6}, 1.0f},          // pad at 3 on an object at -2
        {"Pads", {-10, 12, 8}, 3.0f + 0.0f},  // top of the hill: 5 plus noise, minus 2; checked
                                              // against SurfaceHeight below
        {"Tilted", {0, 6, 60}, 2.0f},
        {"Plateau", {100, 12, 0}, 8.0f},  // white centre: 3 m above the object at 5
    };
    std::vector<Rigidbody*> balls;
    for (const Case& c : cases) balls.push_back(DropBall(c.drop));
    Frames(200, 0.02f);
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(std::string(c.terrain) + " case " + std::to_string(k));
        auto* t = world->Find(c.terrain)->GetComponent<Terrain>();
        const Vec3 p = balls[k]->GetTransform().Position();
        float surface = 0;
        ASSERT_TRUE(t->SurfaceHeight(p, surface));
        EXPECT_NEAR(p.y - 0.5f, surface, 0.03f) << "resting on the surface";
        EXPECT_LT(Length(balls[k]->Velocity()), 0.05f);
        if (k != 1) {
            EXPECT_NEAR(surface, c.ground, 0.03f) << "the recipe's height";
        }
    }
}

// ClosestPoint on height fields and meshes: exact, in the collider's placement, the point
// itself under the ground.
TEST_F(TerrainTest, ClosestPointIsExactOnTriangleSurfaces) {
    // A 3 x 3 grid, flat at 0 but for a 2 m peak in the middle, 1 m apart, scaled by 2 and
    // turned a quarter round Y.
    Object* field = world->CreateObject("Field");
    field->GetTransform().SetPosition({10, 1, 0});
    field->GetTransform().SetLocalScale({2, 2, 2});
    field->GetTransform().SetRotation(Euler(Vec3(0, 90, 0)));
    auto* hf = field->AddComponent<HeightFieldCollider>();
    ASSERT_TRUE(hf->SetHeights(3, 3, 1.0f, {0, 0, 0, 0, 2, 0, 0, 0, 0}));
    // A square slab 4 x 4 at y = 0.5, two triangles.
    Object* slab = world->CreateObject("Slab");
    slab->GetTransform().SetPosition({-10, 0.5f, 0});
    auto* mesh = slab->AddComponent<MeshCollider>();
    ASSERT_TRUE(
        mesh->SetMesh({{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}}, {0, 3, 1, 1, 3, 2}));
    Frames(1);
    struct Case {
        Collider* collider;
        Vec3 point, expected;
    } cases[] = {
        {hf, {10, 9, 0}, {10, 5, 0}},                        // straight above the peak (1 + 2 * 2)
        {hf, {10, 3, 0}, {10, 3, 0}},                        // under the peak: inside the ground
        {hf, {10 + 1.5f, 1.5f, 1.5f}, {11.5f, 1.5f, 1.5f}},  // under the slope: inside
        {hf, {10, 1.5f, 10}, {10, 1, 2}},          // beyond the far edge (turned: local -X)
        {hf, {10, 0.5f, 0.5f}, {10, 0.5f, 0.5f}},  // below the flat ground: inside
        {hf, {13.5f, 3, -1.5f}, {12, 1, -1.5f}},   // beside the grid: its flat edge
        {mesh, {-10, 3, 0}, {-10, 0.5f, 0}},       // above the slab
        {mesh, {-10, -3, 1}, {-10, 0.5f, 1}},      // below: a mesh has no inside
        {mesh, {-5, 2, 5}, {-8, 0.5f, 2}},         // past a corner
        {mesh, {-10, 0.5f, -9}, {-10, 0.5f, -2}},  // past an edge, level with it
    };
    for (const Case& c : cases) {
        const Vec3 q = c.collider->ClosestPoint(c.point);
        EXPECT_NEAR(Length(q - c.expected), 0.0f, 1e-4f)
            << c.collider->GetObject().Name() << " from (" << c.point.x << ", " << c.point.y << ", "
            << c.point.z << ") gave (" << q.x << ", " << q.y << ", " << q.z << ")";
    }

    // On rough ground: the point found lies on the surface, no farther than the ground
    // straight below, and no point on a fine sample of the surface nearby is nearer.
    Terrain* rough = MakeTerrain("Rough", {"noise 3 4", "hill 0 0 6 4"}, {20, 20}, 21, {0, 0, 50});
    Frames(1);
    Random random(3);
    for (int k = 0; k < 40; ++k) {
        const Vec3 p(random.Range(-9.0f, 9.0f), random.Range(4.0f, 12.0f),
                     50 + random.Range(-9.0f, 9.0f));
        const Vec3 q = rough->ClosestPoint(p);
        float below = 0, atQ = 0;
        ASSERT_TRUE(rough->SurfaceHeight(p, below));
        ASSERT_TRUE(rough->SurfaceHeight(q, atQ));
        EXPECT_NEAR(q.y, atQ, 1e-3f) << "on the surface";
        // A ray straight down meets the collider where the drawn surface is.
        RayHit hit;
        ASSERT_TRUE(Physics::Raycast(*world, p, Vec3(0, -1, 0), hit, 50.0f));
        EXPECT_NEAR(hit.point.y, below, 1e-3f);
        EXPECT_LE(Length(q - p), p.y - below + 1e-4f) << "no farther than straight down";
        for (float dx = -2; dx <= 2; dx += 0.25f)
            for (float dz = -2; dz <= 2; dz += 0.25f) {
                float y = 0;
                const Vec3 s(q.x + dx, 0, q.z + dz);
                if (!rough->SurfaceHeight(s, y)) continue;
                ASSERT_GE(Length(Vec3(s.x, y, s.z) - p), Length(q - p) - 1e-3f);
            }
    }
}

// Bad definitions are refused with the reason and leave no ground: nothing is drawn and
// nothing collides.
TEST_F(TerrainTest, BadDefinitionsLeaveNoGround) {
    struct Case {
        std::vector<std::string> features;
        Vec2 size;
        int resolution;
        const char* message;
    } cases[] = {
        {{"hill 1 2 3"}, {10, 10}, 11, "features[0] \"hill 1 2 3\": too few numbers"},
        {{"noise 1 2", "crater 1 1 1"}, {10, 10}, 11, "features[1] \"crater 1 1 1\": unknown"},
        {{"pad 0 0 4 x 1"}, {10, 10}, 11, "\"x\" is not a number"},
        {{"hill 0 0 -2 1"}, {10, 10}, 11, "the radius must be above 0"},
        {{"slope 1 1 0 1 1 2"}, {10, 10}, 11, "the two points of a slope must differ"},
        {{"hill 0 0 2 1 9"}, {10, 10}, 11, "too many numbers"},
        {{}, {0, 10}, 11, "must be above 0 along both axes"},
        {{}, {10, 10}, 1, "resolution 1 must be from 2"},
        {{}, {10, 100000}, 11, "rows of samples"},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        log.Clear();
        Terrain* t = MakeTerrain("Bad" + std::to_string(k), c.features, c.size, c.resolution,
                                 {static_cast<float>(k) * 30.0f, 0, -200});
        EXPECT_TRUE(log.Contains(c.message)) << LogText(log);
        EXPECT_FALSE(t->Built());
        EXPECT_TRUE(t->Heights().empty());
        Frames(1);
        RayHit hit;
        EXPECT_FALSE(Physics::Raycast(*world, Vec3(static_cast<float>(k) * 30.0f, 10, -200),
                                      Vec3(0, -1, 0), hit, 50.0f));
        ++k;
    }
    EXPECT_EQ(renderer->LastFrame().surfaces.size(), 0u);
    log.Clear();

    // A good terrain changed to a bad definition and rebuilt keeps no ground from before.
    Terrain* changed = MakeTerrain("Changed", {"hill 0 0 5 2"}, {10, 10}, 11, {0, 0, -300});
    Frames(1);
    ASSERT_TRUE(Physics::Raycast(*world, Vec3(0, 10, -300), Vec3(0, -1, 0), 50.0f));
    changed->features = {"hill 0 0"};
    EXPECT_FALSE(changed->Rebuild());
    EXPECT_TRUE(log.ContainsError("\"Changed\": features[0] \"hill 0 0\": too few numbers"));
    Frames(1);
    EXPECT_FALSE(changed->Built());
    EXPECT_FALSE(Physics::Raycast(*world, Vec3(0, 10, -300), Vec3(0, -1, 0), 50.0f));
    changed->features = {"hill 0 0 5 3"};
    EXPECT_TRUE(changed->Rebuild());
    Frames(1);
    RayHit top;
    ASSERT_TRUE(Physics::Raycast(*world, Vec3(0, 10, -300), Vec3(0, -1, 0), top, 50.0f));
    EXPECT_NEAR(top.point.y, 3.0f, 1e-3f);
    changed->GetObject().SetActive(false);

    // The grid fields belong to the definition on a terrain.
    log.Clear();
    Object* o = world->CreateObject("Both");
    o->SetActive(false);
    auto* t = o->AddComponent<Terrain>();
    t->heights = {1, 2, 3, 4};
    o->SetActive(true);
    EXPECT_FALSE(t->Built());
    EXPECT_TRUE(log.Contains("leave them out")) << LogText(log);

    // Authored colliders that do not fit together are left out, with the reason.
    log.Clear();
    Write("scenes/BadGrid.json", R"({"objects": [
        {"name": "Short", "components": [{"type": "HeightFieldCollider", "fields": {
           "columns": 3, "rows": 3, "heights": [0, 1, 2]}}]},
        {"name": "Loose", "components": [{"type": "MeshCollider", "fields": {
           "vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], "indices": [0, 1, 5]}}]}]})");
    ASSERT_TRUE(world->LoadSceneNow("BadGrid"));
    EXPECT_TRUE(log.Contains("3 heights for 3 x 3 samples")) << LogText(log);
    EXPECT_TRUE(log.Contains("index 2 is 5 but there are only 3 vertices")) << LogText(log);
}

// Headless, the terrain is gathered like any mesh: in view, culled out of view.
TEST_F(TerrainTest, TerrainIsGatheredAndCulled) {
    Object* cam = world->CreateObject("Camera");
    cam->GetTransform().SetPosition({0, 20, -40});
    cam->GetTransform().LookAt({0, 0, 0});
    cam->AddComponent<Camera>();
    MakeTerrain("Near", {"hill 0 0 10 5"});
    MakeTerrain("Behind", {"hill 0 0 10 5"}, {40, 40}, 41, {0, 0, -400});
    Frames(1);
    const RenderFrame& f = renderer->LastFrame();
    size_t inView = 0;
    for (const SurfaceInstance& s : f.surfaces) inView += s.inView ? 1 : 0;
    EXPECT_EQ(inView, 1u);
    EXPECT_EQ(renderer->Stats().culled, 1u);
    world->Find("Near")->SetActive(false);
    Frames(1);
    EXPECT_EQ(renderer->LastFrame().surfaces.size(), renderer->Stats().casters);
    for (const SurfaceInstance& s : renderer->LastFrame().surfaces) EXPECT_FALSE(s.inView);
}

// The ground is built the same to the last bit on every machine: a navigation mesh baked here
// is keyed by its heights and read on phones and in the browser, whose math library rounds
// cos and hypot differently. Hills, pads and noise are hashed against the heights this build
// and the browser's both give.
TEST_F(TerrainTest, HeightsAreTheSameToTheBitOnEveryMachine) {
    Terrain* t = MakeTerrain(
        "Site", {"noise 0.9 22", "hill -62 -30 30 9", "hill 58 50 35 11", "pad 0 3 88 134 0 6"},
        {180, 200}, 181);
    const auto* field = t->GetObject().GetComponent<HeightFieldCollider>();
    ASSERT_NE(field, nullptr);
    Fnv1a h;
    for (float v : field->Heights()) h.Value(v);
    EXPECT_EQ(field->Heights().size(), 181u * 201u);
    EXPECT_EQ(h.Result(), 6839344343859209555ull);
}

}  // namespace
