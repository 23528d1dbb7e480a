/*
 * Draws the fixed-size pictures for the about, splash and help windows with QPainter and returns
 * them as pixmaps. Each function builds its picture from the back to the front, so the order of
 * the calls decides what covers what. The about and help pictures share one chip drawing, which
 * fits its pins and label to the rectangle it is given. Nothing is cached: each call paints anew.
 */
#include "ui/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "ui/fonts.h"

namespace {

// The pins reach 8 pixels beyond the body on both sides, so the caller must leave that room around
// the rectangle. Pen, brush and font are left changed.
void DrawChip(QPainter& p, const QRect& body, const QString& label)
{
    p.setPen(QPen(QColor(200, 200, 205), 2));
    const int pins = 10;
    for (int i = 0; i < pins; ++i) {
        // Multiplying before dividing spreads the rounding evenly and puts the last pin exactly 8
        // pixels above top + height. For a body 150 high the offsets from the top run 8, 22, 37
        // and so on up to 142.
        const int y = body.top() + 8 + i * (body.height() - 16) / (pins - 1);
        p.drawLine(body.left() - 8, y, body.left(), y);
        p.drawLine(body.right(), y, body.right() + 8, y);
    }
    p.setPen(QPen(QColor(20, 20, 20), 1));
    p.setBrush(QColor(45, 45, 50));
    p.drawRoundedRect(body, 3, 3);
    p.setBrush(QColor(30, 30, 34));
    p.drawEllipse(QPoint(body.center().x(), body.top() + 8), 4, 4);
    QFont f = FixedFont(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(220, 220, 220));
    p.save();
    // With the origin at the body's centre and a quarter turn counterclockwise, the label reads
    // upwards. The text rectangle therefore takes the body's height as its width.
    p.translate(body.center());
    p.rotate(-90);
    p.drawText(QRect(-body.height() / 2, -10, body.height(), 20), Qt::AlignCenter, label);
    p.restore();
}

}  // namespace

QPixmap AboutPicture()
{
    QPixmap pix(407, 317);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 317);
    sky.setColorAt(0, QColor(10, 30, 70));
    sky.setColorAt(1, QColor(5, 10, 25));
    // The gradient covers the whole pixmap, which is why it needs no fill beforehand.
    p.fillRect(pix.rect(), sky);

    // A faint grid of traces, like a printed circuit board.
    p.setPen(QPen(QColor(40, 110, 80, 90), 1));
    for (int x = 10; x < 407; x += 24) p.drawLine(x, 0, x, 317);
    for (int y = 12; y < 317; y += 24) p.drawLine(0, y, 407, y);

    DrawChip(p, QRect(30, 40, 56, 150), QStringLiteral("КР580ВМ80А"));

    QFont title(QStringLiteral("DejaVu Serif"));
    title.setPixelSize(46);
    title.setBold(true);
    p.setFont(title);
    // The title is drawn twice: first a translucent black shadow, 2 pixels right and down, then
    // the green letters over it.
    p.setPen(QColor(0, 0, 0, 140));
    p.drawText(QRect(114, 42, 290, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ЗОРВАН"));
    p.setPen(QColor(120, 255, 120));
    p.drawText(QRect(112, 40, 290, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ЗОРВАН"));

    QFont sub = PlainFont(15);
    p.setFont(sub);
    p.setPen(QColor(230, 230, 230));
    p.drawText(QRect(114, 100, 290, 22), Qt::AlignLeft, QStringLiteral("Эмулятор учебной микроЭВМ"));
    p.drawText(QRect(114, 122, 290, 22), Qt::AlignLeft, QStringLiteral("ZORVAN Emulator v3.02"));

    QFont screen = FixedFont(12);
    p.setFont(screen);
    p.setPen(QColor(0, 255, 0));
    p.fillRect(QRect(114, 152, 170, 40), Qt::black);
    p.drawText(QRect(120, 156, 160, 16), Qt::AlignLeft, QStringLiteral("ZORVAN MONITOR V1.0"));
    p.drawText(QRect(120, 172, 160, 16), Qt::AlignLeft, QStringLiteral(">_"));

    // The credit block.
    p.setPen(QColor(200, 200, 210, 120));
    p.drawLine(20, 202, 387, 202);
    QFont credit = PlainFont(12);
    p.setFont(credit);
    p.setPen(QColor(210, 215, 225));
    const QString lines =
        QStringLiteral("МикроЭВМ на процессоре КР580ВМ80А (Intel 8080):\n"
                       "системная шина, видеотерминал, клавиатура,\n"
                       "пульт контроля и управления, дамп памяти.\n"
                       "Программа, монитор ПЗУ и рисунки: проект ZORVAN.\n"
                       "Написано на C++20 и Qt 6.");
    p.drawText(QRect(20, 206, 370, 78), Qt::AlignLeft | Qt::AlignTop, lines);
    p.end();
    return pix;
}

QPixmap SplashBadge()
{
    QPixmap pix(28, 19);
    pix.fill(QColor(45, 45, 50));
    QPainter p(&pix);
    p.setPen(QColor(20, 20, 20));
    // The outline adds a pixel to each dimension, so 27 by 18 frames the full 28 by 19 badge.
    p.drawRect(0, 0, 27, 18);
    QFont f = FixedFont(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(120, 255, 120));
    p.drawText(QRect(0, 0, 28, 19), Qt::AlignCenter, QStringLiteral("80"));
    p.end();
    return pix;
}

QPixmap HelpPicture()
{
    QPixmap pix(110, 132);
    // The area around the chip stays transparent and lets the background of the window show
    // through.
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    DrawChip(p, QRect(30, 8, 50, 116), QStringLiteral("КР580"));
    p.end();
    return pix;
}
