#include "Papyrus.h"

#include "Random.h"

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {

double Smooth(double t)
{
    return t * t * (3 - 2 * t);
}

/// Value noise on a lattice with cells of 1 x 1 in (u, v).
double Noise(std::uint32_t seed, double u, double v)
{
    const double fu = std::floor(u), fv = std::floor(v);
    const auto iu = static_cast<std::int32_t>(fu), iv = static_cast<std::int32_t>(fv);
    const double tu = Smooth(u - fu), tv = Smooth(v - fv);
    const double a = LatticeValue(seed, iu, iv), b = LatticeValue(seed, iu + 1, iv);
    const double c = LatticeValue(seed, iu, iv + 1), d = LatticeValue(seed, iu + 1, iv + 1);
    return (a + (b - a) * tu) * (1 - tv) + (c + (d - c) * tu) * tv;
}

/// A layer of parallel strips across one axis: where each strip starts and its tone.
struct Strips {
    std::vector<double> starts;
    std::vector<double> tones;

    Strips(Random& random, int length, double minWidth, double maxWidth)
    {
        double at = -random.range(0, maxWidth);
        while (at < length + maxWidth) {
            starts.push_back(at);
            tones.push_back(random.range(-1, 1));
            at += random.range(minWidth, maxWidth);
        }
        starts.push_back(at);
    }

    /// Index of the strip holding position p, and the distance to its nearest edge.
    std::size_t find(double p, double& edgeDistance) const
    {
        const auto it = std::upper_bound(starts.begin(), starts.end(), p);
        const std::size_t i = static_cast<std::size_t>(std::max<std::ptrdiff_t>(it - starts.begin() - 1, 0));
        const std::size_t next = std::min(i + 1, starts.size() - 1);
        edgeDistance = std::min(std::abs(p - starts[i]), std::abs(starts[next] - p));
        return std::min(i, tones.size() - 1);
    }
};

/// Fibres running along u: long in u, thin across v, gently wavering. Mostly
/// pale pith with sparse darker fibres standing out of it.
double Fibres(std::uint32_t seed, double along, double across)
{
    const double waver = 3.0 * Noise(seed + 11, along / 260.0, across / 80.0);
    const double v = across + waver;
    const double fine
        = 0.6 * Noise(seed + 1, along / 150.0, v / 1.7) + 0.4 * Noise(seed + 2, along / 45.0, v / 1.0);
    const double coarse = Noise(seed + 3, along / 320.0, v / 5.0);
    const double dark = std::max(0.0, fine - 0.15) * 2.2 + std::max(0.0, coarse - 0.35) * 1.5;
    return dark + 0.35 * fine + 0.3 * coarse;
}

} // namespace

std::vector<PapyrusSheet> PapyrusSheets()
{
    return {
        {QStringLiteral("main"), 1280, 768, 0x70A9u, 233, 205, 149, 1080, 722},
        {QStringLiteral("chart"), 1080, 718, 0x1E77u, 233, 205, 148, 325, 447},
    };
}

QImage MakePapyrus(const PapyrusSheet& sheet)
{
    const int w = sheet.width, h = sheet.height;
    const std::uint32_t seed = sheet.seed;
    Random random(seed);
    const Strips across(random, h, 58, 96); // the top layer, fibres running left-right
    const Strips upright(random, w, 64, 110); // the layer beneath, seen through it

    // Dark specks of pith scattered over the sheet.
    struct Speck {
        double x, y, rx, ry, depth;
    };
    std::vector<Speck> specks;
    const int speckCount = w * h / 9000;
    for (int i = 0; i < speckCount; ++i) {
        const bool lying = random.unit() < 0.7;
        const double length = random.range(1.0, 4.5), thickness = random.range(0.6, 1.3);
        specks.push_back({random.range(0, w), random.range(0, h), lying ? length : thickness,
            lying ? thickness : length, random.range(0.6, 1.8)});
    }

    std::vector<double> density(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Seams wander a little, so strips are not ruled with a straightedge.
            const double sy = y + 3.0 * Noise(seed + 21, x / 190.0, 0.5);
            const double sx = x + 3.0 * Noise(seed + 22, 0.5, y / 190.0);
            double edgeH = 0, edgeV = 0;
            const std::size_t hi = across.find(sy, edgeH);
            const std::size_t vi = upright.find(sx, edgeV);

            double d = 0;
            d += 1.0 * Fibres(seed + 100 + static_cast<std::uint32_t>(hi), x, y);
            d += 0.35 * Fibres(seed + 300 + static_cast<std::uint32_t>(vi), y, x);
            d += 0.7 * across.tones[hi] + 0.3 * upright.tones[vi];
            // Where two strips overlap the sheet is thicker and a little darker.
            const double seamH = 0.5 + 0.5 * Noise(seed + 23, x / 60.0, static_cast<double>(hi));
            d += 0.9 * seamH * std::exp(-(edgeH * edgeH) / 10.0);
            d += 0.4 * std::exp(-(edgeV * edgeV) / 12.0);
            // Broad unevenness of colour.
            d += 0.45 * Noise(seed + 31, x / 210.0, y / 170.0) + 0.25 * Noise(seed + 32, x / 75.0, y / 60.0);
            // Fine grain.
            d += 0.18 * LatticeValue(seed + 41, x, y);
            density[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)]
                = d;
        }
    }
    for (const Speck& speck : specks) {
        const int x0 = std::max(0, static_cast<int>(speck.x - speck.rx - 1));
        const int x1 = std::min(w - 1, static_cast<int>(speck.x + speck.rx + 1));
        const int y0 = std::max(0, static_cast<int>(speck.y - speck.ry - 1));
        const int y1 = std::min(h - 1, static_cast<int>(speck.y + speck.ry + 1));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const double du = (x - speck.x) / speck.rx, dv = (y - speck.y) / speck.ry;
                const double r2 = du * du + dv * dv;
                if (r2 < 1)
                    density[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)
                        + static_cast<std::size_t>(x)]
                        += speck.depth * (1 - r2);
            }
        }
    }

    double mean = 0, square = 0;
    for (double d : density) {
        mean += d;
        square += d * d;
    }
    mean /= static_cast<double>(density.size());
    const double deviation = std::sqrt(square / static_cast<double>(density.size()) - mean * mean);

    // Darker means browner: blue falls fastest, red slowest. Pale fibres
    // brighten less than dark ones darken, which keeps the sheet light.
    std::vector<double> red(density.size()), green(density.size()), blue(density.size());
    for (std::size_t i = 0; i < density.size(); ++i) {
        double z = (density[i] - mean) / deviation;
        if (z < 0)
            z *= 0.6;
        red[i] = -7.0 * z;
        green[i] = -10.0 * z;
        blue[i] = -13.0 * z;
    }
    // Bring the average to the wanted colour; clamping may move it, so repeat.
    const auto settle = [](std::vector<double>& channel, double target) {
        for (int round = 0; round < 6; ++round) {
            double sum = 0;
            for (double v : channel)
                sum += std::clamp(std::round(v), 0.0, 255.0);
            const double shift = target - sum / static_cast<double>(channel.size());
            for (double& v : channel)
                v += shift;
        }
    };
    settle(red, sheet.red);
    settle(green, sheet.green);
    settle(blue, sheet.blue);

    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const std::size_t i
                = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
            const auto channel
                = [](double v) { return static_cast<int>(std::clamp(std::round(v), 0.0, 255.0)); };
            line[x] = qRgba(channel(red[i]), channel(green[i]), channel(blue[i]), 255);
        }
    }
    return image;
}

QImage Stretched(const QImage& texture, int width, int height)
{
    const QImage source = texture.convertToFormat(QImage::Format_RGB32);
    QImage out(width, height, QImage::Format_RGB32);
    const double sx = double(source.width()) / width;
    const double sy = double(source.height()) / height;
    for (int y = 0; y < height; ++y) {
        const double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, double(source.height() - 1));
        const int y0 = int(fy);
        const int y1 = std::min(y0 + 1, source.height() - 1);
        const double wy = fy - y0;
        const auto* top = reinterpret_cast<const QRgb*>(source.constScanLine(y0));
        const auto* bottom = reinterpret_cast<const QRgb*>(source.constScanLine(y1));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, double(source.width() - 1));
            const int x0 = int(fx);
            const int x1 = std::min(x0 + 1, source.width() - 1);
            const double wx = fx - x0;
            const auto mix = [&](int (*channel)(QRgb)) {
                const double upper = channel(top[x0]) * (1 - wx) + channel(top[x1]) * wx;
                const double lower = channel(bottom[x0]) * (1 - wx) + channel(bottom[x1]) * wx;
                return int(std::lround(upper * (1 - wy) + lower * wy));
            };
            line[x] = qRgb(mix(qRed), mix(qGreen), mix(qBlue));
        }
    }
    return out;
}

} // namespace artgen
