/*
 * Places the windows by their frame rectangles as these stand at the moment of the call. Bound
 * windows form a chain, each placed from one already moved, so order matters; nothing is bound
 * until the main window is given. A tick in the shared state shows or hides its window, then
 * re-places the chain and fits the main width where asked. Windows that come up beside others get
 * their places from a separate search over rectangles, which moves no widget itself.
 */
#include "ui/window_arrangement.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <algorithm>
#include <cstdint>

#include "ui/ui_state.h"

namespace {
// A pointer not set yet counts as not visible, so the placing code below needs no null checks of
// its own.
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
    // setFixedSize takes the size without the frame, so the borders are taken off first: with 16
    // pixels of frame, an outer 800 gives 784.
    const int frame = Main->frameGeometry().width() - Main->geometry().width();
    const int client = std::max(1, width - frame);
    Main->setFixedSize(client, Main->menuBar()->sizeHint().height());
}

void TWindowArrangement::BindWindows()
{
    if (!Main) return;
    const QRect main = Main->frameGeometry();
    // The terminal moves first, because the panel and keyboard read its new position, and the
    // state window reads the keyboard's. A terminal that is not bound stays put but still serves
    // as their anchor.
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
    if (UiState.Shown(TUiState::TWindow::Dump)) ShowWindow(Dump);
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
        // Sized before it is measured, or it would be centred by its old size.
        window->adjustSize();
        const QSize size = window->frameGeometry().size();
        window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    ShowWindow(window);
}

void TWindowArrangement::Follow(QWidget* window, TUiState::TWindow w, bool binds, bool fitsWidth)
{
    connect(&UiState, &TUiState::ShownChanged, window,
            [this, window, w, binds, fitsWidth](TUiState::TWindow changed, bool shown) {
        if (changed != w) return;
        if (shown) ShowWindow(window);
        else window->hide();
        // After show or hide, because BindWindows and FitMainWidth go by what is visible.
        if (binds) BindWindows();
        if (fitsWidth) FitMainWidth();
    });
}

QRect TWindowArrangement::LeastCovering(const QRect& screen, QSize wanted, QSize minimum, const std::vector<QRect>& others)
{
    wanted = wanted.boundedTo(screen.size());
    minimum = minimum.boundedTo(wanted);
    // The sizes: as wanted, as small as allowed, and the gaps between the others and the screen's edges.
    std::vector<int> widths{wanted.width(), minimum.width()}, heights{wanted.height(), minimum.height()};
    std::vector<int> xs{screen.left()}, ys{screen.top()};
    for (const QRect& o : others) {
        // QRect::right() is the last pixel inside, so these differences are exact gap widths: on a
        // screen of 0..1023 with a window over 0..599, 1023 - 599 leaves 424.
        widths.push_back(screen.right() - o.right());
        widths.push_back(o.left() - screen.left());
        heights.push_back(screen.bottom() - o.bottom());
        heights.push_back(o.top() - screen.top());
        xs.push_back(o.right() + 1);
        xs.push_back(o.left());
        ys.push_back(o.bottom() + 1);
        ys.push_back(o.top());
    }
    const auto sizes = [](std::vector<int>& v, int low, int high) {
        // Gaps outside the allowed range, negative ones too, become the nearest allowed size; low
        // is at most high because the minimum was bounded by the wanted size.
        for (int& n : v) n = std::clamp(n, low, high);
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    sizes(widths, minimum.width(), wanted.width());
    sizes(heights, minimum.height(), wanted.height());

    QRect best;
    int64_t bestCovered = 0, bestArea = 0, bestCorner = 0;
    for (const int w : widths)
        for (const int h : heights) {
            // Each edge of a window placed against each line: its left or top
            // on it, or its right or bottom just before it; then kept on the screen.
            std::vector<int> left, top;
            for (const int x : xs) { left.push_back(x); left.push_back(x - w); }
            for (const int y : ys) { top.push_back(y); top.push_back(y - h); }
            left.push_back(screen.right() + 1 - w);
            top.push_back(screen.bottom() + 1 - h);
            for (const int x0 : left)
                for (const int y0 : top) {
                    // w is at most the screen's width, so the upper bound is not below the lower
                    // one, as std::clamp requires.
                    const QRect r(std::clamp(x0, screen.left(), screen.right() + 1 - w),
                                  std::clamp(y0, screen.top(), screen.bottom() + 1 - h), w, h);
                    int64_t covered = 0;
                    for (const QRect& o : others) {
                        const QRect c = r.intersected(o);
                        if (!c.isEmpty()) covered += int64_t(c.width()) * c.height();
                    }
                    const int64_t area = int64_t(w) * h, corner = int64_t(r.left()) + r.top();
                    // best starts null, so the first candidate is taken whatever it covers; on a
                    // full tie the earlier one stays.
                    const bool better = best.isNull() || covered < bestCovered ||
                                        (covered == bestCovered && (area > bestArea || (area == bestArea && corner > bestCorner)));
                    if (better) {
                        best = r;
                        bestCovered = covered;
                        bestArea = area;
                        bestCorner = corner;
                    }
                }
        }
    return best;
}

std::vector<QRect> TWindowArrangement::PlaceInTurn(const QRect& screen, const std::vector<TWindowSize>& windows,
                                                   std::vector<QRect> taken)
{
    std::vector<QRect> places;
    for (size_t i = 0; i < windows.size(); ++i) {
        // The least widths of the windows still to come are held back. On a screen 1000 wide, a
        // first window wanting 900 with one of least width 400 after it gets at most 600; its own
        // minimum wins if even that does not fit.
        int after = 0;
        for (size_t j = i + 1; j < windows.size(); ++j) after += windows[j].Minimum.width();
        QSize wanted = windows[i].Wanted;
        wanted.setWidth(std::max(windows[i].Minimum.width(), std::min(wanted.width(), screen.width() - after)));
        places.push_back(LeastCovering(screen, wanted, windows[i].Minimum, taken));
        // Later windows must avoid this place as well; taken is a copy, so the caller's list stays
        // as it was.
        taken.push_back(places.back());
    }
    return places;
}
