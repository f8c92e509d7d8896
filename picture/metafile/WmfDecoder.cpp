// Windows metafiles, through libwmf, turned into SVG that the picture keeps
// as vectors.
//
// libwmf was not written for hostile input, so each file is checked first:
// headers, the record chain (every record inside the file, the end record
// present) and the declared size against a bound (a vector picture is drawn
// at the size it fills, never allocated at its own). libwmf also gets an
// allocator with a budget and a deadline.
//
// libwmf's SVG device places the drawing by a box in its device units; the
// box given is the metafile's window as libwmf maps it, so that the window
// fills the picture as it does for other readers.

#include "ByteReader.h"
#include "FormatList.h"
#include "Limits.h"
#include "MetafileSvg.h"

#include <QElapsedTimer>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

extern "C" {
#include <libwmf/api.h>
#include <libwmf/ipa.h>
#include <libwmf/macro.h>
#include <libwmf/svg.h>
}

namespace nerumbo::picture {

namespace {

constexpr std::uint32_t PlaceableKey = 0x9AC6CDD7;
constexpr std::int64_t PlaceableSize = 22;
constexpr std::int64_t MetaHeaderSize = 18;
constexpr std::int64_t WmfObjectCountAt = 10; // in the standard header
constexpr std::int64_t WmfLargestRecordAt = 12;

// libwmf's own memory stream grows 256 bytes at a time; the sink grows
// geometrically and stops at the memory limit.
int SinkPuts(char* text, void* context)
{
    const QByteArrayView piece(text, qsizetype(std::strlen(text)));
    return static_cast<SvgSink*>(context)->append(piece) ? 0 : EOF;
}

int SinkReset(void* context)
{
    static_cast<SvgSink*>(context)->svg.clear();
    return 0;
}

int WmfStatus(void* context, float)
{
    return static_cast<QElapsedTimer*>(context)->hasExpired(ConversionDeadlineMs) ? 1 : 0;
}

class WmfSession {
public:
    explicit WmfSession(MetafileBudget& budget)
    {
        wmfAPI_Options options {};
        options.context = &budget;
        options.malloc = MetafileBudget::allocate;
        options.realloc = MetafileBudget::reallocate;
        options.free = MetafileBudget::release;
        options.function = wmf_svg_function;
        const unsigned long flags = WMF_OPT_ALLOC | WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL
            | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        if (wmf_api_create(&m_api, flags, &options) != wmf_E_None) {
            // On failure libwmf may still hand back a handle that needs freeing.
            close();
        }
    }
    ~WmfSession() { close(); }
    void close()
    {
        if (m_api)
            wmf_api_destroy(m_api);
        m_api = nullptr;
    }
    WmfSession(const WmfSession&) = delete;
    WmfSession& operator=(const WmfSession&) = delete;

    wmfAPI* api() const { return m_api; }

private:
    wmfAPI* m_api = nullptr;
};

// How logical units reach libwmf's device units, as libwmf's player works it
// out: the window origin is subtracted, then the units are scaled by a size
// that depends on the mapping mode, then the viewport origin (which libwmf
// keeps already scaled) is subtracted.
enum WmfMapMode : int {
    MmText = 1,
    MmLoMetric = 2,
    MmHiMetric = 3,
    MmLoEnglish = 4,
    MmHiEnglish = 5,
    MmTwips = 6,
    MmIsotropic = 7,
    MmAnisotropic = 8,
    // libwmf's own mode for a placeable file that sets none: the header's units per inch.
    MmPlaceable = 0,
};

struct WmfMapping {
    int mode = MmText;
    double pixelX = 1; // libwmf's stored device units per logical unit
    double pixelY = 1;
    double windowX = 0; // window origin
    double windowY = 0;
    double windowWidth = 1024; // window extent, signed; libwmf's default until the file sets one
    double windowHeight = 1024;
    bool windowExtentSet = false;
    double viewportWidth = 1024;
    double viewportHeight = 1024;
    bool viewportSet = false;
    double viewportX = 0; // viewport origin, in device units
    double viewportY = 0;
    int unitsPerInch = 0; // placeable files only

    bool scaledByViewport() const { return mode == MmIsotropic || mode == MmAnisotropic; }
    bool windowSet() const { return windowExtentSet && windowWidth != 0 && windowHeight != 0; }

    void rescale()
    {
        // Isotropic units are as wide as they are high: the viewport shrinks
        // on the axis that would make them larger.
        if (mode == MmIsotropic && viewportSet && windowExtentSet && windowWidth != 0 && windowHeight != 0
            && viewportWidth != 0 && viewportHeight != 0) {
            const double across = std::abs(viewportWidth / windowWidth);
            const double down = std::abs(viewportHeight / windowHeight);
            if (across > down)
                viewportWidth
                    = std::copysign(std::max(1.0, std::round(std::abs(windowWidth) * down)), viewportWidth);
            else if (down > across)
                viewportHeight = std::copysign(
                    std::max(1.0, std::round(std::abs(windowHeight) * across)), viewportHeight);
        }
        if (scaledByViewport()) {
            if (windowWidth != 0 && viewportWidth != 0)
                pixelX = viewportWidth / windowWidth;
            if (windowHeight != 0 && viewportHeight != 0)
                pixelY = viewportHeight / windowHeight;
        }
    }

    void setMode(int newMode)
    {
        // Points per logical unit, libwmf's device unit being the point.
        double points = 0;
        switch (newMode) {
        case MmText: points = 1; break;
        case MmLoMetric: points = 72.0 / 254.0; break;
        case MmHiMetric: points = 72.0 / 2540.0; break;
        case MmLoEnglish: points = 0.72; break;
        case MmHiEnglish: points = 0.072; break;
        case MmTwips: points = 0.05; break;
        case MmIsotropic:
        case MmAnisotropic:
            mode = newMode;
            rescale();
            return;
        default:
            // libwmf plays an unknown mode in a placeable file in the
            // header's units, and gives up on any other file.
            if (unitsPerInch == 0)
                return;
            newMode = MmPlaceable;
            points = 72.0 / unitsPerInch;
            break;
        }
        mode = newMode;
        pixelX = pixelY = points;
    }

    // The scale libwmf applies: the fixed modes follow the window's direction.
    double scaleX() const { return !scaledByViewport() && windowWidth < 0 ? -pixelX : pixelX; }
    double scaleY() const { return !scaledByViewport() && windowHeight < 0 ? -pixelY : pixelY; }

    QPointF toDevice(double x, double y) const
    {
        return QPointF((x - windowX) * scaleX() - viewportX, (y - windowY) * scaleY() - viewportY);
    }

    // Natural pixels per device unit: the fixed modes are in points, the
    // others in device pixels.
    double pixelsPerDeviceUnit() const { return mode == MmText || scaledByViewport() ? 1.0 : 96.0 / 72.0; }
};

enum WmfFunction : std::uint16_t {
    MetaEof = 0x0000,
    MetaSetMapMode = 0x0103,
    MetaSetWindowOrg = 0x020B,
    MetaSetWindowExt = 0x020C,
    MetaSetViewportOrg = 0x020D,
    MetaSetViewportExt = 0x020E,
    MetaOffsetWindowOrg = 0x020F,
    MetaOffsetViewportOrg = 0x0211,
    MetaScaleWindowExt = 0x0410,
    MetaScaleViewportExt = 0x0412,
    MetaFloodFill = 0x0419,
    MetaEscape = 0x0626,
};

constexpr std::uint16_t EscapeComment = 0x000F;

// Records that neither draw nor move the window: the ones a file sets up
// with before its first drawing.
bool WmfSetsUp(std::uint16_t function)
{
    switch (function) {
    case 0x001E: // SAVEDC
    case 0x0035: // REALIZEPALETTE
    case 0x0037: // SETPALENTRIES
    case 0x00F7: // CREATEPALETTE
    case 0x0102: // SETBKMODE
    case 0x0104: // SETROP2
    case 0x0105: // SETRELABS
    case 0x0106: // SETPOLYFILLMODE
    case 0x0107: // SETSTRETCHBLTMODE
    case 0x0108: // SETTEXTCHAREXTRA
    case 0x012C: // SELECTCLIPREGION
    case 0x012D: // SELECTOBJECT
    case 0x012E: // SETTEXTALIGN
    case 0x0139: // RESIZEPALETTE
    case 0x0142: // DIBCREATEPATTERNBRUSH
    case 0x0149: // SETLAYOUT
    case 0x01F0: // DELETEOBJECT
    case 0x01F9: // CREATEPATTERNBRUSH
    case 0x0201: // SETBKCOLOR
    case 0x0209: // SETTEXTCOLOR
    case 0x020A: // SETTEXTJUSTIFICATION
    case 0x0214: // MOVETO
    case 0x0220: // OFFSETCLIPRGN
    case 0x0231: // SETMAPPERFLAGS
    case 0x0234: // SELECTPALETTE
    case 0x02FA: // CREATEPENINDIRECT
    case 0x02FB: // CREATEFONTINDIRECT
    case 0x02FC: // CREATEBRUSHINDIRECT
    case 0x0415: // EXCLUDECLIPRECT
    case 0x0416: // INTERSECTCLIPRECT
    case 0x0626: // ESCAPE
    case 0x06FF: // CREATEREGION
        return true;
    default: return false;
    }
}

struct WmfLayout {
    std::uint16_t objects = 0; // the object table's size the records need
    std::uint32_t largestRecord = 0; // in words
    bool placeable = false;
    QRect frame; // the placeable header's box, in logical units
    WmfMapping mapping; // as the first drawing record finds it
    WmfMapping startMapping; // as the first record finds it
    std::int64_t firstRecord = 0;
};

// Where a record's parameter `index` lies: after its size (4 bytes) and its
// function (2), each parameter one 16-bit word. In 64 bits, as file offsets are.
constexpr std::int64_t ParamAt(std::int64_t record, int index)
{
    return record + 6 + 2 * std::int64_t(index);
}

// Follows a record that sets the mapping; false when the record is too
// short for its parameters.
bool FollowMapping(
    const ByteReader& in, std::int64_t pos, std::uint32_t words, std::uint16_t function, WmfMapping& mapping)
{
    const auto param = [&](int index) { return double(in.s16(ParamAt(pos, index))); };
    const int count = function == MetaSetMapMode                               ? 1
        : (function == MetaScaleWindowExt || function == MetaScaleViewportExt) ? 4
                                                                               : 2;
    if (words < std::uint32_t(3 + count))
        return false;
    switch (function) {
    case MetaSetMapMode: mapping.setMode(in.u16(pos + 6)); break;
    case MetaSetWindowOrg:
        mapping.windowX = param(1);
        mapping.windowY = param(0);
        break;
    case MetaOffsetWindowOrg:
        mapping.windowX += param(1);
        mapping.windowY += param(0);
        break;
    case MetaSetWindowExt:
        mapping.windowWidth = param(1);
        mapping.windowHeight = param(0);
        mapping.windowExtentSet = true;
        mapping.rescale();
        break;
    case MetaSetViewportExt:
        mapping.viewportWidth = param(1);
        mapping.viewportHeight = param(0);
        mapping.viewportSet = true;
        mapping.rescale();
        break;
    case MetaSetViewportOrg:
        mapping.viewportX = param(1) * mapping.pixelX;
        mapping.viewportY = param(0) * mapping.pixelY;
        break;
    case MetaOffsetViewportOrg:
        mapping.viewportX += param(1) * mapping.pixelX;
        mapping.viewportY += param(0) * mapping.pixelY;
        break;
    case MetaScaleWindowExt:
    case MetaScaleViewportExt: {
        // Parameters: y denominator, y numerator, x denominator, x numerator.
        if (param(0) == 0 || param(2) == 0)
            return false;
        double& width = function == MetaScaleWindowExt ? mapping.windowWidth : mapping.viewportWidth;
        double& height = function == MetaScaleWindowExt ? mapping.windowHeight : mapping.viewportHeight;
        width = std::trunc(width * param(3) / param(2));
        height = std::trunc(height * param(1) / param(0));
        mapping.windowExtentSet = mapping.windowExtentSet || function == MetaScaleWindowExt;
        mapping.rescale();
        break;
    }
    default: break;
    }
    return true;
}

bool IsWmfMapping(std::uint16_t function)
{
    switch (function) {
    case MetaSetMapMode:
    case MetaSetWindowOrg:
    case MetaSetWindowExt:
    case MetaSetViewportOrg:
    case MetaSetViewportExt:
    case MetaOffsetWindowOrg:
    case MetaOffsetViewportOrg:
    case MetaScaleWindowExt:
    case MetaScaleViewportExt: return true;
    default: return false;
    }
}

// Where the bitmap starts in a record that carries one, or 0.
std::int64_t WmfBitmapOffset(std::uint16_t function, std::uint32_t words)
{
    switch (function) {
    case 0x0142: return 10; // DIBCREATEPATTERNBRUSH
    case 0x0940: return words > 12 ? 22 : 0; // DIBBITBLT, which may have no bitmap
    case 0x0B41: return words > 14 ? 26 : 0; // DIBSTRETCHBLT, likewise
    case 0x0D33: return 24; // SETDIBTODEV
    case 0x0F43: return 28; // STRETCHDIB
    default: return 0;
    }
}

// Where a record that draws a bitmap keeps the destination's top edge and
// height (logical units), and the source's top edge and height, as offsets
// from the record's start; 0 for a record without them.
struct WmfBitmapPlace {
    std::int64_t destY = 0;
    std::int64_t destHeight = 0;
    std::int64_t sourceY = 0;
    std::int64_t sourceHeight = 0; // 0 when the record copies the destination's
    // The same across.
    std::int64_t destX = 0;
    std::int64_t destWidth = 0;
    std::int64_t sourceX = 0;
    std::int64_t sourceWidth = 0;
};

WmfBitmapPlace WmfBitmapPlaceOf(std::uint16_t function, std::uint32_t words)
{
    switch (function) {
    case 0x0940: // DIBBITBLT
        return words > 12 ? WmfBitmapPlace {18, 14, 10, 0, 20, 16, 12, 0} : WmfBitmapPlace {};
    case 0x0B41: // DIBSTRETCHBLT
        return words > 14 ? WmfBitmapPlace {22, 18, 14, 10, 24, 20, 16, 12} : WmfBitmapPlace {};
    case 0x0F43: return {24, 20, 16, 12, 26, 22, 18, 14}; // STRETCHDIB
    default: return {};
    }
}

// Turns one row of an uncompressed bitmap's pixels end to end.
void MirrorRow(char* row, std::int64_t width, int bits)
{
    if (bits >= 8) {
        const int bytes = bits / 8;
        for (std::int64_t left = 0, right = width - 1; left < right; ++left, --right)
            std::swap_ranges(row + left * bytes, row + (left + 1) * bytes, row + right * bytes);
        return;
    }
    const auto get = [&](std::int64_t x) {
        const std::int64_t bit = x * bits;
        return (std::uint8_t(row[bit / 8]) >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
    };
    const auto set = [&](std::int64_t x, int value) {
        const std::int64_t bit = x * bits;
        const int shift = int(8 - bits - bit % 8);
        const int mask = ((1 << bits) - 1) << shift;
        row[bit / 8] = char((std::uint8_t(row[bit / 8]) & ~mask) | (value << shift));
    };
    for (std::int64_t left = 0, right = width - 1; left < right; ++left, --right) {
        const int value = get(left);
        set(left, get(right));
        set(right, value);
    }
}

// Rows of an uncompressed bitmap turned over, and each turned end to end.
void TurnAndMirror(char* pixels, std::int64_t rows, std::int64_t stride, std::int64_t width, int bits,
    bool turn, bool mirror)
{
    for (std::int64_t r = 0; turn && r < rows / 2; ++r)
        std::swap_ranges(pixels + r * stride, pixels + (r + 1) * stride, pixels + (rows - 1 - r) * stride);
    for (std::int64_t r = 0; mirror && r < rows; ++r)
        MirrorRow(pixels + r * stride, width, bits);
}

// Run-length data may claim any size from a few bytes: beyond a small
// bitmap, no more pixels than the densest real stream draws are decoded.
constexpr std::int64_t MaxSparseRunPixels = std::int64_t(1) << 22;
constexpr std::int64_t RunPixelsPerByte = 64;

// A bitmap's run-length data (`bits` 8 or 4 a pixel) as the uncompressed
// rows it draws, bottom up, of the same bits a pixel; pixels that it passes
// over or leaves out take the colour table's first entry. Empty when it
// claims more than it can draw.
QByteArray DecodeRunLength(QByteArrayView runs, std::int64_t width, std::int64_t rows, int bits)
{
    if (width < 1 || rows < 1
        || width * rows > std::max<std::int64_t>(MaxSparseRunPixels, RunPixelsPerByte * runs.size()))
        return {};
    const std::int64_t stride = (width * bits + 31) / 32 * 4;
    QByteArray pixels(qsizetype(stride * rows), '\0');
    char* const out = pixels.data();
    std::int64_t x = 0;
    std::int64_t y = 0;
    const auto put = [&](std::int64_t column, int index) {
        if (column >= width)
            return;
        char& byte = out[y * stride + (bits == 8 ? column : column / 2)];
        if (bits == 8)
            byte = char(index);
        else if (column % 2 == 0)
            byte = char((std::uint8_t(byte) & 0x0F) | index << 4);
        else
            byte = char((std::uint8_t(byte) & 0xF0) | index);
    };
    const auto byteAt = [&runs](qsizetype at) { return int(std::uint8_t(runs[at])); };
    for (qsizetype at = 0; at + 2 <= runs.size() && y < rows;) {
        const int count = byteAt(at);
        const int code = byteAt(at + 1);
        at += 2;
        if (count > 0) { // one index, or two alternating nibbles
            for (int i = 0; i < count; ++i)
                put(x + i, bits == 8 ? code : (i % 2 ? code & 0x0F : code >> 4));
            x += count;
        } else if (code == 0) { // end of the row
            x = 0;
            ++y;
        } else if (code == 1) { // end of the bitmap
            break;
        } else if (code == 2) { // a jump right and up
            if (at + 2 > runs.size())
                break;
            x += byteAt(at);
            y += byteAt(at + 1);
            at += 2;
        } else { // indices as they are, padded to a 16-bit boundary
            const qsizetype bytes = bits == 8 ? code : (code + 1) / 2;
            if (bytes > runs.size() - at)
                break;
            for (int i = 0; i < code; ++i)
                put(x + i,
                    bits == 8 ? byteAt(at + i)
                              : (i % 2 ? byteAt(at + i / 2) & 0x0F : byteAt(at + i / 2) >> 4));
            x += code;
            at += bytes + bytes % 2;
        }
    }
    return pixels;
}

// A record libwmf would refuse the whole file at, where other readers skip
// it, made a comment of the same length (libwmf reads no comment's words).
void Silence(char* data, std::int64_t pos, std::uint32_t words)
{
    qToLittleEndian<std::uint16_t>(MetaEscape, data + pos + 4);
    if (words >= 4)
        qToLittleEndian<std::uint16_t>(EscapeComment, data + pos + 6);
    if (words >= 5)
        qToLittleEndian<std::uint16_t>(
            std::uint16_t(std::min<std::uint32_t>(words - 5, 0x7FFF) * 2), data + pos + 8);
}

// Whether a CREATEREGION's scans are as libwmf reads them, each inside the
// record: an even count of edges, given again after them.
bool WmfRegionScansFit(const ByteReader& in, std::int64_t pos, std::uint32_t words)
{
    const std::int64_t end = pos + std::int64_t(words) * 2;
    if (words < 3 + 11)
        return false;
    const int scans = in.u16(ParamAt(pos, 5));
    std::int64_t scan = ParamAt(pos, 11);
    for (int i = 0; i < scans; ++i) {
        if (scan + 6 > end)
            return false;
        const int count = in.u16(scan);
        const std::int64_t after = scan + 6 + 2 * std::int64_t(count);
        if (count % 2 != 0 || after + 2 > end || in.u16(after) != count)
            return false;
        scan = after + 2;
    }
    return true;
}

// The objects and saved states as the records make them. libwmf makes the
// object table as large as the header says and gives up on the whole file
// at an object that does not fit, at a slot named beyond the table, at a
// region record naming an object of another kind, at a state restored that
// was never saved; a header may count fewer objects than the records keep
// at once, and other readers grow the table and skip the record. Given the
// file's bytes, the records are mended to be played as other readers do;
// without, the objects are only counted.
class WmfPlayState {
public:
    explicit WmfPlayState(std::size_t tableSize = MaxObjects)
        : m_tableSize(tableSize)
    {
    }

    void follow(
        const ByteReader& in, char* data, std::int64_t pos, std::uint32_t words, std::uint16_t function)
    {
        const auto param = [&](int index) { return in.u16(ParamAt(pos, index)); };
        const auto has = [&](int count) { return words >= std::uint32_t(3 + count); };
        const auto silence = [&] {
            if (data)
                Silence(data, pos, words);
        };
        switch (function) {
        case 0x02FA: create(Kind::Pen); break; // CREATEPENINDIRECT
        case 0x02FC: // CREATEBRUSHINDIRECT
        case 0x0142: // DIBCREATEPATTERNBRUSH
        case 0x01F9: create(Kind::Brush); break; // CREATEPATTERNBRUSH
        case 0x02FB: create(Kind::Font); break; // CREATEFONTINDIRECT
        case 0x00F7: create(Kind::Palette); break; // CREATEPALETTE
        case 0x06FF: // CREATEREGION
            // A region libwmf cannot read (or would read past the record) is empty.
            if (data && has(6) && !WmfRegionScansFit(in, pos, words))
                qToLittleEndian<std::uint16_t>(0, data + ParamAt(pos, 5));
            create(Kind::Region);
            break;
        case 0x012D: // SELECTOBJECT
        case 0x0234: // SELECTPALETTE
        case 0x012C: // SELECTCLIPREGION
            if (!has(1) || param(0) >= m_tableSize)
                silence();
            break;
        case 0x01F0: // DELETEOBJECT
            if (!has(1) || param(0) >= m_tableSize)
                silence();
            else if (param(0) < m_kinds.size() && m_kinds[param(0)] != Kind::None) {
                m_kinds[param(0)] = Kind::None;
                m_free.insert(param(0));
            }
            break;
        case 0x0228: // FILLREGION
        case 0x0429: // FRAMEREGION
            if (!has(2) || kind(param(0)) != Kind::Region || kind(param(1)) != Kind::Brush)
                silence();
            break;
        case 0x012A: // INVERTREGION
        case 0x012B: // PAINTREGION
            if (!has(1) || kind(param(0)) != Kind::Region)
                silence();
            break;
        case 0x001E: ++m_saved; break; // SAVEDC
        case 0x0127: { // RESTOREDC: levels back when negative, else the level to return to
            const int to = has(1) ? in.s16(pos + 6) : -1;
            const std::int64_t levels = to < 0 ? -std::int64_t(to) : m_saved - to + 1;
            if (to == 0 || levels < 1 || levels > m_saved)
                silence();
            else
                --m_saved; // libwmf returns one level, whatever the record asks
            break;
        }
        case 0x0A32: // EXTTEXTOUT
            // Only the opaque and clipped options bring a rectangle; libwmf
            // reads one for any option.
            if (data && has(4) && (param(3) & 0x0006) == 0)
                qToLittleEndian<std::uint16_t>(0, data + ParamAt(pos, 3));
            break;
        default: break;
        }
    }

    /// The table the records need: the most objects they keep at once.
    std::uint16_t mostObjects() const { return std::uint16_t(m_most); }

private:
    enum class Kind { None, Pen, Brush, Font, Palette, Region };
    static constexpr std::size_t MaxObjects = 0xFFFF;

    Kind kind(std::size_t slot) const { return slot < m_kinds.size() ? m_kinds[slot] : Kind::None; }
    // An object takes the lowest free slot.
    void create(Kind kind)
    {
        if (!m_free.empty()) {
            m_kinds[*m_free.begin()] = kind;
            m_free.erase(m_free.begin());
        } else if (m_kinds.size() < std::min(m_tableSize, MaxObjects)) {
            m_kinds.push_back(kind);
        }
        m_most = std::max(m_most, m_kinds.size()); // the highest slot taken, and those below
    }

    std::size_t m_tableSize;
    std::vector<Kind> m_kinds;
    std::set<std::size_t> m_free; // slots below the highest taken that are free
    std::size_t m_most = 0;
    std::int64_t m_saved = 0;
};

// The records rewritten where libwmf would play them otherwise than other
// readers do, in place (a record keeps its length, but for the one kind
// below that grows, which the header's sizes then follow). In isotropic
// units the viewport shrinks as it does elsewhere.
// libwmf cannot read a bitmap whose rows are stored top down, and places a
// bitmap by its destination's corner as if the window ran downwards: in a
// window that runs upwards it lands below where it belongs, mirrored, and
// likewise across in a window that runs leftwards. Each uncompressed bitmap
// is rewritten with its rows bottom up, and its destination given from the
// edges that are on top and on the left on the page, its rows turned over
// when the record put the bitmap's first row at the bottom, its columns when
// it put the first column on the right.
// libwmf draws no run-length bitmap: each is decoded here into the
// uncompressed rows it draws, in a longer record, and then turned and
// mirrored as the others.
void RewriteForLibwmf(QByteArray& file, std::int64_t firstRecord, WmfMapping mapping)
{
    const ByteReader in(file);
    char* const data = file.data();
    std::int64_t viewportExtent = -1; // the last record that set it
    struct Longer {
        std::int64_t pos;
        std::int64_t end;
        QByteArray record;
    };
    std::vector<Longer> longer; // records that take the place of others, in file order
    std::int64_t fileEnd = file.size();
    // The header's count of objects, raised by WmfToSvg to what the records keep.
    WmfPlayState state(in.u16(firstRecord - MetaHeaderSize + WmfObjectCountAt));
    for (std::int64_t pos = firstRecord;;) {
        const auto words = in.tryU32(pos);
        const auto function = in.tryU16(pos + 4);
        if (!words || !function || *words < 3 || !in.has(pos, std::int64_t(*words) * 2))
            break;
        if (*function == MetaEof) {
            // libwmf takes an end record longer than the 3 words of one for
            // another record and plays on, into bytes nobody has checked:
            // the file ends with a plain one.
            qToLittleEndian<std::uint32_t>(3, data + pos);
            fileEnd = pos + 6;
            break;
        }
        const std::int64_t end = pos + std::int64_t(*words) * 2;
        if (IsWmfMapping(*function) && FollowMapping(in, pos, *words, *function, mapping)) {
            if (*function == MetaSetViewportExt)
                viewportExtent = pos;
            // libwmf scales each axis on its own: it is given the viewport
            // that isotropic units leave.
            if (mapping.mode == MmIsotropic && viewportExtent >= 0) {
                const auto word = [](double v) { return std::int16_t(std::clamp(v, -32768.0, 32767.0)); };
                qToLittleEndian<std::int16_t>(word(mapping.viewportHeight), data + viewportExtent + 6);
                qToLittleEndian<std::int16_t>(word(mapping.viewportWidth), data + viewportExtent + 8);
            }
        }
        state.follow(in, data, pos, *words, *function);
        // libwmf reads a FLOODFILL as if it had EXTFLOODFILL's mode word too,
        // and refuses the file at the record one word short. Its drawing
        // fills no area either way: the record becomes a comment.
        if (*function == MetaFloodFill && *words == 7) {
            qToLittleEndian<std::uint16_t>(MetaEscape, data + pos + 4);
            qToLittleEndian<std::uint16_t>(EscapeComment, data + pos + 6);
            qToLittleEndian<std::uint16_t>(4, data + pos + 8);
        }
        const std::int64_t bitmap = WmfBitmapOffset(*function, *words);
        const auto headerSize = bitmap > 0 ? in.tryU32(pos + bitmap) : std::nullopt;
        const std::int64_t at = pos + bitmap;
        if (headerSize && *headerSize >= 40 && at + 40 <= end) {
            const std::int64_t width = in.s32(at + 4);
            const std::int64_t height = in.s32(at + 8);
            const int bits = in.u16(at + 14);
            const std::uint32_t compression = in.u32(at + 16);
            const WmfBitmapPlace place = WmfBitmapPlaceOf(*function, *words);
            bool turn = height < 0; // stored top down: bottom up from now on
            if (place.destY > 0) {
                const int top = in.s16(pos + place.destY);
                const int extent = in.s16(pos + place.destHeight);
                // libwmf takes the height as unsigned, downwards from the corner.
                qToLittleEndian<std::int16_t>(std::int16_t(std::abs(extent)), data + pos + place.destHeight);
                if (extent * mapping.scaleY() < 0) {
                    qToLittleEndian<std::int16_t>(std::int16_t(top + extent), data + pos + place.destY);
                    turn = !turn;
                    if (place.sourceHeight > 0) { // the same source rows, counted from the other end
                        const std::int64_t rows = height < 0 ? -height : height;
                        const int sourceTop = in.s16(pos + place.sourceY);
                        const int sourceRows = in.s16(pos + place.sourceHeight);
                        qToLittleEndian<std::int16_t>(
                            std::int16_t(rows - sourceTop - sourceRows), data + pos + place.sourceY);
                    }
                }
            }
            bool mirror = false; // its columns end to end
            if (place.destX > 0) {
                const int left = in.s16(pos + place.destX);
                const int extent = in.s16(pos + place.destWidth);
                // Across too, libwmf draws rightwards from the corner.
                qToLittleEndian<std::int16_t>(std::int16_t(std::abs(extent)), data + pos + place.destWidth);
                if (extent * mapping.scaleX() < 0) {
                    qToLittleEndian<std::int16_t>(std::int16_t(left + extent), data + pos + place.destX);
                    mirror = true;
                    const int sourceLeft = in.s16(pos + place.sourceX);
                    const int sourceColumns
                        = place.sourceWidth > 0 ? in.s16(pos + place.sourceWidth) : std::abs(extent);
                    qToLittleEndian<std::int16_t>(std::int16_t(std::clamp<std::int64_t>(
                                                      width - sourceLeft - sourceColumns, -32768, 32767)),
                        data + pos + place.sourceX);
                }
            }
            const bool uncompressed = compression == 0 || compression == 3;
            const bool mirrorable
                = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
            const std::int64_t rows = height < 0 ? -height : height;
            const std::int64_t stride = (width * bits + 31) / 32 * 4;
            std::int64_t pixels = at + *headerSize;
            if (compression == 3 && *headerSize == 40)
                pixels += 12;
            else if (bits <= 8)
                pixels
                    += 4 * (in.u32(at + 32) != 0 ? std::int64_t(in.u32(at + 32)) : std::int64_t(1) << bits);
            // Run-length data is stored bottom up only.
            const bool runLength = ((compression == 1 && bits == 8) || (compression == 2 && bits == 4))
                && height > 0 && width > 0 && pixels <= end;
            if ((turn || (mirror && mirrorable)) && uncompressed && width > 0) {
                // WmfBitmapInside has found the rows within the record.
                if (pixels + stride * rows <= end)
                    TurnAndMirror(data + pixels, rows, stride, width, bits, turn, mirror && mirrorable);
            } else if (runLength) {
                const QByteArray decoded
                    = DecodeRunLength(QByteArrayView(data + pixels, end - pixels), width, rows, bits);
                if (!decoded.isEmpty()) {
                    QByteArray record = QByteArray(data + pos, pixels - pos) + decoded;
                    if (record.size() % 2 != 0)
                        record.append('\0');
                    char* const copy = record.data();
                    qToLittleEndian<std::uint32_t>(std::uint32_t(record.size() / 2), copy);
                    qToLittleEndian<std::uint32_t>(0, copy + (at - pos) + 16); // uncompressed
                    qToLittleEndian<std::uint32_t>(std::uint32_t(decoded.size()), copy + (at - pos) + 20);
                    TurnAndMirror(copy + (pixels - pos), rows, stride, width, bits, turn, mirror);
                    longer.push_back({pos, end, std::move(record)});
                }
            }
            if (height < 0 && uncompressed)
                qToLittleEndian<std::int32_t>(std::int32_t(-height), data + at + 8);
        }
        pos = end;
    }
    if (longer.empty() && fileEnd == file.size())
        return;
    // The standard header gives the file's length and its largest record.
    const std::int64_t header = firstRecord - MetaHeaderSize;
    std::int64_t largest = in.u32(header + 12);
    QByteArray out;
    std::int64_t copied = 0;
    for (const Longer& record : longer) {
        out += QByteArrayView(file).sliced(qsizetype(copied), qsizetype(record.pos - copied));
        out += record.record;
        largest = std::max<std::int64_t>(largest, record.record.size() / 2);
        copied = record.end;
    }
    out += QByteArrayView(file).sliced(qsizetype(copied), qsizetype(fileEnd - copied));
    qToLittleEndian<std::uint32_t>(
        std::uint32_t(std::min<std::int64_t>((out.size() - header) / 2, UINT32_MAX)),
        out.data() + header + 6);
    qToLittleEndian<std::uint32_t>(
        std::uint32_t(std::min<std::int64_t>(largest, UINT32_MAX)), out.data() + header + 12);
    file = std::move(out);
}

// libwmf decodes a bitmap pixel by pixel from its header's size, however
// little data follows, and steps over a header as long as it claims: the
// header must be whole (and of a size bitmaps have), the size within the
// memory limit, and an uncompressed bitmap's rows within the record.
bool WmfBitmapInside(const ByteReader& in, std::int64_t at, std::int64_t end)
{
    const auto headerSize = in.tryU32(at);
    if (!headerSize || at + 12 > end)
        return false;
    std::int64_t width = 0;
    std::int64_t height = 0;
    int bits = 0;
    std::uint32_t compression = 0;
    if (*headerSize == 12) {
        width = in.u16(at + 4);
        height = in.u16(at + 6);
        bits = in.u16(at + 10);
    } else if (*headerSize >= 40 && *headerSize <= 124 && at + *headerSize <= end) {
        width = in.s32(at + 4);
        height = std::abs(std::int64_t {in.s32(at + 8)});
        bits = in.u16(at + 14);
        compression = in.u32(at + 16);
    } else {
        return false;
    }
    if (!FitsMemoryLimit(width, height))
        return false;
    // Run-length and embedded formats say nothing of their length here.
    const bool uncompressed = compression == 0 || compression == 3;
    const std::int64_t stride = (width * bits + 31) / 32 * 4;
    return !uncompressed || stride * height <= end - at;
}

std::optional<WmfLayout> CheckWmf(const ByteReader& in)
{
    const auto key = in.tryU32(0);
    if (!key)
        return std::nullopt;
    WmfLayout layout;
    // A placeable header before the standard one gives the picture's box;
    // a plain metafile (as office programs embed them) starts with the standard header.
    layout.placeable = *key == PlaceableKey;
    std::int64_t header = 0;
    if (layout.placeable) {
        if (!in.has(0, PlaceableSize + MetaHeaderSize))
            return std::nullopt;
        std::uint16_t checksum = 0;
        for (int i = 0; i < 10; ++i)
            checksum ^= in.u16(std::int64_t(i) * 2);
        if (checksum != in.u16(20))
            return std::nullopt;

        const int left = in.s16(6);
        const int top = in.s16(8);
        const int right = in.s16(10);
        const int bottom = in.s16(12);
        layout.frame = QRect(QPoint(std::min(left, right), std::min(top, bottom)),
            QSize(std::abs(right - left), std::abs(bottom - top)));
        layout.mapping.unitsPerInch = in.u16(14);
        if (layout.frame.isEmpty() || layout.mapping.unitsPerInch == 0)
            return std::nullopt;
        layout.mapping.setMode(MmPlaceable);
        header = PlaceableSize;
    } else if (!in.has(0, MetaHeaderSize)) {
        return std::nullopt;
    }

    const std::uint16_t type = in.u16(header);
    const std::uint16_t headerWords = in.u16(header + 2);
    const std::uint16_t version = in.u16(header + 4);
    if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x0100 && version != 0x0300))
        return std::nullopt;

    // Every record must lie inside the file and the chain must reach the end
    // record. The header's largest record is not trusted: the records' own is kept.
    std::int64_t pos = header + MetaHeaderSize;
    layout.firstRecord = pos;
    layout.startMapping = layout.mapping;
    std::uint32_t largest = 0;
    bool drawing = false;
    WmfPlayState objects;
    for (;;) {
        const auto words = in.tryU32(pos);
        const auto function = in.tryU16(pos + 4);
        if (!words || !function || *words < 3 || !in.has(pos, std::int64_t(*words) * 2))
            return std::nullopt;
        largest = std::max(largest, *words);
        if (*function == MetaEof)
            break;
        const std::int64_t bitmap = WmfBitmapOffset(*function, *words);
        if (bitmap > 0 && !WmfBitmapInside(in, pos + bitmap, pos + std::int64_t(*words) * 2))
            return std::nullopt;
        objects.follow(in, nullptr, pos, *words, *function);
        if (!drawing && IsWmfMapping(*function))
            drawing = !FollowMapping(in, pos, *words, *function, layout.mapping);
        else if (!WmfSetsUp(*function))
            drawing = true;
        pos += std::int64_t(*words) * 2;
    }
    layout.largestRecord = largest;
    layout.objects = objects.mostObjects();
    return layout;
}

// The natural size of a plain metafile, from the window it draws in or,
// without one, from the device box of its ink: pixels for the modes in
// device units, 96 dpi for the physical ones.
QSizeF PlainWmfSize(const WmfMapping& mapping, const QRectF& device)
{
    if (!mapping.windowSet())
        return device.size() * mapping.pixelsPerDeviceUnit();
    const QSizeF window(std::abs(mapping.windowWidth), std::abs(mapping.windowHeight));
    if (mapping.scaledByViewport()) {
        if (mapping.viewportSet)
            return QSizeF(std::abs(mapping.viewportWidth), std::abs(mapping.viewportHeight));
        return window;
    }
    return device.size() * mapping.pixelsPerDeviceUnit();
}

// Wrappers around libwmf's SVG device, found through the API's user data.
// The device writes a text record's bytes as they are: they pass through
// here first, as escaped UTF-8 in the font's character set. It writes boxes
// as they come, and a window that runs upwards or leftwards gives boxes of
// negative size, which SVG does not draw: they are put the right way round.
struct WmfDeviceHooks {
    void (*drawText)(wmfAPI*, wmfDrawText_t*) = nullptr;
    void (*drawRectangle)(wmfAPI*, wmfDrawRectangle_t*) = nullptr;
    void (*drawEllipse)(wmfAPI*, wmfDrawArc_t*) = nullptr;
    void (*drawArc)(wmfAPI*, wmfDrawArc_t*) = nullptr;
    void (*drawPie)(wmfAPI*, wmfDrawArc_t*) = nullptr;
    void (*drawChord)(wmfAPI*, wmfDrawArc_t*) = nullptr;

    static const WmfDeviceHooks& of(wmfAPI* api)
    {
        return *static_cast<const WmfDeviceHooks*>(api->user_data);
    }
};

void DrawWmfText(wmfAPI* api, wmfDrawText_t* text)
{
    if (!text || !text->str)
        return;
    const wmfFont* font = text->dc ? WMF_DC_FONT(text->dc) : nullptr;
    const int charset = font ? WMF_FONT_CHARSET(font) : 0;
    const QByteArrayView face(font && WMF_FONT_NAME(font) ? WMF_FONT_NAME(font) : "");
    QByteArray xml = MetafileTextToXml(QByteArrayView(text->str), charset, face);
    // The Symbol face's letters are now Unicode: the Symbol font itself,
    // which libwmf names in the style, would draw them with its own code page.
    if (face.trimmed().compare("Symbol", Qt::CaseInsensitive) == 0)
        xml = "<tspan font-family=\"serif\">" + xml + "</tspan>";
    char* const bytes = text->str;
    text->str = xml.data();
    WmfDeviceHooks::of(api).drawText(api, text);
    text->str = bytes;
}

void Order(wmfD_Coord& topLeft, wmfD_Coord& bottomRight)
{
    if (topLeft.x > bottomRight.x)
        std::swap(topLeft.x, bottomRight.x);
    if (topLeft.y > bottomRight.y)
        std::swap(topLeft.y, bottomRight.y);
}

void DrawWmfRectangle(wmfAPI* api, wmfDrawRectangle_t* rectangle)
{
    Order(rectangle->TL, rectangle->BR);
    WmfDeviceHooks::of(api).drawRectangle(api, rectangle);
}

template <void (*WmfDeviceHooks::*Draw)(wmfAPI*, wmfDrawArc_t*)>
void DrawWmfArc(wmfAPI* api, wmfDrawArc_t* arc)
{
    // The start and end points are relative to the centre, which stays.
    Order(arc->TL, arc->BR);
    (WmfDeviceHooks::of(api).*Draw)(api, arc);
}

void HookWmfDevice(wmfAPI* api, WmfDeviceHooks& hooks)
{
    auto* functions = static_cast<wmfFunctionReference*>(api->function_reference);
    hooks.drawText = functions->draw_text;
    hooks.drawRectangle = functions->draw_rectangle;
    hooks.drawEllipse = functions->draw_ellipse;
    hooks.drawArc = functions->draw_arc;
    hooks.drawPie = functions->draw_pie;
    hooks.drawChord = functions->draw_chord;
    api->user_data = &hooks;
    if (hooks.drawText)
        functions->draw_text = DrawWmfText;
    if (hooks.drawRectangle)
        functions->draw_rectangle = DrawWmfRectangle;
    if (hooks.drawEllipse)
        functions->draw_ellipse = DrawWmfArc<&WmfDeviceHooks::drawEllipse>;
    if (hooks.drawArc)
        functions->draw_arc = DrawWmfArc<&WmfDeviceHooks::drawArc>;
    if (hooks.drawPie)
        functions->draw_pie = DrawWmfArc<&WmfDeviceHooks::drawPie>;
    if (hooks.drawChord)
        functions->draw_chord = DrawWmfArc<&WmfDeviceHooks::drawChord>;
}

// libwmf's SVG device places a bitmap twice: by the image's own position
// and size in device units, and again by a transform that scales it from
// its pixels and moves it to the same position. The first is the drawing's;
// the transform goes.
QByteArray WithoutImageTransforms(const QByteArray& svg)
{
    QByteArray out;
    qsizetype copied = 0;
    for (qsizetype at = svg.indexOf("<image"); at >= 0; at = svg.indexOf("<image", at + 1)) {
        const qsizetype end = svg.indexOf('>', at);
        if (end < 0)
            break;
        const qsizetype transform = svg.indexOf("transform=\"", at);
        if (transform < 0 || transform > end)
            continue;
        const qsizetype close = svg.indexOf('"', transform + 11);
        if (close < 0 || close > end)
            break;
        qsizetype from = transform;
        while (from > at && IsXmlSpace(svg[from - 1]))
            --from;
        out.append(QByteArrayView(svg).sliced(copied, from - copied));
        copied = close + 1;
    }
    if (copied == 0)
        return svg;
    out.append(QByteArrayView(svg).sliced(copied));
    return out;
}

} // namespace

std::optional<SvgDrawing> WmfToSvg(QByteArrayView bytes)
{
    const ByteReader in(bytes);
    const auto layout = CheckWmf(in);
    if (!layout)
        return std::nullopt;

    std::optional<QSize> size;
    if (layout->placeable) {
        const double inches = 1.0 / layout->mapping.unitsPerInch;
        const double width = std::max(1.0, std::round(layout->frame.width() * 96.0 * inches));
        const double height = std::max(1.0, std::round(layout->frame.height() * 96.0 * inches));
        // A placeable header declares its size: past the bound it is broken, not shrunk.
        if (width > MaxVectorSide || height > MaxVectorSide)
            return std::nullopt;
        size = QSize(int(width), int(height));
    }

    // Declared before the session: libwmf may write to the sink until it is destroyed.
    SvgSink sink;
    sink.limit = MaxPictureBytes();
    wmfStream stream {&sink, SinkPuts, SinkReset};
    MetafileBudget budget;
    budget.limit = std::size_t(MaxPictureBytes());
    WmfSession session(budget);
    wmfAPI* api = session.api();
    if (!api)
        return std::nullopt;

    // libwmf reads from a buffer it may not write to but declares non-const.
    QByteArray input(bytes.data(), bytes.size());
    // libwmf sizes its object table and its record buffer by the header,
    // and gives up on the file at an object or a record that does not fit;
    // other readers go by the records. The header is made to say what they hold.
    char* const header = input.data() + layout->firstRecord - MetaHeaderSize;
    if (qFromLittleEndian<std::uint16_t>(header + WmfObjectCountAt) < layout->objects)
        qToLittleEndian<std::uint16_t>(layout->objects, header + WmfObjectCountAt);
    qToLittleEndian<std::uint32_t>(layout->largestRecord, header + WmfLargestRecordAt);
    RewriteForLibwmf(input, layout->firstRecord, layout->startMapping);
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(input.data()), long(input.size())) != wmf_E_None)
        return std::nullopt;
    QElapsedTimer clock;
    clock.start();
    wmf_status_function(api, &clock, WmfStatus);

    wmfD_Rect ink {};
    if (wmf_scan(api, 0, &ink) != wmf_E_None)
        return std::nullopt;

    // The part of the drawing that fills the picture, in libwmf's device
    // units: the window the file draws in (signs included, which libwmf
    // turns into a mirrored scale), else the placeable box, else the ink.
    const WmfMapping& mapping = layout->mapping;
    QRectF device;
    if (mapping.windowSet()) {
        device = QRectF(mapping.toDevice(mapping.windowX, mapping.windowY),
            mapping.toDevice(mapping.windowX + mapping.windowWidth, mapping.windowY + mapping.windowHeight));
    } else if (layout->placeable) {
        const QRect& frame = layout->frame;
        device = QRectF(mapping.toDevice(frame.left(), frame.top()),
            mapping.toDevice(double(frame.left()) + frame.width(), double(frame.top()) + frame.height()));
    } else {
        device = QRectF(QPointF(ink.TL.x, ink.TL.y), QPointF(ink.BR.x, ink.BR.y));
    }
    // Scaling records can make the window any size; libwmf keeps its box in floats.
    constexpr double DeviceLimit = 1e12;
    device = device.normalized();
    if (!(device.width() > 0) || !(device.height() > 0) || !(std::abs(device.left()) < DeviceLimit)
        || !(std::abs(device.top()) < DeviceLimit) || !(std::abs(device.right()) < DeviceLimit)
        || !(std::abs(device.bottom()) < DeviceLimit))
        return std::nullopt;
    if (!size)
        size = BoundedVectorSize(PlainWmfSize(mapping, device));
    if (!size)
        return std::nullopt;

    wmfD_Rect box {};
    box.TL.x = float(device.left());
    box.TL.y = float(device.top());
    box.BR.x = float(device.right());
    box.BR.y = float(device.bottom());
    if (!(box.BR.x > box.TL.x) || !(box.BR.y > box.TL.y))
        return std::nullopt;

    WmfDeviceHooks hooks;
    HookWmfDevice(api, hooks);

    wmf_svg_t* svgDevice = WMF_SVG_GetData(api);
    svgDevice->out = &stream;
    svgDevice->bbox = box;
    svgDevice->width = unsigned(size->width());
    svgDevice->height = unsigned(size->height());
    svgDevice->flags |= WMF_SVG_INLINE_IMAGES;
    const wmf_error_t played = wmf_play(api, 0, &box);
    // The device may still write while it closes; the sink must outlive it.
    session.close();
    if (played != wmf_E_None || sink.overflow)
        return std::nullopt;
    // The device maps the box onto width x height; the view box says so, so
    // that the drawing is stretched with the picture.
    QByteArray rooted
        = WithRoot(WithoutImageTransforms(sink.svg), *size, QRectF(QPointF(0, 0), QSizeF(*size)));
    if (rooted.isEmpty())
        return std::nullopt;
    return SvgDrawing {std::move(rooted), *size};
}

namespace formats {

const PictureFormat Wmf {.whole
    = [](const QByteArray& bytes, QSize, const std::stop_token&) { return VectorPicture(WmfToSvg(bytes)); }};

} // namespace formats

} // namespace nerumbo::picture
