#pragma once

#include "Error.h"

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

class QMimeData;

namespace nerumbo {

struct PapyrusScene;

/// The kinds of file a papyrus is saved as.
enum class ImageFormat { Png, Svg, Pdf };

/// The format a file name's extension asks for (any case); nothing for any
/// other extension or none.
std::optional<ImageFormat> ImageFormatForFile(const QString& fileName);
/// "png", "svg", "pdf".
QString ImageExtension(ImageFormat format);

/// PNG files are written at twice the window's size unless asked otherwise.
inline constexpr int DefaultPngScale = 2;
inline constexpr int MaxPngScale = 8;

/// The device pixels a client area of `client` pixels covers when saved in
/// `format`: `pngScale` times it for PNG; twice it for SVG and PDF, whose
/// pictures are embedded at twice the resolution they are shown at, so that
/// they stay sharp when zoomed in or printed.
QSize DrawnSize(QSize client, ImageFormat format, int pngScale = DefaultPngScale);

/// The papyrus as the bytes of a file in the given format: PNG at
/// `pngScale` times the client area (what a screen of that ratio shows); SVG
/// sized to the client area with glyphs and separators as shapes; PDF on one
/// page the size of the client area at 96 pixels per inch, glyphs and
/// separators as outlines. Throws Error with the reason (without the file's
/// name) when it cannot be made. Any thread.
QByteArray EncodePapyrus(const PapyrusScene& scene, ImageFormat format, int pngScale = DefaultPngScale);

/// Whether `fileName` is, or links to, something a save writes into rather
/// than replaces: a pipe, a terminal, a device (`/dev/stdout`). A regular
/// file, a folder or a name that does not exist is not.
bool IsStreamTarget(const QString& fileName);

/// What a save into a pipe that nobody reads yet does: wait for a reader (the
/// command line, whose reader may start after it) or fail at once (the
/// window, which must not hang).
enum class PipeReader { Wait, MustBeThere };

/// Write the papyrus to `fileName` (see EncodePapyrus). A regular file (or the
/// one a symbolic link names) is written through a temporary file: on any
/// failure it throws Error with the message for the user, and whatever was at
/// `fileName` before is left as it was. A stream target is written into as it
/// is and never replaced; on a failure part of the picture may have gone
/// through it. Any thread.
void SavePapyrus(const PapyrusScene& scene, const QString& fileName, ImageFormat format,
    int pngScale = DefaultPngScale, PipeReader reader = PipeReader::Wait);

/// The text in Unicode Egyptian hieroglyphs, as the core's ToHieroglyphs
/// writes it: each line break one LF, characters without a glyph dropped. Qt writes LF as the platform's line
/// end where one is needed (the clipboard on Windows).
QString HieroglyphText(const QString& text);

/// What "Copia" puts on the clipboard: the papyrus as a picture at the
/// screen's pixel ratio, and `text` in hieroglyphs as plain text.
std::unique_ptr<QMimeData> PapyrusMimeData(
    const PapyrusScene& scene, const QString& text, qreal devicePixelRatio);

} // namespace nerumbo
