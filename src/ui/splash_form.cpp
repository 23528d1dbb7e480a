/*
 * Builds the fixed-size frameless splash window from a sunken panel, the about picture and a
 * badge, and centres it on the primary screen.
 */
#include "ui/splash_form.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>

#include "ui/pictures.h"

TSplashForm::TSplashForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setFixedSize(415, 314);
    auto* panel1 = new QFrame(this);
    panel1->setGeometry(0, 0, 415, 314);
    panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel1->setLineWidth(2);
    auto* image1 = new QLabel(panel1);
    image1->setGeometry(4, 4, 407, 306);   // the about picture, cropped to 306 rows
    image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image1->setPixmap(AboutPicture().copy(0, 0, 407, 306));
    // Created after image1, so it is stacked above it and covers the picture's lower left corner.
    auto* image2 = new QLabel(panel1);
    image2->setGeometry(9, 285, 28, 19);
    image2->setPixmap(SplashBadge());
    // Without a primary screen the window is simply not moved.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
}
