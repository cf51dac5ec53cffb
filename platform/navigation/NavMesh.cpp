/*
 * Turns collider triangles into a Detour navigation mesh and answers nearest-point and path
 * queries on it. Build voxelises the input with Recast, cuts out solids, traces regions into
 * polygons, adds the links and packs the result into the bytes of one tile; FromData accepts such
 * bytes from outside after CheckTile has gone through them. Both end in Impl::Init, which gives
 * Detour its own copy of the bytes and sets up the query and filter that NearestPoint and FindPath
 * share. The searches work in the query's node pool, so although FindPath is const, calls on the
 * same mesh must not overlap.
 */
#include "platform/navigation/NavMesh.h"

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine {

namespace {

// Longest polygon chain FindPath can take. A route through more polygons is cut after the first
// 512, no longer ends on the goal's polygon, and is then reported as partial.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;
// Size of the search's node pool. When a search uses it up, Detour returns the way to the best
// polygon reached so far, marked as a partial result.
constexpr int kQueryNodes = 4096;
// The flag Build gives to walkable polygons and links. Detour's filter passes a polygon only when
// it shares a bit with the include mask, so a polygon left at 0 is ignored by queries.
constexpr unsigned short kWalkFlag = 1;

// Frees a Recast object with its matching function when the scope ends, so the early returns in
// Build need no cleanup of their own. Copying is off because two owners would free the same
// pointer twice.
template <class T, void (*Free)(T*)>
struct Owned {
    T* p;
    explicit Owned(T* q) : p(q) {}
    ~Owned() { Free(p); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
};

// The height of the walkable surface nearest to `p` in its voxel column (within `reach` up or
// down), so that a link's end sits on the mesh even where the author put it a little off.
float SurfaceY(const rcCompactHeightfield& chf, const Vec3& p, float reach) {
    // Rounds down rather than toward zero: a point 0.3 of a cell outside the low edge must give -1
    // and be rejected below, where a plain cast would give cell 0.
    const int x = static_cast<int>(std::floor((p.x - chf.bmin[0]) / chf.cs));
    const int z = static_cast<int>(std::floor((p.z - chf.bmin[2]) / chf.cs));
    if (x < 0 || z < 0 || x >= chf.width || z >= chf.height) return p.y;
    const rcCompactCell& cell = chf.cells[x + z * chf.width];
    // Starts from the given height and the full reach, so a column with no walkable surface in
    // range returns p.y unchanged. With p.y at 1.0, a reach of 2.0 and surfaces at 0.2 and 3.5,
    // the gaps are 0.8 and 2.5, so the result is 0.2.
    float best = p.y, bestGap = reach;
    for (unsigned i = cell.index, n = cell.index + cell.count; i < n; ++i) {
        // Build calls this after erosion, so spans in the margin around walls and ledges are
        // already null here and a link end placed there keeps the author's height.
        if (chf.areas[i] == RC_NULL_AREA) continue;
        const float y = chf.bmin[1] + static_cast<float>(chf.spans[i].y) * chf.ch;
        if (std::abs(y - p.y) <= bestGap) {
            bestGap = std::abs(y - p.y);
            best = y;
        }
    }
    return best;
}

// Only the surfaces of solid shapes are voxelised, so the ground inside a box or a rock (with
// head room up to its top) would read as walkable: cut it out, keeping the shape's top.
bool CutSolids(rcContext& ctx, const NavMeshInput& in, const rcConfig& cfg,
               rcCompactHeightfield& chf) {
    std::vector<float> verts;
    for (const NavMeshInput::Solid& s : in.solids) {
        verts.clear();
        // The outline is flat: its second component is world Z, and the 0 in the Y slot is a
        // filler, as the height range is passed separately below.
        for (const Vec2& p : s.outline) verts.insert(verts.end(), {p.x, 0.0f, p.y});
        // The upper limit stops one and a half voxels short of the top so that rounding cannot
        // take the top surface along. With voxels 0.2 high and a top 1.0 above the grid's floor,
        // the limit is 0.7, which falls in voxel 3, while the top surface lies at voxel 5 and
        // stays walkable.
        rcMarkConvexPolyArea(&ctx, verts.data(), static_cast<int>(s.outline.size()),
                             s.minY - cfg.ch, s.maxY - 1.5f * cfg.ch, RC_NULL_AREA, chf);
    }
    // Cannot fail; the bool lets the call sit in the && chain of Build at the one place where it
    // works, after the compact field exists and before it is eroded.
    return true;
}

// Detour reads a tile's arrays straight from its bytes at offsets that follow from the header's
// counts, and follows every index in them without a check. So before Detour sees the bytes,
// every count is checked against the byte count, every index against the array it points
// into, and every number Detour turns into a grid cell or a quantised box must be finite and
// in range. `error` names the first fault and where it is.
bool CheckTile(const std::vector<uint8_t>& data, std::string& error) {
    auto fail = [&](const std::string& why) {
        error = "the navigation mesh data is damaged: " + why;
        return false;
    };
    // Detour pads each array to a multiple of four bytes, so sizes must be rounded the same way: 5
    // becomes 8, and 8 stays 8.
    auto align = [](int64_t n) { return (n + 3) & ~int64_t(3); };
    if (data.size() < sizeof(dtMeshHeader)) return fail("too short for its header");
    // Copied out rather than read through a cast, so nothing is assumed about how the bytes are
    // aligned. The records further down are read the same way.
    dtMeshHeader h;
    std::memcpy(&h, data.data(), sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION)
        return fail("wrong tile format");
    // PolygonCount looks at tile 0 alone and Init makes a mesh from a single tile, so a tile that
    // claims another place in a grid is refused.
    if (h.x != 0 || h.y != 0 || h.layer != 0) return fail("the tile is not the only one");
    // Each count bounded by the bytes there are, so that the sizes below cannot overflow.
    const int64_t bytes = static_cast<int64_t>(data.size());
    const struct {
        const char* name;
        int count;
        int64_t each;
    } arrays[] = {
        {"vertices", h.vertCount, 3 * sizeof(float)},
        {"polygons", h.polyCount, sizeof(dtPoly)},
        {"links", h.maxLinkCount, sizeof(dtLink)},
        {"detail meshes", h.detailMeshCount, sizeof(dtPolyDetail)},
        {"detail vertices", h.detailVertCount, 3 * sizeof(float)},
        {"detail triangles", h.detailTriCount, 4},
        {"tree nodes", h.bvNodeCount, sizeof(dtBVNode)},
        {"links across gaps", h.offMeshConCount, sizeof(dtOffMeshConnection)},
    };
    int64_t total = align(sizeof(dtMeshHeader));
    for (const auto& a : arrays) {
        // Dividing the byte count instead of multiplying the element count keeps the test itself
        // free of overflow. With 1200 bytes, 100 vertices of 12 bytes pass and 101 fail.
        if (a.count < 0 || a.count > bytes / a.each)
            return fail(std::to_string(a.count) + " " + a.name + " in " + std::to_string(bytes) +
                        " bytes");
        total += align(a.count * a.each);
    }
    // The match must be exact, not just large enough: with spare or missing bytes the counts do
    // not describe this data. From here on the offsets computed by take() stay inside the buffer.
    if (total != bytes)
        return fail("its counts make " + std::to_string(total) + " bytes, it holds " +
                    std::to_string(bytes));
    if (h.polyCount < 1 || h.vertCount < 3 || h.maxLinkCount < 1)
        return fail("no polygon, vertex or link room");
    // Ground polygons come first and link polygons after them, starting at offMeshBase, and each
    // ground polygon has one detail mesh. With 12 polygons and a base of 10 there must be 2 links
    // and 10 detail meshes. The loops below index by these ranges without testing them again.
    if (h.offMeshBase < 0 || h.offMeshBase > h.polyCount ||
        h.polyCount - h.offMeshBase != h.offMeshConCount || h.detailMeshCount != h.offMeshBase)
        return fail("the polygon, link and detail counts disagree");
    auto finite = [](float v, float limit) { return std::isfinite(v) && std::abs(v) <= limit; };
    constexpr float kFar = 1e6f;  // metres: beyond it grid cells overflow
    for (float v : {h.walkableHeight, h.walkableRadius, h.walkableClimb})
        if (!finite(v, 1e4f) || v < 0.0f) return fail("bad agent sizes");
    // The bounds may have no thickness in Y, as on a flat floor, but need a real extent in X and
    // Z.
    for (int k = 0; k < 3; ++k) {
        if (!finite(h.bmin[k], kFar) || !finite(h.bmax[k], kFar) || h.bmax[k] < h.bmin[k] ||
            (k != 1 && h.bmax[k] == h.bmin[k]))
            return fail("bad bounds");
        // Tree boxes are stored in 16 bits, so the extent times the factor must fit into 65535.
        // With a factor of 5 the bounds may span at most 13107 metres on an axis.
        if (!finite(h.bvQuantFactor, 1e6f) || !(h.bvQuantFactor > 0.0f) ||
            (h.bmax[k] - h.bmin[k]) * h.bvQuantFactor > 65535.0f)
            return fail("bad tree quantisation");
    }

    // The arrays, in the order Detour lays them out.
    const uint8_t* p = data.data() + align(sizeof(dtMeshHeader));
    // Returns the start of the next array and moves past it with its padding. The calls must
    // follow the tile's layout, and the link array has to be stepped over even though its content
    // is not read, or the arrays after it would be read from the wrong place.
    auto take = [&](int count, int64_t each) {
        const uint8_t* at = p;
        p += align(count * each);
        return at;
    };
    const uint8_t* verts = take(h.vertCount, 3 * sizeof(float));
    const uint8_t* polys = take(h.polyCount, sizeof(dtPoly));
    take(h.maxLinkCount, sizeof(dtLink));  // rebuilt by Detour when the tile is added
    const uint8_t* details = take(h.detailMeshCount, sizeof(dtPolyDetail));
    const uint8_t* detailVerts = take(h.detailVertCount, 3 * sizeof(float));
    const uint8_t* detailTris = take(h.detailTriCount, 4);
    const uint8_t* nodes = take(h.bvNodeCount, sizeof(dtBVNode));
    const uint8_t* cons = take(h.offMeshConCount, sizeof(dtOffMeshConnection));

    // Goes through the floats one by one, three to a point, so a bad float at index 7 is reported
    // as point 2.
    auto points = [&](const uint8_t* at, int count, const char* what) {
        for (int i = 0; i < count * 3; ++i) {
            float v;
            std::memcpy(&v, at + i * sizeof(float), sizeof v);
            if (!finite(v, kFar))
                return fail(std::string(what) + " " + std::to_string(i / 3) + " is not a point");
        }
        return true;
    };
    if (!points(verts, h.vertCount, "vertex") ||
        !points(detailVerts, h.detailVertCount, "detail vertex"))
        return false;

    std::vector<dtPoly> poly(static_cast<size_t>(h.polyCount));
    std::memcpy(poly.data(), polys, poly.size() * sizeof(dtPoly));
    for (int i = 0; i < h.polyCount; ++i) {
        const dtPoly& q = poly[static_cast<size_t>(i)];
        auto at = [i] { return "polygon " + std::to_string(i); };
        // The kind stored in a polygon must agree with its position, since Detour and the checks
        // below tell links from ground polygons by either.
        const bool link = i >= h.offMeshBase;
        if ((q.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) != link)
            return fail(at() + " has the wrong kind");
        if (link ? q.vertCount != 2 : q.vertCount < 3 || q.vertCount > DT_VERTS_PER_POLYGON)
            return fail(at() + " has " + std::to_string(q.vertCount) + " corners");
        for (int j = 0; j < q.vertCount; ++j) {
            if (q.verts[j] >= h.vertCount)
                return fail(at() + " uses vertex " + std::to_string(q.verts[j]) + " of " +
                            std::to_string(h.vertCount));
            // Neighbours are stored as index plus one: 0 means an open edge and 1 means polygon 0.
            // A plain neighbour must be a ground polygon. This loop has to finish for all polygons
            // before the next one, which uses nei - 1 as an index.
            const unsigned nei = q.neis[j];
            if (!link && nei != 0 && !(nei & DT_EXT_LINK) &&
                nei - 1 >= static_cast<unsigned>(h.offMeshBase))
                return fail(at() + " borders polygon " + std::to_string(nei - 1) + " of " +
                            std::to_string(h.offMeshBase));
        }
    }
    // Ground polygons as Recast makes them: convex, wound one way seen from above, and every
    // edge shared with a neighbour shared back by it. Detour's walks across neighbours (a ray
    // cast, the crowd shortening a path) go round for ever in a mesh folded over itself.
    auto corner = [&](unsigned v) {
        float xyz[3];
        std::memcpy(xyz, verts + static_cast<size_t>(v) * sizeof xyz, sizeof xyz);
        return Vec2(xyz[0], xyz[2]);
    };
    for (int i = 0; i < h.offMeshBase; ++i) {
        const dtPoly& q = poly[static_cast<size_t>(i)];
        const int n = q.vertCount;
        Vec2 c[DT_VERTS_PER_POLYGON];
        for (int j = 0; j < n; ++j) c[j] = corner(q.verts[j]);
        float area = 0.0f;
        for (int j = 0; j < n; ++j) {
            const Vec2 &a = c[j], &b = c[(j + 1) % n], &d = c[(j + 2) % n];
            // Adds up to twice the signed area. The square (0,0), (0,1), (1,1), (1,0) gives 0 - 1
            // - 1 + 0 = -2, and this negative sign is the winding asked for below.
            area += a.x * b.y - b.x * a.y;
            const Vec2 e = b - a, f = d - b;
            // For the accepted winding the cross product of two successive edges is negative or
            // zero. The tolerance scales with both edge lengths, so it bounds the sine of the turn
            // and lets nearly straight corners through whatever the polygon's size.
            if (e.x * f.y - e.y * f.x > 1e-5f * glm::length(e) * glm::length(f))
                return fail("polygon " + std::to_string(i) + " is not convex");
        }
        // Written as a negation so that a polygon squashed to a line, with area 0, fails as well;
        // the corner test alone would let it pass.
        if (!(area < 0.0f)) return fail("polygon " + std::to_string(i) + " is wound the wrong way");
        for (int j = 0; j < n; ++j) {
            const unsigned nei = q.neis[j];
            if (nei == 0 || (nei & DT_EXT_LINK)) continue;
            const dtPoly& o = poly[nei - 1];
            bool back = false;
            // Two polygons with the same winding run along their common edge in opposite
            // directions. If polygon 2 goes from vertex 4 to 7 there, the neighbour must go from 7
            // to 4 and name polygon 2, stored as 3.
            for (int m = 0; m < o.vertCount && !back; ++m)
                back = o.verts[m] == q.verts[(j + 1) % n] &&
                       o.verts[(m + 1) % o.vertCount] == q.verts[j] && o.neis[m] == i + 1;
            if (!back)
                return fail("polygons " + std::to_string(i) + " and " + std::to_string(nei - 1) +
                            " disagree on the edge between them");
        }
    }
    for (int i = 0; i < h.detailMeshCount; ++i) {
        dtPolyDetail d;
        std::memcpy(&d, details + static_cast<size_t>(i) * sizeof d, sizeof d);
        auto at = [i] { return "the detail of polygon " + std::to_string(i); };
        // Widened to 64 bits before adding, because a huge base plus a count could wrap around in
        // 32 bits and appear to fit.
        if (static_cast<int64_t>(d.vertBase) + d.vertCount > h.detailVertCount ||
            static_cast<int64_t>(d.triBase) + d.triCount > h.detailTriCount || d.triCount == 0)
            return fail(at() + " reaches past the detail arrays");
        // Triangle corners index the polygon's own vertices first and its extra detail vertices
        // after them. A polygon with 5 corners and 3 detail vertices allows the values 0 to 7.
        const int corners = poly[static_cast<size_t>(i)].vertCount + d.vertCount;
        // Detour's search for the nearest point on a polygon's outline walks the triangle
        // edges marked as outline and reads through a null pointer when none is.
        constexpr uint8_t kAnyBoundary =
            DT_DETAIL_EDGE_BOUNDARY | DT_DETAIL_EDGE_BOUNDARY << 2 | DT_DETAIL_EDGE_BOUNDARY << 4;
        bool outline = false;
        for (unsigned t = 0; t < d.triCount; ++t) {
            const uint8_t* v = detailTris + (static_cast<size_t>(d.triBase) + t) * 4;
            for (int k = 0; k < 3; ++k)
                if (v[k] >= corners) return fail(at() + " uses a corner it does not have");
            if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0])
                return fail(at() + " has a triangle with a repeated corner");
            outline = outline || (v[3] & kAnyBoundary) != 0;
        }
        if (!outline) return fail(at() + " has no outline edge");
    }
    for (int i = 0; i < h.bvNodeCount; ++i) {
        dtBVNode n;
        std::memcpy(&n, nodes + static_cast<size_t>(i) * sizeof n, sizeof n);
        // A value of 0 or more is a polygon index; a negative one is the number of nodes to skip
        // when a box is missed. The skip may land just past the last node, which ends the walk: at
        // node 3 of 10, -7 is accepted and -8 is not.
        if (n.i >= 0 ? n.i >= h.polyCount
                     : -static_cast<int64_t>(n.i) > static_cast<int64_t>(h.bvNodeCount) - i)
            return fail("tree node " + std::to_string(i) + " points outside the tree");
    }
    for (int i = 0; i < h.offMeshConCount; ++i) {
        dtOffMeshConnection c;
        std::memcpy(&c, cons + static_cast<size_t>(i) * sizeof c, sizeof c);
        // Link record i must belong to link polygon i, so it has to name polygon offMeshBase + i.
        bool sound = c.poly == h.offMeshBase + i && finite(c.rad, 1e3f) && c.rad >= 0.0f;
        for (float v : c.pos) sound = sound && finite(v, kFar);
        if (!sound) return fail("link " + std::to_string(i) + " is not sound");
    }
    return true;
}
}  // namespace

// Holds the Detour objects behind a NavMesh. Fill `data` first, then call Init once; after a
// failed Init the object is good only for destruction.
struct NavMesh::Impl {
    // The tile as it was built or loaded, which Data() hands out. Detour links its polygons inside
    // a separate copy, so these bytes stay as they were and can be given to FromData again.
    std::vector<uint8_t> data;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;

    ~Impl() {
        // The query holds a pointer to the mesh, so it goes first. Either pointer may still be
        // null after a failed Init, which Detour's free functions accept.
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }

    bool Init(std::string& error) {
        // Detour takes the tile bytes over and frees them with its own allocator.
        auto* copy =
            static_cast<unsigned char*>(dtAlloc(static_cast<int>(data.size()), DT_ALLOC_PERM));
        if (!copy) {
            error = "out of memory";
            return false;
        }
        std::memcpy(copy, data.data(), data.size());
        mesh = dtAllocNavMesh();
        if (!mesh ||
            dtStatusFailed(mesh->init(copy, static_cast<int>(data.size()), DT_TILE_FREE_DATA))) {
            if (!mesh) dtFree(copy);
            error = "the navigation mesh data is damaged";
            return false;
        }
        query = dtAllocNavMeshQuery();
        if (!query || dtStatusFailed(query->init(mesh, kQueryNodes))) {
            error = "the navigation mesh query could not start";
            return false;
        }
        // Lets through each polygon that has at least one flag set; polygons with flag 0 stay
        // closed.
        filter.setIncludeFlags(0xffff);
        filter.setExcludeFlags(0);
        return true;
    }
};

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NavMesh::~NavMesh() = default;

std::unique_ptr<NavMesh> NavMesh::Build(const NavMeshInput& in, std::string& error) {
    if (in.triangles.empty()) {
        error = "no static collider to build on";
        return nullptr;
    }
    // The comparisons are negated so that NaN, for which each comparison is false, is refused too.
    if (!(in.cellSize > 0.0f) || !(in.cellHeight > 0.0f) || !(in.agentHeight > 0.0f) ||
        !(in.agentRadius >= 0.0f) || !(in.agentClimb >= 0.0f)) {
        error = "cell sizes and agent height must be above 0, radius and climb not below 0";
        return nullptr;
    }
    rcConfig cfg{};
    cfg.cs = in.cellSize;
    cfg.ch = in.cellHeight;
    cfg.walkableSlopeAngle = std::clamp(in.maxSlope, 0.0f, 89.0f);
    // Sizes become whole voxels, rounded to the strict side: clearance and radius up, climb down.
    // A height of 1.9 with 0.2 voxels needs 10 of them, a climb of 0.5 allows 2, and a radius of
    // 0.5 with 0.3 cells keeps 2 cells away from walls.
    cfg.walkableHeight = static_cast<int>(std::ceil(in.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(in.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(in.agentRadius / cfg.cs));
    // Given in cells, so the limit stays at 12 world units whatever the resolution: 48 cells at a
    // cell size of 0.25.
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Region sizes are counted in cells, so their real area changes with the cell size: at 0.25
    // the minimum of 64 cells is 4 square metres. Smaller isolated patches are dropped, and
    // regions under the merge size are joined to neighbours where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Must not exceed DT_VERTS_PER_POLYGON, the fixed corner room of a Detour polygon;
    // dtCreateNavMeshData refuses more.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    const int nv = static_cast<int>(in.vertices.size() / 3);
    const int nt = static_cast<int>(in.TriangleCount());
    rcCalcBounds(in.vertices.data(), nv, cfg.bmin, cfg.bmax);
    // Raises the grid's top so that the bounds also cover an agent standing on the highest
    // surface.
    cfg.bmax[1] += in.agentHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Caps the memory for the voxel grid at about 16.8 million cells, for instance 1024 by 1024
    // metres at a cell size of 0.25. The product is taken in 64 bits because two large int sides
    // could overflow.
    if (cfg.width <= 0 || cfg.height <= 0 ||
        static_cast<int64_t>(cfg.width) * cfg.height > 4096ll * 4096ll) {
        error = "the level is too large for the cell size (" + std::to_string(cfg.width) + " x " +
                std::to_string(cfg.height) + " cells)";
        return nullptr;
    }

    rcContext ctx(false);
    Owned<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
    if (!rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs,
                             cfg.ch)) {
        error = "out of memory for the voxel grid";
        return nullptr;
    }
    // Zero is the null area. The call below changes the entries of triangles within the slope
    // limit; the steep ones keep 0 but are still voxelised, so they act as obstacles.
    std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, in.vertices.data(), nv,
                            in.triangles.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, in.vertices.data(), nv, in.triangles.data(), areas.data(), nt,
                              *solid, cfg.walkableClimb)) {
        error = "the colliders could not be voxelised";
        return nullptr;
    }
    // This filter makes low obstacles such as kerbs walkable again, so it must run before the next
    // two, which take away ledges and places without head room, including any it has just opened.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
    // The order matters: solids are cut before the erosion so that the agent's radius is also kept
    // clear around them, and the regions are grown from the distance field built just before.
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) ||
        !CutSolids(ctx, in, cfg, *chf) || !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) ||
        !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "the walkable regions could not be built";
        return nullptr;
    }
    Owned<rcContourSet, rcFreeContourSet> contours(rcAllocContourSet());
    if (!rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
        error = "the region outlines could not be built";
        return nullptr;
    }
    Owned<rcPolyMesh, rcFreePolyMesh> poly(rcAllocPolyMesh());
    Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> detail(rcAllocPolyMeshDetail());
    if (!rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *poly) ||
        !rcBuildPolyMeshDetail(&ctx, *poly, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError,
                               *detail)) {
        error = "the polygons could not be built";
        return nullptr;
    }
    if (poly->npolys == 0) {
        error = "nothing is walkable for the agent size and slope";
        return nullptr;
    }
    for (int i = 0; i < poly->npolys; ++i) {
        poly->flags[i] = poly->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
    }

    std::vector<float> linkVerts;
    std::vector<float> linkRadius;
    std::vector<unsigned short> linkFlags;
    std::vector<unsigned char> linkAreas, linkDir;
    std::vector<unsigned int> linkIds;
    const float reach = in.agentHeight;
    for (const NavMeshInput::Link& l : in.links) {
        // Two points of three floats per link. The arrays filled here run in parallel, so each
        // must gain exactly one entry per link, in the same order.
        linkVerts.insert(linkVerts.end(), {l.start.x, SurfaceY(*chf, l.start, reach), l.start.z,
                                           l.end.x, SurfaceY(*chf, l.end, reach), l.end.z});
        linkRadius.push_back(l.radius);
        linkFlags.push_back(kWalkFlag);
        linkAreas.push_back(RC_WALKABLE_AREA);
        linkDir.push_back(l.bidirectional ? DT_OFFMESH_CON_BIDIR : 0);
        // The size is read before the push, so the id is the link's index in in.links: the third
        // link gets 2.
        linkIds.push_back(static_cast<unsigned int>(linkIds.size()));
    }

    dtNavMeshCreateParams params{};
    params.verts = poly->verts;
    params.vertCount = poly->nverts;
    params.polys = poly->polys;
    params.polyAreas = poly->areas;
    params.polyFlags = poly->flags;
    params.polyCount = poly->npolys;
    params.nvp = poly->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    params.offMeshConVerts = linkVerts.data();
    params.offMeshConRad = linkRadius.data();
    params.offMeshConFlags = linkFlags.data();
    params.offMeshConAreas = linkAreas.data();
    params.offMeshConDir = linkDir.data();
    params.offMeshConUserID = linkIds.data();
    params.offMeshConCount = static_cast<int>(in.links.size());
    params.walkableHeight = in.agentHeight;
    params.walkableRadius = in.agentRadius;
    params.walkableClimb = in.agentClimb;
    // The polygons come out one voxel above the floor they were found on: lower them (and
    // the height detail) by that voxel so that agents stand on the ground, not above it.
    rcVcopy(params.bmin, poly->bmin);
    rcVcopy(params.bmax, poly->bmax);
    // Polygon vertices are stored as voxel counts above bmin, so lowering the bounds lowers them
    // all. The detail vertices are in world units and have to be moved one by one.
    params.bmin[1] -= cfg.ch;
    params.bmax[1] -= cfg.ch;
    for (int i = 0; i < detail->nverts; ++i) detail->verts[i * 3 + 1] -= cfg.ch;
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* bytes = nullptr;
    int size = 0;
    // Polygons refer to their vertices with 16-bit indices, which limits how many one tile can
    // hold.
    if (!dtCreateNavMeshData(&params, &bytes, &size)) {
        error =
            "the mesh is too large for one tile (" + std::to_string(poly->nverts) + " vertices)";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    // The bytes come from Detour's allocator, so they are copied into the vector and handed back
    // with dtFree rather than delete.
    impl->data.assign(bytes, bytes + size);
    dtFree(bytes);
    if (!impl->Init(error)) return nullptr;
    return std::unique_ptr<NavMesh>(new NavMesh(std::move(impl)));
}

std::unique_ptr<NavMesh> NavMesh::FromData(std::vector<uint8_t> data, std::string& error) {
    // Must come before Init, since Detour trusts the counts and indices it finds. On failure
    // `error` says what was wrong and no mesh is created.
    if (!CheckTile(data, error)) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->data = std::move(data);
    if (!impl->Init(error)) return nullptr;
    return std::unique_ptr<NavMesh>(new NavMesh(std::move(impl)));
}

const std::vector<uint8_t>& NavMesh::Data() const {
    return impl_->data;
}

// Counts link polygons along with the ground polygons.
int NavMesh::PolygonCount() const {
    // The cast to const selects the public overload of getTile; the non-const one is private to
    // dtNavMesh.
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(impl_->mesh)->getTile(0);
    return tile && tile->header ? tile->header->polyCount : 0;
}

// The dtNavMesh itself, still owned by this object: the caller must not free it or use it after
// the NavMesh is gone.
void* NavMesh::Native() const {
    return impl_->mesh;
}

// Looks in a box reaching `extents` to each side of p, so these are half sizes. When no polygon
// lies in it the result is false and `out` is left untouched.
bool NavMesh::NearestPoint(const Vec3& p, const Vec3& extents, Vec3& out) const {
    dtPolyRef ref = 0;
    float nearest[3];
    impl_->query->findNearestPoly(&p.x, &extents.x, &impl_->filter, &ref, nearest);
    if (!ref) return false;
    out = Vec3(nearest[0], nearest[1], nearest[2]);
    return true;
}

void NavMesh::FindPath(const Vec3& from, const Vec3& to, const Vec3& extents,
                       NavMeshPath& out) const {
    out.Clear();
    dtNavMeshQuery& q = *impl_->query;
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    q.findNearestPoly(&from.x, &extents.x, &impl_->filter, &startRef, start);
    // With no polygon near the start there is nothing to walk from, so `out` stays as Clear() left
    // it. A missing end polygon is handled further down and still yields a partial path.
    if (!startRef) return;
    q.findNearestPoly(&to.x, &extents.x, &impl_->filter, &endRef, end);
    dtPolyRef polys[kMaxPathPolys];
    int count = 0;
    bool complete = endRef != 0;
    if (endRef) {
        const dtStatus s =
            q.findPath(startRef, endRef, start, end, &impl_->filter, polys, &count, kMaxPathPolys);
        if (dtStatusFailed(s) || count == 0) return;
        // The second test catches a chain cut at kMaxPathPolys, which Detour reports as a full
        // buffer rather than as a partial result.
        if (dtStatusDetail(s, DT_PARTIAL_RESULT) || polys[count - 1] != endRef) complete = false;
    } else {
        // The end is off the mesh: head for the start's own polygon only when nothing else
        // is known; a partial path then still starts where the agent stands.
        polys[0] = startRef;
        count = 1;
    }
    if (!complete) {
        // Moves the goal to the point of the last reached polygon that is closest to `to`. The
        // straight path needs an end inside its chain of polygons, and when no end polygon was
        // found `end` has not been set at all.
        q.closestPointOnPoly(polys[count - 1], &to.x, end, nullptr);
    }
    float corners[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef refs[kMaxCorners];
    int ncorners = 0;
    // Pulls the polygon chain tight into corner points, from start to end. The flags and polygon
    // refs are filled along with them but not passed on.
    q.findStraightPath(start, end, polys, count, corners, flags, refs, &ncorners, kMaxCorners);
    out.corners.reserve(static_cast<size_t>(ncorners));
    for (int i = 0; i < ncorners; ++i)
        out.corners.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
    out.status = complete ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
}

// Calls fn once per polygon side, so an edge shared by two ground polygons is reported twice, once
// in each direction.
void NavMesh::ForEachEdge(
    const std::function<void(const Vec3&, const Vec3&, bool link)>& fn) const {
    const dtNavMesh* mesh = impl_->mesh;
    for (int t = 0; t < mesh->getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh->getTile(t);
        if (!tile || !tile->header) continue;
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& p = tile->polys[i];
            const bool link = p.getType() == DT_POLYTYPE_OFFMESH_CONNECTION;
            for (int j = 0; j < p.vertCount; ++j) {
                // A link has two vertices, so its second side would be the same line backwards;
                // one call per link is enough.
                if (link && j > 0) break;
                const float* a = &tile->verts[p.verts[j] * 3];
                // The modulo closes the outline: in a polygon with 4 corners the last side runs
                // from corner 3 to corner 0.
                const float* b = &tile->verts[p.verts[(j + 1) % p.vertCount] * 3];
                fn(Vec3(a[0], a[1], a[2]), Vec3(b[0], b[1], b[2]), link);
            }
        }
    }
}

}  // namespace Engine
