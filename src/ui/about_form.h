#pragma once
#include <QDialog>
#include <QPoint>


class QLabel;
class QPushButton;

// "О программе": the program's picture with a credit block; dragged by the picture.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);

    QLabel* Picture;
    QPushButton* OKButton;
    bool Dragging = false;
    QPoint DragCursor;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
