/*
 * Paints the parts of the on-screen keyboard with QPainter and keeps no state between calls.
 * DrawKey works from the outside in: rim, face, bevel, then either a line picture or one or two
 * labels, each set in the largest font that fits the key. DrawPicture builds its pictures from
 * strokes sized as fractions of the key's inner square, with DrawArrow for the arrows. NamePlate
 * and the two icon functions paint into a pixmap of fixed size and return it, so a caller can keep
 * the result instead of drawing it again.
 */
#include "ui/keyboard_drawing.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStringList>

#include "ui/fonts.h"

namespace {

using KeyTable::TKey;
using KeyTable::TPicture;

// ---- Key pictures ----

struct TKeyColors {
    // Light and Shadow are the two bevel colours, which change sides when the key is pressed. Text
    // is for the upper or only label and for pictures, Second for the lower label.
    QColor Face, Light, Shadow, Text, Second;
};

const TKeyColors DarkKey{QColor(62, 62, 68), QColor(112, 112, 120), QColor(24, 24, 28),
                         QColor(245, 245, 245), QColor(255, 196, 80)};
const TKeyColors GreyKey{QColor(172, 172, 176), QColor(226, 226, 230), QColor(96, 96, 102),
                         QColor(16, 16, 16), QColor(20, 40, 150)};

QFont LabelFont(int pixels)
{
    QFont f = PlainFont(pixels, true);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// The largest font up to `pixels` in which every line of text fits `width`.
QFont FittingFont(const QStringList& lines, int pixels, int width)
{
    // Sizes are tried downwards and one size must suit every line, so the widest line decides.
    // Size 6 is returned without measuring: at that size a long text may still be wider than
    // width.
    for (; pixels > 6; --pixels) {
        const QFont f = LabelFont(pixels);
        const QFontMetrics fm(f);
        bool fits = true;
        for (const QString& l : lines) fits = fits && fm.horizontalAdvance(l) <= width;
        if (fits) return f;
    }
    return LabelFont(6);
}

// Punctuation whose glyph is only a dot or two: drawn larger to stay readable.
bool IsSmallMark(const QString& label)
{
    // The size test comes first, so label[0] is never read from an empty string.
    return label.size() == 1 && QStringLiteral(".,:;").contains(label[0]);
}

// Text centred in r by its line box; a glyph whose ink would leave r (the
// low line "_") is moved back inside.
void DrawLabel(QPainter& p, const QRect& r, const QString& text)
{
    const QFontMetrics fm(p.font());
    // Text wider than r gives a negative offset here and hangs over both sides equally.
    const int x = r.left() + (r.width() - fm.horizontalAdvance(text)) / 2;
    // With a height of 20, an ascent of 11 and a descent of 3, the baseline lies (20 - 14) / 2 +
    // 11 = 14 pixels below the top.
    int baseline = r.top() + (r.height() - fm.ascent() - fm.descent()) / 2 + fm.ascent();
    const QRect ink = fm.tightBoundingRect(text).translated(x, baseline);
    if (ink.bottom() > r.bottom()) baseline -= ink.bottom() - r.bottom();
    else if (ink.top() < r.top()) baseline += std::min(r.top() - ink.top(), r.bottom() - ink.bottom());
    p.drawText(QPoint(x, baseline), text);
}

// The shaft line is taken from the tip back to the tail, so turning its angle by 28 degrees either
// way gives the two wings. fromPolar starts them at the origin, and translate carries them to the
// tip.
void DrawArrow(QPainter& p, QPointF from, QPointF to, double head)
{
    p.drawLine(from, to);
    const QLineF shaft(to, from);
    for (double turn : {28.0, -28.0}) {
        QLineF wing = QLineF::fromPolar(head, shaft.angle() + turn);
        wing.translate(to);
        p.drawLine(wing);
    }
}

// The cursor and erase keys' pictures, in the key's inner square r.
void DrawPicture(QPainter& p, TPicture picture, const QRectF& r, const QColor& ink)
{
    QPen pen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const QPointF c = r.center();
    // In a square of side 20, h is 6.8 and the head 4.4, so a plain arrow is 13.6 long.
    const double h = r.width() * 0.34;   // half the arrow's length
    const double head = r.width() * 0.22;
    switch (picture) {
    case TPicture::Up: DrawArrow(p, c + QPointF(0, h), c - QPointF(0, h), head); break;
    case TPicture::Down: DrawArrow(p, c - QPointF(0, h), c + QPointF(0, h), head); break;
    case TPicture::Left: DrawArrow(p, c + QPointF(h, 0), c - QPointF(h, 0), head); break;
    case TPicture::Right: DrawArrow(p, c - QPointF(h, 0), c + QPointF(h, 0), head); break;
    case TPicture::Home: {
        // An arrow into the upper left corner.
        const QPointF corner = c - QPointF(h, h);
        p.drawLine(corner, corner + QPointF(h * 0.9, 0));
        p.drawLine(corner, corner + QPointF(0, h * 0.9));
        DrawArrow(p, c + QPointF(h * 0.8, h * 0.8), corner + QPointF(2, 2), head);
        break;
    }
    case TPicture::EraseLine: {
        // A row of text swept to its end: dots, an arrow, the end bar.
        const QPointF end = c + QPointF(h, 0);
        p.drawLine(end + QPointF(0, -h * 0.7), end + QPointF(0, h * 0.7));
        DrawArrow(p, c - QPointF(h * 0.2, 0), end - QPointF(2, 0), head * 0.8);
        p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap));
        // The dots lie at -h and -0.6h from the centre, to the left of the arrow's start at -0.2h.
        // The round cap gives each point its dot shape, 1.8 wide.
        for (int i = 0; i < 2; ++i) p.drawPoint(c + QPointF(-h + i * h * 0.4, 0));
        break;
    }
    case TPicture::EraseScreen: {
        // Swept down to the lower right corner of the screen.
        const QPointF corner = c + QPointF(h, h);
        p.drawLine(corner, corner - QPointF(h * 0.9, 0));
        p.drawLine(corner, corner - QPointF(0, h * 0.9));
        DrawArrow(p, c - QPointF(h * 0.3, h * 0.3), corner - QPointF(2, 2), head * 0.8);
        p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap));
        // The same two dots, set along the diagonal at -h and -0.6h; the arrow starts at -0.3h.
        for (int i = 0; i < 2; ++i) p.drawPoint(c - QPointF(h - i * h * 0.4, h - i * h * 0.4));
        break;
    }
    // DrawKey handles labels itself and returns before this function is reached for them, so
    // nothing is drawn here.
    case TPicture::Labels: break;
    }
}

// ---- The name plate: white pixel letters ----

const char* Glyph(QChar c)
{
    // 5×7, rows top to bottom.
    switch (c.unicode()) {
    // Each string holds 35 characters without row breaks: pixel (x, y) is at index y * 5 + x, and
    // '#' sets it. A string of another length would shift its rows or be read past its end by
    // NamePlate.
    case u'З': return ".###.#...#....#..##.....##...#.###.";
    case u'О': return ".###.#...##...##...##...##...#.###.";
    case u'Р': return "####.#...##...#####.#....#....#....";
    case u'В': return "####.#...##...#####.#...##...#####.";
    case u'А': return "..#...#.#.#...##...#######...##...#";
    case u'Н': return "#...##...##...#######...##...##...#";
    case u'-': return "................###................";
    case u'0': return ".###.#...##..###.#.###..##...#.###.";
    case u'1': return "..#...##....#....#....#....#...###.";
    case u'2': return ".###.#...#....#...#...#...#...#####";
    case u'3': return "####.....#....#.###.....#....#####.";
    case u'4': return "...#...##..#.#.#..#.#####...#....#.";
    case u'5': return "######....####.....#....##...#.###.";
    case u'6': return ".###.#....#....####.#...##...#.###.";
    case u'7': return "#####....#...#...#...#....#....#...";
    case u'8': return ".###.#...##...#.###.#...##...#.###.";
    case u'9': return ".###.#...##...#.####....#....#.###.";
    default: return nullptr;
    }
}

}  // namespace

// The painter's pen, font and render hints are left changed on return, so a caller that goes on
// drawing must set its own.
void DrawKey(QPainter& p, const TKey& key, const QRect& area, bool down)
{
    const TKeyColors& k = key.Dark ? DarkKey : GreyKey;
    // Rim and bevel are lines one pixel wide on whole coordinates; antialiasing would blur them.
    // It is switched on again below for pictures and text.
    p.setRenderHint(QPainter::Antialiasing, false);
    // Rim.
    p.fillRect(area, QColor(8, 8, 8));
    QRect body = area.adjusted(1, 1, -1, -1);
    const QColor face = down ? k.Face.darker(135) : k.Face;
    p.fillRect(body, face);
    // Bevel, two pixels: raised when up, sunken when down.
    const QColor tl = down ? k.Shadow : k.Light;
    const QColor br = down ? k.Light.darker(130) : k.Shadow;
    for (int i = 0; i < 2; ++i) {
        // The second pass runs one pixel further in. The bottom and right lines come last, so the
        // corners shared with the top and left lines take their colour.
        const QRect b = body.adjusted(i, i, -i, -i);
        p.setPen(tl);
        p.drawLine(b.topLeft(), b.topRight());
        p.drawLine(b.topLeft(), b.bottomLeft());
        p.setPen(br);
        p.drawLine(b.bottomLeft(), b.bottomRight());
        p.drawLine(b.topRight(), b.bottomRight());
    }
    // A pressed key shows its face one pixel lower and to the right, and a lit edge.
    QRect inner = body.adjusted(2, 2, -2, -2);
    if (down) {
        // Shifting inner moves everything placed by it afterwards, picture and labels alike. The
        // lit edge is filled before them, so text that reaches it stays on top.
        inner.translate(1, 1);
        p.fillRect(inner.left() + 1, inner.bottom() - 1, inner.width() - 3, 2, QColor(255, 170, 40));
    }

    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    if (key.Picture != TPicture::Labels) {
        const int side = std::min(inner.width(), inner.height());
        // QRect's center() is a whole pixel, hence the added half: with left 3 and width 21,
        // center() is 13 and the square starts at 13 - 10.5 + 0.5 = 3.
        const QRectF square(inner.center().x() - side / 2.0 + 0.5, inner.center().y() - side / 2.0 + 0.5, side, side);
        DrawPicture(p, key.Picture, square, k.Text);
        return;
    }
    const QString upper = QString::fromUtf8(key.Upper);
    const QString lower = QString::fromUtf8(key.Lower);
    // An empty upper label leaves the key blank, even if a lower one is set.
    if (upper.isEmpty()) return;
    const int room = inner.width() - 2;
    if (lower.isEmpty()) {
        // One label; a label of two words takes two lines.
        const QStringList lines = upper.split(QLatin1Char(' '));
        // Two-word labels start from 9 pixels, since their lines share the height; a lone mark
        // starts from 17 and any other label from 12.
        const QFont f = FittingFont(lines, lines.size() > 1 ? 9 : IsSmallMark(upper) ? 17 : 12, room);
        p.setFont(f);
        p.setPen(k.Text);
        const int lineHeight = QFontMetrics(f).height() - 2;
        // The lines are centred as one block: two lines of 9 in a height of 20 start one pixel
        // below the top.
        const int top = inner.top() + (inner.height() - lineHeight * int(lines.size())) / 2;
        for (int i = 0; i < lines.size(); ++i)
            DrawLabel(p, QRect(inner.left(), top + i * lineHeight, inner.width(), lineHeight), lines[i]);
        return;
    }
    // Two labels: the upper over the lower.
    const QRect top(inner.left(), inner.top(), inner.width(), inner.height() / 2 + 1);
    // The halves share one row so that neither is cramped: with a height of 21 the upper takes
    // rows 0 to 10 and the lower rows 10 to 20.
    const QRect bottom(inner.left(), inner.top() + inner.height() / 2, inner.width(), inner.height() - inner.height() / 2);
    p.setFont(FittingFont({upper}, IsSmallMark(upper) ? 15 : 11, room));
    p.setPen(k.Text);
    DrawLabel(p, top, upper);
    p.setFont(FittingFont({lower}, 10, room));
    p.setPen(k.Second);
    DrawLabel(p, bottom, lower);
}

QPixmap NamePlate()
{
    const QSize size(104, 12);
    QPixmap pm(size);
    pm.fill(QColor(40, 40, 44));
    QPainter p(&pm);
    p.setPen(QColor(150, 150, 156));
    // An outline drawn with a one-pixel pen covers one pixel more than the given width and height,
    // hence the -1.
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
    p.setPen(QColor(20, 20, 22));
    p.drawLine(1, size.height() - 2, size.width() - 2, size.height() - 2);
    // Rivets at both ends.
    for (int x : {4, size.width() - 5}) {
        p.fillRect(x - 1, 5, 2, 2, QColor(170, 170, 176));
    }
    const QString text = QStringLiteral("ЗОРВАН-580");
    const int advance = 5 + 1;
    // The gap after the last letter is not counted: ten characters take 10 * 6 - 1 = 59 pixels, so
    // left is (104 - 59) / 2 = 22.
    const int width = int(text.size()) * advance - 1;
    const int left = (size.width() - width) / 2;
    for (int i = 0; i < text.size(); ++i) {
        const char* g = Glyph(text[i]);
        // A character without a glyph leaves its cell empty, and the following ones keep their
        // places.
        if (!g) continue;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 5; ++x)
                if (g[y * 5 + x] == '#') p.fillRect(left + i * advance + x, 2 + y, 1, 1, Qt::white);
    }
    return pm;
}

QIcon ResetIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 110, 30), 2));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The arc
    // runs from 60 to 340 degrees, and the triangle below sits at its 60 degree end.
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 280 * 16);
    QPainterPath head;
    head.moveTo(9.5, 0.5);
    head.lineTo(14.5, 3.5);
    head.lineTo(9.0, 6.5);
    head.closeSubpath();
    p.fillPath(head, QColor(20, 110, 30));
    return QIcon(pm);
}

QIcon HideIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // The body and keys are filled without antialiasing to keep their edges sharp; only the
    // slanting stroke across them is smoothed.
    p.fillRect(1, 4, 14, 8, QColor(60, 60, 66));
    for (int x = 3; x <= 12; x += 3) p.fillRect(x, 6, 2, 2, QColor(220, 220, 220));
    p.fillRect(5, 9, 6, 1, QColor(220, 220, 220));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 30, 30), 2));
    p.drawLine(QPointF(2, 2), QPointF(14, 14));
    return QIcon(pm);
}
