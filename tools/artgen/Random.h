#pragma once

#include <cstdint>

namespace artgen {

/// SplitMix64. The artwork must come out byte for byte the same on every
/// machine and library version, which std:: distributions do not promise.
class Random {
public:
    explicit Random(std::uint64_t seed)
        : m_state(seed)
    {
    }

    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    /// Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }

private:
    std::uint64_t m_state = 0;
};

/// A fixed pseudo-random value in [-1, 1] for an integer lattice point.
inline double LatticeValue(std::uint32_t seed, std::int32_t x, std::int32_t y)
{
    std::uint64_t h = seed;
    h ^= static_cast<std::uint32_t>(x) * 0x9E3779B1ULL;
    h ^= static_cast<std::uint64_t>(static_cast<std::uint32_t>(y)) * 0x85EBCA77ULL << 17;
    h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDULL;
    h = (h ^ (h >> 33)) * 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 33;
    return static_cast<double>(h >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

} // namespace artgen
