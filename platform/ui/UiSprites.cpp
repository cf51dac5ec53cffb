#include "platform/ui/UiSprites.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace Engine::UiSprites {
namespace {

// Shapes are signed distance functions in pixels (negative inside); coverage comes from the
// distance at each pixel centre, which anti-aliases the edges by about one pixel.
using Shape = std::function<float(Vec2)>;

// A picture being painted. It starts fully transparent and each Fill goes over the earlier ones,
// so shadows come first and highlights last.
struct Canvas {
    std::shared_ptr<Sprite> sprite;
    Canvas(int w, int h, Vec4 border = {0, 0, 0, 0}) : sprite(std::make_shared<Sprite>()) {
        sprite->width = w;
        sprite->height = h;
        // The width is widened first, so the byte count is computed in size_t rather than int.
        sprite->rgba.assign(static_cast<size_t>(w) * h * 4, 0);
        // Left, top, right and bottom, in picture pixels.
        sprite->border = border;
    }
    // Paints a shape over what is there ("over" blending); colour may vary over the picture.
    void Fill(const Shape& shape, const std::function<Color(Vec2)>& color) {
        for (int y = 0; y < sprite->height; ++y)
            for (int x = 0; x < sprite->width; ++x) {
                const Vec2 p(x + 0.5f, y + 0.5f);
                // An edge through the pixel's centre (distance 0) covers half of it; at 0.5 inside
                // the cover is full, at 0.5 outside it is nothing.
                const float cover = Clamp01(0.5f - shape(p));
                if (cover <= 0) continue;
                const Color c = color(p);
                uint8_t* px = &sprite->rgba[(static_cast<size_t>(y) * sprite->width + x) * 4];
                const float sa = c.a * cover;
                const float da = px[3] / 255.0f;
                // Stored colours are not premultiplied, so mix divides by the resulting alpha.
                // Over an empty pixel this yields the shape's own colour with only the alpha
                // lowered, which keeps dark fringes off the edges. Black at alpha 0.5 over opaque
                // white gives alpha 1 and grey 128.
                const float oa = sa + da * (1 - sa);
                auto mix = [&](float s, uint8_t d) {
                    // A fully clear colour over an empty pixel leaves alpha 0, which must not be
                    // divided by.
                    return oa > 0 ? (s * sa + d / 255.0f * da * (1 - sa)) / oa : 0.0f;
                };
                const float r = mix(c.r, px[0]), g = mix(c.g, px[1]), b = mix(c.b, px[2]);
                px[0] = static_cast<uint8_t>(std::lround(Clamp01(r) * 255));
                px[1] = static_cast<uint8_t>(std::lround(Clamp01(g) * 255));
                px[2] = static_cast<uint8_t>(std::lround(Clamp01(b) * 255));
                px[3] = static_cast<uint8_t>(std::lround(Clamp01(oa) * 255));
            }
    }
    void Fill(const Shape& shape, const Color& color) {
        Fill(shape, [color](Vec2) { return color; });
    }
};

float RoundBox(Vec2 p, Vec2 center, Vec2 half, float radius) {
    // The half size includes the rounding: the box is shrunk by the radius and the distance
    // reduced by it again. With centre (48, 48), half 46 and radius 26, the point (94, 48) gives q
    // = (26, -20) and 26 + 0 - 26 = 0, on the edge. The min term supplies the depth for points
    // well inside.
    const Vec2 q = glm::abs(p - center) - half + Vec2(radius);
    return Length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float Circle(Vec2 p, Vec2 c, float r) {
    return Length(p - c) - r;
}

float Segment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 pa = p - a, ba = b - a;
    // The position of the nearest point along the line, clamped so that past an end the distance
    // is to that end, which makes round caps. The two ends must differ, or this divides by zero.
    const float h = Clamp01(glm::dot(pa, ba) / glm::dot(ba, ba));
    return Length(pa - ba * h);
}

// Signed distance to a closed polygon (any winding).
float Polygon(Vec2 p, const std::vector<Vec2>& v) {
    float d = INFINITY;
    bool inside = false;
    // j trails i and starts at the last corner, so the closing edge is included.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        d = std::min(d, Segment(p, v[j], v[i]));
        // Counts edges crossed by a ray to the right; an odd count means inside. Comparing both
        // ends with the same > counts a corner shared by two edges properly and skips level edges,
        // which also keeps the divisor from being zero.
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    return inside ? -d : d;
}

Color Rgb(int r, int g, int b, float a = 1) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}

// A vertical gradient from `top` to `bottom` over the picture's height.
std::function<Color(Vec2)> Gradient(Color top, Color bottom, float height) {
    // Captures by value because the function outlives the parameters. The blend follows the
    // picture, not the shape: the lock's body, from y 58 to 106 of 128, runs only from about 0.45
    // to 0.83 of it.
    return [=](Vec2 p) {
        const float t = Clamp01(p.y / height);
        return Color{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                     top.b + (bottom.b - top.b) * t, top.a + (bottom.a - top.a) * t};
    };
}

// Each half size less its radius leaves 20, so the three outlines share their corner centres and
// the rim stays even. The outermost curve ends 28 pixels in (2 + 26), within the 32 pixel border,
// so stretching the middle slices bends no corner.
std::shared_ptr<Sprite> Panel() {
    Canvas c(96, 96, {32, 32, 32, 32});
    const Vec2 mid(48, 48);
    c.Fill([&](Vec2 p) { return RoundBox(p, mid, {46, 46}, 26); }, Rgb(10, 14, 22, 0.55f));
    c.Fill(
        [&](Vec2 p) {
            return RoundBox(p, mid, {44, 44}, 24);
        },
        Gradient(Rgb(46, 58, 78, 0.94f), Rgb(28, 36, 50, 0.94f), 96));
    c.Fill(
        [&](Vec2 p) {
            // The line is 2 pixels wide, from half size 41.5 to 43.5, just inside the body's edge
            // at 44.
            return std::fabs(RoundBox(p, mid, {42.5f, 42.5f}, 22.5f)) - 1.0f;
        },
        Rgb(120, 140, 170, 0.6f));
    return c.sprite;
}

std::shared_ptr<Sprite> Button(Color top, Color bottom, Color rim) {
    Canvas c(96, 96, {30, 30, 30, 30});
    const Vec2 mid(48, 48);
    c.Fill(
        [&](Vec2 p) {
            // The shadow sits 2 pixels lower, so its top corners end at y 30, exactly at the
            // border. A larger shift or radius needs a larger border.
            return RoundBox(p, mid + Vec2(0, 2), {45, 44}, 24);
        },
        Rgb(0, 0, 0, 0.45f));
    c.Fill([&](Vec2 p) { return RoundBox(p, mid, {44, 44}, 24); }, Gradient(top, bottom, 96));
    c.Fill([&](Vec2 p) { return std::fabs(RoundBox(p, mid, {43, 43}, 23)) - 1.0f; }, rim);
    // A soft highlight across the upper half.
    c.Fill(
        [&](Vec2 p) {
            // The box is cut off at y 40, where the gradient, which ends at 44, has only about
            // 0.03 alpha left, so the cut hardly shows.
            return std::max(RoundBox(p, mid, {40, 40}, 20), p.y - 40.0f);
        },
        Gradient(Rgb(255, 255, 255, 0.28f), Rgb(255, 255, 255, 0.0f), 44));
    return c.sprite;
}

std::shared_ptr<Sprite> Lock() {
    Canvas c(128, 128);
    c.Fill([](Vec2 p) { return RoundBox(p, {64, 64}, {62, 62}, 20); }, Rgb(0, 0, 0, 0.55f));
    // Shackle: the upper half of a ring.
    c.Fill(
        [](Vec2 p) {
            // The ring is 12 thick and cut at y 60, two pixels below the top of the body, which is
            // painted later and hides the cut.
            return std::max(std::fabs(Circle(p, {64, 56}, 20)) - 6.0f, p.y - 60.0f);
        },
        Rgb(205, 210, 220));
    c.Fill(
        [](Vec2 p) {
            return RoundBox(p, {64, 82}, {30, 24}, 7);
        },
        Gradient(Rgb(250, 200, 70), Rgb(210, 140, 30), 128));
    c.Fill(
        [](Vec2 p) {
            // The round hole and the slot overlap from y 81 to 84, so they read as one keyhole.
            return std::min(Circle(p, {64, 78}, 6), RoundBox(p, {64, 90}, {2.5f, 9}, 2));
        },
        Rgb(70, 45, 10));
    return c.sprite;
}

std::shared_ptr<Sprite> JoystickBase() {
    Canvas c(256, 256);
    const Vec2 m(128, 128);
    c.Fill([&](Vec2 p) { return Circle(p, m, 124); }, Rgb(20, 26, 36, 0.45f));
    c.Fill([&](Vec2 p) { return std::fabs(Circle(p, m, 118)) - 3.0f; }, Rgb(220, 230, 245, 0.7f));
    // Four small direction marks inside the ring.
    for (int i = 0; i < 4; ++i) {
        // Steps 0 to 3 point right, down, left and up, since y grows downward.
        const float a = i * kPi * 0.5f;
        const Vec2 dir(std::cos(a), std::sin(a)), side(-dir.y, dir.x);
        const Vec2 tip = m + dir * 104.0f, base = m + dir * 86.0f;
        c.Fill(
            [=](Vec2 p) {
                return Polygon(p, {tip, base + side * 12.0f, base - side * 12.0f});
            },
            Rgb(220, 230, 245, 0.7f));
    }
    return c.sprite;
}

std::shared_ptr<Sprite> JoystickKnob() {
    Canvas c(128, 128);
    const Vec2 m(64, 64);
    // Moved down by 3 with radius 60, the shadow ends at y 127, still inside the picture.
    c.Fill([&](Vec2 p) { return Circle(p, m + Vec2(0, 3), 60); }, Rgb(0, 0, 0, 0.4f));
    c.Fill([&](Vec2 p) { return Circle(p, m, 58); },
           Gradient(Rgb(235, 240, 250), Rgb(150, 165, 190), 128));
    c.Fill([&](Vec2 p) { return std::fabs(Circle(p, m, 56)) - 1.5f; }, Rgb(255, 255, 255, 0.8f));
    return c.sprite;
}

// An arrow pointing up, turned by `quarterTurns` clockwise.
std::shared_ptr<Sprite> Arrow(int quarterTurns) {
    Canvas c(128, 128);
    const std::vector<Vec2> up = {{64, 14},  {114, 66}, {82, 66}, {82, 114},
                                  {46, 114}, {46, 66},  {14, 66}};
    std::vector<Vec2> pts;
    for (Vec2 v : up) {
        Vec2 d = v - Vec2(64, 64);
        // With y growing downward, (x, y) to (-y, x) is a clockwise quarter turn: the tip's (0,
        // -50) becomes (50, 0), pointing right.
        for (int i = 0; i < quarterTurns; ++i) d = Vec2(-d.y, d.x);
        pts.push_back(Vec2(64, 64) + d);
    }
    // The outline is the same shape grown by 3 pixels and painted first. Only the corners are
    // turned, not the gradient below, so arrows in all four directions are lightest at the top.
    c.Fill([&](Vec2 p) { return Polygon(p, pts) - 3.0f; }, Rgb(0, 0, 0, 0.5f));
    c.Fill([&](Vec2 p) { return Polygon(p, pts); },
           Gradient(Rgb(255, 230, 90), Rgb(240, 160, 20), 128));
    return c.sprite;
}

// A curved arrow around the centre: clockwise (turn right) or counter-clockwise (turn left).
std::shared_ptr<Sprite> Turn(bool clockwise) {
    Canvas c(128, 128);
    const Vec2 m(64, 68);
    const float r = 38;
    auto arc = [=](Vec2 p) {
        const Vec2 d = p - m;
        // The arc spans the upper 200 degrees.
        const float ring = std::fabs(Length(d) - r) - 9.0f;
        // Cuts the ring 14 pixels below its centre. The head begins at 8, so the two overlap
        // without a gap.
        return std::max(ring, d.y - 14.0f);
    };
    // Puts the head on the side where the arc ends: right for clockwise, left otherwise.
    const float sx = clockwise ? 1.0f : -1.0f;
    const Vec2 tip = m + Vec2(sx * r, 40.0f);
    const std::vector<Vec2> head = {tip, m + Vec2(sx * (r + 24), 8), m + Vec2(sx * (r - 24), 8)};
    // Arc and head are joined before they are grown, so the outline runs around both as one shape.
    c.Fill([&](Vec2 p) { return std::min(arc(p), Polygon(p, head)) - 3.0f; }, Rgb(0, 0, 0, 0.5f));
    c.Fill([&](Vec2 p) { return std::min(arc(p), Polygon(p, head)); },
           Gradient(Rgb(140, 220, 255), Rgb(40, 140, 230), 128));
    return c.sprite;
}

// The bucket with an arrow beside it: curl (up) or dump (down).
std::shared_ptr<Sprite> Bucket(bool up) {
    Canvas c(128, 128);
    const std::vector<Vec2> body = {{18, 40}, {86, 40}, {86, 74}, {70, 100}, {18, 100}};
    c.Fill([&](Vec2 p) { return Polygon(p, body) - 3.0f; }, Rgb(0, 0, 0, 0.5f));
    c.Fill([&](Vec2 p) { return Polygon(p, body); },
           Gradient(Rgb(255, 210, 70), Rgb(215, 150, 30), 128));
    // Teeth along the bottom edge.
    for (int i = 0; i < 3; ++i) {
        // Teeth stand at x 26, 42 and 58, each 12 wide, within the flat bottom edge from 18 to 70.
        const float x = 26 + i * 16.0f;
        c.Fill(
            [=](Vec2 p) {
                return Polygon(p, {{x - 6, 100}, {x + 6, 100}, {x, 112}});
            },
            Rgb(120, 120, 130));
    }
    // y0 is the tail, y1 the tip and dir the way between them. For up, the shaft runs from 98 to
    // 44 and the head from 48 to 30, so the head hides the shaft's round end.
    const float y0 = up ? 98.0f : 30.0f, y1 = up ? 30.0f : 98.0f;
    const float dir = up ? -1.0f : 1.0f;
    c.Fill(
        [&](Vec2 p) {
            return std::min(Segment(p, {106, y0}, {106, y1 - dir * 14}) - 6.0f,
                            Polygon(p, {{106, y1}, {92, y1 - dir * 18}, {120, y1 - dir * 18}}));
        },
        Rgb(255, 255, 255, 0.95f));
    return c.sprite;
}

// A side-view arm for the arm icons: a pin on the left, the first arm rising to its knee and
// running on to its tip; with `stick`, the second arm hangs from the tip with a small bucket.
void ArmShape(Canvas& c, bool stick) {
    const Color body = Rgb(255, 205, 60), rim = Rgb(0, 0, 0, 0.5f);
    const Vec2 pin(22, 104), knee(52, 34), tip(90, 46), end(84, 100);
    auto arm = [=](Vec2 p) {
        // Both parts end at the knee, where their round caps form a smooth joint 16 pixels thick.
        float d = std::min(Segment(p, pin, knee), Segment(p, knee, tip)) - 8.0f;
        d = std::min(d, Circle(p, pin, 11));
        if (stick) {
            d = std::min(d, Segment(p, tip, end) - 6.0f);
            d = std::min(d, Polygon(p, {{end.x - 10, end.y - 6},
                                        {end.x + 14, end.y - 2},
                                        {end.x + 10, end.y + 14},
                                        {end.x - 8, end.y + 12}}));
        }
        return d;
    };
    // Paints straight onto the caller's canvas, so what the caller draws afterwards lies over the
    // arm.
    c.Fill([&](Vec2 p) { return arm(p) - 3.0f; }, rim);
    c.Fill(arm, Gradient(body, Rgb(215, 150, 30), 128));
}

// A white arrow along a line from `from` to `to`, its head at `to`.
void ArrowLine(Canvas& c, Vec2 from, Vec2 to) {
    // The two points must differ, as a zero vector can't be normalized, and should be more than
    // the head's 16 pixels apart. From (110, 106) to (110, 60) the neck lies at y 76.
    const Vec2 dir = glm::normalize(to - from), side(-dir.y, dir.x);
    const Vec2 neck = to - dir * 16.0f;
    c.Fill(
        [&](Vec2 p) {
            return std::min(Segment(p, from, neck) - 5.0f,
                            Polygon(p, {to, neck + side * 13.0f, neck - side * 13.0f}));
        },
        Rgb(255, 255, 255, 0.95f));
}

// The first arm with an arrow beside its tip: raise (up) or lower (down).
std::shared_ptr<Sprite> Boom(bool up) {
    Canvas c(128, 128);
    ArmShape(c, false);
    if (up)
        ArrowLine(c, {110, 106}, {110, 60});
    else
        ArrowLine(c, {110, 60}, {110, 106});
    return c.sprite;
}

// The arm with its second arm hanging from the tip and an arrow below: draw in (toward the
// machine, left) or swing out (right).
std::shared_ptr<Sprite> Stick(bool out) {
    Canvas c(128, 128);
    ArmShape(c, true);
    if (out)
        ArrowLine(c, {64, 120}, {122, 120});
    else
        ArrowLine(c, {122, 120}, {64, 120});
    return c.sprite;
}

// A crosshair: four ticks around a gap and a dot in the middle, white on a dark rim so that it
// reads over sky and ground. It is drawn large and shown scaled down: the HUD widens it with a
// weapon's spread.
std::shared_ptr<Sprite> Crosshair() {
    Canvas c(128, 128);
    const Vec2 m(64, 64);
    auto ticks = [=](Vec2 p) {
        float d = Circle(p, m, 4);
        for (int i = 0; i < 4; ++i) {
            const float a = i * kPi * 0.5f;
            const Vec2 dir(std::cos(a), std::sin(a));
            d = std::min(d, Segment(p, m + dir * 22.0f, m + dir * 54.0f) - 3.5f);
        }
        return d;
    };
    c.Fill([&](Vec2 p) { return ticks(p) - 3.0f; }, Rgb(0, 0, 0, 0.6f));
    c.Fill(ticks, Rgb(255, 255, 255, 0.95f));
    return c.sprite;
}

// The frame of the HUD's readouts (health, weapon): a dark, see-through rounded box with a
// light rim, nine-sliced.
std::shared_ptr<Sprite> HudFrame() {
    Canvas c(96, 96, {28, 28, 28, 28});
    const Vec2 mid(48, 48);
    c.Fill([&](Vec2 p) { return RoundBox(p, mid, {46, 46}, 22); }, Rgb(8, 10, 16, 0.62f));
    c.Fill([&](Vec2 p) { return std::fabs(RoundBox(p, mid, {43.5f, 43.5f}, 19.5f)) - 1.2f; },
           Rgb(255, 214, 90, 0.75f));
    return c.sprite;
}

// The health mark beside the health number: a white cross on a red disc.
std::shared_ptr<Sprite> HudHealth() {
    Canvas c(128, 128);
    const Vec2 m(64, 64);
    c.Fill([&](Vec2 p) { return Circle(p, m, 60); }, Rgb(0, 0, 0, 0.5f));
    c.Fill([&](Vec2 p) { return Circle(p, m, 56); },
           Gradient(Rgb(240, 80, 70), Rgb(175, 30, 30), 128));
    c.Fill(
        [&](Vec2 p) {
            return std::min(RoundBox(p, m, {12, 36}, 3), RoundBox(p, m, {36, 12}, 3));
        },
        Rgb(255, 255, 255));
    return c.sprite;
}

// The round badge behind every item icon, in the item's colour.
void ItemBadge(Canvas& c, Color top, Color bottom) {
    const Vec2 mid(64, 64);
    c.Fill([&](Vec2 p) { return Circle(p, mid + Vec2(0, 2), 60); }, Rgb(0, 0, 0, 0.45f));
    c.Fill([&](Vec2 p) { return Circle(p, mid, 58); }, Gradient(top, bottom, 128));
    c.Fill([&](Vec2 p) { return std::fabs(Circle(p, mid, 56)) - 1.5f; }, Rgb(255, 255, 255, 0.5f));
}

// A health item: a white case with a red cross (large: the bigger kit with a handle).
std::shared_ptr<Sprite> HealthItem(bool large) {
    Canvas c(128, 128);
    ItemBadge(c, Rgb(120, 200, 120), Rgb(40, 120, 60));
    const Vec2 mid(64, large ? 70 : 64);
    const Vec2 half = large ? Vec2(38, 28) : Vec2(30, 30);
    if (large)
        c.Fill(
            [&](Vec2 p) {
                return std::fabs(RoundBox(p, {64, 38}, {14, 8}, 6)) - 4.0f;
            },
            Rgb(235, 235, 240));
    c.Fill([&](Vec2 p) { return RoundBox(p, mid, half, 8) - 2.0f; }, Rgb(0, 0, 0, 0.4f));
    c.Fill([&](Vec2 p) { return RoundBox(p, mid, half, 8); },
           Gradient(Rgb(255, 255, 255), Rgb(215, 220, 228), 128));
    const float arm = large ? 18.0f : 20.0f, width = large ? 6.0f : 7.0f;
    c.Fill(
        [&](Vec2 p) {
            return std::min(RoundBox(p, mid, {arm, width}, 2), RoundBox(p, mid, {width, arm}, 2));
        },
        Rgb(220, 40, 40));
    return c.sprite;
}

// Armour: a high-visibility vest seen from the front, with its reflective stripes.
std::shared_ptr<Sprite> ArmorItem() {
    Canvas c(128, 128);
    ItemBadge(c, Rgb(120, 160, 220), Rgb(40, 70, 140));
    const std::vector<Vec2> vest = {{40, 28}, {54, 28},  {64, 44},  {74, 28}, {88, 28},
                                    {98, 50}, {96, 102}, {32, 102}, {30, 50}};
    c.Fill([&](Vec2 p) { return Polygon(p, vest) - 3.0f; }, Rgb(0, 0, 0, 0.45f));
    c.Fill([&](Vec2 p) { return Polygon(p, vest); },
           Gradient(Rgb(255, 160, 40), Rgb(230, 110, 20), 128));
    for (int i = 0; i < 2; ++i)
        c.Fill(
            [&](Vec2 p) {
                return RoundBox(p, {64, 64 + i * 20.0f}, {26, 4}, 2);
            },
            Rgb(225, 230, 235));
    return c.sprite;
}

// A weapon in side view, muzzle to the right: 0 pistol, 1 rifle, 2 launcher.
std::shared_ptr<Sprite> WeaponItem(int kind) {
    Canvas c(128, 128);
    ItemBadge(c, Rgb(235, 180, 70), Rgb(170, 100, 30));
    Shape gun;
    if (kind == 0) {
        gun = [](Vec2 p) {
            const float slide = RoundBox(p, {66, 52}, {30, 9}, 3);
            const float grip = Polygon(p, {{40, 58}, {58, 58}, {54, 92}, {34, 92}});
            const float guard = std::fabs(Circle(p, {64, 64}, 8)) - 2.5f;
            return std::min({slide, grip, std::max(guard, 56.0f - p.y)});
        };
    } else if (kind == 1) {
        gun = [](Vec2 p) {
            const float body = RoundBox(p, {62, 58}, {26, 8}, 2);
            const float barrel = RoundBox(p, {100, 56}, {16, 3}, 1);
            const float stock = Polygon(p, {{14, 54}, {38, 52}, {38, 66}, {16, 76}});
            const float grip = Polygon(p, {{48, 64}, {58, 64}, {54, 84}, {44, 84}});
            const float mag = Polygon(p, {{66, 64}, {78, 64}, {82, 88}, {70, 90}});
            const float sight = RoundBox(p, {64, 46}, {8, 3}, 1);
            return std::min({body, barrel, stock, grip, mag, sight});
        };
    } else {
        gun = [](Vec2 p) {
            const float tube = RoundBox(p, {58, 60}, {40, 8}, 3);
            const float head = Polygon(p, {{96, 50}, {114, 60}, {96, 70}});
            const float grip = Polygon(p, {{56, 66}, {66, 66}, {62, 86}, {52, 86}});
            const float sight = RoundBox(p, {48, 48}, {6, 5}, 1);
            return std::min({tube, head, grip, sight});
        };
    }
    c.Fill([&](Vec2 p) { return gun(p) - 3.0f; }, Rgb(0, 0, 0, 0.45f));
    c.Fill(gun, Gradient(Rgb(90, 95, 105), Rgb(40, 42, 48), 128));
    return c.sprite;
}

// A plain function pointer is enough, as the lambdas in the table capture nothing.
struct Entry {
    const char* name;
    std::shared_ptr<Sprite> (*draw)();
};

const Entry kEntries[] = {
    {"panel", &Panel},
    {"button",
     [] { return Button(Rgb(70, 150, 235), Rgb(30, 90, 180), Rgb(170, 210, 255, 0.8f)); }},
    {"button-green",
     [] { return Button(Rgb(90, 200, 110), Rgb(40, 140, 60), Rgb(190, 250, 200, 0.8f)); }},
    {"button-red",
     [] { return Button(Rgb(235, 90, 80), Rgb(170, 40, 35), Rgb(255, 190, 180, 0.8f)); }},
    {"lock", &Lock},
    {"joystick-base", &JoystickBase},
    {"joystick-knob", &JoystickKnob},
    {"arrow-up", [] { return Arrow(0); }},
    {"arrow-right", [] { return Arrow(1); }},
    {"arrow-down", [] { return Arrow(2); }},
    {"arrow-left", [] { return Arrow(3); }},
    {"icon-turn-left", [] { return Turn(false); }},
    {"icon-turn-right", [] { return Turn(true); }},
    {"icon-bucket-up", [] { return Bucket(true); }},
    {"icon-bucket-down", [] { return Bucket(false); }},
    {"icon-boom-up", [] { return Boom(true); }},
    {"icon-boom-down", [] { return Boom(false); }},
    {"icon-stick-in", [] { return Stick(false); }},
    {"icon-stick-out", [] { return Stick(true); }},
    {"crosshair", &Crosshair},
    {"hud-frame", &HudFrame},
    {"hud-health", &HudHealth},
    {"icon-item-health", [] { return HealthItem(false); }},
    {"icon-item-medkit", [] { return HealthItem(true); }},
    {"icon-item-armor", &ArmorItem},
    {"icon-item-pistol", [] { return WeaponItem(0); }},
    {"icon-item-rifle", [] { return WeaponItem(1); }},
    {"icon-item-launcher", [] { return WeaponItem(2); }},
};

}  // namespace

const std::vector<std::string>& Names() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Entry& e : kEntries) n.emplace_back(e.name);
        return n;
    }();
    return names;
}

std::shared_ptr<Sprite> Draw(std::string_view name) {
    for (const Entry& e : kEntries)
        if (name == e.name) return e.draw();
    return nullptr;
}

}  // namespace Engine::UiSprites
