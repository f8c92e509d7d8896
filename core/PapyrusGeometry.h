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

/// How a separator's area is painted: a black rounded rectangle whose
/// one-pixel black outline runs half a pixel inside the area's edges, so the
/// ink covers the area exactly; its corners are rounded by a quarter of the
/// narrow side.
struct RuleOutline {
    double X;
    double Y;
    double Width;
    double Height;
    double Radius;

    friend bool operator==(const RuleOutline&, const RuleOutline&) = default;
};

/// The width of a separator's outline, in the papyrus's pixels.
inline constexpr double RuleOutlineWidth = 1.0;

/// The outline of a separator drawn over the given area (any origin and
/// scale: the papyrus's pixels, or a cached drawing of one rule).
RuleOutline OutlineOf(double x, double y, double width, double height);

inline constexpr std::size_t SeparatorCount = 20;

/// The black separators, left to right: one in the margin right of each
/// column of cells, from just below the top edge to just above the bottom.
const std::array<RuleRect, SeparatorCount>& Separators();

} // namespace nerumbo
