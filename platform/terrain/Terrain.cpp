/*
 * Makes ground from a base height, an optional height picture and text recipe lines, and uses one
 * grid of heights for both the collider and the drawn mesh. Rebuild runs the chain: BuildHeights
 * checks the definition and fills the grid, SetGrid passes it to the collider base, BuildMesh
 * turns it into a surface and Show registers that with the renderer. When BuildHeights or SetGrid
 * fails, neither grid nor mesh is left. A surfaceId_ of 0 means nothing is shown, which lets Show
 * and Hide be called repeatedly. SurfaceHeight answers from the stored heights, over the same
 * triangles as the mesh.
 */
#include "platform/terrain/Terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/Renderer.h"

namespace Engine {

SW_REFLECT(Terrain) {
    type.Field("size", &Terrain::size);
    type.Field("resolution", &Terrain::resolution);
    type.Field("heightMap", &Terrain::heightMap);
    type.Field("heightScale", &Terrain::heightScale);
    type.Field("baseHeight", &Terrain::baseHeight);
    type.Field("features", &Terrain::features);
    type.Field("seed", &Terrain::seed);
    type.Field("color", &Terrain::color);
    type.Field("pattern", &Terrain::pattern);
    type.Field("patternColor", &Terrain::patternColor);
    type.Field("patternScale", &Terrain::patternScale);
    type.Field("castShadows", &Terrain::castShadows);
    type.Field("receiveShadows", &Terrain::receiveShadows);
}

namespace {

// Bounds columns and rows alike, so a grid has at most 4097 * 4097 = 16785409 samples and the int
// index arithmetic in BuildMesh cannot overflow.
constexpr int kMaxSamples = 4097;  // along each side

// Has zero slope at both ends, so noise cells and pad edges join without a crease; 0.25 gives
// 0.15625 and 0.5 stays 0.5.
float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A hash of integer lattice coordinates and the seed, to [-1, 1].
float Lattice(int x, int z, uint32_t seed) {
    // Unsigned arithmetic wraps by definition, so negative coordinates hash the same on every
    // platform.
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(z) * 0xd8163841u ^
                 seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // A float holds 24 bits exactly, so 0 maps to exactly -1 and 0xffffff to exactly 1.
    return static_cast<float>(h & 0xffffffu) / static_cast<float>(0xffffff) * 2.0f - 1.0f;
}

float ValueNoise(float x, float z, uint32_t seed) {
    // floor, not truncation, keeps the cells even across zero: x = -0.25 lies in cell -1 at 0.75
    // of its width, where a plain cast would give cell 0 and a negative fraction.
    const float fx = std::floor(x), fz = std::floor(z);
    const int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
    const float tx = Smooth(x - fx), tz = Smooth(z - fz);
    const float a =
        Lattice(ix, iz, seed) + (Lattice(ix + 1, iz, seed) - Lattice(ix, iz, seed)) * tx;
    const float b = Lattice(ix, iz + 1, seed) +
                    (Lattice(ix + 1, iz + 1, seed) - Lattice(ix, iz + 1, seed)) * tx;
    return a + (b - a) * tz;
}

// Three octaves, each half the size and half the height of the one before; about [-1, 1].
float Fractal(float x, float z, uint32_t seed) {
    float sum = 0.0f, amp = 1.0f, norm = 0.0f, f = 1.0f;
    for (int o = 0; o < 3; ++o) {
        // Each octave gets its own seed, so they do not repeat one lattice pattern at different
        // scales.
        sum += ValueNoise(x * f, z * f, seed + static_cast<uint32_t>(o) * 101u) * amp;
        norm += amp;
        amp *= 0.5f;
        f *= 2.0f;
    }
    // The amplitudes add up to 1 + 0.5 + 0.25 = 1.75; dividing by that brings the sum back to the
    // range of a single octave.
    return sum / norm;
}

// The ground must come out the same on every machine (a navigation mesh baked on one is read
// on the others, and a replay plays the same everywhere), but the math libraries' cos and
// hypot differ in the last bit between platforms. These use only the arithmetic and square
// root IEEE rounds exactly, in double, rounded once to float.
float Hypot(float a, float b) {
    return static_cast<float>(std::sqrt(static_cast<double>(a) * a + static_cast<double>(b) * b));
}

// cos(x) for x in [0, pi]: a Taylor series in double around 0 (|x| <= pi/2), mirrored for the
// upper half.
float CosHalfTurn(float angle) {
    constexpr double kPi = 3.14159265358979323846;
    // The caller's float pi is slightly above kPi, so an angle near the rim of a hill can land
    // just past the range; the clamp absorbs that.
    double x = std::clamp(static_cast<double>(angle), 0.0, kPi);
    const double sign = x > kPi / 2 ? -1.0 : 1.0;
    if (sign < 0) x = kPi - x;
    const double x2 = x * x;
    double term = 1.0, sum = 1.0;
    // Each term comes from the one before: k = 1 gives -x²/2, k = 2 gives x⁴/24. For x up to pi/2
    // the first term left out is far below double precision.
    for (int k = 1; k <= 12; ++k) {
        term *= -x2 / static_cast<double>((2 * k - 1) * (2 * k));
        sum += term;
    }
    return static_cast<float>(sign * sum);
}

// The numbers stand in v in the order they are written in the recipe line, so what an index means
// depends on kind; the usage strings in ParseFeature give the order.
struct Feature {
    enum class Kind { Hill, Pad, Slope, Noise } kind;
    float v[7] = {};
};

// Parses one recipe line; on failure sets `why`.
bool ParseFeature(const std::string& text, Feature& out, std::string& why) {
    std::istringstream in(text);
    std::string word;
    in >> word;
    struct Form {
        const char* name;
        Feature::Kind kind;
        int required, optional;
        const char* usage;
    };
    // required + optional must not exceed the length of Feature::v, because the reading loop
    // relies on that sum to stay inside the array.
    static const Form forms[] = {
        {"hill", Feature::Kind::Hill, 4, 0, "hill X Z RADIUS HEIGHT"},
        {"pad", Feature::Kind::Pad, 5, 1, "pad X Z WIDTH DEPTH HEIGHT [EDGE]"},
        {"slope", Feature::Kind::Slope, 6, 0, "slope X0 Z0 H0 X1 Z1 H1"},
        {"noise", Feature::Kind::Noise, 2, 0, "noise AMPLITUDE WAVELENGTH"},
    };
    const Form* form = nullptr;
    for (const Form& f : forms)
        if (word == f.name) form = &f;
    // An empty line ends here too, since an empty word matches no form.
    if (!form) {
        why = "unknown feature \"" + word + "\" (hill, pad, slope or noise)";
        return false;
    }
    out.kind = form->kind;
    int n = 0;
    std::string token;
    while (in >> token) {
        char* end = nullptr;
        const float value = std::strtof(token.c_str(), &end);
        // strtof stops at the first character it cannot use, so "3m" is caught by *end; isfinite
        // turns away "inf", "nan" and overflowing input such as "1e99".
        if (end == token.c_str() || *end != '\0' || !std::isfinite(value)) {
            why = "\"" + token + "\" is not a number; expected " + form->usage;
            return false;
        }
        if (n >= form->required + form->optional) {
            why = "too many numbers; expected " + std::string(form->usage);
            return false;
        }
        out.v[n++] = value;
    }
    if (n < form->required) {
        why = "too few numbers; expected " + std::string(form->usage);
        return false;
    }
    switch (out.kind) {
        case Feature::Kind::Hill:
            // Apply divides by the radius, as it does by the wavelength of noise and by the
            // squared length of a slope, so zero must be refused for each.
            if (!(out.v[2] > 0.0f)) why = "the radius must be above 0";
            break;
        case Feature::Kind::Pad:
            // Only a missing EDGE becomes 2; a written 0 is kept and gives the pad a vertical
            // side.
            if (n < 6) out.v[5] = 2.0f;
            if (!(out.v[2] > 0.0f) || !(out.v[3] > 0.0f)) why = "width and depth must be above 0";
            if (out.v[5] < 0.0f) why = "the edge must not be below 0";
            break;
        case Feature::Kind::Slope:
            if (out.v[0] == out.v[3] && out.v[1] == out.v[4])
                why = "the two points of a slope must differ";
            break;
        case Feature::Kind::Noise:
            if (!(out.v[1] > 0.0f)) why = "the wavelength must be above 0";
            break;
    }
    // Success is read from why, so it must be empty on entry; BuildHeights passes a fresh string
    // for each line.
    return why.empty();
}

// Changes the running height h at one point. Hill, slope and noise add to it while a pad pulls it
// towards an absolute height, so order matters: on ground at 0, a hill of 5 and then a pad at 2
// give 2 at their shared centre, the reverse gives 7.
void Apply(const Feature& f, float x, float z, uint32_t seed, float& h) {
    switch (f.kind) {
        case Feature::Kind::Hill: {
            const float d = Hypot(x - f.v[0], z - f.v[1]);
            // A cosine bell, level at the top and at the rim: the factor is 1 at the centre, 0.5
            // at half the radius and 0 at the rim, so a hill of height 8 adds 4 halfway out.
            if (d < f.v[2]) h += f.v[3] * (0.5f + 0.5f * CosHalfTurn(3.14159265f * d / f.v[2]));
            break;
        }
        case Feature::Kind::Pad: {
            // Distance outside the rectangle along each axis, 0 within it: for a pad 10 wide
            // centred on 0, x = 6 gives 1.
            const float dx = std::max(0.0f, std::fabs(x - f.v[0]) - f.v[2] * 0.5f);
            const float dz = std::max(0.0f, std::fabs(z - f.v[1]) - f.v[3] * 0.5f);
            const float d = Hypot(dx, dz);
            // Weight of the pad: 1 on it, falling to 0 across the edge. With an edge of 2, a point
            // 1 away gets 0.5. An edge of 0 takes the other branch, which avoids dividing by zero.
            const float w = f.v[5] > 0.0f ? 1.0f - Smooth(d / f.v[5]) : (d > 0.0f ? 0.0f : 1.0f);
            h += (f.v[4] - h) * w;
            break;
        }
        case Feature::Kind::Slope: {
            const float ax = f.v[3] - f.v[0], az = f.v[4] - f.v[1];
            // Projects the point onto the line between the two ends. The clamp carries the end
            // heights on beyond them, and there is no limit sideways: "slope 0 0 0 10 0 5" adds 2
            // at x = 4 and 5 at x = 20, whatever z is.
            const float t = std::clamp(
                ((x - f.v[0]) * ax + (z - f.v[1]) * az) / (ax * ax + az * az), 0.0f, 1.0f);
            h += f.v[2] + (f.v[5] - f.v[2]) * t;
            break;
        }
        case Feature::Kind::Noise:
            // Dividing by the wavelength makes one lattice cell of the first octave that wide.
            // Noise lines share the seed, so two with equal wavelengths have the same pattern.
            h += f.v[0] * Fractal(x / f.v[1], z / f.v[1], seed);
            break;
    }
}

}  // namespace

bool Terrain::BuildHeights(int& columns, int& rows, float& cell,
                           std::vector<float>& heights) const {
    const std::string who = "[Terrain] \"" + GetObject().Name() + "\": ";
    if (HasAuthoredGrid()) {
        Log::Error(who,
                   "the grid fields (columns, rows, cellSize, heights) are made from the "
                   "terrain's definition; leave them out");
        return false;
    }
    // Written as a negated comparison so that NaN fails as well.
    if (!(size.x > 0.0f) || !(size.y > 0.0f) || !std::isfinite(size.x) || !std::isfinite(size.y)) {
        Log::Error(who, "size ", size.x, " x ", size.y, " must be above 0 along both axes");
        return false;
    }
    // Two samples are the least that span a cell; with one, the division by columns - 1 below
    // would be by zero.
    if (resolution < 2 || resolution > kMaxSamples) {
        Log::Error(who, "resolution ", resolution, " must be from 2 to ", kMaxSamples);
        return false;
    }
    if (!std::isfinite(heightScale) || !std::isfinite(baseHeight)) {
        Log::Error(who, "heightScale and baseHeight must be finite numbers");
        return false;
    }
    std::vector<Feature> parsed(features.size());
    for (size_t i = 0; i < features.size(); ++i) {
        std::string why;
        if (!ParseFeature(features[i], parsed[i], why)) {
            Log::Error(who, "features[", i, "] \"", features[i], "\": ", why);
            return false;
        }
    }
    columns = resolution;
    // Cells are square and sized from X alone, so the depth is rounded to whole cells: size 100 x
    // 47 at resolution 11 gives cells of 10, 6 rows and a real depth of 50. Later code must
    // therefore use (rows - 1) * cell, not size.y.
    cell = size.x / static_cast<float>(columns - 1);
    rows = std::max(2, static_cast<int>(std::lround(size.y / cell)) + 1);
    if (rows > kMaxSamples) {
        Log::Error(who, "size ", size.x, " x ", size.y, " needs ", rows,
                   " rows of samples at this resolution (at most ", kMaxSamples, ")");
        return false;
    }
    heights.assign(static_cast<size_t>(columns) * rows, baseHeight);
    // Half extents put the middle of the grid at the local origin; BuildMesh and SurfaceHeight use
    // the same centring and must change with it.
    const float halfX = static_cast<float>(columns - 1) * cell * 0.5f;
    const float halfZ = static_cast<float>(rows - 1) * cell * 0.5f;
    const uint32_t noiseSeed = static_cast<uint32_t>(seed);
    for (int j = 0; j < rows; ++j) {
        const float z = static_cast<float>(j) * cell - halfZ;
        for (int i = 0; i < columns; ++i) {
            const float x = static_cast<float>(i) * cell - halfX;
            float& h = heights[static_cast<size_t>(j) * columns + i];
            if (heightMap) {
                // Column 0 at the picture's left, the last row (+Z) at its top.
                const float u = static_cast<float>(i) / static_cast<float>(columns - 1);
                const float v = 1.0f - static_cast<float>(j) / static_cast<float>(rows - 1);
                h += heightMap->Sample(u, v) * heightScale;
            }
            // Recipe lines run in their listed order on top of the base height and picture, so a
            // pad also levels what the picture put there.
            for (const Feature& f : parsed) Apply(f, x, z, noiseSeed, h);
        }
    }
    return true;
}

// Needs at least 2 columns and rows and columns * rows heights, which BuildHeights ensures before
// Rebuild gets here.
void Terrain::BuildMesh(int columns, int rows, float cell, const std::vector<float>& heights) {
    auto mesh = std::make_shared<SurfaceMesh>();
    const float halfX = static_cast<float>(columns - 1) * cell * 0.5f;
    const float halfZ = static_cast<float>(rows - 1) * cell * 0.5f;
    // Clamping lets border samples ask for a neighbour outside the grid and get themselves; the
    // slope divisors below shrink from two cells to one to match.
    auto H = [&](int i, int j) {
        i = std::clamp(i, 0, columns - 1);
        j = std::clamp(j, 0, rows - 1);
        return heights[static_cast<size_t>(j) * columns + i];
    };
    mesh->vertices.reserve(heights.size());
    float lo = heights[0], hi = heights[0];
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const float h = H(i, j);
            lo = std::min(lo, h);
            hi = std::max(hi, h);
            // Smooth normals from the neighbours' heights (one-sided at the border).
            const float dx =
                (H(i + 1, j) - H(i - 1, j)) /
                (static_cast<float>(std::min(i + 1, columns - 1) - std::max(i - 1, 0)) * cell);
            const float dz =
                (H(i, j + 1) - H(i, j - 1)) /
                (static_cast<float>(std::min(j + 1, rows - 1) - std::max(j - 1, 0)) * cell);
            MeshVertex v;
            v.position = {static_cast<float>(i) * cell - halfX, h,
                          static_cast<float>(j) * cell - halfZ};
            v.normal = Normalized(Vec3(-dx, 1.0f, -dz));
            // Here v grows with the row, opposite to the v used to read the height picture in
            // BuildHeights.
            v.uv = {static_cast<float>(i) / static_cast<float>(columns - 1),
                    static_cast<float>(j) / static_cast<float>(rows - 1)};
            mesh->vertices.push_back(v);
        }
    // The same split of each square as the height-field collider: along the diagonal from
    // (i + 1, j) to (i, j + 1), both triangles facing up.
    mesh->indices.reserve(static_cast<size_t>(columns - 1) * (rows - 1) * 6);
    for (int j = 0; j + 1 < rows; ++j)
        for (int i = 0; i + 1 < columns; ++i) {
            // Vertices were pushed row by row, which this index relies on. With 3 columns, the
            // square at i = 1, j = 0 has a = 1, b = 2, c = 4, d = 5 and triangles 1, 4, 2 and 2,
            // 4, 5.
            const uint32_t a = static_cast<uint32_t>(j * columns + i), b = a + 1,
                           c = a + static_cast<uint32_t>(columns), d = c + 1;
            mesh->indices.insert(mesh->indices.end(), {a, c, b, b, c, d});
        }
    mesh->boundsMin = {-halfX, lo, -halfZ};
    mesh->boundsMax = {halfX, hi, halfZ};
    mesh_ = std::move(mesh);
}

bool Terrain::Rebuild() {
    // Must be read before Hide, which clears surfaceId_.
    const bool shown = surfaceId_ != 0;
    Hide();
    mesh_.reset();
    int columns = 0, rows = 0;
    float cell = 1.0f;
    std::vector<float> grid;
    if (!BuildHeights(columns, rows, cell, grid) || !SetGrid(columns, rows, cell, grid)) {
        ClearGrid();  // no ground at all rather than the one from before
        return false;
    }
    BuildMesh(columns, rows, cell, grid);
    // A terrain not yet active keeps its mesh and is shown by OnEnable.
    if (shown || IsActiveAndEnabled()) Show();
    return true;
}

void Terrain::OnCreate() {
    Rebuild();
}

void Terrain::OnEnable() {
    Show();
    HeightFieldCollider::OnEnable();
}

void Terrain::OnDisable() {
    Hide();
    HeightFieldCollider::OnDisable();
}

void Terrain::Show() {
    // Returning when already shown prevents a second registration; it also means the look fields
    // are copied again only by a Show that follows a Hide.
    if (!mesh_ || surfaceId_) return;
    look_.color = color;
    look_.pattern = pattern;
    look_.patternColor = patternColor;
    look_.patternScale = patternScale;
    look_.castShadows = castShadows;
    look_.receiveShadows = receiveShadows;
    if (Renderer* r = GetWorld().GetSubsystem<Renderer>())
        surfaceId_ = r->AddSurface(*this, mesh_, &look_);
}

void Terrain::Hide() {
    if (!surfaceId_) return;
    if (Renderer* r = GetWorld().GetSubsystem<Renderer>()) r->RemoveSurface(surfaceId_);
    // Cleared even without a renderer, so a later Show can register again.
    surfaceId_ = 0;
}

// Finds the ground height at the point's local x and z; outside the grid or without a mesh it
// returns false and leaves height untouched.
bool Terrain::SurfaceHeight(const Vec3& worldPoint, float& height) const {
    if (!mesh_ || Rows() < 2 || Columns() < 2) return false;
    const Transform& t = GetTransform();
    const Vec3 p = t.InverseTransformPoint(worldPoint);
    const float cell = CellSize();
    // Undoes the centring to get a position in cells: with 11 columns and cells of 10, p.x = 12
    // gives 6.2, that is column 6 and a fraction of 0.2.
    const float fu = p.x / cell + static_cast<float>(Columns() - 1) * 0.5f;
    const float fv = p.z / cell + static_cast<float>(Rows() - 1) * 0.5f;
    if (!(fu >= 0.0f && fv >= 0.0f && fu <= static_cast<float>(Columns() - 1) &&
          fv <= static_cast<float>(Rows() - 1)))
        return false;
    // A point exactly on the far border belongs to the last square with a fraction of 1; without
    // the min, i + 1 would run past the row.
    const int i = std::min(static_cast<int>(fu), Columns() - 2);
    const int j = std::min(static_cast<int>(fv), Rows() - 2);
    const float a = fu - static_cast<float>(i), b = fv - static_cast<float>(j);
    const std::vector<float>& h = Heights();
    auto H = [&](int x, int z) { return h[static_cast<size_t>(z) * Columns() + x]; };
    // Picks the triangle by the diagonal used in BuildMesh and interpolates from its right-angled
    // corner. With heights 0, 2 (i + 1), 4 (j + 1) and 10 (both), a = b = 0.25 gives 1.5 and a = b
    // = 0.75 gives 6.5; on the diagonal both formulas agree.
    const float y = a + b <= 1.0f
                        ? H(i, j) + (H(i + 1, j) - H(i, j)) * a + (H(i, j + 1) - H(i, j)) * b
                        : H(i + 1, j + 1) + (H(i, j + 1) - H(i + 1, j + 1)) * (1.0f - a) +
                              (H(i + 1, j) - H(i + 1, j + 1)) * (1.0f - b);
    height = t.TransformPoint(Vec3(p.x, y, p.z)).y;
    return true;
}

}  // namespace Engine
