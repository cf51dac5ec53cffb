// The pool the physics records come from: records spread over its growing blocks keep their
// own storage, a freed record is destroyed and its slot is the next one handed out.
#include "platform/physics/RecordPool.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace Testing {
namespace {

using Engine::PhysicsDetail::RecordPool;

struct Rec {
    Rec(int v, int& gone) : value(v), destroyed(&gone) {}
    ~Rec() { ++*destroyed; }
    int value;
    int* destroyed;
    std::vector<int> owned = std::vector<int>(3, 7);  // frees memory of its own when destroyed
};

TEST(RecordPoolTest, RecordsOverManyBlocksStayApartAndFreedSlotsComeBackFirst) {
    int destroyed = 0;
    RecordPool<Rec> pool;
    // Enough records for the first blocks and several of the largest size.
    std::vector<Rec*> recs;
    for (int i = 0; i < 20000; ++i) recs.push_back(pool.Make(i, destroyed));
    EXPECT_EQ(std::set<Rec*>(recs.begin(), recs.end()).size(), recs.size());
    for (int i = 0; i < 20000; ++i) ASSERT_EQ(recs[i]->value, i);

    // Every other record freed: destroyed at once, and the last freed is the next made.
    for (size_t i = 0; i < recs.size(); i += 2) pool.Free(recs[i]);
    EXPECT_EQ(destroyed, 10000);
    Rec* again = pool.Make(-1, destroyed);
    EXPECT_EQ(again, recs[recs.size() - 2]);
    for (size_t i = 1; i < recs.size(); i += 2) ASSERT_EQ(recs[i]->value, static_cast<int>(i));

    pool.Free(nullptr);  // nothing to free
    pool.Free(again);
    for (size_t i = 1; i < recs.size(); i += 2) pool.Free(recs[i]);
    EXPECT_EQ(destroyed, 20001);
    // The blocks are reused: a new round of records takes only slots made before.
    const std::set<Rec*> before(recs.begin(), recs.end());
    std::vector<Rec*> next;
    for (int i = 0; i < 20000; ++i) next.push_back(pool.Make(i, destroyed));
    EXPECT_EQ(std::set<Rec*>(next.begin(), next.end()), before);
    for (Rec* r : next) pool.Free(r);
}

}  // namespace
}  // namespace Testing
