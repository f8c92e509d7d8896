#include "ContactSheet.h"

#include "Glyphs.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>
#include <cstddef>

namespace artgen {

namespace {

/// The classical sign each glyph follows, in alphabet order.
constexpr char32_t Classical[] = {
    U'\U0001309D',
    U'\U000130C0',
    U'\U0001303B',
    U'\U000130A7',
    U'\U0001313F',
    U'\U00013191',
    U'\U000132EA',
    U'\U00013254',
    U'\U000131CB',
    U'\U0001308B',
    U'\U00013153',
    U'\U00013216',
    U'\U0001336F',
    U'\U000132AA',
    U'\U000133A1',
    U'\U00013080',
    U'\U000132F4',
    U'\U000133CF',
    U'\U00013171',
    U'\U00013193',
    U'\U00013283',
    U'\U00013382',
    U'\U0001320E',
    U'\U000132FE',
    U'\U000131CC',
    U'\U000133F2',
    U'\U000133BC',
    U'\U0001340D',
    U'\U0001337F',
};

QImage ToImage(const GlyphBitmap& bitmap)
{
    QImage image(GlyphSize, GlyphSize, QImage::Format_RGB32);
    for (int y = 0; y < GlyphSize; ++y) {
        for (int x = 0; x < GlyphSize; ++x) {
            const Ink ink = bitmap.at(x, y);
            image.setPixel(x, y,
                ink == Ink::Black        ? qRgb(0, 0, 0)
                    : ink == Ink::Silver ? qRgb(192, 192, 192)
                                         : qRgb(255, 255, 255));
        }
    }
    return image;
}

} // namespace

QImage GlyphSheet()
{
    const std::vector<NamedGlyph> glyphs = DrawGlyphs();
    constexpr int Cell = 406, Row = 150, PerLine = 3;
    const int lines = static_cast<int>((glyphs.size() + PerLine - 1) / PerLine);
    const int stripTop = lines * Row + 10;
    QImage sheet(Cell * PerLine, stripTop + 2 * 42 + 16, QImage::Format_RGB32);
    sheet.fill(qRgb(236, 236, 236));
    QPainter painter(&sheet);
    QFont label = painter.font();
    label.setPixelSize(14);
    QFont signs(QStringLiteral("Noto Sans Egyptian Hieroglyphs"));
    signs.setPixelSize(100);

    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const int left = static_cast<int>(i % PerLine) * Cell + 8;
        const int top = static_cast<int>(i / PerLine) * Row + 8;
        const QImage image = ToImage(glyphs[i].bitmap);
        painter.setFont(label);
        painter.setPen(Qt::black);
        painter.drawText(left, top + 12, glyphs[i].name);
        painter.drawImage(left, top + 20, image);
        painter.drawImage(QRect(left + 46, top, 120, 120), image);
        // The vector drawing at the enlarged size, smooth.
        painter.fillRect(left + 172, top, 120, 120, Qt::white);
        QSvgRenderer vector(glyphs[i].svg);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        vector.render(&painter, QRectF(left + 172, top, 120, 120));
        painter.restore();
        painter.fillRect(left + 298, top, 96, 120, Qt::white);
        // Fitted by its ink, not by the font's line box, which cuts some off.
        const char32_t code = Classical[i];
        QPainterPath sign;
        sign.addText(0, 0, signs, QString::fromUcs4(&code, 1));
        const QRectF ink = sign.boundingRect();
        if (!ink.isEmpty()) {
            const double scale = std::min(88 / ink.width(), 112 / ink.height());
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.translate(left + 346 - ink.center().x() * scale, top + 60 - ink.center().y() * scale);
            painter.scale(scale, scale);
            painter.fillPath(sign, Qt::black);
            painter.restore();
        }
    }

    // The alphabet as it reads on the page, at its own size.
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const QImage image = ToImage(glyphs[i].bitmap);
        const int x = 8 + static_cast<int>(i % 15) * 42;
        const int y = stripTop + static_cast<int>(i / 15) * 42;
        painter.drawImage(x, y, image);
    }
    painter.end();
    return sheet;
}

QImage IconSheet(const QList<QImage>& icons)
{
    // On a light and on a dark ground, as panels and docks show it: each
    // size as it is, and the small ones enlarged four times.
    QImage sheet(1080, 560, QImage::Format_RGB32);
    sheet.fill(qRgb(200, 200, 200));
    QPainter painter(&sheet);
    int x = 8;
    for (const QImage& icon : icons) {
        const int zoom = icon.width() > 48 ? 1 : 4;
        const int width = icon.width() > 48 ? icon.width() + 8 : icon.width() * (zoom + 1) + 12;
        for (const QRgb ground : {qRgb(255, 255, 255), qRgb(48, 48, 48)}) {
            const int top = ground == qRgb(255, 255, 255) ? 8 : 280;
            painter.fillRect(x, top, width, icon.height() * zoom + 8, ground);
            painter.drawImage(x + 4, top + 4, icon);
            if (zoom > 1)
                painter.drawImage(
                    QRect(x + icon.width() + 8, top + 4, icon.width() * zoom, icon.height() * zoom), icon);
        }
        x += width + 10;
    }
    painter.end();
    return sheet;
}

} // namespace artgen
