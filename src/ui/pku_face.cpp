/*
 * Builds the panel's face: fixed labels made once in the constructor, and a painted layer of
 * bevels, brackets and lamps. The lamp states belong to the panel model; LampsChanged compares
 * them with the states already asked for and requests a repaint of just the lamps that differ, and
 * paintEvent then reads the model again and records what it drew. LampRect serves both steps, so
 * the area asked for and the area painted agree. Mouse drags are not handled here but passed on as
 * signals with screen coordinates.
 */
#include "ui/pku_face.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <initializer_list>
#include <utility>

#include "ui/fonts.h"

namespace {

const QColor Grey(128, 128, 128);

QFont LabelFont()
{
    return SerifFont(13);
}

// The face is the label's parent and deletes it. A plain QLabel lets mouse events through to the
// face, so a drag can start on its words; a still label accepts them and stops that.
QLabel* FaceLabel(QWidget* face, const QString& text, int left, int top, bool still = false)
{
    QLabel* l = still ? new TStillLabel(text, face) : new QLabel(text, face);
    l->setFont(LabelFont());
    l->adjustSize();
    l->move(left, top);
    return l;
}

// A row of words, each centred over the control it names (its centre's x).
using TFaceRow = std::initializer_list<std::pair<const char*, int>>;

// The largest size up to the face's own, down to 9 pixels, at which no two
// labels of one row touch: one size for a whole band of rows, so they match.
int FaceWordSize(std::initializer_list<TFaceRow> rows)
{
    // The loop ends at 9 without measuring that size, so 9 comes back even if words still touch
    // there.
    QFont f = LabelFont();
    int px = f.pixelSize();
    for (; px > 9; --px) {
        f.setPixelSize(px);
        bool apart = true;
        for (const TFaceRow& row : rows) {
            int right = -1000;
            for (const auto& [word, centre] : row) {
                QLabel probe(QString::fromUtf8(word));
                probe.setFont(f);
                const int w = probe.sizeHint().width();
                // `right` is the first pixel past the previous word, and one more must stay clear;
                // the start value of -1000 lets the first word pass. With centres 31 and 55, words
                // 22 wide give right = 42 and a next left edge of 44, which passes. At 24 wide
                // these become 43 and 43, and the size is refused.
                apart = apart && centre - w / 2 >= right + 1;
                right = centre - w / 2 + w;
            }
        }
        if (apart) break;
    }
    return px;
}

// The words of a row at `px` pixels, their base line where the face's own size would put it.
void FaceWords(QWidget* face, TFaceRow words, int top, int px)
{
    QFont f = LabelFont();
    f.setPixelSize(px);
    const int drop = QFontMetrics(LabelFont()).ascent() - QFontMetrics(f).ascent();
    for (const auto& [word, centre] : words) {
        QLabel* l = FaceLabel(face, QString::fromUtf8(word), 0, top);
        l->setFont(f);
        // The width changes with the font, so the label is measured again before it is centred.
        l->adjustSize();
        l->move(centre - l->width() / 2, top + drop);
    }
}

}  // namespace

const QColor TPKUFace::LitColor(255, 64, 64);
const QColor TPKUFace::DarkColor(96, 0, 0);

TPKUFace::TPKUFace(CPanel& panel, QWidget* parent)
    : QFrame(parent), Panel(panel)
{
    // Starting from Unpainted makes a lamp with any other state count as changed at the first
    // comparison.
    Drawn.fill(CPanel::Unpainted);
    Requested.fill(CPanel::Unpainted);
    setGeometry(0, 0, Width, Height);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    Nameplate.load(QStringLiteral(":/panel/nameplate.xpm"));
    Bracket.load(QStringLiteral(":/panel/bracket.xpm"));

    FaceLabel(this, QStringLiteral("-  Состояние микропроцессора  -"), 86, 25);
    const TFaceRow states{{"м1", 31},   {"чт", 55},   {"зап", 79},  {"стек", 103}, {"ост", 127}, {"ппр", 151},
                          {"ввод", 175}, {"вывод", 199}, {"ож", 265}, {"зан", 289},   {"рпр", 313}, {"пр", 337}};
    FaceWords(this, states, 43, FaceWordSize({states}));
    FaceLabel(this, QStringLiteral("- Данные -"), 152, 95);
    FaceLabel(this, QStringLiteral("- Адрес -"), 158, 183, true);
    // The control switches: three lines over the left group, one over and one under the right.
    const TFaceRow first{{"ост", 217}};
    const TFaceRow second{{"ком с", 153}, {"по", 217}};
    const TFaceRow third{{"сброс", 25}, {"тест", 57}, {"стоп", 89}, {"пуск", 121}, {"пульта", 153}, {"прер", 185},
                         {"адр", 217}};
    const TFaceRow over{{"зу", 281}, {"чт", 301}, {"авт", 321}};
    const TFaceRow under{{"зх", 261}, {"увв", 281}, {"зап", 301}, {"одн", 321}, {"вп", 341}};
    // The five rows around the switches share one size, though they are placed in separate calls;
    // the row over the lamps is sized on its own.
    const int px = FaceWordSize({first, second, third, over, under});
    FaceWords(this, first, 279, px);
    FaceWords(this, second, 293, px);
    FaceWords(this, third, 307, px);
    FaceLabel(this, QStringLiteral("- Прямой доступ -"), 248, 289);
    FaceWords(this, over, 307, px);
    FaceWords(this, under, 360, px);
}

// The chain of comparisons depends on the order of the lamp values: each test takes what the one
// before left over. Data and address lamps run from the highest bit at the left, so LD7 is at x =
// 110 and the value just below it at 130.
QRect TPKUFace::LampRect(CPanel::TLamp lamp)
{
    if (lamp <= CPanel::LOut) return {26 + 24 * (lamp - CPanel::LM1), 64, 10, 10};
    if (lamp <= CPanel::LIntRq) return {260 + 24 * (lamp - CPanel::LWait), 64, 10, 10};
    if (lamp <= CPanel::LD7) return {110 + 20 * (CPanel::LD7 - lamp), 116, 10, 10};
    return {30 + 20 * (CPanel::LA15 - lamp), 204, 10, 10};
}

void TPKUFace::LampsChanged()
{
    for (int i = 0; i < CPanel::LampCount; ++i)
        if (Panel.Lamp[i] != Requested[i]) {
            Requested[i] = Panel.Lamp[i];
            ++LampUpdates;
            update(LampRect(CPanel::TLamp(i)));
        }
}

void TPKUFace::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect area = event->rect();
    // The lowered inner bevel, 2 pixels.
    const int w = width(), h = height();
    p.fillRect(0, 0, w, 2, QColor(64, 64, 64));
    p.fillRect(0, 0, 2, h, QColor(64, 64, 64));
    p.fillRect(0, h - 2, w, 2, QColor(192, 192, 192));
    p.fillRect(w - 2, 0, 2, h, QColor(192, 192, 192));
    if (area.intersects(QRect(261, 6, 104, 12))) p.drawPixmap(261, 6, Nameplate);
    for (int left : {107, 187}) p.drawPixmap(left, 160, Bracket);
    for (int left : {27, 107, 187, 267}) p.drawPixmap(left, 249, Bracket);
    // The frame of the direct-access group: horizontal and vertical bevel lines.
    p.setPen(QColor(64, 64, 64));
    p.drawLine(238, 275, 238 + 129, 275);
    p.drawLine(238, 275, 238, 275 + 115);
    p.setPen(QColor(192, 192, 192));
    p.drawLine(239, 276, 238 + 129, 276);
    p.drawLine(239, 276, 239, 275 + 115);

    p.setPen(QPen(Grey, 1));
    for (int i = 0; i < CPanel::LampCount; ++i) {
        const QRect r = LampRect(CPanel::TLamp(i));
        // A lamp outside the update area is skipped, so Drawn changes only for lamps this pass
        // paints.
        if (!area.intersects(r)) continue;
        const int8_t state = Panel.Lamp[i];
        // The state is the one at paint time, which may be newer than the one that caused the
        // request. Storing it in both arrays spares a needless repaint at the next LampsChanged.
        Drawn[i] = Requested[i] = state;
        p.setBrush(state == CPanel::Lit ? LitColor : state == CPanel::Dark ? DarkColor
                                                                                   : QColor(Qt::black));
        // The outline adds a pixel, so the rectangle is shrunk by one to keep the lamp inside the
        // 10×10 area that LampsChanged updates.
        p.drawEllipse(r.adjusted(0, 0, -1, -1));
    }
}

void TPKUFace::mousePressEvent(QMouseEvent* event)
{
    // Screen coordinates are needed because the window moves under the cursor, which would shift
    // positions relative to the face.
    if (event->button() == Qt::LeftButton) emit DragStarted(event->globalPosition().toPoint());
}

void TPKUFace::mouseMoveEvent(QMouseEvent* event)
{
    // The button is not checked here: the form's DragMove drops moves that do not belong to a
    // drag.
    emit Dragged(event->globalPosition().toPoint());
}

void TPKUFace::mouseReleaseEvent(QMouseEvent*)
{
    emit DragEnded();
}
