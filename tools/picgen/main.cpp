// zorvan_picgen: draws the switch pictures of the front panel and the two
// pictures of the memory dump window's shadow-memory button, and writes them
// as Windows bitmaps into the data folder.
//
//   zorvan_picgen <folder>
//
// A switch file holds four 20x32 pictures side by side: up, disabled,
// pressed, down.  Every picture is drawn here; nothing is read from disk.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QString>

#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int CellWidth = 20;
constexpr int CellHeight = 32;
constexpr int Cells = 4;

enum class State { Up, Disabled, Pressed, Down };
enum class Cap { Round, Number, Arrow };

struct Tint {
    QColor light, base, dark;
};

const Tint Green{QColor(170, 255, 170), QColor(40, 205, 60), QColor(10, 110, 25)};
const Tint Yellow{QColor(255, 244, 160), QColor(240, 200, 30), QColor(160, 115, 0)};
const Tint Red{QColor(255, 150, 150), QColor(225, 30, 30), QColor(125, 0, 0)};
const Tint White{QColor(255, 255, 255), QColor(246, 246, 246), QColor(236, 236, 236)};

// Small pixel glyphs, '#' is ink.  Digits 3x5 for the number caps.
const std::vector<const char*> DigitZero{"###", "#.#", "#.#", "#.#", "###"};
const std::vector<const char*> DigitOne{".#.", "##.", ".#.", ".#.", "###"};

void putGlyph(QPainter& p, int x, int y, const std::vector<const char*>& rows, const QColor& ink) {
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; rows[r][c] != '\0'; ++c)
            if (rows[r][c] == '#')
                p.fillRect(x + c, y + r, 1, 1, ink);
}

// The hexagonal nut the lever comes out of, at the centre of the cell.
void drawNut(QPainter& p, QPointF centre) {
    QPolygonF hex;
    const double r = 5.5;
    const double k = 0.866;
    hex << QPointF(centre.x() - r, centre.y()) << QPointF(centre.x() - r / 2, centre.y() - r * k)
        << QPointF(centre.x() + r / 2, centre.y() - r * k) << QPointF(centre.x() + r, centre.y())
        << QPointF(centre.x() + r / 2, centre.y() + r * k) << QPointF(centre.x() - r / 2, centre.y() + r * k);
    QLinearGradient g(centre.x() - r, centre.y() - r, centre.x() + r, centre.y() + r);
    g.setColorAt(0, QColor(150, 150, 150));
    g.setColorAt(1, QColor(50, 50, 50));
    p.setPen(QPen(QColor(30, 30, 30), 0.8));
    p.setBrush(g);
    p.drawPolygon(hex);
    p.setPen(QPen(QColor(110, 110, 110), 0.8));
    p.setBrush(QColor(25, 25, 25));
    p.drawEllipse(centre, 3.0, 3.0);
}

// The chrome lever from the nut to the cap; tipY is where the cap sits.
void drawLever(QPainter& p, QPointF base, double tipY) {
    QPolygonF lever;
    lever << QPointF(base.x() - 2.2, base.y()) << QPointF(base.x() + 2.2, base.y())
          << QPointF(base.x() + 1.5, tipY) << QPointF(base.x() - 1.5, tipY);
    QLinearGradient g(base.x() - 2.2, 0, base.x() + 2.2, 0);
    g.setColorAt(0.0, QColor(70, 70, 70));
    g.setColorAt(0.45, QColor(200, 200, 200));
    g.setColorAt(1.0, QColor(80, 80, 80));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPolygon(lever);
}

void drawRoundCap(QPainter& p, QPointF c, const Tint& t) {
    QRadialGradient g(c.x() - 1.2, c.y() - 1.2, 4.6);
    g.setColorAt(0.0, t.light);
    g.setColorAt(0.55, t.base);
    g.setColorAt(1.0, t.dark);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, 4.4, 4.4);
}

// A square cap of 11x9 pixels with its top left corner at (x, y).
void drawSquareCap(QPainter& p, int x, int y, const Tint& t) {
    QLinearGradient g(x, y, x, y + 9);
    g.setColorAt(0.0, t.light);
    g.setColorAt(0.4, t.base);
    g.setColorAt(1.0, t.dark);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(x, y, 11, 9), 1.5, 1.5);
}

void drawArrow(QPainter& p, int x, int y, bool up) {
    // A 7x4 triangle centred in the square cap.
    const bool aa = p.testRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int r = 0; r < 4; ++r) {
        const int row = up ? r : 3 - r;
        p.fillRect(x + 5 - r, y + 2 + row, 2 * r + 1, 1, Qt::black);
    }
    p.setRenderHint(QPainter::Antialiasing, aa);
}

void drawSwitch(QPainter& p, int left, State state, Cap cap, const Tint& tint) {
    const QPointF centre(left + 10.0, 16.0);
    // Mounting plate, so the switch reads as one part on the black face.
    p.setPen(QPen(QColor(60, 60, 60), 1.0));
    p.setBrush(QColor(22, 22, 22));
    p.drawRoundedRect(QRectF(left + 1.5, 1.5, 17, 29), 3, 3);

    drawNut(p, centre);

    const bool down = state == State::Down || state == State::Pressed;
    // While pressed the lever is on its way down: a little short of the stop.
    const double capY = state == State::Down ? 25.5 : state == State::Pressed ? 23.0 : 6.5;
    const double tipY = down ? capY - 2.0 : capY + 2.0;
    drawLever(p, centre, tipY);

    Tint t = tint;
    if (state == State::Pressed)
        t = Tint{t.light, t.base.lighter(115), t.dark.lighter(125)};

    const QPointF c(left + 10.0, capY);
    if (cap == Cap::Round) {
        drawRoundCap(p, c, t);
        return;
    }
    const int x = left + 5;
    const int y = static_cast<int>(capY) - 4;
    drawSquareCap(p, x, y, t);
    const bool aa = p.testRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (cap == Cap::Number)
        putGlyph(p, x + 4, y + 2, down ? DigitOne : DigitZero, Qt::black);
    else
        drawArrow(p, x, y, !down);
    p.setRenderHint(QPainter::Antialiasing, aa);
}

// A disabled switch: the up picture without colour, dimmed.
void greyOut(QImage& img, int left) {
    for (int y = 0; y < CellHeight; ++y)
        for (int x = left; x < left + CellWidth; ++x) {
            const int v = qGray(img.pixel(x, y)) * 55 / 100;
            img.setPixel(x, y, qRgb(v, v, v));
        }
}

QImage switchPicture(Cap cap, const Tint& tint) {
    QImage img(CellWidth * Cells, CellHeight, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        const State order[Cells] = {State::Up, State::Up, State::Pressed, State::Down};
        for (int i = 0; i < Cells; ++i)
            drawSwitch(p, i * CellWidth, order[i], cap, tint);
    }
    greyOut(img, CellWidth * 1);
    return img;
}

// Pixel letters for "Теневая память": the capital is 7 rows high, the small
// letters 5 rows, all standing on one base line.
const std::map<char32_t, std::vector<const char*>>& letters() {
    static const std::map<char32_t, std::vector<const char*>> table{
        {U'Т', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
        {U'е', {".##.", "#..#", "####", "#...", ".###"}},
        {U'н', {"#..#", "#..#", "####", "#..#", "#..#"}},
        {U'в', {"###.", "#..#", "###.", "#..#", "###."}},
        {U'а', {".##.", "...#", ".###", "#..#", ".###"}},
        {U'я', {".###", "#..#", ".###", ".#.#", "#..#"}},
        {U'п', {"####", "#..#", "#..#", "#..#", "#..#"}},
        {U'м', {"#...#", "##.##", "#.#.#", "#...#", "#...#"}},
        {U'т', {"###", ".#.", ".#.", ".#.", ".#."}},
        {U'ь', {"#...", "#...", "###.", "#..#", "###."}},
    };
    return table;
}

void putText(QPainter& p, int x, int baseline, const std::u32string& text, const QColor& ink) {
    for (char32_t ch : text) {
        if (ch == U' ') {
            x += 3;
            continue;
        }
        const auto& rows = letters().at(ch);
        const int h = static_cast<int>(rows.size());
        putGlyph(p, x, baseline - h + 1, rows, ink);
        x += static_cast<int>(std::char_traits<char>::length(rows[0])) + 1;
    }
}

QImage shadowMemoryPicture(bool on) {
    QImage img(81, 10, QImage::Format_RGB32);
    img.fill(on ? QColor(40, 40, 40) : QColor(212, 212, 212));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // A lamp at the left: lit while the button shows the shadow memory.
    p.setPen(QPen(on ? QColor(255, 200, 200) : QColor(90, 90, 90), 0.8));
    p.setBrush(on ? QColor(255, 64, 64) : QColor(96, 0, 0));
    p.drawEllipse(QPointF(4.5, 5.0), 3.0, 3.0);
    p.setRenderHint(QPainter::Antialiasing, false);
    putText(p, 10, 8, U"Теневая память", on ? QColor(255, 208, 64) : QColor(48, 48, 48));
    return img;
}

bool write(const QImage& img, const QDir& dir, const char* name) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    if (!img.save(path, "BMP")) {
        std::fprintf(stderr, "zorvan_picgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zorvan_picgen <folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists()) {
        std::fprintf(stderr, "zorvan_picgen: no folder %s\n", argv[1]);
        return 2;
    }
    bool ok = true;
    ok &= write(switchPicture(Cap::Round, Green), dir, "SwitchG.zvb");
    ok &= write(switchPicture(Cap::Round, Yellow), dir, "SwitchY.zvb");
    ok &= write(switchPicture(Cap::Round, Red), dir, "SwitchR.zvb");
    ok &= write(switchPicture(Cap::Round, White), dir, "SwitchW.zvb");
    ok &= write(switchPicture(Cap::Number, Green), dir, "NumberG.zvb");
    ok &= write(switchPicture(Cap::Number, Yellow), dir, "NumberY.zvb");
    ok &= write(switchPicture(Cap::Arrow, Yellow), dir, "ArrowY.zvb");
    ok &= write(shadowMemoryPicture(true), dir, "ShadowMemoryOn.zvb");
    ok &= write(shadowMemoryPicture(false), dir, "ShadowMemoryOff.zvb");
    return ok ? 0 : 1;
}
