#pragma once

// Reading printed PDF files back with poppler's command-line tools.

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

namespace pdfcheck {

/// The "Key: value" lines that pdfinfo prints, or an empty string.
inline QString PdfInfo(const QString& pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    if (!info.waitForFinished(30000) || info.exitStatus() != QProcess::NormalExit || info.exitCode() != 0)
        return {};
    return QString::fromUtf8(info.readAllStandardOutput());
}

/// Number of pages, or -1 when the file is not a readable PDF.
inline int PageCount(const QString& pdf)
{
    const auto match
        = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
              .match(PdfInfo(pdf));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

/// The first page rendered at `dpi` pixels per inch; null on failure.
inline QImage RenderFirstPage(const QString& pdf, int dpi)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
        {"-r", QString::number(dpi), "-f", "1", "-l", "1", "-singlefile", "-png", pdf, prefix});
    if (!render.waitForFinished(120000) || render.exitStatus() != QProcess::NormalExit
        || render.exitCode() != 0)
        return {};
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

inline bool Near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

/// Bounding box of the pixels within `tolerance` of `colour`; null if none.
inline QRect BoundsOf(const QImage& image, QColor colour, int tolerance = 24)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (Near(QColor(line[x]), colour, tolerance))
                bounds |= QRect(x, y, 1, 1);
    }
    return bounds;
}

/// Bounding box of everything that is not (nearly) white paper.
inline QRect InkBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (!Near(QColor(line[x]), Qt::white, 8))
                bounds |= QRect(x, y, 1, 1);
    }
    return bounds;
}

} // namespace pdfcheck
