#pragma once
#include <QPixmap>

// The pictures of the about and splash windows, drawn here: the program's
// name over a drawing of the processor, and a credit block.
QPixmap AboutPicture();            // 407×317
QPixmap SplashBadge();             // 28×19, the splash window's corner
QPixmap HelpPicture();             // 110×132, the help window's contents panel
