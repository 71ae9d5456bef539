#pragma once
// The owner identifier handed to every node, mesh and collision mesh, so that a hit can be traced to
// whoever placed the model (placed areas store their area location in it).
#include <cstdint>

struct COwnerTag {
    int16_t v[4] = {-1, -1, -1, -1};

    COwnerTag() = default;
    COwnerTag(int16_t a, int16_t b, int16_t c, int16_t d) : v{a, b, c, d} {}
    bool operator==(const COwnerTag& o) const
    {
        return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2] && v[3] == o.v[3];
    }
};
