#pragma once

#include "Picture.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace nerumbo {

/// The texture the papyrus starts with, built into the program.
inline constexpr char StockPapyrusTexture[] = ":/papyrus/main.png";

/// What lies beneath a papyrus' rules and glyphs: a texture built into the
/// program, a picture of the user's, or nothing (the window's white).
/// Cheap to copy; safe to use on any thread.
class PapyrusBackground {
public:
    enum class Kind { Hidden, Stock, Picture };

    /// Hidden.
    PapyrusBackground() = default;
    /// A texture of the program's resources (":/papyrus/main.png").
    static PapyrusBackground Stock(const QString& resource);
    static PapyrusBackground FromPicture(const nerumbo::Picture& picture);

    Kind kind() const { return m_kind; }
    bool shown() const { return m_kind != Kind::Hidden; }
    /// The resource of a stock texture; empty otherwise.
    const QString& source() const { return m_source; }
    /// The picture drawn: a stock texture is decoded when first asked for,
    /// once for the whole program. Null when hidden.
    nerumbo::Picture picture() const;
    /// The same background, its picture detached (see Picture::detached):
    /// for painting on another thread. Call it on that thread.
    PapyrusBackground detached() const;

private:
    Kind m_kind = Kind::Hidden;
    QString m_source;
    nerumbo::Picture m_picture;
};

/// The background as a screen of `pixelSize` device pixels shows it: the
/// picture stretched over it on the window's white. A stock texture stored
/// beside its source at exactly that size is that copy itself (read-only
/// pages of the program, neither decoded nor copied). Any thread.
QImage BackgroundPixels(const PapyrusBackground& background, QSize pixelSize);

/// The picture stretched to `pixelSize` on white, opaque. Any thread.
QImage ScreenCopy(const Picture& picture, QSize pixelSize);

/// The stock texture's copy stored at exactly `pixelSize` (see
/// BackgroundPixels); null for any other background or size. Read-only:
/// painting on it makes a copy.
QImage StoredBackgroundCopy(const PapyrusBackground& background, QSize pixelSize);

/// Hands back the memory of a stored copy that is no longer shown: its pages
/// of the program file are let go, to be read again should they be needed.
/// `image` must hold no other reference to them afterwards.
void ReleaseStoredCopy(QImage& image);

} // namespace nerumbo
