#pragma once
#include <QAbstractButton>
#include <QFrame>
#include <QPixmap>
#include <QPoint>
#include <QWidget>
#include <array>

#include "machine/machine.h"
#include "ui/ui_state.h"
#include "ui/machine_form.h"
#include "ui/pku_face.h"
#include "ui/switch_button.h"
#include "ui/window_drag.h"

class QAction;
class QLabel;
class QMenu;
class QTimer;

// The control and management panel window (ПКУ).
class TPKUForm : public TMachineForm {
    Q_OBJECT
public:
    TPKUForm(CMachine& machine, TUiState& state, THostKeyboard* keys, QWidget* parent = nullptr);
    ~TPKUForm() override;

    static constexpr int ClientWidth = TPKUFace::Width;
    static constexpr int HeightWithoutMessage = TPKUFace::Height;
    static constexpr int HeightWithMessage = 416;

    // The model's UpdateLamps, then repaint the lamps that changed; the
    // switch pictures follow the model's positions as well.
    void UpdateLamps();
    // Message line shown while the main menu's "Режим работы" is ticked.
    void ShowMessageLine();
    // -1: the set that the popup item "Циферные переключатели" asks for (the
    // settings' apply step); 0: plain pictures; 1: digit pictures.
    void LoadGlyphs(int pictureSet);
    // Loads the six slots for the current set when they are stale.
    void LoadGlyphs();

    TPKUFace* Face;
    std::array<TSwitchButton*, CPanel::SwitchCount> Switches{};
    TSwitchButton* Switch(CPanel::TSwitch s) const { return Switches[s]; }
    QLabel* Message;
    QFrame* MessagePanel;
    std::array<QPixmap, 7> Glyphs;   // slots 1 to 6
    bool PlainSwitches = true;
    bool GlyphsStale = true;

    QMenu* FaceMenu;
    QAction* InitialStateAction;    // "Исходное состояние ПКУ"
    QAction* HidePanelAction;    // "Скрыть ПКУ"
    QAction* DigitSwitchesAction;    // "Циферные переключатели"
    QMenu* MessageMenu;
    QAction* HideMessageAction;    // "Скрыть строку состояния"
    QTimer* RepeatTimer;

    void InitialStateClick();
    void HidePanelClick();
    void DigitSwitchesClick();
    void HideMessageClick();
    void RepeatAccess();
    void MessageChanged();
    // The repeat timer runs as the panel's model says.
    void FollowRepeatTimer();
    // The message line's colour at each blink of the terminal's cursor.
    void CursorTick(bool shown);

    // Dragging by the face; snaps to the right edge of this window (the terminal).
    QWidget* SnapTarget = nullptr;
    void DragStart(const QPoint& cursor);
    void DragMove(const QPoint& cursor);
    void DragEnd() { Drag.Stop(); }
    TWindowDrag Drag;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CMachine& M;
    TUiState& UiState;
    void SyncSwitches();
};
