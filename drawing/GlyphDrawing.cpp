/*
 * Reads a small subset of SVG into painter paths and paints them stretched over a rectangle. The
 * constructor gathers shapes and view box in locals and stores them only once the whole file has
 * been accepted, so any early return leaves a null drawing rather than half of one. ParsePath is
 * just as strict: one bad command or number refuses the path, and with it the drawing. Painting
 * changes no member, only the painter, whose state is put back.
 */
#include "GlyphDrawing.h"

#include <QPainter>
#include <QXmlStreamReader>

#include <optional>

namespace nerumbo {

namespace {

// Path data of straight lines and cubic curves, absolute or relative.
// Anything else is refused rather than drawn wrong.
std::optional<QPainterPath> ParsePath(QStringView data)
{
    QPainterPath path;
    qsizetype at = 0;
    const auto skipSeparators = [&] {
        while (at < data.size() && (data[at].isSpace() || data[at] == u','))
            ++at;
    };
    // Reads one number, leaving the position just after it. A sign ends the number before it, so
    // "10-5" gives 10 and then -5. A second point is taken into the same run, so "1.5.5" fails the
    // conversion and refuses the path.
    const auto number = [&]() -> std::optional<qreal> {
        skipSeparators();
        const qsizetype start = at;
        if (at < data.size() && (data[at] == u'-' || data[at] == u'+'))
            ++at;
        bool digits = false;
        while (at < data.size() && (data[at].isDigit() || data[at] == u'.')) {
            digits = true;
            ++at;
        }
        if (digits && at < data.size() && (data[at] == u'e' || data[at] == u'E')) {
            ++at;
            if (at < data.size() && (data[at] == u'-' || data[at] == u'+'))
                ++at;
            while (at < data.size() && data[at].isDigit())
                ++at;
        }
        bool ok = false;
        const qreal value = digits ? data.mid(start, at - start).toDouble(&ok) : 0;
        if (!ok)
            return std::nullopt;
        return value;
    };
    const auto nextIsNumber = [&] {
        skipSeparators();
        return at < data.size()
            && (data[at].isDigit() || data[at] == u'-' || data[at] == u'+' || data[at] == u'.');
    };
    // Kept from one round to the next, so that numbers without a letter repeat the last command:
    // "L 1 2 3 4" draws two lines.
    QChar command;
    QPointF start;
    for (;;) {
        skipSeparators();
        // The data may end only here, between commands; if it ends among a command's numbers,
        // number() comes back empty and the path is refused.
        if (at == data.size())
            return path;
        if (data[at].isLetter())
            command = data[at++];
        else if (command.isNull())
            return std::nullopt;
        const bool relative = command.isLower();
        // Taken once before the command draws, so all three points of a relative curve count from
        // the same place: from (10, 10), "c 0 5 5 10 10 10" ends at (20, 20).
        const QPointF origin = relative ? path.currentPosition() : QPointF();
        switch (command.toUpper().unicode()) {
        case u'M':
        case u'L': {
            const auto x = number();
            const auto y = number();
            if (!x || !y)
                return std::nullopt;
            const QPointF point = origin + QPointF(*x, *y);
            // In "m 10 10 5 0" the first pair moves to (10, 10) and the second, now read as a
            // relative line, draws to (15, 10).
            if (command.toUpper() == u'M') {
                path.moveTo(point);
                start = point;
                command = relative ? QChar(u'l') : QChar(u'L'); // pairs after a move are lines
            } else {
                path.lineTo(point);
            }
            break;
        }
        case u'H':
        case u'V': {
            const auto value = number();
            if (!value)
                return std::nullopt;
            QPointF point = path.currentPosition();
            if (command.toUpper() == u'H')
                point.setX(relative ? point.x() + *value : *value);
            else
                point.setY(relative ? point.y() + *value : *value);
            path.lineTo(point);
            break;
        }
        case u'C': {
            qreal v[6];
            for (qreal& value : v) {
                const auto read = number();
                if (!read)
                    return std::nullopt;
                value = *read;
            }
            path.cubicTo(
                origin + QPointF(v[0], v[1]), origin + QPointF(v[2], v[3]), origin + QPointF(v[4], v[5]));
            break;
        }
        case u'Z':
            path.closeSubpath();
            // Qt would begin the next subpath at (0, 0), whereas in SVG it goes on from the first
            // point of the closed one, which a relative command after Z counts from.
            path.moveTo(start);
            // Z takes no numbers and so cannot be repeated by them: "Z 5 5" is refused.
            command = QChar();
            if (nextIsNumber())
                return std::nullopt;
            break;
        default: return std::nullopt;
        }
    }
}

// A colour as the artwork writes it; invalid for "none".
QColor Paint(QStringView value)
{
    if (value == u"none")
        return {};
    // A value Qt cannot read as a colour is invalid too, and so paints nothing, just like "none".
    return QColor::fromString(value);
}

Qt::PenCapStyle Cap(QStringView value)
{
    if (value == u"round")
        return Qt::RoundCap;
    if (value == u"square")
        return Qt::SquareCap;
    // A missing attribute arrives as an empty view and ends here, at SVG's default.
    return Qt::FlatCap;
}

Qt::PenJoinStyle Join(QStringView value)
{
    if (value == u"round")
        return Qt::RoundJoin;
    if (value == u"bevel")
        return Qt::BevelJoin;
    // Qt's join that follows SVG's miter rule, including how it treats corners beyond the limit.
    return Qt::SvgMiterJoin;
}

} // namespace

GlyphDrawing::GlyphDrawing(const QByteArray& svg)
{
    QXmlStreamReader xml(svg);
    std::vector<Shape> shapes;
    QRectF viewBox;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == u"svg") {
            const QStringList box
                = attributes.value(QLatin1String("viewBox")).toString().split(u' ', Qt::SkipEmptyParts);
            // Split at spaces alone, so "0 0 40 40" gives four parts but "0,0,40,40" gives one.
            // The box then stays empty and the drawing is refused at the end.
            if (box.size() == 4)
                viewBox = QRectF(box[0].toDouble(), box[1].toDouble(), box[2].toDouble(), box[3].toDouble());
            continue;
        }
        if (xml.name() != u"path")
            return; // anything else would be left out: not a drawing we can paint
        auto path = ParsePath(attributes.value(QLatin1String("d")));
        if (!path)
            return;
        Shape shape;
        shape.path = *path;
        if (attributes.value(QLatin1String("fill-rule")) == u"evenodd")
            shape.path.setFillRule(Qt::OddEvenFill);
        else
            shape.path.setFillRule(Qt::WindingFill);
        // SVG's defaults: filled black, no outline, width 1, butt caps, miter joins at a limit of 4.
        shape.fill = attributes.hasAttribute(QLatin1String("fill"))
            ? Paint(attributes.value(QLatin1String("fill")))
            : QColor(Qt::black);
        const QColor stroke = attributes.hasAttribute(QLatin1String("stroke"))
            ? Paint(attributes.value(QLatin1String("stroke")))
            : QColor();
        if (stroke.isValid()) {
            const qreal width = attributes.hasAttribute(QLatin1String("stroke-width"))
                ? attributes.value(QLatin1String("stroke-width")).toDouble()
                : 1.0;
            shape.stroke
                = QPen(stroke, width, Qt::SolidLine, Cap(attributes.value(QLatin1String("stroke-linecap"))),
                    Join(attributes.value(QLatin1String("stroke-linejoin"))));
            shape.stroke.setMiterLimit(4);
        } else {
            shape.stroke = QPen(Qt::NoPen);
        }
        shapes.push_back(std::move(shape));
    }
    // A parse error also ends the loop, so the shapes read before it must be dropped here.
    // Refusing an empty box keeps paint from dividing by a zero width or height.
    if (xml.hasError() || viewBox.isEmpty())
        return;
    m_shapes = std::move(shapes);
    m_viewBox = viewBox;
}

void GlyphDrawing::paint(QPainter& painter, const QRectF& target) const
{
    if (m_shapes.empty() || target.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The painter applies these to a point in reverse order: take off the box's corner, scale,
    // then move to the target. With a box of 0 0 40 40 and a target of 20 × 20 at (80, 40), the
    // point (10, 10) becomes (5, 5) and then (85, 45).
    painter.translate(target.topLeft());
    painter.scale(target.width() / m_viewBox.width(), target.height() / m_viewBox.height());
    painter.translate(-m_viewBox.topLeft());
    for (const Shape& shape : m_shapes) {
        // As SVG draws a shape: its fill, then its outline over it.
        painter.setPen(shape.stroke);
        painter.setBrush(shape.fill.isValid() ? QBrush(shape.fill) : QBrush(Qt::NoBrush));
        painter.drawPath(shape.path);
    }
    painter.restore();
}

} // namespace nerumbo
