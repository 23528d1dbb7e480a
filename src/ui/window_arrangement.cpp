#include "ui/window_arrangement.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>

#include "ui/ui_state.h"

namespace {
bool Visible(const QWidget* w) { return w && w->isVisible(); }
}  // namespace

TWindowArrangement::TWindowArrangement(TUiState& state, QObject* parent) : QObject(parent), UiState(state) {}

void TWindowArrangement::SetMain(QMainWindow* main)
{
    Main = main;
    const QScreen* screen = QGuiApplication::primaryScreen();
    WideScreen = !screen || screen->geometry().width() >= 1024;
    Main->move(0, 0);
    SetOuterWidth(WideScreen ? 1024 : 800);
}

void TWindowArrangement::SetOuterWidth(int width)
{
    const int frame = Main->frameGeometry().width() - Main->geometry().width();
    const int client = std::max(1, width - frame);
    Main->setFixedSize(client, Main->menuBar()->sizeHint().height());
}

void TWindowArrangement::BindWindows()
{
    if (!Main) return;
    const QRect main = Main->frameGeometry();
    if (UiState.BindTerminal() && Visible(Terminal)) Terminal->move(main.left(), main.top() + main.height());
    if (UiState.BindPanel() && Visible(Panel) && Visible(Terminal))
        Panel->move(Terminal->x() + Terminal->frameGeometry().width(), Terminal->y());
    if (UiState.BindKeyboard() && Visible(Keyboard) && Visible(Terminal))
        Keyboard->move(Terminal->x(), Terminal->y() + Terminal->frameGeometry().height());
    if (UiState.BindState() && Visible(State)) {
        if (Visible(Keyboard)) State->move(Keyboard->x() + Keyboard->frameGeometry().width(), Keyboard->y());
        else if (Visible(Terminal)) State->move(Terminal->x(), Terminal->y() + Terminal->frameGeometry().height());
    }
}

void TWindowArrangement::FitMainWidth()
{
    if (!Main) return;
    const bool pair = UiState.BindTerminal() && UiState.BindPanel() && Visible(Panel) && Visible(Terminal);
    int width = 430;
    if (pair) width = WideScreen ? Terminal->frameGeometry().width() + Panel->frameGeometry().width() : 800;
    else if (Visible(Terminal) && UiState.BindTerminal()) width = Terminal->frameGeometry().width();
    if (Main->frameGeometry().width() != width) SetOuterWidth(width);
}

void TWindowArrangement::ArrangeCompactly()
{
    if (Main) Main->move(0, 0);
    UiState.SetBindTerminal(true);
    UiState.SetBindPanel(true);
    UiState.SetBindKeyboard(true);
    UiState.SetBindState(true);
    BindWindows();
    FitMainWidth();
    if (UiState.DumpShown()) ShowWindow(Dump);
}

void TWindowArrangement::ShowWindow(QWidget* window)
{
    if (!window) return;
    window->show();
    window->raise();
}

void TWindowArrangement::ShowCentred(QWidget* window)
{
    if (!window) return;
    if (const QScreen* s = window->screen()) {
        const QRect area = s->availableGeometry();
        window->adjustSize();
        const QSize size = window->frameGeometry().size();
        window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    ShowWindow(window);
}

void TWindowArrangement::Follow(QWidget* window, void (TUiState::*changed)(bool), bool binds, bool fitsWidth)
{
    connect(&UiState, changed, window, [this, window, binds, fitsWidth](bool shown) {
        if (shown) ShowWindow(window);
        else window->hide();
        if (binds) BindWindows();
        if (fitsWidth) FitMainWidth();
    });
}
