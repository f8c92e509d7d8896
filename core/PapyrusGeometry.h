#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace nerumbo {

/// The papyrus's client area at zoom 1, in pixels.
inline constexpr std::int32_t PapyrusWidth = 1080;
inline constexpr std::int32_t PapyrusHeight = 722;

struct RuleRect {
    std::int32_t X;
    std::int32_t Y;
    std::int32_t Width;
    std::int32_t Height;

    friend bool operator==(const RuleRect&, const RuleRect&) = default;
};

inline constexpr std::size_t SeparatorCount = 20;

/// The black separators, left to right: one in the margin right of each
/// column of cells, from just below the top edge to just above the bottom.
const std::array<RuleRect, SeparatorCount>& Separators();

} // namespace nerumbo
