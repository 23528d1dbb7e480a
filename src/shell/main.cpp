#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "core/data_folder.h"
#include "shell/app.h"
#include "shell/main_form.h"
#include "shell/splash_form.h"

namespace {

bool Set(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v;
}

// The application's standard message box for an error that escaped a handler.
class TApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            QMessageBox::critical(nullptr, applicationName(), QString::fromUtf8(e.what()));
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "zorvan: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                             "the emulator needs a graphical session\n");
        return 0;
    }
    // Binding and snapping frameless windows needs positions that Wayland keeps from programs.
    if (Set("WAYLAND_DISPLAY") && Set("DISPLAY") && !Set("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "xcb", 1);

    try {
        TApplication app(argc, argv);
        TForms forms;
        forms.SplashForm = new TSplashForm;
        forms.SplashForm->show();
        forms.SplashForm->repaint();
        QApplication::processEvents();

        QApplication::setApplicationName(QStringLiteral("ZORVAN Emulator v3.02"));
        QApplication::setDesktopFileName(QStringLiteral("zorvan"));
        QApplication::setQuitOnLastWindowClosed(false);

        forms.DataFolder = ChooseDataFolder(QCoreApplication::applicationDirPath().toStdString());
        const std::string rom = FindDataFile(forms.DataFolder, "ZORVAN.rom");
        if (rom.empty()) {
            QMessageBox box(QMessageBox::Critical, QStringLiteral("Ошибка инициализации"),
                            QStringLiteral("Не найден файл дампа ПЗУ - ZORVAN.rom\nЗапуск эмулятора невозможен."),
                            QMessageBox::Ok);
            box.exec();
            delete forms.SplashForm;
            return 0;
        }

        auto machine = std::make_unique<CMachine>(rom);
        CreateForms(*machine, forms);
        forms.MainForm->show();
        app.exec();
        DestroyForms(forms);
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("ZORVAN Emulator v3.02"), QString::fromUtf8(e.what()));
    }
    return 0;
}
