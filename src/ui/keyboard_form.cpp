#include "ui/keyboard_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTimer>
#include <cstdlib>

#include "ui/fonts.h"

const QColor TKeyboardForm::LampLit = QColor(255, 64, 64);
const QColor TKeyboardForm::LampDark = QColor(96, 0, 0);

namespace {

using KeyTable::TKey;
using KeyTable::TPicture;

// ---- Key pictures ----

struct TKeyColors {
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
    return label.size() == 1 && QStringLiteral(".,:;").contains(label[0]);
}

// Text centred in r by its line box; a glyph whose ink would leave r (the
// low line "_") is moved back inside.
void DrawLabel(QPainter& p, const QRect& r, const QString& text)
{
    const QFontMetrics fm(p.font());
    const int x = r.left() + (r.width() - fm.horizontalAdvance(text)) / 2;
    int baseline = r.top() + (r.height() - fm.ascent() - fm.descent()) / 2 + fm.ascent();
    const QRect ink = fm.tightBoundingRect(text).translated(x, baseline);
    if (ink.bottom() > r.bottom()) baseline -= ink.bottom() - r.bottom();
    else if (ink.top() < r.top()) baseline += std::min(r.top() - ink.top(), r.bottom() - ink.bottom());
    p.drawText(QPoint(x, baseline), text);
}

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
        for (int i = 0; i < 2; ++i) p.drawPoint(c - QPointF(h - i * h * 0.4, h - i * h * 0.4));
        break;
    }
    case TPicture::Labels: break;
    }
}

void DrawKey(QPainter& p, const TKey& key, const QRect& area, bool down)
{
    const TKeyColors& k = key.Dark ? DarkKey : GreyKey;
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
        inner.translate(1, 1);
        p.fillRect(inner.left() + 1, inner.bottom() - 1, inner.width() - 3, 2, QColor(255, 170, 40));
    }

    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    if (key.Picture != TPicture::Labels) {
        const int side = std::min(inner.width(), inner.height());
        const QRectF square(inner.center().x() - side / 2.0 + 0.5, inner.center().y() - side / 2.0 + 0.5, side, side);
        DrawPicture(p, key.Picture, square, k.Text);
        return;
    }
    const QString upper = QString::fromUtf8(key.Upper);
    const QString lower = QString::fromUtf8(key.Lower);
    if (upper.isEmpty()) return;
    const int room = inner.width() - 2;
    if (lower.isEmpty()) {
        // One label; a label of two words takes two lines.
        const QStringList lines = upper.split(QLatin1Char(' '));
        const QFont f = FittingFont(lines, lines.size() > 1 ? 9 : IsSmallMark(upper) ? 17 : 12, room);
        p.setFont(f);
        p.setPen(k.Text);
        const int lineHeight = QFontMetrics(f).height() - 2;
        const int top = inner.top() + (inner.height() - lineHeight * int(lines.size())) / 2;
        for (int i = 0; i < lines.size(); ++i)
            DrawLabel(p, QRect(inner.left(), top + i * lineHeight, inner.width(), lineHeight), lines[i]);
        return;
    }
    // Two labels: the upper over the lower.
    const QRect top(inner.left(), inner.top(), inner.width(), inner.height() / 2 + 1);
    const QRect bottom(inner.left(), inner.top() + inner.height() / 2, inner.width(), inner.height() - inner.height() / 2);
    p.setFont(FittingFont({upper}, IsSmallMark(upper) ? 15 : 11, room));
    p.setPen(k.Text);
    DrawLabel(p, top, upper);
    p.setFont(FittingFont({lower}, 10, room));
    p.setPen(k.Second);
    DrawLabel(p, bottom, lower);
}

// ---- The name plate: white pixel letters ----

const char* Glyph(QChar c)
{
    // 5×7, rows top to bottom.
    switch (c.unicode()) {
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

QPixmap NamePlate()
{
    const QSize size(104, 12);
    QPixmap pm(size);
    pm.fill(QColor(40, 40, 44));
    QPainter p(&pm);
    p.setPen(QColor(150, 150, 156));
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
    p.setPen(QColor(20, 20, 22));
    p.drawLine(1, size.height() - 2, size.width() - 2, size.height() - 2);
    // Rivets at both ends.
    for (int x : {4, size.width() - 5}) {
        p.fillRect(x - 1, 5, 2, 2, QColor(170, 170, 176));
    }
    const QString text = QStringLiteral("ЗОРВАН-580");
    const int advance = 5 + 1;
    const int width = int(text.size()) * advance - 1;
    const int left = (size.width() - width) / 2;
    for (int i = 0; i < text.size(); ++i) {
        const char* g = Glyph(text[i]);
        if (!g) continue;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 5; ++x)
                if (g[y * 5 + x] == '#') p.fillRect(left + i * advance + x, 2 + y, 1, 1, Qt::white);
    }
    return pm;
}

// ---- Small pictures of the popup items ----

QIcon ResetIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 110, 30), 2));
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
    p.fillRect(1, 4, 14, 8, QColor(60, 60, 66));
    for (int x = 3; x <= 12; x += 3) p.fillRect(x, 6, 2, 2, QColor(220, 220, 220));
    p.fillRect(5, 9, 6, 1, QColor(220, 220, 220));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 30, 30), 2));
    p.drawLine(QPointF(2, 2), QPointF(14, 14));
    return QIcon(pm);
}

// The panel under everything: black, with a lowered bevel of two pixels.
class TKeyboardPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect r = rect();
        p.fillRect(r, Qt::black);
        const QColor outerTL(128, 128, 128), outerBR(255, 255, 255), innerTL(64, 64, 64), innerBR(212, 208, 200);
        const QColor tl[2] = {outerTL, innerTL}, br[2] = {outerBR, innerBR};
        for (int i = 0; i < 2; ++i) {
            const QRect b = r.adjusted(i, i, -i - 1, -i - 1);
            p.setPen(tl[i]);
            p.drawLine(b.topLeft(), b.topRight());
            p.drawLine(b.topLeft(), b.bottomLeft());
            p.setPen(br[i]);
            p.drawLine(b.bottomLeft(), b.bottomRight());
            p.drawLine(b.topRight(), b.bottomRight());
        }
    }
};

// The black strip over the keyboard's lamps; its words are labels, each
// centred over the lamp it names.
class TLampCaption : public QWidget {
public:
    using QWidget::QWidget;

    void AddWord(const QString& word, const QWidget* lamp)
    {
        auto* l = new QLabel(word, this);
        l->setFont(SerifFont(13));
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(pal);
        l->adjustSize();
        const int centre = lamp->geometry().center().x() - x();
        l->move(centre - l->width() / 2, (height() - l->height()) / 2);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
    }
};

class TNamePlate : public QWidget {
public:
    explicit TNamePlate(QWidget* parent) : QWidget(parent), Picture(NamePlate()) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, Picture); }

private:
    QPixmap Picture;
};

}  // namespace

// One key of the keyboard. It clicks with the left button only; its pressed
// look also follows the keyboard model (latched, or held on the host keyboard).
class TKeyButton : public QAbstractButton {
public:
    TKeyButton(const TKey& key, TKeyboardForm& form, QWidget* parent)
        : QAbstractButton(parent), Key(key), Form(form)
    {
        setGeometry(key.Left, key.Top, key.Width, KeyTable::Height);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("SpeedButton%1").arg(key.Number));
        const QString lower = QString::fromUtf8(key.Lower);
        setText(lower.isEmpty() ? QString::fromUtf8(key.Upper) : QString::fromUtf8(key.Upper) + '/' + lower);
    }
    const TKey& Key;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        DrawKey(p, Key, rect(), Form.KeyShownDown(Key.Number));
    }
    // Other buttons neither click the key nor drag the window; the popup
    // menu comes through the context menu event.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) QAbstractButton::mousePressEvent(e);
        else e->accept();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) QAbstractButton::mouseReleaseEvent(e);
        else e->accept();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (e->buttons() & Qt::LeftButton) QAbstractButton::mouseMoveEvent(e);
        else e->accept();
    }

private:
    TKeyboardForm& Form;
};

TKeyboardLamp::TKeyboardLamp(QWidget* parent) : QWidget(parent)
{
    resize(10, 10);
}

void TKeyboardLamp::SetColor(const QColor& color)
{
    if (color == Fill) return;
    Fill = color;
    update();
}

void TKeyboardLamp::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(128, 128, 128), 1));
    p.setBrush(Fill);
    p.drawEllipse(QRectF(0.5, 0.5, width() - 1, height() - 1));
}

// ---- The window ----

TKeyboardForm::TKeyboardForm(CMachine& machine, TUiState& state, THostKeyboard* keys, QWidget* parent)
    : TMachineForm(keys, parent, Qt::Window | Qt::FramelessWindowHint),
      Composer(machine.Keyboard, machine.Terminal, machine.Hooks),
      M(machine), UiState(state)
{
    setWindowTitle(QStringLiteral("Зорван - Клавиатура"));
    setFixedSize(ClientWidth, ClientHeight);

    Face = new TKeyboardPanel(this);
    Face->setObjectName(QStringLiteral("Face"));
    Face->setGeometry(0, 0, ClientWidth, ClientHeight);

    BuildLampStrip();
    BuildKeys();
    BuildPopupMenu();

    RepeatTimer = new QTimer(this);
    RepeatTimer->setInterval(100);
    connect(RepeatTimer, &QTimer::timeout, this, &TKeyboardForm::RepeatTimerTimer);

    Composer.SaveScreenshot = [this] { emit ScreenshotAsked(); };
    Composer.RepeatChanged = [this] {
        if (Composer.RepeatRunning) RepeatTimer->start();
        else RepeatTimer->stop();
    };
    InstallHooks();
    UpdateKeyboardLamps();
}

TKeyboardForm::~TKeyboardForm()
{
    M.Hooks.KeyboardLampsChanged = nullptr;
    M.Hooks.KeyboardWasReset = nullptr;
    M.Hooks.KeyboardKeysChanged = nullptr;
}

void TKeyboardForm::BuildLampStrip()
{
    LampCaption = new TLampCaption(Face);
    LampCaption->setObjectName(QStringLiteral("LampCaption"));
    LampCaption->setGeometry(84, 18, 181, 21);

    struct TPlace { TKeyboardLamp** Lamp; const char* Name; int X; const char* Word; };
    const TPlace lamps[] = {{&LRus, "LRus", 90, "рус"}, {&LLat, "LLat", 114, "лат"}, {&LAr, "LAr", 146, "ар"},
                            {&LKr, "LKr", 170, "кр"},   {&LPd, "LPd", 194, "пд"},    {&LFf, "LFf", 226, "фф"},
                            {&LSv, "LSv", 250, "св"}};
    for (const TPlace& l : lamps) {
        *l.Lamp = new TKeyboardLamp(Face);
        (*l.Lamp)->setObjectName(QString::fromLatin1(l.Name));
        (*l.Lamp)->move(l.X, 39);
        static_cast<TLampCaption*>(LampCaption)->AddWord(QString::fromUtf8(l.Word), *l.Lamp);
    }

    Nameplate = new TNamePlate(Face);
    Nameplate->setObjectName(QStringLiteral("Nameplate"));
    Nameplate->setGeometry(542, 6, 104, 12);
}

void TKeyboardForm::BuildKeys()
{
    for (const TKey& key : KeyTable::All()) {
        auto* b = new TKeyButton(key, *this, Face);
        const int n = key.Number;
        connect(b, &QAbstractButton::clicked, this, [this, n] { SpeedButtonClick(n); });
        Keys[n] = b;
    }
}

void TKeyboardForm::BuildPopupMenu()
{
    KeyboardMenu = new QMenu(this);
    InitialStateAction = KeyboardMenu->addAction(ResetIcon(), QStringLiteral("Исходное состояние клавиатуры"));
    HideKeyboardAction = KeyboardMenu->addAction(HideIcon(), QStringLiteral("Скрыть клавиатуру"));
    connect(InitialStateAction, &QAction::triggered, this, &TKeyboardForm::InitialStateClick);
    connect(HideKeyboardAction, &QAction::triggered, this, &TKeyboardForm::HideKeyboardClick);
}

void TKeyboardForm::InstallHooks()
{
    M.Hooks.KeyboardLampsChanged = [this] { UpdateKeyboardLamps(); };
    M.Hooks.KeyboardWasReset = [this] { ResetLook(); };
    M.Hooks.KeyboardKeysChanged = [this] { UpdateKeys(); };
}

QWidget* TKeyboardForm::SpeedButton(int n) const
{
    return n >= 1 && n <= KeyTable::Count ? Keys[n] : nullptr;
}

bool TKeyboardForm::KeyShownDown(int n) const
{
    if (n < 1 || n > KeyTable::Count) return false;
    return M.Keyboard.IsKeyDown(n) || (Keys[n] && Keys[n]->isDown());
}

void TKeyboardForm::UpdateKeyboardLamps()
{
    const CKeyboard& k = M.Keyboard;
    const CTerminal& t = M.Terminal;
    auto set = [](TKeyboardLamp* lamp, bool lit) { lamp->SetColor(lit ? LampLit : LampDark); };
    set(LRus, k.RusMode);
    set(LLat, !k.RusMode);
    set(LAr, k.ModeAR);
    set(LKr, k.ModeKR);
    set(LPd, k.ModePD);
    set(LFf, t.FixedFormat);
    set(LSv, t.ScrollMode);
}

void TKeyboardForm::UpdateKeys()
{
    // Only the keys whose down state changed are repainted.
    for (int n = 1; n <= KeyTable::Count; ++n) {
        const bool down = M.Keyboard.IsKeyDown(n);
        if (down == ModelDown[n]) continue;
        ModelDown[n] = down;
        Keys[n]->update();
    }
}

void TKeyboardForm::ResetLook()
{
    Composer.Reset();
    RepeatTimer->stop();
    for (int n = 1; n <= KeyTable::Count; ++n) {
        Keys[n]->setDown(false);
        Keys[n]->update();
    }
    UpdateKeys();
}

void TKeyboardForm::SpeedButtonClick(int n)
{
    Composer.Click(n);
}

void TKeyboardForm::RepeatTimerTimer()
{
    Composer.Timer1Timer();
}

void TKeyboardForm::InitialStateClick()
{
    M.Keyboard.ResetKeyboard();
}

void TKeyboardForm::HideKeyboardClick()
{
    close();
}

// ---- Dragging ----

void TKeyboardForm::FormMouseDown(QMouseEvent* event)
{
    Drag.Start(event->globalPosition().toPoint(), frameGeometry().topLeft());
}

void TKeyboardForm::FormMouseMove(QMouseEvent* event)
{
    if (!Drag.Follow(event->globalPosition().toPoint())) return;
    QWidget* term = SnapTarget;
    if (term && term->isVisible()) {
        const QRect t = term->frameGeometry();
        const QPoint under(t.left(), t.top() + t.height());
        if (Drag.Near(under)) {
            move(under);
            SetBindingTicks(true);
            return;
        }
    }
    move(Drag.TopLeft);
    SetBindingTicks(false);
}

void TKeyboardForm::FormMouseUp(QMouseEvent*)
{
    Drag.Stop();
}

void TKeyboardForm::SetBindingTicks(bool snapped)
{
    UiState.SetBindKeyboard(snapped);
    // The processor state window is bound to this one: it loses its binding too.
    if (!snapped) UiState.SetBindState(false);
}

void TKeyboardForm::mousePressEvent(QMouseEvent* event) { FormMouseDown(event); }
void TKeyboardForm::mouseMoveEvent(QMouseEvent* event) { FormMouseMove(event); }
void TKeyboardForm::mouseReleaseEvent(QMouseEvent* event) { FormMouseUp(event); }

void TKeyboardForm::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu takes the button's release: the drag ends here.
    Drag.Stop();
    KeyboardMenu->popup(event->globalPos());
}



