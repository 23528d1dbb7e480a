#include "ui/about_form.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "ui/pictures.h"

TAboutForm::TAboutForm(CMachine&, TForms&, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::CustomizeWindowHint)
{
    setWindowTitle(QStringLiteral("О программе \"Эмулятор Зорван\" "));
    setModal(false);
    setFixedSize(405, 307);
    Image1 = new QLabel(this);
    Image1->setGeometry(0, 0, 405, 307);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(AboutPicture());
    Image1->installEventFilter(this);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry(347, 278, 54, 25);
    Button1->setCursor(Qt::PointingHandCursor);
    connect(Button1, &QPushButton::clicked, this, &QWidget::hide);
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image1) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            Dragging = true;
            DragCursor = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            return true;
        case QEvent::MouseMove:
            if (Dragging) {
                const QPoint c = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
                move(x() + (c.x() - DragCursor.x()), y() + (c.y() - DragCursor.y()));
                DragCursor = c;
            }
            return true;
        case QEvent::MouseButtonRelease:
            Dragging = false;
            return true;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QDialog::keyPressEvent(event);
}
