#include "platform/physics/StaticTree.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsDetail.h"

namespace Engine::PhysicsDetail {

namespace {
constexpr int32_t kLeafItems = 2;

// Half the surface area of a box: the odds, up to a constant, that a ray crossing the
// space meets it.
float HalfArea(const btDbvtAabbMm& b) {
    const btVector3 e = b.Lengths();
    return e.x() * e.y() + e.y() * e.z() + e.z() * e.x();
}
}  // namespace

btDbvtAabbMm StaticTree::BoundsOf(const BodyRec& body) {
    const btBroadphaseProxy* p = body.bt->getBroadphaseHandle();
    return btDbvtAabbMm::FromMM(p->m_aabbMin, p->m_aabbMax);
}

void StaticTree::Add(BodyRec& body) {
    // Slots from 0 up index items_, and slots from -2 down index loose_: the third loose body gets
    // -4, and -2 - (-4) gives back 2.
    body.treeSlot = -2 - static_cast<int32_t>(loose_.size());
    loose_.push_back(&body);
}

void StaticTree::Remove(BodyRec& body) {
    const int32_t slot = body.treeSlot;
    body.treeSlot = -1;
    if (slot >= 0) {
        // The item keeps its place because leaves refer to items by position; readers of Items()
        // must skip a null body.
        items_[static_cast<size_t>(slot)].body = nullptr;
        ++blanks_;
    } else if (slot <= -2) {
        const size_t i = static_cast<size_t>(-2 - slot);
        loose_[i] = loose_.back();
        loose_[i]->treeSlot = -2 - static_cast<int32_t>(i);
        loose_.pop_back();
    }
}

void StaticTree::Moved(BodyRec& body) {
    if (body.treeSlot <= -2) return;  // loose bodies are read where they are
    Remove(body);
    Add(body);
}

void StaticTree::Refresh() {
    const size_t live = items_.size() - blanks_;
    // With 1600 live items the tree stands until more than 100 bodies are loose or more than 400
    // items are blank; small scenes tolerate 16 of each.
    if (loose_.size() <= std::max<size_t>(16, live / 16) &&
        blanks_ <= std::max<size_t>(16, live / 4))
        return;
    Build();
}

void StaticTree::Settle() {
    if (!loose_.empty() || blanks_ > 0) Build();
}

void StaticTree::Build() {
    ++builds_;
    std::vector<Item> items;
    items.reserve(items_.size() - blanks_ + loose_.size());
    for (const Item& it : items_)
        if (it.body) items.push_back(it);
    for (BodyRec* b : loose_)
        items.push_back({BoundsOf(*b), b, b->colliders[0], b->bt->getWorldTransform()});
    items_.swap(items);
    loose_.clear();
    blanks_ = 0;
    nodes_.clear();
    if (!items_.empty()) {
        nodes_.reserve(items_.size());
        BuildRange(0, static_cast<int32_t>(items_.size()));
    }
    for (size_t i = 0; i < items_.size(); ++i) items_[i].body->treeSlot = static_cast<int32_t>(i);
}

// Top-down: the items of [first, last) split at the median of their centres along the axis
// where the centres spread widest.
int32_t StaticTree::BuildRange(int32_t first, int32_t last) {
    const int32_t index = static_cast<int32_t>(nodes_.size());
    nodes_.emplace_back();
    btVector3 mn = items_[static_cast<size_t>(first)].box.Mins();
    btVector3 mx = items_[static_cast<size_t>(first)].box.Maxs();
    btVector3 cmn = items_[static_cast<size_t>(first)].box.Center(), cmx = cmn;
    for (int32_t i = first + 1; i < last; ++i) {
        const btDbvtAabbMm& b = items_[static_cast<size_t>(i)].box;
        mn.setMin(b.Mins());
        mx.setMax(b.Maxs());
        cmn.setMin(b.Center());
        cmx.setMax(b.Center());
    }
    nodes_[static_cast<size_t>(index)].box = btDbvtAabbMm::FromMM(mn, mx);
    if (last - first <= kLeafItems) {
        nodes_[static_cast<size_t>(index)].second = first;
        nodes_[static_cast<size_t>(index)].count = last - first;
        return index;
    }
    // An item as large as much of the node (the ground under a site) would stretch every
    // box on its way down to a leaf, so that each ray walks that whole path; it gets a leaf
    // of its own beside the rest instead. Only one far larger than any other: items of a
    // size piled in one place would otherwise peel off one by one into a chain.
    int32_t big = first;
    float bigArea = -1.0f, nextArea = -1.0f;
    for (int32_t i = first; i < last; ++i) {
        const float a = HalfArea(items_[static_cast<size_t>(i)].box);
        if (a > bigArea) {
            nextArea = bigArea;
            big = i;
            bigArea = a;
        } else if (a > nextArea) {
            nextArea = a;
        }
    }
    const bool isolate = bigArea >= 0.5f * HalfArea(nodes_[static_cast<size_t>(index)].box) &&
                         bigArea >= 4.0f * nextArea;
    if (isolate) {
        std::swap(items_[static_cast<size_t>(first)], items_[static_cast<size_t>(big)]);
        BuildRange(first, first + 1);
        nodes_[static_cast<size_t>(index)].second = BuildRange(first + 1, last);
        return index;
    }
    // Elsewhere the split that makes the walk cheapest: the items binned by their centres
    // along the axis where the centres spread widest, each plane between bins costed by the
    // area of the two sides' boxes times their counts (the odds a ray enters a side, times
    // the work there).
    const btVector3 spread = cmx - cmn;
    constexpr int kBins = 12;
    const int axis = spread.x() >= spread.y() && spread.x() >= spread.z() ? 0
                     : spread.y() >= spread.z()                           ? 1
                                                                          : 2;
    int bestPlane = -1;
    float bestCost = INFINITY;
    if (spread[axis] > 0.0f && std::isfinite(spread[axis])) {
        const float scale = kBins / spread[axis];
        btVector3 bmn[kBins], bmx[kBins];
        int count[kBins] = {};
        for (int32_t i = first; i < last; ++i) {
            const btDbvtAabbMm& box = items_[static_cast<size_t>(i)].box;
            const int bin =
                std::min(kBins - 1, static_cast<int>((box.Center()[axis] - cmn[axis]) * scale));
            if (count[bin]++ == 0) {
                bmn[bin] = box.Mins();
                bmx[bin] = box.Maxs();
            } else {
                bmn[bin].setMin(box.Mins());
                bmx[bin].setMax(box.Maxs());
            }
        }
        // The right sides' costs, swept from the top bin down.
        float right[kBins] = {};
        btVector3 rmn, rmx;
        int rc = 0;
        for (int k = kBins - 1; k > 0; --k) {
            if (count[k] > 0) {
                if (rc == 0) {
                    rmn = bmn[k];
                    rmx = bmx[k];
                } else {
                    rmn.setMin(bmn[k]);
                    rmx.setMax(bmx[k]);
                }
                rc += count[k];
            }
            right[k] =
                rc > 0 ? HalfArea(btDbvtAabbMm::FromMM(rmn, rmx)) * static_cast<float>(rc) : 0.0f;
        }
        btVector3 lmn, lmx;
        int lc = 0;
        for (int k = 0; k < kBins - 1; ++k) {
            if (count[k] > 0) {
                if (lc == 0) {
                    lmn = bmn[k];
                    lmx = bmx[k];
                } else {
                    lmn.setMin(bmn[k]);
                    lmx.setMax(bmx[k]);
                }
                lc += count[k];
            }
            if (lc == 0 || lc == last - first) continue;
            const float cost =
                HalfArea(btDbvtAabbMm::FromMM(lmn, lmx)) * static_cast<float>(lc) + right[k + 1];
            if (cost < bestCost) {
                bestCost = cost;
                bestPlane = k;
            }
        }
    }
    int32_t mid = first + (last - first) / 2;  // every centre in one place: halves by order
    if (bestPlane >= 0) {
        const float scale = kBins / spread[axis];
        const float lo = cmn[axis];
        const auto split =
            std::partition(items_.begin() + first, items_.begin() + last, [&](const Item& it) {
                return std::min(kBins - 1, static_cast<int>((it.box.Center()[axis] - lo) *
                                                            scale)) <= bestPlane;
            });
        mid = static_cast<int32_t>(split - items_.begin());
    }
    BuildRange(first, mid);
    const int32_t second = BuildRange(mid, last);
    nodes_[static_cast<size_t>(index)].second = second;
    return index;
}

}  // namespace Engine::PhysicsDetail
