/*
 * Runs the panel window: it joins the face, the switch buttons, the message strip and two context
 * menus to the machine's panel model. User actions go to the machine as inputs or to the shared
 * window state as settings, and the display is brought up to date from the model by separate
 * calls. Switch pictures are loaded only when the chosen set changes. The model's Visible flag
 * follows the window's show and hide events, and dragging can snap the window to the right edge of
 * another one.
 */
#include "ui/pku_form.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QTimer>
#include <initializer_list>
#include <utility>

#include "machine/data_folder.h"
#include "ui/fonts.h"
#include "ui/menu_icons.h"

// The pictures of the face live in the forms library, a static one.
static void InitPanelResources() { Q_INIT_RESOURCE(panel); }

namespace {

using S = CPanel::TSwitch;

const QColor MessageBack(64, 64, 64);
const QColor MessageDim(255, 128, 128);

QFont MessageFont()
{
    return SansFont(11);
}

// Slot (1..6) of the picture each switch shows.
int SlotOf(S s)
{
    // Address switches change picture every four bits, which marks the hexadecimal digits. Bit 5
    // gives 5 / 4 = 1, odd, so slot 1; bit 9 gives 2, even, so slot 2.
    if (s >= CPanel::AddressSwitch0 && s <= CPanel::AddressSwitch15)
        return ((s - CPanel::AddressSwitch0) / 4) % 2 ? 1 : 2;
    if (s >= CPanel::DataSwitch0 && s <= CPanel::DataSwitch7) return (s - CPanel::DataSwitch0) >= 4 ? 1 : 2;
    switch (s) {
    case CPanel::StopSwitch: case CPanel::InterruptSwitch: case CPanel::CaptureSwitch: return 2;
    case CPanel::AccessSwitch: return 3;
    case CPanel::StartSwitch: return 5;
    case CPanel::IoSwitch: case CPanel::WriteSwitch: case CPanel::SingleAccessSwitch: return 6;
    default: return 4; // ResetSwitch, TestSwitch, PanelCommandSwitch, StopAtAddressSwitch
    }
}

// Both tables are indexed by slot, so entry 0 is a filler that the loader never reads. They differ
// in slots 1, 2 and 6. Slots 2, 4 and 6 share a file here but not in the digit set, so they cannot
// be merged.
const char* const PlainFiles[7] = {nullptr, "SwitchG.zvb", "SwitchY.zvb", "SwitchR.zvb", "SwitchY.zvb", "SwitchW.zvb", "SwitchY.zvb"};
const char* const DigitFiles[7] = {nullptr, "NumberG.zvb", "NumberY.zvb", "SwitchR.zvb", "SwitchY.zvb", "SwitchW.zvb", "ArrowY.zvb"};

// The order in which the switches get their pictures.
const std::array<S, CPanel::SwitchCount>& GlyphOrder()
{
    // Each switch must appear here once: the constructor creates the buttons from this list, and
    // other methods call through all of them without a null check. The numeric casts rely on
    // address switches being 0 to 15 and data switches 16 to 23.
    static const std::array<S, CPanel::SwitchCount> order = {
        S(23), S(22), S(21), S(20), S(19), S(18), S(17), S(16),    // DataSwitch7..DataSwitch0
        S(15), S(14), S(13), S(12), S(11), S(10), S(9), S(8),
        S(7), S(6), S(5), S(4), S(3), S(2), S(1), S(0),      // AddressSwitch15..AddressSwitch0
        CPanel::ResetSwitch, CPanel::TestSwitch, CPanel::StopSwitch, CPanel::StartSwitch,
        CPanel::PanelCommandSwitch, CPanel::InterruptSwitch, CPanel::StopAtAddressSwitch,
        CPanel::CaptureSwitch, CPanel::IoSwitch, CPanel::WriteSwitch, CPanel::SingleAccessSwitch,
        CPanel::AccessSwitch};
    return order;
}

}  // namespace


TPKUForm::TPKUForm(CMachine& machine, TUiState& state, THostKeyboard* keys, QWidget* parent)
    : TMachineForm(keys, parent, Qt::Window | Qt::FramelessWindowHint), M(machine), UiState(state)
{
    // The resources must be registered before the face is created, since its constructor loads its
    // pictures from them.
    InitPanelResources();
    setWindowTitle(QStringLiteral("Зорван - Пульт контроля и управления (ПКУ)"));
    setFont(PlainFont(9));
    setFocusPolicy(Qt::StrongFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);

    Face = new TPKUFace(M.Panel, this);
    connect(Face, &TPKUFace::DragStarted, this, &TPKUForm::DragStart);
    connect(Face, &TPKUFace::Dragged, this, &TPKUForm::DragMove);
    connect(Face, &TPKUFace::DragEnded, this, &TPKUForm::DragEnd);
    // The buttons are children of the face, which places them in its coordinates and deletes them
    // with it.
    for (S s : GlyphOrder()) Switches[s] = new TSwitchButton(M, s, Face);

    // The strip under the face with the message line.
    MessagePanel = new QFrame(this);
    MessagePanel->setGeometry(0, HeightWithoutMessage, ClientWidth, HeightWithMessage - HeightWithoutMessage);
    MessagePanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    MessagePanel->setLineWidth(1);
    QPalette strip = MessagePanel->palette();
    strip.setColor(QPalette::Window, QColor(192, 192, 192));
    MessagePanel->setPalette(strip);
    MessagePanel->setAutoFillBackground(true);
    Message = new TStillLabel(MessagePanel);
    Message->setGeometry(2, 2, 366, 17);
    Message->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Message->setLineWidth(1);
    Message->setAlignment(Qt::AlignCenter);
    Message->setFont(MessageFont());
    Message->setAutoFillBackground(true);
    CursorTick(false);

    FaceMenu = new QMenu(this);
    InitialStateAction = FaceMenu->addAction(MenuIcon("restart"), QStringLiteral("Исходное состояние ПКУ"));
    HidePanelAction = FaceMenu->addAction(MenuIcon("panel"), QStringLiteral("Скрыть ПКУ"));
    FaceMenu->addSeparator();
    DigitSwitchesAction = FaceMenu->addAction(QStringLiteral("Циферные переключатели"));
    DigitSwitchesAction->setCheckable(true);
    for (QAction* a : {InitialStateAction, HidePanelAction}) a->setIconVisibleInMenu(true);
    connect(InitialStateAction, &QAction::triggered, this, &TPKUForm::InitialStateClick);
    connect(HidePanelAction, &QAction::triggered, this, &TPKUForm::HidePanelClick);
    connect(DigitSwitchesAction, &QAction::triggered, this, &TPKUForm::DigitSwitchesClick);
    MessageMenu = new QMenu(this);
    HideMessageAction = MessageMenu->addAction(MenuIcon("terminal"), QStringLiteral("Скрыть строку состояния"));
    HideMessageAction->setIconVisibleInMenu(true);
    connect(HideMessageAction, &QAction::triggered, this, &TPKUForm::HideMessageClick);
    // Without this policy a right click on the strip would travel up to the form and open the
    // face's menu. The position arrives in the coordinates of the clicked widget, so that same
    // widget converts it.
    for (QWidget* w : std::initializer_list<QWidget*>{MessagePanel, Message}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& at) { MessageMenu->popup(w->mapToGlobal(at)); });
    }

    RepeatTimer = new QTimer(this);
    RepeatTimer->setInterval(20);
    connect(RepeatTimer, &QTimer::timeout, this, &TPKUForm::RepeatAccess);
    FollowRepeatTimer();
    MessageChanged();
    // The strip lies below this height and is cut off until ShowMessageLine makes the window
    // taller.
    setFixedSize(ClientWidth, HeightWithoutMessage);
    PlainSwitches = true;
    // The flag is set by hand because LoadGlyphs returns at once when nothing is stale. The plain
    // set matches the menu action, which starts without a tick.
    GlyphsStale = true;
    LoadGlyphs();
}

TPKUForm::~TPKUForm()
{
    // Once the base destructors run, this class's hideEvent can no longer be reached, so the flag
    // is cleared here. The machine must therefore outlive the form.
    M.Panel.Visible = false;
}

void TPKUForm::UpdateLamps()
{
    // The model has to be updated first, because the face compares its lamps with what it last
    // asked for.
    M.Panel.UpdateLamps();
    Face->LampsChanged();
    SyncSwitches();
}

void TPKUForm::SyncSwitches()
{
    for (TSwitchButton* b : Switches) b->Sync();
}

void TPKUForm::ShowMessageLine()
{
    const bool shown = UiState.StatusLines();
    setFixedSize(ClientWidth, shown ? HeightWithMessage : HeightWithoutMessage);
}

void TPKUForm::LoadGlyphs(int pictureSet)
{
    // A negative number follows the menu's tick, 0 means the plain set and a positive number the
    // digit set. Passing 1 while the plain set is shown ticks the action, marks the pictures stale
    // and reloads them; passing it again loads nothing.
    const bool plain = pictureSet < 0 ? !DigitSwitchesAction->isChecked() : pictureSet == 0;
    // setChecked does not emit triggered, so this does not run DigitSwitchesClick and ask for
    // another apply.
    if (pictureSet >= 0) DigitSwitchesAction->setChecked(!plain);
    if (PlainSwitches != plain) {
        GlyphsStale = true;
        PlainSwitches = plain;
    }
    LoadGlyphs();
}

void TPKUForm::LoadGlyphs()
{
    if (!GlyphsStale) return;
    // Cleared before loading, so a missing or unreadable file is not tried again until the set
    // changes.
    GlyphsStale = false;
    const char* const* files = PlainSwitches ? PlainFiles : DigitFiles;
    for (int slot = 1; slot <= 6; ++slot) {
        const std::string path = FindDataFile(UiState.DataFolder, files[slot]);
        if (path.empty()) continue;          // the slot keeps the picture it had
        QImage image;
        // The format is named outright since the file extension does not tell it. An image under 4
        // pixels wide is refused in the same way as an unreadable one.
        if (image.load(QString::fromStdString(path), "BMP") && image.width() >= 4) Glyphs[slot] = QPixmap::fromImage(image);
        else qWarning("Switch picture %s cannot be read; the switches keep their picture", path.c_str());
    }
    // All buttons are served after the loop, so a slot whose file failed passes on its earlier
    // picture.
    for (S s : GlyphOrder()) Switches[s]->SetGlyph(Glyphs[SlotOf(s)]);
}

void TPKUForm::InitialStateClick()
{
    M.Input(TInput::Of(TInputKind::PanelInitialState));
    // The input can move switches in the model, so the buttons are matched to it at once instead
    // of at the next UpdateLamps.
    SyncSwitches();
}

void TPKUForm::HidePanelClick() { close(); }

void TPKUForm::DigitSwitchesClick()
{
    // The action has already reversed its tick.
    UiState.AskApply();
}

void TPKUForm::HideMessageClick()
{
    UiState.SetStatusLines(false);
    UiState.AskApply();
}

void TPKUForm::RepeatAccess() { M.Input(TInput::Of(TInputKind::PanelRepeat)); }

// The model decides whether repeats run; this only copies its flag to the 20 ms timer. Calling it
// while the timer runs starts the interval over.
void TPKUForm::FollowRepeatTimer()
{
    if (M.Panel.RepeatTimerRunning) RepeatTimer->start();
    else RepeatTimer->stop();
}

void TPKUForm::MessageChanged()
{
    Message->setText(QString::fromStdString(M.Message.Text()));
}

void TPKUForm::CursorTick(bool shown)
{
    // The bright colour needs both a true `shown` and a visible window, so a hidden panel keeps
    // the dim text.
    const QColor text = shown && isVisible() ? QColor(Qt::white) : MessageDim;
    QPalette pal = Message->palette();
    // Leaving early when both colours already match avoids a needless palette change and repaint.
    if (pal.color(QPalette::WindowText) == text && pal.color(QPalette::Window) == MessageBack) return;
    pal.setColor(QPalette::Window, MessageBack);
    pal.setColor(QPalette::WindowText, text);
    Message->setPalette(pal);
}

void TPKUForm::DragStart(const QPoint& cursor)
{
    Drag.Start(cursor, pos());
}

void TPKUForm::DragMove(const QPoint& cursor)
{
    if (!Drag.Follow(cursor)) return;
    QWidget* term = SnapTarget;
    if (term && term->isVisible()) {
        const QRect t = term->frameGeometry();
        // QRect::right() is one less than left + width, so the edge is computed directly. For a
        // window at 100 and 640 wide it is 740, the first column beside it, where right() would
        // give 739 and overlap by a pixel.
        const QPoint rightEdge(t.left() + t.width(), t.top());
        if (Drag.Near(rightEdge)) {
            move(rightEdge);
            // The binding is set only while snapped; any later move that is not near the edge, or
            // finds the target hidden, clears it below.
            UiState.SetBindPanel(true);
            return;
        }
    }
    UiState.SetBindPanel(false);
    move(Drag.TopLeft);
}


void TPKUForm::showEvent(QShowEvent*)
{
    M.Panel.Visible = true;
    // The model may have changed while the window was hidden, so the buttons are matched to it on
    // showing.
    SyncSwitches();
}

void TPKUForm::hideEvent(QHideEvent* event)
{
    TMachineForm::hideEvent(event);
    M.Panel.Visible = false;
    // The mouse release may never reach a hidden window, so the drag and any held switches are
    // ended here.
    Drag.Stop();
    for (TSwitchButton* b : Switches) b->LetGo();
}



void TPKUForm::contextMenuEvent(QContextMenuEvent* event)
{
    FaceMenu->popup(event->globalPos());
}

void TPKUForm::mousePressEvent(QMouseEvent* event)
{
    // Presses on the strip's frame arrive here, as the frame does not handle them, and drag the
    // window just as the face does. The message label accepts its own, so it does not.
    if (event->button() == Qt::LeftButton) DragStart(event->globalPosition().toPoint());
}

void TPKUForm::mouseMoveEvent(QMouseEvent* event)
{
    DragMove(event->globalPosition().toPoint());
}

void TPKUForm::mouseReleaseEvent(QMouseEvent*)
{
    // The button is not checked, so releasing any of them ends the drag.
    DragEnd();
}
