#pragma once
#include <QDialog>
#include <QPoint>

#include "core/machine.h"
#include "ui/forms.h"

class QLabel;
class QPushButton;

// "О программе": the program's picture with a credit block; dragged by the picture.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    TAboutForm(CMachine& machine, TForms& forms, QWidget* parent = nullptr);

    QLabel* Image1;
    QPushButton* Button1;
    bool Dragging = false;
    QPoint DragCursor;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
