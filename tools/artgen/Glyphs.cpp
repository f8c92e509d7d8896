#include "Glyphs.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

namespace artgen {

namespace {

/// Drawing happens on a grid this many times finer than the final pixels.
constexpr int Oversample = 8;
constexpr double Line = 2.4;
/// Share of a pixel that must be covered for it to turn black.
constexpr double InkThreshold = 0.5;

/// One mark of a drawing in glyph units: a stroked line, or a filled area
/// when the width is 0.
struct Mark {
    QPainterPath path;
    double width = 0;
    bool square = false;
};

/// Records a glyph's drawing in glyph units (0..40, y down), so that the
/// bitmap and the vector file are made from the very same marks.
class Sketch {
public:
    explicit Sketch(QPointF offset)
        : m_offset(offset)
    {
    }

    void stroke(const QPainterPath& path, double width = Line, bool square = false)
    {
        m_marks.push_back({path.translated(m_offset), width, square});
    }
    void polyline(std::initializer_list<QPointF> points, double width = Line, bool square = false)
    {
        stroke(Poly(points, false), width, square);
    }
    void polygon(std::initializer_list<QPointF> points, double width = Line, bool square = false)
    {
        stroke(Poly(points, true), width, square);
    }
    void fill(const QPainterPath& path) { m_marks.push_back({path.translated(m_offset), 0, false}); }
    void fillPolygon(std::initializer_list<QPointF> points) { fill(Poly(points, true)); }
    void ellipse(QPointF centre, double rx, double ry, double width = Line)
    {
        QPainterPath path;
        path.addEllipse(centre, rx, ry);
        stroke(path, width);
    }
    void disc(QPointF centre, double rx, double ry)
    {
        QPainterPath path;
        path.addEllipse(centre, rx, ry);
        fill(path);
    }

    const std::vector<Mark>& marks() const { return m_marks; }

    static QPainterPath Poly(std::initializer_list<QPointF> points, bool closed)
    {
        QPainterPath path;
        bool first = true;
        for (const QPointF& p : points) {
            if (first)
                path.moveTo(p);
            else
                path.lineTo(p);
            first = false;
        }
        if (closed)
            path.closeSubpath();
        return path;
    }

private:
    QPointF m_offset;
    std::vector<Mark> m_marks;
};

QPen PenOf(const Mark& mark)
{
    return QPen(Qt::black, mark.width, Qt::SolidLine, mark.square ? Qt::SquareCap : Qt::RoundCap,
        mark.square ? Qt::MiterJoin : Qt::RoundJoin);
}

/// Archimedean spiral from radius r0 to r1 over the given number of turns.
QPainterPath Spiral(QPointF centre, double r0, double r1, double startAngle, double turns)
{
    QPainterPath path;
    const int steps = static_cast<int>(turns * 96);
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double angle = startAngle + t * turns * 2 * std::numbers::pi;
        const double r = r0 + (r1 - r0) * t;
        const QPointF p(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    return path;
}

/// A filled band along a centre line, its width running through the given
/// values at equal steps along the line: a body that a pen of one width
/// would draw as a worm.
QPainterPath Tapered(const QPainterPath& centre, std::initializer_list<double> widths)
{
    constexpr int Steps = 48;
    const std::vector<double> w(widths);
    QList<QPointF> left, right;
    for (int i = 0; i <= Steps; ++i) {
        const double t = static_cast<double>(i) / Steps;
        const double at = t * static_cast<double>(w.size() - 1);
        const std::size_t k = std::min(static_cast<std::size_t>(at), w.size() - 2);
        const double half = (w[k] + (w[k + 1] - w[k]) * (at - static_cast<double>(k))) / 2;
        const QPointF p = centre.pointAtPercent(t);
        // angleAtPercent counts degrees counter-clockwise with y up.
        const double angle = centre.angleAtPercent(t) * std::numbers::pi / 180;
        const QPointF normal(-std::sin(angle) * half, -std::cos(angle) * half);
        left.append(p + normal);
        right.prepend(p - normal);
    }
    QPainterPath band;
    band.addPolygon(QPolygonF(left + right));
    band.closeSubpath();
    return band;
}

// Forearm lying flat: the open hand dark at the left, palm up with the
// fingers stretched out and the thumb raised; the arm widening to the elbow,
// raised as a block at the right.
void DrawA(Sketch& s)
{
    QPainterPath arm;
    arm.moveTo(14, 20.5);
    arm.cubicTo(19, 19.5, 25, 19, 30, 18.5);
    arm.lineTo(30, 12.5);
    arm.lineTo(36, 12.5);
    arm.lineTo(36, 28);
    arm.cubicTo(28, 28, 20, 27.5, 14, 27);
    s.stroke(arm);
    QPainterPath hand;
    hand.moveTo(15, 20);
    hand.lineTo(4, 20.3); // the fingers' upper edge
    hand.cubicTo(1.5, 20.4, 1.5, 23.8, 4, 23.8); // fingertips
    hand.lineTo(8.5, 24);
    hand.cubicTo(10.5, 26.5, 12.5, 27.8, 15, 27.8); // heel of the hand
    hand.closeSubpath();
    s.fill(hand);
    s.polyline({{12.5, 20.5}, {10.5, 16.5}, {7.5, 14.5}}, 2.6);
}

// Lower leg standing upright, toes to the left.
void DrawB(Sketch& s)
{
    QPainterPath leg;
    leg.moveTo(18, 4);
    leg.lineTo(25, 4);
    leg.cubicTo(27, 10, 26.5, 20, 24, 28); // calf narrowing to the ankle
    leg.cubicTo(23.5, 31, 25, 33, 25, 35);
    leg.lineTo(7, 35);
    leg.cubicTo(5, 35, 5, 32, 7, 32);
    leg.lineTo(12, 32);
    leg.cubicTo(16, 32, 18, 30, 18, 26);
    leg.closeSubpath();
    s.stroke(leg);
}

// Seated figure facing right on a block seat: head at the upper right, the
// back upright, thighs level, shins down to the feet; one arm raised.
void DrawC(Sketch& s)
{
    s.polygon({{5, 25.5}, {13, 25.5}, {13, 35}, {5, 35}}, Line, true);
    s.ellipse({22, 7}, 3.6, 3.6);
    QPainterPath body;
    body.moveTo(19.5, 11);
    body.cubicTo(16.5, 11.5, 15, 13, 14.5, 16);
    body.lineTo(13, 25.5); // the back comes down onto the seat
    body.lineTo(26.5, 25.5); // under the thighs
    body.lineTo(26.5, 35.5); // back of the shins
    body.lineTo(35.5, 35.5); // sole
    body.cubicTo(35.5, 33, 34, 32.5, 32, 32.5);
    body.lineTo(31.5, 21); // front of the shins up to the knee
    body.cubicTo(31.5, 19.5, 30.5, 19, 29, 19);
    body.lineTo(24, 19); // top of the thighs
    body.lineTo(24, 13.5); // chest
    body.cubicTo(23.5, 11.5, 22, 11, 19.5, 11);
    s.stroke(body);
    // The arm reaching forward, the hand raised to the face.
    s.polyline({{19, 14.5}, {20.5, 19.5}}, Line);
    s.polyline({{24, 16}, {28.5, 15.5}, {30.5, 11}}, Line);
}

// Flat hand seen from the side, palm down, fingers to the right: the thumb
// lies along the top and parts from the fingers at its tip; the fingertips
// step back one after another.
void DrawD(Sketch& s)
{
    QPainterPath hand;
    hand.moveTo(3.5, 18.5); // wrist
    hand.cubicTo(9, 16.5, 14, 13.5, 20, 13); // back of the hand up to the thumb
    hand.cubicTo(24, 12.5, 27, 12.5, 28.5, 13.5); // thumb
    hand.cubicTo(29.5, 14.5, 29, 16, 27, 16.5); // thumb tip
    hand.lineTo(33, 17);
    hand.cubicTo(37.5, 17.5, 37.5, 21.5, 33.5, 21.5); // first fingertip
    hand.cubicTo(37, 22, 37, 26, 32.5, 26); // second
    hand.cubicTo(35.5, 26.5, 35, 30, 31, 30); // third
    hand.cubicTo(22, 30.5, 12, 30, 3.5, 27); // palm
    hand.closeSubpath();
    s.stroke(hand);
    // The fingers, each a line from the knuckles.
    s.polyline({{19.5, 17}, {27.5, 16.5}}, Line);
    s.polyline({{22, 21.5}, {33, 21.5}}, 2.0);
    s.polyline({{22, 26}, {32, 26}}, 2.0);
}

// Standing vulture facing left: hooked beak, round head on a short neck,
// heavy body with the wing's edge sweeping back into the long broad tail at
// the lower right; feet on the ground.
void DrawE(Sketch& s)
{
    QPainterPath bird;
    bird.moveTo(3.5, 12); // tip of the hooked beak
    bird.cubicTo(2.5, 9, 4.5, 6.5, 7.5, 5); // upper beak
    bird.cubicTo(10, 3.8, 13, 4.2, 14, 6.5); // crown
    bird.cubicTo(14.8, 8.5, 14.5, 10, 16, 11); // nape
    bird.cubicTo(24, 15, 32, 26, 37.5, 33.5); // back running into the tail
    bird.lineTo(34, 36.5);
    bird.cubicTo(30, 33.5, 26, 32, 22, 31.5);
    bird.cubicTo(16, 31.5, 10.5, 31, 8, 26); // belly
    bird.cubicTo(6, 21, 6.5, 15.5, 9, 12); // full breast up to the throat
    bird.cubicTo(7.5, 10.5, 6, 10.5, 5, 10.5);
    bird.closeSubpath();
    s.stroke(bird);
    s.disc({9.5, 7.5}, 1.2, 1.2);
    QPainterPath wing;
    wing.moveTo(11, 16);
    wing.cubicTo(15, 14, 19, 14.5, 22, 17.5);
    wing.cubicTo(26, 21.5, 29.5, 25.5, 33.5, 29.5);
    s.stroke(wing);
    s.polyline({{12.5, 30.5}, {12.5, 36}}, Line);
    s.polyline({{17.5, 31.5}, {17.5, 36}}, Line);
    s.polyline({{8.5, 36}, {21, 36}}, Line);
}

// Horned viper lying horizontally: the broad flat head at the left with a
// short horn over each eye, the body a band that winds gently to the right,
// thinning to the tail.
void DrawF(Sketch& s)
{
    QPainterPath head;
    head.moveTo(11, 22.5);
    head.cubicTo(8, 20.5, 4, 20.5, 1.8, 23.5);
    head.cubicTo(1.2, 25, 2.5, 27.5, 6, 27.8);
    head.cubicTo(8, 28, 10, 27.5, 11, 27);
    s.stroke(head);
    s.polyline({{5, 21.5}, {3.5, 16}}, Line);
    s.polyline({{8.5, 21}, {10, 15.5}}, Line);
    QPainterPath spine;
    spine.moveTo(11, 25);
    spine.cubicTo(15, 25, 17, 21, 22, 21.5);
    spine.cubicTo(27, 22, 28, 27, 32, 27);
    spine.cubicTo(35, 27, 36.5, 25, 38.8, 24);
    s.stroke(Tapered(spine, {5.5, 6, 5.5, 4.5, 1}));
}

// Small ring.
void DrawG(Sketch& s)
{
    s.ellipse({20, 20}, 6, 6);
}

// Reed shelter: square spiral open at the bottom.
void DrawH(Sketch& s)
{
    s.polyline({{8, 35}, {8, 6}, {33, 6}, {33, 33}, {20, 33}, {20, 20}}, 2.0, true);
}

QPainterPath Leaf(double left, double right)
{
    QPainterPath leaf;
    leaf.moveTo(left, 4);
    leaf.cubicTo(left + 3, 4, right, 5, right, 9);
    leaf.lineTo(right, 35);
    leaf.lineTo(left + 2, 35);
    leaf.lineTo(left + 2, 29);
    leaf.lineTo(left - 1.5, 27);
    leaf.lineTo(left, 24);
    leaf.closeSubpath();
    return leaf;
}

// One reed leaf.
void DrawI(Sketch& s)
{
    s.stroke(Leaf(17, 23));
}

// Mouth: a horizontal lens.
void DrawL(Sketch& s)
{
    QPainterPath lens;
    lens.moveTo(4, 20);
    lens.cubicTo(10, 14, 30, 14, 36, 20);
    lens.cubicTo(30, 26, 10, 26, 4, 20);
    s.stroke(lens);
}

// Owl: head at the upper left, body slanting to the lower right.
void DrawM(Sketch& s)
{
    QPainterPath outline;
    outline.moveTo(7, 14);
    outline.lineTo(6, 4);
    outline.lineTo(9, 6.5);
    outline.lineTo(15, 6.5);
    outline.lineTo(18, 4);
    outline.lineTo(17.5, 13);
    outline.cubicTo(22, 17, 30, 25, 36, 35);
    outline.lineTo(28, 34);
    outline.cubicTo(18, 33, 8, 31, 7, 24);
    outline.closeSubpath();
    s.stroke(outline);
    s.disc({10, 11}, 1.3, 1.3);
    s.disc({14, 11}, 1.3, 1.3);
    QPainterPath wing;
    wing.moveTo(14, 18);
    wing.cubicTo(20, 22, 26, 27, 30, 33);
    s.stroke(wing);
    s.polyline({{11, 31}, {11, 36}}, Line);
    s.polyline({{16, 32}, {16, 36}}, Line);
    s.polyline({{8, 36}, {20, 36}}, Line);
}

// Water: horizontal zigzag.
void DrawN(Sketch& s)
{
    QPainterPath zigzag;
    const int teeth = 5;
    const double left = 4, right = 36, top = 16, bottom = 24;
    const double step = (right - left) / (teeth * 2);
    zigzag.moveTo(left, bottom);
    for (int i = 1; i <= teeth * 2; ++i)
        zigzag.lineTo(left + step * i, i % 2 == 1 ? top : bottom);
    s.stroke(zigzag, Line);
}

// Coiled rope: loop at the lower left, the rope running up to the right.
void DrawO(Sketch& s)
{
    QPainterPath rope;
    rope.moveTo(33, 5);
    rope.cubicTo(30, 14, 24, 20, 18, 26);
    rope.cubicTo(14, 31, 9, 34, 7, 30);
    rope.cubicTo(5, 26, 10, 21, 14, 24);
    rope.cubicTo(18, 27, 22, 32, 27, 35);
    s.stroke(rope);
}

// Stool seen from above: upright rounded rectangle.
void DrawP(Sketch& s)
{
    QPainterPath stool;
    stool.addRoundedRect(QRectF(12, 6, 16, 28), 4, 4);
    s.stroke(stool);
}

// Basket with a small handle at its right end.
void DrawQ(Sketch& s)
{
    QPainterPath basket;
    basket.moveTo(4, 15);
    basket.lineTo(31, 15);
    basket.cubicTo(30, 24, 24, 28, 17.5, 28);
    basket.cubicTo(11, 28, 5, 24, 4, 15);
    s.stroke(basket);
    QPainterPath handle;
    handle.moveTo(31, 15);
    handle.cubicTo(35, 15, 37, 17, 36, 20);
    handle.cubicTo(35.5, 22, 33, 22, 32.5, 20);
    s.stroke(handle);
}

// Wedjat eye with the markings beneath.
void DrawR(Sketch& s)
{
    QPainterPath brow;
    brow.moveTo(5, 10);
    brow.cubicTo(13, 5, 27, 5, 36, 9);
    s.stroke(brow);
    QPainterPath eye;
    eye.moveTo(5, 18);
    eye.cubicTo(12, 11, 26, 11, 34, 17);
    eye.cubicTo(26, 22, 12, 22, 5, 18);
    s.stroke(eye);
    s.disc({20, 16.5}, 3.3, 3.3);
    s.polyline({{17, 21}, {15, 35}}, Line);
    QPainterPath curl;
    curl.moveTo(23, 21);
    curl.lineTo(29, 29.5);
    curl.cubicTo(30, 35.5, 37, 35.5, 37, 31);
    curl.cubicTo(37, 27.5, 32.5, 27, 32, 30);
    s.stroke(curl);
}

// Folded cloth: tall narrow upright hook.
void DrawS(Sketch& s)
{
    QPainterPath cloth;
    cloth.moveTo(15, 36);
    cloth.lineTo(15, 10);
    cloth.cubicTo(15, 4, 25, 4, 25, 10);
    cloth.lineTo(25, 26);
    cloth.lineTo(22, 26);
    s.stroke(cloth);
}

// Bread loaf: half disc, flat side down.
void DrawT(Sketch& s)
{
    QPainterPath loaf;
    loaf.moveTo(8, 27);
    loaf.arcTo(QRectF(8, 15, 24, 24), 180, -180);
    loaf.closeSubpath();
    s.stroke(loaf);
}

// Quail chick facing left.
void DrawU(Sketch& s)
{
    s.ellipse({12, 9}, 4.3, 4.3);
    s.polyline({{8, 8}, {4, 10}, {8.5, 11.5}}, Line);
    QPainterPath body;
    body.moveTo(11.5, 13.5);
    body.cubicTo(8, 18, 9, 27, 17, 29);
    body.cubicTo(24, 30.5, 31, 28, 33, 24);
    body.lineTo(35.5, 20);
    body.cubicTo(31, 19, 27, 14, 21, 13);
    body.cubicTo(19, 12.5, 17.5, 12.5, 16, 11.5);
    s.stroke(body);
    QPainterPath wing;
    wing.moveTo(17, 17);
    wing.cubicTo(22, 18, 26, 21, 27.5, 25);
    s.stroke(wing);
    s.polyline({{17, 29}, {17, 35}, {12, 35}}, Line);
    s.polyline({{24, 29.5}, {24, 35}, {19, 35}}, Line);
}

// Cobra: the head raised at the upper left, the body a band that runs to
// the right, bends down and ends in a thin tail at the bottom.
void DrawV(Sketch& s)
{
    QPainterPath head;
    head.moveTo(9.5, 9);
    head.cubicTo(7, 10.5, 3, 10, 2.5, 7.5);
    head.cubicTo(2.5, 4.5, 6.5, 3.5, 9.5, 4.5);
    head.cubicTo(11.5, 5, 12, 6.5, 12, 8);
    s.stroke(head);
    s.disc({7, 6.8}, 1.1, 1.1);
    QPainterPath spine;
    spine.moveTo(10, 9);
    spine.cubicTo(11.5, 14, 15, 16, 21, 15.5);
    spine.cubicTo(27, 15, 31, 15, 31.5, 20);
    spine.cubicTo(32, 25, 26, 27, 26.5, 31);
    spine.cubicTo(27, 35, 32, 35.5, 37, 35.5);
    s.stroke(Tapered(spine, {6.5, 6.5, 6, 5.5, 4, 1}));
}

// Door bolt: horizontal line with a small oval knob at its middle.
void DrawZ(Sketch& s)
{
    // The bar stops at the knob's rim: ink only, so the vector file has no
    // white to hide the bar behind the knob.
    const double rx = 4.5;
    s.polyline({{4, 20}, {20 - rx, 20}}, Line);
    s.polyline({{20 + rx, 20}, {36, 20}}, Line);
    s.ellipse({20, 20}, rx, 3.2);
}

// Rope of tall narrow loops.
void DrawJ(Sketch& s)
{
    // A cord that winds round itself: each turn climbs, loops back and
    // comes down a little further along.
    QPainterPath rope;
    rope.moveTo(4, 27);
    for (int k = 0; k < 4; ++k) {
        const double x = 9 + 7 * k;
        rope.cubicTo(x - 1, 27, x + 3, 22, x + 3, 16);
        rope.cubicTo(x + 3, 10.5, x - 1, 10.5, x - 1, 16);
        rope.cubicTo(x - 1, 22, x + 2.5, 27, x + 6, 27);
    }
    s.stroke(rope, 2.0);
}

// Hill slope: a foot rising gently from the left, the slope steepening to a
// rounded top, the steep side straight down on the right.
void DrawK(Sketch& s)
{
    QPainterPath slope;
    slope.moveTo(4.5, 33);
    slope.cubicTo(4.5, 30.5, 10, 30.5, 15, 28.5);
    slope.cubicTo(21, 25.5, 23, 10, 28.5, 7);
    slope.cubicTo(31, 5.5, 33, 6.5, 33, 9.5);
    slope.lineTo(33, 33);
    slope.closeSubpath();
    s.stroke(slope);
}

// Shepherd's crook: upright staff hooked at the top.
void DrawX(Sketch& s)
{
    QPainterPath crook;
    crook.moveTo(23, 36);
    crook.lineTo(23, 11);
    crook.cubicTo(23, 4, 14, 4, 14, 10);
    crook.cubicTo(14, 13, 17, 14, 18, 12);
    s.stroke(crook);
}

// Two reed leaves.
void DrawY(Sketch& s)
{
    s.stroke(Leaf(11, 17));
    s.stroke(Leaf(24, 30));
}

// Spiral coil.
void DrawW(Sketch& s)
{
    // Ends at its rightmost point heading down, then trails off to the lower right.
    QPainterPath coil = Spiral({18, 17}, 2, 10, -1.75 * 2 * std::numbers::pi, 1.75);
    coil.cubicTo(QPointF(28, 24), QPointF(30, 30), QPointF(34, 35));
    s.stroke(coil);
}

// Pot with a small flame-shaped mark inside.
void DrawGh(Sketch& s)
{
    s.polyline({{13, 7}, {27, 7}}, Line, true);
    QPainterPath pot;
    pot.moveTo(15.5, 7);
    pot.cubicTo(15, 12, 8, 15, 8, 23);
    pot.cubicTo(8, 31, 13, 35, 20, 35);
    pot.cubicTo(27, 35, 32, 31, 32, 23);
    pot.cubicTo(32, 15, 24.5, 12, 24.5, 7);
    s.stroke(pot);
    QPainterPath flame;
    flame.moveTo(20, 17);
    flame.cubicTo(21, 20, 23, 22, 23, 25);
    flame.cubicTo(23, 28, 17, 28, 17, 25);
    flame.cubicTo(17, 22, 19, 20, 20, 17);
    s.fill(flame);
}

// Disc filled with horizontal stripes.
void DrawGl(Sketch& s)
{
    const QPointF centre(20, 20);
    const double radius = 13;
    s.ellipse(centre, radius, radius);
    for (double dy : {-7.5, -2.5, 2.5, 7.5}) {
        const double half = std::sqrt(radius * radius - dy * dy);
        s.polyline({{centre.x() - half, centre.y() + dy}, {centre.x() + half, centre.y() + dy}}, Line);
    }
}

// Horizontal bar with a loop at its left end and a long oval at its right end.
void DrawGn(Sketch& s)
{
    s.ellipse({8, 20}, 3.5, 3.5);
    s.polyline({{11.5, 20}, {22, 20}}, Line);
    s.ellipse({29, 20}, 7, 3.5);
}

struct GlyphRecipe {
    const char* name;
    void (*draw)(Sketch&);
    /// Whole-pixel nudge that centres the drawing's weight in the cell.
    int dx = 0;
    int dy = 0;
};

constexpr GlyphRecipe Recipes[] = {
    {"a", DrawA},
    {"b", DrawB, 5},
    {"c", DrawC},
    {"d", DrawD},
    {"e", DrawE},
    {"f", DrawF},
    {"g", DrawG},
    {"h", DrawH},
    {"i", DrawI, 1},
    {"l", DrawL},
    {"m", DrawM},
    {"n", DrawN},
    {"o", DrawO, 1},
    {"p", DrawP},
    {"q", DrawQ, 0, -1},
    {"r", DrawR, -1},
    {"s", DrawS},
    {"t", DrawT},
    {"u", DrawU},
    {"v", DrawV, 2},
    {"z", DrawZ},
    {"j", DrawJ, 1},
    {"k", DrawK, 1},
    {"x", DrawX, 2},
    {"y", DrawY, 1},
    {"w", DrawW, -2, -1},
    {"gh", DrawGh},
    {"gl", DrawGl},
    {"gn", DrawGn},
};

int InkNeighbours(const GlyphBitmap& b, int x, int y)
{
    int count = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if ((dx != 0 || dy != 0) && nx >= 0 && ny >= 0 && nx < GlyphSize && ny < GlyphSize
                && b.at(nx, ny) == Ink::Black)
                ++count;
        }
    }
    return count;
}

GlyphBitmap Render(const std::vector<Mark>& marks)
{
    constexpr int big = GlyphSize * Oversample;
    QImage canvas(big, big, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.scale(Oversample, Oversample);
        for (const Mark& mark : marks) {
            if (mark.width > 0)
                painter.strokePath(mark.path, PenOf(mark));
            else
                painter.fillPath(mark.path, Qt::black);
        }
    }

    GlyphBitmap bitmap;
    for (int y = 0; y < GlyphSize; ++y) {
        for (int x = 0; x < GlyphSize; ++x) {
            int ink = 0;
            for (int sy = 0; sy < Oversample; ++sy) {
                const auto* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y * Oversample + sy));
                for (int sx = 0; sx < Oversample; ++sx)
                    ink += 255 - qRed(line[x * Oversample + sx]);
            }
            const double coverage = ink / (255.0 * Oversample * Oversample);
            bitmap.set(x, y, coverage >= InkThreshold ? Ink::Black : Ink::White);
        }
    }

    // A lone pixel reads as dirt, a lone hole as a blemish.
    GlyphBitmap cleaned = bitmap;
    for (int y = 0; y < GlyphSize; ++y) {
        for (int x = 0; x < GlyphSize; ++x) {
            const int n = InkNeighbours(bitmap, x, y);
            if (bitmap.at(x, y) == Ink::Black && n == 0)
                cleaned.set(x, y, Ink::White);
            else if (bitmap.at(x, y) == Ink::White && n == 8)
                cleaned.set(x, y, Ink::Black);
        }
    }
    cleaned.set(0, GlyphSize - 1, Ink::White);
    return cleaned;
}

/// Shortest fixed-point form, at most three decimals, never "-0".
QByteArray Number(double v)
{
    QByteArray text = QByteArray::number(std::round(v * 1000) / 1000 + 0.0, 'f', 3);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text == "-0" ? QByteArray("0") : text;
}

QByteArray Point(const QPointF& p)
{
    return Number(p.x()) + ' ' + Number(p.y());
}

/// SVG path data with absolute M, L, C and Z. A subpath that ends where it
/// began is closed, because that is how QPainter's stroker joins it too.
QByteArray PathData(const QPainterPath& path)
{
    QByteArray d;
    const int count = path.elementCount();
    for (int begin = 0; begin < count;) {
        int end = begin + 1;
        while (end < count && path.elementAt(end).type != QPainterPath::MoveToElement)
            ++end;
        const QPointF start = path.elementAt(begin);
        const bool closed = end - begin > 1 && QPointF(path.elementAt(end - 1)) == start;
        if (!d.isEmpty())
            d += ' ';
        d += "M " + Point(start);
        for (int i = begin + 1; i < end; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (e.type == QPainterPath::CurveToElement) {
                d += " C " + Point(e) + ' ' + Point(path.elementAt(i + 1)) + ' '
                    + Point(path.elementAt(i + 2));
                i += 2;
            } else if (!(closed && i == end - 1)) {
                d += " L " + Point(e); // the line back to the start is the Z
            }
        }
        if (closed)
            d += " Z";
        begin = end;
    }
    return d;
}

/// The drawing as a 40 x 40 SVG, black ink on a transparent ground.
QByteArray Svg(const std::vector<Mark>& marks)
{
    QByteArray out
        = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\" viewBox=\"0 0 40 40\">\n";
    for (const Mark& mark : marks) {
        out += "  <path d=\"" + PathData(mark.path) + '"';
        if (mark.width > 0) {
            const char* cap = mark.square ? "square" : "round";
            const char* join = mark.square ? "miter" : "round";
            out += " fill=\"none\" stroke=\"#000\" stroke-width=\"" + Number(mark.width)
                + "\" stroke-linecap=\"" + cap + "\" stroke-linejoin=\"" + join + '"';
        } else {
            // QPainterPath fills even-odd unless told otherwise.
            out += mark.path.fillRule() == Qt::OddEvenFill ? " fill=\"#000\" fill-rule=\"evenodd\""
                                                           : " fill=\"#000\"";
        }
        out += "/>\n";
    }
    out += "</svg>\n";
    return out;
}

} // namespace

std::vector<NamedGlyph> DrawGlyphs()
{
    std::vector<NamedGlyph> glyphs;
    for (const GlyphRecipe& recipe : Recipes) {
        Sketch sketch(QPointF(recipe.dx, recipe.dy));
        recipe.draw(sketch);
        NamedGlyph glyph {QString::fromLatin1(recipe.name), Render(sketch.marks()), Svg(sketch.marks())};
        if (glyph.name == QLatin1String("r"))
            glyph.bitmap.set(34, 31, Ink::Silver); // a soft pixel inside the curl
        glyphs.push_back(std::move(glyph));
    }
    return glyphs;
}

} // namespace artgen
