/*
 * Starts the emulator's Qt application after checking that there is a display to open on. The
 * probes use only environment variables, sockets and the plugin folder, because they must run
 * before the application object exists. Errors are shown in a message box, by notify for event
 * handlers and by main for the rest.
 */
#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <sys/stat.h>

#include "shell/app.h"

namespace {

std::string Env(const char* name)
{
    // An unset variable and an empty one look the same to the callers.
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

bool IsSocket(const std::string& path)
{
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// An X server to talk to: a local display ":N" needs its socket; a remote one is tried.
bool X11Reachable()
{
    const std::string d = Env("DISPLAY");
    if (d.empty()) return false;
    if (d[0] != ':') return true;
    const size_t dot = d.find('.');
    // Cuts off the screen number: for :0.1 the dot is at 2, so one character from position 1 is
    // taken, giving 0 and the socket X0.
    const std::string number = d.substr(1, dot == std::string::npos ? std::string::npos : dot - 1);
    return IsSocket("/tmp/.X11-unix/X" + number);
}

bool WaylandReachable()
{
    const std::string w = Env("WAYLAND_DISPLAY");
    if (w.empty()) return false;
    // An absolute name is the socket's own path; other names are relative to the runtime
    // directory.
    if (w[0] == '/') return IsSocket(w);
    return IsSocket(Env("XDG_RUNTIME_DIR") + "/" + w);
}

bool WaylandPluginPresent()
{
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty();
}

// The application's standard message box for an error that escaped a handler.
class TApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        // Qt does not support exceptions passing through its event loop, so they are caught here
        // and the loop goes on.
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
    const bool platformChosen = !Env("QT_QPA_PLATFORM").empty();
    const bool x11 = X11Reachable();
    if (!platformChosen && !x11 && !WaylandReachable()) {
        std::fprintf(stderr, "zorvan: no display to open windows on (DISPLAY and WAYLAND_DISPLAY name none)\n");
        return 0;
    }
    if (!platformChosen && !x11 && !WaylandPluginPresent()) {
        std::fprintf(stderr, "zorvan: only a Wayland display is open and Qt's Wayland support "
                             "(package qt6-wayland) is not installed\n");
        return 0;
    }
    // Binding and snapping frameless windows needs positions that Wayland keeps from programs.
    if (!platformChosen && x11 && !Env("WAYLAND_DISPLAY").empty()) setenv("QT_QPA_PLATFORM", "xcb", 1);

    // Built outside the try block, so it is still alive when the handler below opens its message
    // box.
    TApplication app(argc, argv);
    try {
        return RunEmulator(QCoreApplication::applicationDirPath().toStdString());
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("ZORVAN Emulator v3.02"), QString::fromUtf8(e.what()));
    }
    return 0;
}
