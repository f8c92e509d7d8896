#pragma once

// The Qt side of the core's texts: a QString's UTF-16 units are the core's
// char16_t units, so a text crosses without a copy one way and with one the
// other.

#include <QString>

#include <string>
#include <string_view>

namespace nerumbo {

/// The units of a QString as the core takes them; valid while `text` lives
/// unchanged.
inline std::u16string_view CoreText(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

/// A text from the core as a QString.
inline QString FromCoreText(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

/// Code points from the core (its hieroglyphs) as a QString.
inline QString FromCoreText(std::u32string_view text)
{
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace nerumbo
