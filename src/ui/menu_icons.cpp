/*
 * Paints the 16×16 menu pictures in code, so no image files are needed for them. MenuIcon first
 * checks the name against its own list, then gives Draw a painter on a transparent pixmap and
 * wraps the result in an icon. Draw picks the picture by comparing names and leans on three
 * helpers for shapes that several pictures share. Pen, brush and font stay as the last drawing
 * step left them, which does no harm because each icon gets a fresh painter.
 */
#include "ui/menu_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cstring>

namespace {

const QColor Ink(40, 40, 40);
const QColor Green(30, 150, 50);
const QColor Red(200, 40, 40);
const QColor Blue(40, 90, 190);
const QColor Yellow(235, 190, 40);

// With a one-pixel pen and no antialiasing, drawRect covers one pixel more than its width and
// height: the case fills x 1 to 14 and y 2 to 12. The face colour goes on second, as the case
// would otherwise paint over it.
void Screen(QPainter& p, QColor face)
{
    p.setPen(Ink);
    p.setBrush(QColor(70, 70, 70));
    p.drawRect(1, 2, 13, 10);
    p.setBrush(face);
    p.drawRect(3, 4, 9, 6);
    p.drawLine(5, 14, 10, 14);
}

// fillPath ignores the painter's pen and brush, so callers need not set either. The tip lies at x
// + 7, so x = 8, the right half of "fast", reaches 15 and still fits the pixmap.
void Triangle(QPainter& p, int x, QColor c)
{
    QPainterPath t;
    t.moveTo(x, 3);
    t.lineTo(x + 7, 8);
    t.lineTo(x, 13);
    t.closeSubpath();
    p.fillPath(t, c);
}

void Chip(QPainter& p, QColor body)
{
    p.setPen(Ink);
    // The pins sit at y = 4, 7, 10 and 13. They are drawn before the body, whose outline at x = 3
    // and x = 12 then covers their inner ends.
    for (int i = 0; i < 4; ++i) {
        p.drawLine(1, 4 + i * 3, 3, 4 + i * 3);
        p.drawLine(12, 4 + i * 3, 14, 4 + i * 3);
    }
    p.setBrush(body);
    p.drawRect(3, 2, 9, 12);
}

// A name that matches no branch draws nothing and reports nothing, so MenuIcon has to filter names
// beforehand.
void Draw(QPainter& p, const char* n)
{
    auto is = [n](const char* s) { return std::strcmp(n, s) == 0; };
    if (is("open")) {
        p.setPen(Ink);
        p.setBrush(Yellow);
        p.drawRect(1, 4, 13, 9);
        p.drawRect(1, 3, 5, 2);
        p.fillRect(6, 6, 5, 4, Blue);
    } else if (is("save")) {
        p.setPen(Ink);
        p.setBrush(Blue);
        p.drawRect(1, 1, 13, 13);
        p.fillRect(4, 2, 8, 5, Qt::white);
        p.fillRect(5, 10, 6, 4, QColor(200, 200, 200));
    } else if (is("exit")) {
        p.setPen(Ink);
        p.setBrush(QColor(150, 100, 60));
        p.drawRect(3, 1, 8, 14);
        p.setPen(QPen(Red, 2));
        p.drawLine(8, 8, 14, 8);
        p.drawLine(12, 6, 14, 8);
        p.drawLine(12, 10, 14, 8);
    } else if (is("restart")) {
        p.setPen(QPen(Green, 2));
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
        // Starting at 60° and sweeping 300° ends at 360°, which leaves the upper right open for
        // the arrowhead.
        p.drawArc(2, 2, 12, 12, 60 * 16, 300 * 16);
        QPainterPath t;
        t.moveTo(9, 0);
        t.lineTo(14, 3);
        t.lineTo(9, 6);
        t.closeSubpath();
        p.fillPath(t, Green);
    } else if (is("terminal")) {
        Screen(p, QColor(0, 200, 0));
    } else if (is("panel")) {
        p.setPen(Ink);
        p.setBrush(QColor(210, 210, 200));
        p.drawRect(0, 3, 15, 10);
        for (int i = 0; i < 5; ++i) p.fillRect(2 + i * 3, 5, 2, 2, i % 2 ? Red : Yellow);
        for (int i = 0; i < 5; ++i) p.fillRect(2 + i * 3, 9, 2, 3, Ink);
    } else if (is("keyboard")) {
        p.setPen(Ink);
        p.setBrush(QColor(220, 220, 220));
        p.drawRect(0, 4, 15, 8);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 5; ++c) p.fillRect(2 + c * 3, 6 + r * 3, 2, 2, Ink);
    } else if (is("memory")) {
        p.setPen(Ink);
        p.setBrush(Green);
        p.drawRect(0, 5, 15, 6);
        for (int i = 0; i < 4; ++i) p.fillRect(2 + i * 3, 6, 2, 4, Ink);
        for (int i = 0; i < 7; ++i) p.fillRect(1 + i * 2, 12, 1, 2, Yellow);
    } else if (is("cpu")) {
        Chip(p, QColor(60, 60, 60));
        p.setPen(Qt::white);
        p.drawLine(5, 8, 10, 8);
    } else if (is("pause")) {
        p.fillRect(3, 3, 3, 10, Blue);
        p.fillRect(10, 3, 3, 10, Blue);
    } else if (is("step")) {
        Triangle(p, 3, Blue);
        p.fillRect(11, 3, 2, 10, Blue);
    } else if (is("run")) {
        Triangle(p, 4, Green);
    } else if (is("speed")) {
        p.setPen(QPen(Ink, 1));
        p.setBrush(Qt::white);
        p.drawEllipse(1, 2, 13, 13);
        p.setPen(QPen(Red, 2));
        p.drawLine(8, 9, 12, 5);
    } else if (is("slow")) {
        Triangle(p, 4, Yellow);
    } else if (is("fast")) {
        Triangle(p, 1, Red);
        Triangle(p, 8, Red);
    } else if (is("arrange")) {
        p.setPen(Ink);
        p.setBrush(QColor(0, 160, 0));
        p.drawRect(0, 1, 9, 6);
        p.setBrush(QColor(200, 200, 190));
        p.drawRect(10, 1, 5, 6);
        p.setBrush(QColor(220, 220, 220));
        p.drawRect(0, 9, 9, 5);
    } else if (is("settings")) {
        p.setPen(QPen(Ink, 2));
        // Four lines through the centre, turned by 0, 45, 90 and 135 degrees, give eight teeth.
        // The save and restore keep the turns from adding up and let the discs below be drawn in
        // plain pixmap coordinates.
        for (int i = 0; i < 4; ++i) {
            p.save();
            p.translate(8, 8);
            p.rotate(45 * i);
            p.drawLine(-7, 0, 7, 0);
            p.restore();
        }
        p.setPen(Ink);
        p.setBrush(QColor(160, 160, 160));
        p.drawEllipse(3, 3, 10, 10);
        p.setBrush(Qt::white);
        p.drawEllipse(6, 6, 4, 4);
    } else if (is("help")) {
        p.setPen(Ink);
        p.setBrush(Blue);
        p.drawEllipse(1, 1, 14, 14);
        p.setPen(Qt::white);
        QFont f = p.font();
        // A size in pixels rather than points keeps the sign fitted to the circle at any screen
        // resolution.
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
    } else if (is("about")) {
        Chip(p, Green);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(3, 2, 9, 12), Qt::AlignCenter, QStringLiteral("З"));
    }
}

}  // namespace

QIcon MenuIcon(const char* name)
{
    // This list and the branches of Draw must be changed together. A name found only here gives a
    // fully transparent icon, and one found only in Draw gives a null icon. The name itself must
    // be a zero-terminated string, since strcmp reads it at once.
    static const char* const Known[] = {"open", "save", "exit", "restart", "terminal", "panel", "keyboard",
                                        "memory", "cpu", "pause", "step", "run", "speed", "slow", "fast",
                                        "arrange", "settings", "help", "about"};
    bool known = false;
    for (const char* k : Known) known = known || std::strcmp(k, name) == 0;
    if (!known) return {};
    QPixmap pix(16, 16);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing, false);
    Draw(p, name);
    // Painting ends before the icon takes the pixmap, so it is not shared while a painter is still
    // active on it.
    p.end();
    return QIcon(pix);
}
