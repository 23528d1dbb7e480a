#pragma once
#include <QWidget>

// The splash window, on screen while the program starts.
class TSplashForm : public QWidget {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget* parent = nullptr);
};
