/*
 * Computes the fixed separator rules once at compile time and insets any rule's area for its
 * outline stroke.
 */
#include "PapyrusGeometry.h"

#include "ColumnLayout.h"

#include <algorithm>

namespace nerumbo {

namespace {

constexpr std::array<RuleRect, SeparatorCount> MakeSeparators()
{
    std::array<RuleRect, SeparatorCount> rules {};
    // The last rule starts at 44 + 19 × 54 = 1070 and ends at 1074, inside the width of 1080.
    for (std::size_t k = 0; k < SeparatorCount; ++k)
        rules[k] = {44 + static_cast<std::int32_t>(k) * ColumnPitch, 8, 4, 705};
    return rules;
}

constexpr std::array<RuleRect, SeparatorCount> Rules = MakeSeparators();

} // namespace

RuleOutline OutlineOf(double x, double y, double width, double height)
{
    const double inset = RuleOutlineWidth / 2;
    return {x + inset, y + inset, width - 2 * inset, height - 2 * inset, std::min(width, height) / 4};
}

const std::array<RuleRect, SeparatorCount>& Separators()
{
    return Rules;
}

} // namespace nerumbo
