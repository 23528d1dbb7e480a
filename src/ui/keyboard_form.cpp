/*
 * Builds the frameless keyboard window and ties it to the machine in both directions. A click on a
 * TKeyButton goes through SpeedButtonClick to the machine, and the repeat timer's ticks go there
 * through RepeatKey. The other way, UpdateKeys, UpdateKeyboardLamps and FollowRepeatTimer read the
 * machine's state and adjust the window to it, and they do so only when called. Presses that the
 * keys do not take reach the form, which drags itself with them, snaps under SnapTarget and
 * records the binding in UiState.
 */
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
#include "ui/keyboard_drawing.h"

const QColor TKeyboardForm::LampLit = QColor(255, 64, 64);
const QColor TKeyboardForm::LampDark = QColor(96, 0, 0);

namespace {

using KeyTable::TKey;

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
        // Dark lines at the top left and light ones at the bottom right make the panel look
        // sunken. Index 0 is the outer line of each pair, index 1 the inner.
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

    // The strip and the lamp must share a parent and already be in place, because the lamp's
    // position is converted by subtracting the strip's x(). A lamp 10 wide at 90 has its centre at
    // 94, which is 10 in a strip that starts at 84.
    void AddWord(const QString& word, const QWidget* lamp)
    {
        auto* l = new QLabel(word, this);
        l->setFont(SerifFont(13));
        // Presses on a word fall through to the strip and from there up to the form, so the window
        // can be dragged by the words too.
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

// The plate is rendered once, in the constructor, and each paint only copies the picture.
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
    // Key is kept as a reference, so the table entry must outlive the button.
    TKeyButton(const TKey& key, TKeyboardForm& form, QWidget* parent)
        : QAbstractButton(parent), Key(key), Form(form)
    {
        setGeometry(key.Left, key.Top, key.Width, KeyTable::Height);
        // A click must not take the focus away from where the host keyboard's events are going.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("SpeedButton%1").arg(key.Number));
        const QString lower = QString::fromUtf8(key.Lower);
        // This text is not what appears on the key: paintEvent draws from Key itself.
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
        // A move event reports no single button, so the set of held buttons is tested here, unlike
        // in press and release.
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
    // Setting the same colour again costs no repaint, so UpdateKeyboardLamps may set all the lamps
    // on every call.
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
    // The half-pixel inset keeps the one-pixel outline wholly inside the widget.
    p.drawEllipse(QRectF(0.5, 0.5, width() - 1, height() - 1));
}

// ---- The window ----

TKeyboardForm::TKeyboardForm(CMachine& machine, TUiState& state, THostKeyboard* keys, QWidget* parent)
    : TMachineForm(keys, parent, Qt::Window | Qt::FramelessWindowHint),
      M(machine), UiState(state)
{
    setWindowTitle(QStringLiteral("Зорван - Клавиатура"));
    setFixedSize(ClientWidth, ClientHeight);

    // Face comes first because the lamps, keys and name plate are created as its children.
    Face = new TKeyboardPanel(this);
    Face->setObjectName(QStringLiteral("Face"));
    Face->setGeometry(0, 0, ClientWidth, ClientHeight);

    BuildLampStrip();
    BuildKeys();
    BuildPopupMenu();

    RepeatTimer = new QTimer(this);
    RepeatTimer->setInterval(100);
    connect(RepeatTimer, &QTimer::timeout, this, &TKeyboardForm::RepeatKey);

    // Both calls bring the window in line with the machine's present state. They need the timer
    // and the lamps, so they come after everything is built.
    FollowRepeatTimer();
    UpdateKeyboardLamps();
}

// The widgets, the menu and the timer have Qt parents, which delete them.
TKeyboardForm::~TKeyboardForm() = default;

void TKeyboardForm::BuildLampStrip()
{
    LampCaption = new TLampCaption(Face);
    LampCaption->setObjectName(QStringLiteral("LampCaption"));
    // The geometry must be set before the loop below, since AddWord reads the strip's position and
    // height.
    LampCaption->setGeometry(84, 18, 181, 21);

    struct TPlace { TKeyboardLamp** Lamp; const char* Name; int X; const char* Word; };
    // Each row holds the address of a member pointer, which the loop fills with the new lamp. The
    // lamps stand at y 39, directly under the strip (18 + 21).
    const TPlace lamps[] = {{&LRus, "LRus", 90, "рус"}, {&LLat, "LLat", 114, "лат"}, {&LAr, "LAr", 146, "ар"},
                            {&LKr, "LKr", 170, "кр"},   {&LPd, "LPd", 194, "пд"},    {&LFf, "LFf", 226, "фф"},
                            {&LSv, "LSv", 250, "св"}};
    for (const TPlace& l : lamps) {
        *l.Lamp = new TKeyboardLamp(Face);
        (*l.Lamp)->setObjectName(QString::fromLatin1(l.Name));
        (*l.Lamp)->move(l.X, 39);
        // The header knows the strip only as a QWidget, because its class is local here. The lamp
        // has to be moved first, as its word is centred by its position.
        static_cast<TLampCaption*>(LampCaption)->AddWord(QString::fromUtf8(l.Word), *l.Lamp);
    }

    Nameplate = new TNamePlate(Face);
    Nameplate->setObjectName(QStringLiteral("Nameplate"));
    Nameplate->setGeometry(542, 6, 104, 12);
}

void TKeyboardForm::BuildKeys()
{
    // The table must give every number from 1 to KeyTable::Count exactly once: UpdateKeys and
    // ResetLook use Keys[n] over that range without a null check. Slot 0 stays empty.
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

QWidget* TKeyboardForm::SpeedButton(int n) const
{
    return n >= 1 && n <= KeyTable::Count ? Keys[n] : nullptr;
}

bool TKeyboardForm::KeyShownDown(int n) const
{
    if (n < 1 || n > KeyTable::Count) return false;
    // The button's own state is needed because a mouse click reaches the machine only on release;
    // until then isDown() alone shows the key pressed.
    return M.Keyboard.IsKeyDown(n) || (Keys[n] && Keys[n]->isDown());
}

void TKeyboardForm::UpdateKeyboardLamps()
{
    const CKeyboard& k = M.Keyboard;
    const CTerminal& t = M.Terminal;
    // Exactly one of LRus and LLat is lit, as both follow RusMode. The last two lamps show the
    // terminal's state, the others the keyboard's.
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
        // ModelDown holds only the model's state. Mouse presses need no entry here, because the
        // button repaints itself when its down state changes.
        if (down == ModelDown[n]) continue;
        ModelDown[n] = down;
        Keys[n]->update();
    }
}

void TKeyboardForm::FollowRepeatTimer()
{
    // A timer that already runs is left alone: start() would begin its 100 ms anew, and frequent
    // calls could then keep it from ever firing.
    if (M.KeyComposer.RepeatRunning == RepeatTimer->isActive()) return;
    if (M.KeyComposer.RepeatRunning) RepeatTimer->start();
    else RepeatTimer->stop();
}

void TKeyboardForm::ResetLook()
{
    for (int n = 1; n <= KeyTable::Count; ++n) {
        // This releases the buttons but not the model: a key that the model still holds down is
        // drawn pressed again. UpdateKeys then brings ModelDown up to date.
        Keys[n]->setDown(false);
        Keys[n]->update();
    }
    UpdateKeys();
}

void TKeyboardForm::SpeedButtonClick(int n)
{
    // No key or lamp is changed here; their look follows the machine's state through the update
    // methods.
    M.KeyClick(n);
}

void TKeyboardForm::RepeatKey()
{
    M.KeyRepeatTick();
}

void TKeyboardForm::InitialStateClick()
{
    M.Input(TInput::Of(TInputKind::KeyboardReset));
}

void TKeyboardForm::HideKeyboardClick()
{
    close();
}

// ---- Dragging ----

void TKeyboardForm::FormMouseDown(QMouseEvent* event)
{
    // Global coordinates are used because the window moves under the pointer while it is dragged.
    // The button is not tested, so any press that reaches the form starts a drag.
    Drag.Start(event->globalPosition().toPoint(), frameGeometry().topLeft());
}

void TKeyboardForm::FormMouseMove(QMouseEvent* event)
{
    if (!Drag.Follow(event->globalPosition().toPoint())) return;
    QWidget* term = SnapTarget;
    if (term && term->isVisible()) {
        const QRect t = term->frameGeometry();
        // The first row below the terminal: with top 100 and height 400 this is 500, while QRect's
        // bottom() would give 499 and overlap it by a row.
        const QPoint under(t.left(), t.top() + t.height());
        if (Drag.Near(under)) {
            // The snapped position is not written back to Drag; the next move asks Drag anew
            // whether the corner is near.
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

// Leaving the terminal clears both bindings, but snapping sets only the keyboard's: the state
// window's binding does not come back by itself.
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
    // popup() returns at once, so the event loop goes on while the menu is open.
    KeyboardMenu->popup(event->globalPos());
}



