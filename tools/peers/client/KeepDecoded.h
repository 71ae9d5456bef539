#pragma once
// How the scripted player keeps what it hears: a body decoded into a new entry of a list.
#include <utility>
#include <vector>

#include "link/Wire.h"

namespace peers {

// Decodes the body and appends what it held to `into`; false, keeping nothing, for a malformed body.
template <typename T, typename Decode>
bool KeepDecoded(std::vector<T>& into, Decode decode, const Bytes& body)
{
    T value {};
    if (!decode(body, value))
        return false;
    into.push_back(std::move(value));
    return true;
}

} // namespace peers
