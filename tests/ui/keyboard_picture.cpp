// Writes a picture of the on-screen keyboard window, for looking at:
//   keyboard_picture out.png [xZOOM] [key ...]
// x3 enlarges the picture three times, pixel by pixel. Each further argument
// is the number of a key clicked before the picture (34 latches "УС", 52 a "СПС").
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "machine/machine.h"
#include "ui/app.h"
#include "ui/dump_files.h"
#include "ui/host_keyboard.h"
#include "ui/run_loop.h"
#include "ui/ui_state.h"
#include "ui/window_arrangement.h"
#include "ui/fonts.h"
#include "ui/main_form.h"
#include "ui/keyboard_form.h"

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    for (const QString& e : LoadFaces(QStringLiteral(ZORVAN_BINARY_DIR "/bin"))) std::fprintf(stderr, "%s\n", qPrintable(e));
    if (argc < 2) {
        std::fprintf(stderr, "usage: keyboard_picture out.png [xZOOM] [key ...]\n");
        return 2;
    }
    CMachine machine;
    auto forms = std::make_unique<TApp>(machine, std::string());
    forms->RunLoop->CPUTimer->stop();
    forms->RunLoop->IdleTimer->stop();
    int zoom = 1;
    for (int i = 2; i < argc; ++i) {
        if (argv[i][0] == 'x') {
            zoom = std::atoi(argv[i] + 1);
            if (zoom < 1 || zoom > 8) {
                std::fprintf(stderr, "keyboard_picture: zoom %s is not x1 to x8\n", argv[i]);
                forms.reset();
                return 2;
            }
            continue;
        }
        const int n = std::atoi(argv[i]);
        if (!forms->KeyboardForm->SpeedButton(n)) {
            std::fprintf(stderr, "keyboard_picture: no key %s (keys are 1 to 87)\n", argv[i]);
            forms.reset();
            return 2;
        }
        forms->KeyboardForm->SpeedButtonClick(n);
    }
    QImage picture = forms->KeyboardForm->grab().toImage();
    if (zoom > 1) picture = picture.scaled(picture.size() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const bool saved = picture.save(QString::fromLocal8Bit(argv[1]));
    forms.reset();
    if (!saved) {
        std::fprintf(stderr, "keyboard_picture: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
