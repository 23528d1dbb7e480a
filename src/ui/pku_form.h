#pragma once
#include <QAbstractButton>
#include <QFrame>
#include <QPixmap>
#include <QPoint>
#include <QWidget>
#include <array>

#include "core/machine.h"
#include "ui/ui_state.h"
#include "ui/machine_form.h"
#include "ui/window_drag.h"

class QAction;
class QLabel;
class QMenu;
class QTimer;
class TPKUForm;

// One switch of the panel: a flat picture button whose position is the
// model's. The picture holds four frames side by side: up, disabled,
// pressed, down.
class TSwitchButton : public QAbstractButton {
    Q_OBJECT
public:
    TSwitchButton(CPanel& panel, CPanel::TSwitch id, QWidget* parent);

    const CPanel::TSwitch Id;
    void SetGlyph(const QPixmap& glyph);
    const QPixmap& Glyph() const { return Picture; }
    // The frame shown now: 0 up, 2 pressed, 3 down.
    int Frame() const;
    // Repaints when the model's position differs from the one last drawn.
    void Sync();
    // A momentary button held when the mouse is lost is let go.
    void LetGo();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent*) override {}

private:
    CPanel& Panel;
    QPixmap Picture;
    bool Held = false;          // the left button went down over it
    int ShownFrame = -1;
};

// The black face with the lamps, labels and pictures; it paints the lamps
// from the model's lamp states.
class TPKUFace : public QFrame {
    Q_OBJECT
public:
    TPKUFace(TPKUForm& form, CPanel& panel, QWidget* parent);

    static QRect LampRect(CPanel::TLamp lamp);
    // Asks for a repaint of the lamps whose state differs from what was drawn.
    void LampsChanged();
    // What each lamp looked like when last drawn.
    std::array<int8_t, CPanel::LampCount> Drawn;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TPKUForm& Form;
    CPanel& Panel;
    std::array<int8_t, CPanel::LampCount> Requested;
    QPixmap Nameplate, Bracket;
};

// The control and management panel window (ПКУ).
class TPKUForm : public TMachineForm {
    Q_OBJECT
public:
    TPKUForm(CMachine& machine, TUiState& state, THostKeyboard* keys, QWidget* parent = nullptr);
    ~TPKUForm() override;

    static constexpr int ClientWidth = 371;
    static constexpr int HeightWithoutMessage = 394;
    static constexpr int HeightWithMessage = 416;
    static const QColor LitColor, DarkColor;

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
    void RepeatTimerTimer();
    void MessageChanged();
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
