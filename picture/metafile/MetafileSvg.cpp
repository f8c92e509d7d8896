// The metafile decoders' shared parts; see MetafileSvg.h.

#include "MetafileSvg.h"

#include "Picture.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace nerumbo::picture {

bool IsXmlSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

namespace {

// Sits in front of every block handed out, so that release and reallocate can learn its size from
// the pointer alone. The alignment pads the header so that the memory right after it suits any
// ordinary type, as malloc's own would.
struct alignas(std::max_align_t) BlockHeader {
    std::size_t size;
};

// Reads the attributes of the start tag that opens at `open`; each one
// whose name came earlier in the tag is reported to `repeated` with the span
// from the white space before it to its closing quote. Returns where the tag
// ends, or -1 when it is cut short or not an attribute list.
template <typename Repeated> qsizetype ScanStartTag(const QByteArray& xml, qsizetype open, Repeated repeated)
{
    const qsizetype n = xml.size();
    qsizetype i = open + 1;
    while (i < n && !IsXmlSpace(xml[i]) && xml[i] != '>' && xml[i] != '/')
        ++i;
    QList<QByteArrayView> names;
    for (;;) {
        const qsizetype spaceStart = i;
        while (i < n && IsXmlSpace(xml[i]))
            ++i;
        if (i >= n)
            return -1;
        if (xml[i] == '>' || xml[i] == '/')
            return i;
        const qsizetype nameStart = i;
        while (i < n && !IsXmlSpace(xml[i]) && xml[i] != '=' && xml[i] != '>' && xml[i] != '/')
            ++i;
        const QByteArrayView name(xml.constData() + nameStart, i - nameStart);
        while (i < n && IsXmlSpace(xml[i]))
            ++i;
        if (i >= n || xml[i] != '=')
            return -1;
        ++i;
        while (i < n && IsXmlSpace(xml[i]))
            ++i;
        if (i >= n || (xml[i] != '"' && xml[i] != '\''))
            return -1;
        // The value runs to the next quote of the same kind, so a '>' or '/' inside it does not
        // end the tag.
        const qsizetype close = xml.indexOf(xml[i], i + 1);
        if (close < 0)
            return -1;
        i = close + 1;
        if (names.contains(name))
            repeated(spaceStart, i);
        else
            names.append(name);
    }
}

} // namespace

void* MetafileBudget::allocate(void* context, std::size_t size)
{
    auto* budget = static_cast<MetafileBudget*>(context);
    // Written as a subtraction because used + size could wrap around for a huge request. Only the
    // caller's bytes count towards the limit, not the header.
    if (size > budget->limit - budget->used)
        return nullptr;
    auto* block = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
    if (!block)
        return nullptr;
    block->size = size;
    budget->used += size;
    return block + 1;
}

void MetafileBudget::release(void* context, void* memory)
{
    if (!memory)
        return;
    auto* block = static_cast<BlockHeader*>(memory) - 1;
    static_cast<MetafileBudget*>(context)->used -= block->size;
    std::free(block);
}

void* MetafileBudget::reallocate(void* context, void* memory, std::size_t size)
{
    if (!memory)
        return allocate(context, size);
    auto* budget = static_cast<MetafileBudget*>(context);
    auto* block = static_cast<BlockHeader*>(memory) - 1;
    const std::size_t old = block->size;
    // Only the growth has to fit: with 80 of 100 used, a block of 30 may grow to 50 but not to 51.
    // On failure the old block stays valid and counted.
    if (size > old && size - old > budget->limit - budget->used)
        return nullptr;
    auto* grown = static_cast<BlockHeader*>(std::realloc(block, sizeof(BlockHeader) + size));
    if (!grown)
        return nullptr;
    budget->used = budget->used - old + size;
    grown->size = size;
    return grown + 1;
}

bool SvgSink::append(QByteArrayView text)
{
    // Once set, overflow also refuses later pieces that would fit, so the kept text is an unbroken
    // beginning of the output.
    if (overflow || svg.size() + text.size() > limit) {
        overflow = true;
        return false;
    }
    svg.append(text);
    return true;
}

std::optional<QSize> BoundedVectorSize(QSizeF size)
{
    // The negated comparisons also turn away NaN, which compares false with everything.
    if (!(size.width() > 0) || !(size.height() > 0) || !std::isfinite(size.width())
        || !std::isfinite(size.height()))
        return std::nullopt;
    const double longest = std::max(size.width(), size.height());
    // Both sides shrink by one factor: 65534 x 100 becomes 32767 x 50.
    if (longest > MaxVectorSide)
        size *= MaxVectorSide / longest;
    // A very thin drawing can round to nothing, so each side is held to at least 1: 100000 x 1
    // scales to 32767 x 0.33 and ends as 32767 x 1.
    return QSize(std::clamp(int(std::lround(size.width())), 1, MaxVectorSide),
        std::clamp(int(std::lround(size.height())), 1, MaxVectorSide));
}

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
    // Only the opening tag is exchanged; whatever precedes it, such as an XML declaration, and the
    // drawing after it stay as they were.
    return svg.left(start) + root + svg.mid(end + 1);
}

QByteArray WithoutRepeatedAttributes(const QByteArray& xml)
{
    QByteArray out;
    qsizetype copied = 0;
    qsizetype at = 0;
    for (;;) {
        const qsizetype open = xml.indexOf('<', at);
        if (open < 0 || open + 1 >= xml.size())
            break;
        const QByteArrayView rest = QByteArrayView(xml).sliced(open);
        // Comments and CDATA sections are passed over whole, since a '<' inside them opens no tag.
        if (rest.startsWith("<![CDATA[") || rest.startsWith("<!--")) {
            const bool cdata = rest.startsWith("<![CDATA[");
            const qsizetype end = xml.indexOf(cdata ? "]]>" : "-->", open + 4);
            if (end < 0)
                break;
            at = end + 3;
            continue;
        }
        const char kind = xml[open + 1];
        if (kind == '!' || kind == '?' || kind == '/') {
            at = open + 2;
            continue;
        }
        // Each repeat flushes the text kept since the last cut and moves `copied` past the
        // attribute. In <a x="1" x="2"> the text up to the first value's closing quote is kept,
        // the span ' x="2"' is skipped, and the '>' follows with the next flush.
        const qsizetype end = ScanStartTag(xml, open, [&](qsizetype from, qsizetype to) {
            out.append(QByteArrayView(xml).sliced(copied, from - copied));
            copied = to;
        });
        // A malformed tag ends the search, but cuts already made still hold and the remaining text
        // is copied unchanged.
        if (end < 0)
            break;
        at = end;
    }
    // A dropped span always ends beyond 0, so 0 means nothing was cut and the input can be
    // returned as it is.
    if (copied == 0)
        return xml;
    out.append(QByteArrayView(xml).sliced(copied));
    return out;
}

Picture VectorPicture(const std::optional<SvgDrawing>& drawing)
{
    return drawing ? Picture::fromSvg(drawing->svg, drawing->size) : Picture();
}

} // namespace nerumbo::picture
