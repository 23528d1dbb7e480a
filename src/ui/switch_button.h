#pragma once
#include <QAbstractButton>
#include <QPixmap>

#include "machine/machine.h"

// One switch of the panel: a flat picture button whose position is the
// model's. The picture holds four frames side by side: up, disabled,
// pressed, down.
class TSwitchButton : public QAbstractButton {
    Q_OBJECT
public:
    TSwitchButton(CMachine& machine, CPanel::TSwitch id, QWidget* parent);
    // The switch's code on the face's grid ("SBB6"), its button's object name.
    static QString GridCode(CPanel::TSwitch s);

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
    void Send(TInputKind kind) { M.Input(TInput::Of(kind, Id)); }

private:
    CMachine& M;
    const CPanel& Panel;
    QPixmap Picture;
    bool Held = false;          // the left button went down over it
    int ShownFrame = -1;
};
