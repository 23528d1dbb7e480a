#pragma once
#include <QObject>
#include <QRect>
#include <vector>

#include "ui/ui_state.h"

class QMainWindow;
class QWidget;
class TUiState;

// Where the windows stand: the terminal under the main window, the panel at
// the terminal's right, the keyboard under the terminal and the processor
// state window beside the keyboard, each while its binding is ticked; and
// the main window's width, which follows the terminal and panel.
class TWindowArrangement : public QObject {
    Q_OBJECT
public:
    explicit TWindowArrangement(TUiState& state, QObject* parent = nullptr);

    // The main window: placed at the top left, as wide as the screen allows.
    void SetMain(QMainWindow* main);
    QMainWindow* Main = nullptr;
    QWidget* Terminal = nullptr;
    QWidget* Panel = nullptr;
    QWidget* Keyboard = nullptr;
    QWidget* State = nullptr;
    QWidget* Dump = nullptr;

    // The screen was at least 1024 pixels wide when the main window was placed.
    bool WideScreen = true;

    void BindWindows();
    void FitMainWidth();
    void SetOuterWidth(int width);
    // "Разместить окна компактно": the main window at the top left, every binding ticked.
    void ArrangeCompactly();

    // Shows a window and brings it to the front.
    static void ShowWindow(QWidget* window);
    // Shows a dialog in the middle of its screen.
    static void ShowCentred(QWidget* window);
    // A place on the screen for a window of the size wanted, or as small as
    // its minimum, that covers as little of the given windows' places as can
    // be: the least area covered, then the largest window, then the place
    // nearest the bottom right. Tried at the screen's edges and along every
    // edge of the others.
    static QRect LeastCovering(const QRect& screen, QSize wanted, QSize minimum, const std::vector<QRect>& others);
    // Places for windows that come up beside the others (frame sizes: each
    // as wanted, and its least), one after another by LeastCovering, each
    // kept narrow enough that the ones after it still fit across the screen
    // at their least width, where the screen is wide enough.
    struct TWindowSize {
        QSize Wanted, Minimum;
    };
    static std::vector<QRect> PlaceInTurn(const QRect& screen, const std::vector<TWindowSize>& windows,
                                          std::vector<QRect> taken);
    // A window follows its tick in the menu: shown when ticked, hidden when not.
    // fitsWidth: the main window's width follows the window too.
    void Follow(QWidget* window, TUiState::TWindow w, bool binds, bool fitsWidth);

private:
    TUiState& UiState;
};
