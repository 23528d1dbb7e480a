/*
 * Builds a modeless picture window that the user can drag by the picture itself. The label's mouse
 * events come through the event filter, which keeps the drag state between press, move and
 * release. The button and Escape both just hide the window.
 */
#include "ui/about_form.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "ui/pictures.h"

TAboutForm::TAboutForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::CustomizeWindowHint)
{
    setWindowTitle(QStringLiteral("О программе \"Эмулятор Зорван\" "));
    setModal(false);
    setFixedSize(405, 307);
    Picture = new QLabel(this);
    Picture->setGeometry(0, 0, 405, 307);
    Picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture->setPixmap(AboutPicture());
    Picture->installEventFilter(this);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(347, 278, 54, 25);
    OKButton->setCursor(Qt::PointingHandCursor);
    connect(OKButton, &QPushButton::clicked, this, &QWidget::hide);
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Picture) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            Dragging = true;
            // Global coordinates are needed because the window moves under the cursor, which would
            // shift local ones.
            DragCursor = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            return true;
        case QEvent::MouseMove:
            if (Dragging) {
                const QPoint c = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
                move(x() + (c.x() - DragCursor.x()), y() + (c.y() - DragCursor.y()));
                // Each move is measured from the previous one: a cursor going from 100,100 to
                // 110,95 shifts the window by 10,-5, and the next step starts at 110,95.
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
