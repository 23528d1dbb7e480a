#pragma once
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <array>

#include "machine/machine.h"

// The address label is the one label that does not drag the window.
class TStillLabel : public QLabel {
public:
    using QLabel::QLabel;
protected:
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
};

// The black face with the lamps, labels and pictures; it paints the lamps
// from the model's lamp states. A drag that starts on it moves the window.
class TPKUFace : public QFrame {
    Q_OBJECT
public:
    TPKUFace(CPanel& panel, QWidget* parent);
    static constexpr int Width = 371;
    static constexpr int Height = 394;
    static const QColor LitColor, DarkColor;

    static QRect LampRect(CPanel::TLamp lamp);
    // Asks for a repaint of the lamps whose state differs from what was drawn.
    void LampsChanged();
    // What each lamp looked like when last drawn.
    std::array<int8_t, CPanel::LampCount> Drawn;

signals:
    void DragStarted(const QPoint& cursor);
    void Dragged(const QPoint& cursor);
    void DragEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend struct TRefreshProbe;   // the window tests read the count below
    // Lamp repaints asked for so far: unchanged lamps add none.
    int LampUpdates = 0;
    CPanel& Panel;
    std::array<int8_t, CPanel::LampCount> Requested;
    QPixmap Nameplate, Bracket;
};
