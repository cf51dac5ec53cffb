// The legs of the tour, in the order the tour bot plays them: each a name, the game seconds it
// may take, and its step, which drives the man for one frame through the bot's player inputs
// and says whether the leg is still going, passed or failed. A new ability of the man gets its
// own leg: a step function in TourLegs.cpp and a row in the table.
#pragma once

#include <vector>

class TourBot;

enum class LegResult { Going, Passed, Failed };

struct TourLeg {
    const char* name;
    double timeout;  // game seconds
    LegResult (*step)(TourBot& tour);
};

/// Every leg, in order.
const std::vector<TourLeg>& TourLegs();
