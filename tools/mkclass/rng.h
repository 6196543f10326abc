#pragma once

// A small generator of our own, so that a seed gives the same class on every platform.

#include <cstdint>

namespace mkclass {

class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed ^ 0x5DEECE66DULL) {}
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int below(int n) { return int(next() % std::uint64_t(n)); }
    double real() { return double(next() >> 11) * (1.0 / 9007199254740992.0); } // [0, 1)
    bool chance(double p) { return real() < p; }

private:
    std::uint64_t m_state;
};

} // namespace mkclass
