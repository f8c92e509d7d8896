#pragma once

// The two metafile decoders (each a converter to SVG, drawn through Qt Svg)
// and what they share on the way: the bound on a vector picture's natural
// size, the memory budget and the sink a converter writes into, the root
// element that maps the drawing onto the picture, and the text of records.

#include <QByteArray>
#include <QByteArrayView>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <cstddef>
#include <optional>

namespace nerumbo {
class Picture;
}

namespace nerumbo::picture {

struct SvgDrawing {
    QByteArray svg;
    QSize size; ///< natural size in pixels at 96 dpi
};

/// Metafile to SVG; nullopt when the file is not a sound metafile.
std::optional<SvgDrawing> WmfToSvg(QByteArrayView bytes);
std::optional<SvgDrawing> EmfToSvg(QByteArrayView bytes);

/// The drawing as a vector picture; null when there is none or Qt Svg refuses it.
Picture VectorPicture(const std::optional<SvgDrawing>& drawing);

/// A metafile text record's bytes, read in the character set of the font
/// that draws them (a Windows charset number; the Symbol face by its own
/// code page), as UTF-8 escaped for XML: well-formed whatever the bytes.
QByteArray MetafileTextToXml(QByteArrayView text, int charset, QByteArrayView faceName);

/// The XML with every attribute that a start tag names a second time
/// dropped: XML forbids them, and one converter writes them.
QByteArray WithoutRepeatedAttributes(const QByteArray& xml);

// The largest natural size, a side, that a vector picture may have: the
// range of a metafile's 16-bit coordinates. With both sides this small their
// product still fits an int.
constexpr int MaxVectorSide = 32767;

// Longest a metafile may take to turn into SVG before it is given up as broken.
constexpr qint64 ConversionDeadlineMs = 10'000;

/// Memory a converter may allocate through the callbacks below: past the
/// limit an allocation fails, which the converter reports as an error
/// instead of taking all memory. The callbacks take the budget as context.
struct MetafileBudget {
    std::size_t used = 0;
    std::size_t limit = 0;

    static void* allocate(void* budget, std::size_t size);
    static void* reallocate(void* budget, void* memory, std::size_t size);
    static void release(void* budget, void* memory);
};

/// The SVG text a converter writes, piece by piece, growing geometrically
/// and stopping at a limit: past it, nothing more is kept and the
/// conversion counts as failed.
struct SvgSink {
    QByteArray svg;
    qint64 limit = 0;
    bool overflow = false;

    /// False once the limit is passed.
    bool append(QByteArrayView text);
};

/// A size too large brought down to the largest natural size, keeping its
/// aspect ratio; nullopt when nothing is left.
std::optional<QSize> BoundedVectorSize(QSizeF size);

/// The SVG with its root element's opening tag replaced, so that the drawing
/// maps the view box onto the picture's natural size, stretched; empty when
/// there is no root element.
QByteArray WithRoot(const QByteArray& svg, QSize size, const QRectF& viewBox);

bool IsXmlSpace(char ch);

} // namespace nerumbo::picture
