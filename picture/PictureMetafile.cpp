// Windows metafiles (WMF, through libwmf) and enhanced metafiles (EMF, through
// libemf2svg), both turned into SVG that the picture keeps as vectors.
//
// Neither library was written for hostile input, so each file is checked
// first: headers, the record chain (every record inside the file, the end
// record present) and the declared size against the memory limit. libwmf
// also gets an allocator with a budget and a deadline; libemf2svg offers
// neither, so the record checks (ours and libUEMF's per-record checker) are
// all that stands before it.

#include "PictureFormats.h"

#include <QElapsedTimer>

#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

// From libUEMF, which libemf2svg is built on; its headers are not packaged.
// Checks one record's sizes and the offsets it holds against its own length.
int U_emf_record_safe(const char* record);
}

namespace nerumbo::picture {

namespace {

// Longest a metafile may take to turn into SVG before it is given up as broken.
constexpr qint64 ConversionDeadlineMs = 10'000;

// ---- WMF ------------------------------------------------------------------

constexpr std::uint32_t PlaceableKey = 0x9AC6CDD7;
constexpr std::int64_t PlaceableSize = 22;
constexpr std::int64_t MetaHeaderSize = 18;
constexpr std::uint16_t MetaSetWindowOrg = 0x020B;

// Budgeted allocator for libwmf: past the budget an allocation fails, which
// libwmf reports as an error instead of taking all memory.
struct WmfBudget {
    std::size_t used = 0;
    std::size_t limit = 0;
};

struct alignas(std::max_align_t) BlockHeader {
    std::size_t size;
};

void* BudgetMalloc(void* context, std::size_t size)
{
    auto* budget = static_cast<WmfBudget*>(context);
    if (size > budget->limit - budget->used)
        return nullptr;
    auto* block = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
    if (!block)
        return nullptr;
    block->size = size;
    budget->used += size;
    return block + 1;
}

void BudgetFree(void* context, void* memory)
{
    if (!memory)
        return;
    auto* block = static_cast<BlockHeader*>(memory) - 1;
    static_cast<WmfBudget*>(context)->used -= block->size;
    std::free(block);
}

void* BudgetRealloc(void* context, void* memory, std::size_t size)
{
    if (!memory)
        return BudgetMalloc(context, size);
    auto* budget = static_cast<WmfBudget*>(context);
    auto* block = static_cast<BlockHeader*>(memory) - 1;
    const std::size_t old = block->size;
    if (size > old && size - old > budget->limit - budget->used)
        return nullptr;
    auto* grown = static_cast<BlockHeader*>(std::realloc(block, sizeof(BlockHeader) + size));
    if (!grown)
        return nullptr;
    budget->used = budget->used - old + size;
    grown->size = size;
    return grown + 1;
}

// libwmf's own memory stream grows 256 bytes at a time; this one grows
// geometrically and stops at the memory limit.
struct SvgSink {
    QByteArray svg;
    qint64 limit = 0;
    bool overflow = false;
};

int SinkPuts(char* text, void* context)
{
    auto* sink = static_cast<SvgSink*>(context);
    const qint64 length = qint64(std::strlen(text));
    if (sink->overflow || sink->svg.size() + length > sink->limit) {
        sink->overflow = true;
        return EOF;
    }
    sink->svg.append(text, length);
    return 0;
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
    explicit WmfSession(WmfBudget& budget)
    {
        wmfAPI_Options options {};
        options.context = &budget;
        options.malloc = BudgetMalloc;
        options.realloc = BudgetRealloc;
        options.free = BudgetFree;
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

struct WmfLayout {
    QRect frame; // the placeable header's box, in logical units
    int unitsPerInch = 0;
    QPoint windowOrigin; // first window origin the records set
};

std::optional<WmfLayout> CheckWmf(const ByteReader& in)
{
    const auto key = in.u32(0);
    if (!key || *key != PlaceableKey || !in.has(0, PlaceableSize + MetaHeaderSize))
        return std::nullopt;
    std::uint16_t checksum = 0;
    for (int i = 0; i < 10; ++i)
        checksum ^= *in.u16(i * 2);
    if (checksum != *in.u16(20))
        return std::nullopt;

    WmfLayout layout;
    const int left = *in.s16(6);
    const int top = *in.s16(8);
    const int right = *in.s16(10);
    const int bottom = *in.s16(12);
    layout.frame = QRect(QPoint(std::min(left, right), std::min(top, bottom)),
        QSize(std::abs(right - left), std::abs(bottom - top)));
    layout.unitsPerInch = *in.u16(14);
    if (layout.frame.isEmpty() || layout.unitsPerInch == 0)
        return std::nullopt;
    layout.windowOrigin = layout.frame.topLeft();

    const std::int64_t header = PlaceableSize;
    const std::uint16_t type = *in.u16(header);
    const std::uint16_t headerWords = *in.u16(header + 2);
    const std::uint16_t version = *in.u16(header + 4);
    const std::uint32_t maxRecordWords = *in.u32(header + 12);
    if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x0100 && version != 0x0300))
        return std::nullopt;

    // Every record must lie inside the file and the chain must reach the end
    // record; libwmf sizes one buffer by the header's largest record.
    std::int64_t pos = header + MetaHeaderSize;
    std::uint32_t largest = 0;
    bool originSeen = false;
    for (;;) {
        const auto words = in.u32(pos);
        const auto function = in.u16(pos + 4);
        if (!words || !function || *words < 3 || !in.has(pos, std::int64_t(*words) * 2))
            return std::nullopt;
        largest = std::max(largest, *words);
        if (*function == 0)
            break;
        if (*function == MetaSetWindowOrg && *words >= 5 && !originSeen) {
            layout.windowOrigin = QPoint(*in.s16(pos + 8), *in.s16(pos + 6));
            originSeen = true;
        }
        pos += std::int64_t(*words) * 2;
    }
    if (maxRecordWords < largest - 3 || maxRecordWords > in.size() / 2)
        return std::nullopt;
    return layout;
}

// ---- EMF ------------------------------------------------------------------

constexpr std::uint32_t EmrHeader = 1;
constexpr std::uint32_t EmrEof = 14;
constexpr std::uint32_t EmfSignature = 0x464D4520; // " EMF"
constexpr std::int64_t EmfHeaderMinSize = 88;
constexpr std::uint32_t EmrLastKnown = 122;

struct EmfLayout {
    QPointF origin; // top left of the bounds, in device pixels
    QRectF frame; // the picture frame in the same device pixels
    QSize size; // natural size at 96 dpi
};

// The converter reads the header's description string wherever its offset
// points, and up to a terminating zero when no length is given: it must lie
// within the header record, after the fixed fields.
bool EmfDescriptionInside(const ByteReader& in, std::int64_t headerSize)
{
    const std::int64_t length = *in.u32(60);
    const std::int64_t offset = *in.u32(64);
    if (offset == 0)
        return length == 0;
    if (offset < EmfHeaderMinSize || offset % 2 != 0 || offset + 2 * length > headerSize)
        return false;
    if (length > 0)
        return true;
    for (std::int64_t at = offset; at + 2 <= headerSize; at += 2) {
        if (*in.u16(at) == 0)
            return true;
    }
    return false;
}

std::optional<EmfLayout> CheckEmf(const ByteReader& in)
{
    const auto type = in.u32(0);
    const auto headerSize = in.u32(4);
    if (!type || !headerSize || *type != EmrHeader || *headerSize < EmfHeaderMinSize || *headerSize % 4 != 0
        || !in.has(0, *headerSize) || *in.u32(40) != EmfSignature)
        return std::nullopt;
    if (!EmfDescriptionInside(in, *headerSize))
        return std::nullopt;

    std::int64_t pos = 0;
    for (;;) {
        const auto recordType = in.u32(pos);
        const auto recordSize = in.u32(pos + 4);
        if (!recordType || !recordSize || *recordSize < 8 || *recordSize % 4 != 0
            || !in.has(pos, *recordSize))
            return std::nullopt;
        if (*recordType == 0 || *recordType > EmrLastKnown || (pos > 0 && *recordType == EmrHeader))
            return std::nullopt;
        // The converter trusts each record's own fields (bitmap offsets,
        // counts); the record lies within the file, so the checker may read
        // all of it.
        if (U_emf_record_safe(in.data() + pos) == 0)
            return std::nullopt;
        if (*recordType == EmrEof)
            break;
        pos += *recordSize;
    }

    // In 64 bits: the width of an inclusive box from INT_MIN to INT_MAX does
    // not fit in an int.
    const std::int64_t boundsLeft = *in.s32(8);
    const std::int64_t boundsTop = *in.s32(12);
    const std::int64_t boundsWidth = std::int64_t {*in.s32(16)} - boundsLeft + 1;
    const std::int64_t boundsHeight = std::int64_t {*in.s32(20)} - boundsTop + 1;
    const std::int64_t frameLeft = *in.s32(24);
    const std::int64_t frameTop = *in.s32(28);
    const std::int64_t frameRight = *in.s32(32);
    const std::int64_t frameBottom = *in.s32(36);
    const std::int64_t devicePixelsX = *in.s32(72);
    const std::int64_t devicePixelsY = *in.s32(76);
    const std::int64_t deviceMmX = *in.s32(80);
    const std::int64_t deviceMmY = *in.s32(84);

    EmfLayout layout;
    layout.origin = QPointF(double(boundsLeft), double(boundsTop));
    const std::int64_t frameWidth = frameRight - frameLeft;
    const std::int64_t frameHeight = frameBottom - frameTop;
    const bool frameUsable = frameWidth > 0 && frameHeight > 0 && devicePixelsX > 0 && devicePixelsY > 0
        && deviceMmX > 0 && deviceMmY > 0;
    if (frameUsable) {
        // The frame is in hundredths of a millimetre; it keeps the margins
        // around the drawing that the bounds leave out.
        const double pxPerHmmX = double(devicePixelsX) / (double(deviceMmX) * 100.0);
        const double pxPerHmmY = double(devicePixelsY) / (double(deviceMmY) * 100.0);
        layout.frame = QRectF(
            frameLeft * pxPerHmmX, frameTop * pxPerHmmY, frameWidth * pxPerHmmX, frameHeight * pxPerHmmY);
        layout.size = QSize(int(std::min<double>(std::lround(frameWidth * 96.0 / 2540.0), INT_MAX)),
            int(std::min<double>(std::lround(frameHeight * 96.0 / 2540.0), INT_MAX)));
    } else {
        if (boundsWidth <= 0 || boundsHeight <= 0 || !FitsMemoryLimit(boundsWidth, boundsHeight))
            return std::nullopt;
        layout.frame
            = QRectF(double(boundsLeft), double(boundsTop), double(boundsWidth), double(boundsHeight));
        layout.size = QSize(int(boundsWidth), int(boundsHeight));
    }
    if (layout.size.width() < 1 || layout.size.height() < 1
        || !FitsMemoryLimit(layout.size.width(), layout.size.height()))
        return std::nullopt;
    return layout;
}

// Replaces the root element's opening tag so that the drawing maps the
// metafile's frame onto the picture's natural size.
QByteArray WithRoot(const QByteArray& svg, QSize size, const QRectF& viewBox)
{
    const qsizetype start = svg.indexOf("<svg");
    const qsizetype end = start < 0 ? -1 : svg.indexOf('>', start);
    if (end < 0)
        return {};
    const QByteArray root
        = QStringLiteral("<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" "
                         "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"%1\" "
                         "height=\"%2\" viewBox=\"%3 %4 %5 %6\" preserveAspectRatio=\"none\">")
              .arg(size.width())
              .arg(size.height())
              .arg(viewBox.x(), 0, 'f', 4)
              .arg(viewBox.y(), 0, 'f', 4)
              .arg(viewBox.width(), 0, 'f', 4)
              .arg(viewBox.height(), 0, 'f', 4)
              .toUtf8();
    return svg.left(start) + root + svg.mid(end + 1);
}

} // namespace

std::optional<SvgDrawing> WmfToSvg(QByteArrayView bytes)
{
    const ByteReader in(bytes);
    const auto layout = CheckWmf(in);
    if (!layout)
        return std::nullopt;

    const double inches = 1.0 / layout->unitsPerInch;
    const QSize size(std::max(1, int(std::lround(layout->frame.width() * 96.0 * inches))),
        std::max(1, int(std::lround(layout->frame.height() * 96.0 * inches))));
    if (!FitsMemoryLimit(size.width(), size.height()))
        return std::nullopt;

    // Declared before the session: libwmf may write to the sink until it is destroyed.
    SvgSink sink;
    sink.limit = MaxPictureBytes();
    wmfStream stream {&sink, SinkPuts, SinkReset};
    WmfBudget budget;
    budget.limit = std::size_t(MaxPictureBytes());
    WmfSession session(budget);
    wmfAPI* api = session.api();
    if (!api)
        return std::nullopt;

    // libwmf reads from a buffer it may not write to but declares non-const.
    QByteArray input(bytes.data(), bytes.size());
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(input.data()), long(input.size())) != wmf_E_None)
        return std::nullopt;
    QElapsedTimer clock;
    clock.start();
    wmf_status_function(api, &clock, WmfStatus);

    wmfD_Rect box {};
    if (wmf_scan(api, 0, &box) != wmf_E_None)
        return std::nullopt;

    // libwmf places a placeable metafile in points from the window origin;
    // the SVG shows the placeable box, margins included, not just the ink.
    const double pointsPerUnit = 72.0 * inches;
    box.TL.x = float((layout->frame.left() - layout->windowOrigin.x()) * pointsPerUnit);
    box.TL.y = float((layout->frame.top() - layout->windowOrigin.y()) * pointsPerUnit);
    box.BR.x = float(box.TL.x + layout->frame.width() * pointsPerUnit);
    box.BR.y = float(box.TL.y + layout->frame.height() * pointsPerUnit);

    wmf_svg_t* device = WMF_SVG_GetData(api);
    device->out = &stream;
    device->bbox = box;
    device->width = unsigned(size.width());
    device->height = unsigned(size.height());
    device->flags |= WMF_SVG_INLINE_IMAGES;
    const wmf_error_t played = wmf_play(api, 0, &box);
    // The device may still write while it closes; the sink must outlive it.
    session.close();
    if (played != wmf_E_None || sink.overflow)
        return std::nullopt;
    return SvgDrawing {sink.svg, size};
}

std::optional<SvgDrawing> EmfToSvg(QByteArrayView bytes)
{
    const ByteReader in(bytes);
    const auto layout = CheckEmf(in);
    if (!layout)
        return std::nullopt;

    generatorOptions options {};
    char emptyNamespace[] = "";
    options.nameSpace = emptyNamespace;
    options.verbose = false;
    options.emfplus = false;
    options.svgDelimiter = true;
    options.imgWidth = 0;
    options.imgHeight = 0;

    QByteArray input(bytes.data(), bytes.size());
    char* out = nullptr;
    std::size_t length = 0;
    const int converted = emf2svg(input.data(), std::size_t(input.size()), &out, &length, &options);
    const QByteArray svg = out ? QByteArray(out, qsizetype(length)) : QByteArray();
    std::free(out);
    if (converted == 0 || svg.isEmpty())
        return std::nullopt;

    // libemf2svg draws in device pixels shifted so that the bounds start at 0,0.
    const QRectF viewBox = layout->frame.translated(-layout->origin);
    QByteArray rooted = WithRoot(svg, layout->size, viewBox);
    if (rooted.isEmpty())
        return std::nullopt;
    return SvgDrawing {std::move(rooted), layout->size};
}

} // namespace nerumbo::picture
