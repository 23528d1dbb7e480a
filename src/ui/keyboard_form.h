#pragma once
#include <QColor>
#include <QPoint>
#include <QWidget>
#include <array>

#include "machine/machine.h"
#include "ui/ui_state.h"
#include "ui/machine_form.h"
#include "ui/window_drag.h"

class QAction;
class QMenu;
class QTimer;
class TKeyButton;

// A round indicator lamp of the keyboard's lamp strip.
class TKeyboardLamp : public QWidget {
public:
    explicit TKeyboardLamp(QWidget* parent);
    QColor Color() const { return Fill; }
    void SetColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor Fill = Qt::black;
};

// The on-screen keyboard of the terminal: 87 keys, seven lamps, the name
// plate. A click composes codes for the key ring; the window is dragged by
// its face and snaps under the terminal window.
class TKeyboardForm : public TMachineForm {
    Q_OBJECT
public:
    TKeyboardForm(CMachine& machine, TUiState& state, THostKeyboard* keys, QWidget* parent = nullptr);
    ~TKeyboardForm() override;

    static constexpr int ClientWidth = 652;
    static constexpr int ClientHeight = 225;
    static constexpr int SnapDistance = TWindowDrag::SnapDistance;   // closer than this to the terminal's corner snaps
    static const QColor LampLit;
    static const QColor LampDark;

    QWidget* Face;
    QWidget* LampCaption;
    TKeyboardLamp* LRus;
    TKeyboardLamp* LLat;
    TKeyboardLamp* LAr;
    TKeyboardLamp* LKr;
    TKeyboardLamp* LPd;
    TKeyboardLamp* LFf;
    TKeyboardLamp* LSv;
    QWidget* Nameplate;         // name plate
    QMenu* KeyboardMenu;
    QAction* InitialStateAction;             // "Исходное состояние клавиатуры"
    QAction* HideKeyboardAction;             // "Скрыть клавиатуру"
    QTimer* RepeatTimer;          // 100 ms auto-repeat: the machine's key composer ticks

    TWindowDrag Drag;
    // Dragged near the bottom left corner of this window (the terminal), the keyboard snaps under it.
    QWidget* SnapTarget = nullptr;

    // SpeedButton<n>, 1..87; nullptr for any other n.
    QWidget* SpeedButton(int n) const;
    // Key n is drawn pressed: held with the mouse, latched, or held on the host keyboard.
    bool KeyShownDown(int n) const;

    void UpdateKeyboardLamps();
    // Keys back to their initial look.
    void ResetLook();
    // The repeat timer runs while the key composer's repeat does.
    void FollowRepeatTimer();
    // Repaint the keys whose down state changed.
    void UpdateKeys();

    void SpeedButtonClick(int n);
    void RepeatKey();
    void InitialStateClick();
    void HideKeyboardClick();

    void FormMouseDown(QMouseEvent* event);
    void FormMouseMove(QMouseEvent* event);
    void FormMouseUp(QMouseEvent* event);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CMachine& M;
    TUiState& UiState;
    std::array<TKeyButton*, KeyTable::Count + 1> Keys{};
    std::array<bool, KeyTable::Count + 1> ModelDown{};   // as last drawn

    void BuildLampStrip();
    void BuildKeys();
    void BuildPopupMenu();
    void SetBindingTicks(bool snapped);
};
