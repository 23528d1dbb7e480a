/*
 * Finds out whether a display can be reached before Qt starts, then creates the application and
 * runs the emulator. A platform named in QT_QPA_PLATFORM skips the checks; otherwise a reachable X
 * server is preferred, and Wayland serves only without one and with its plugin installed. Failures
 * before Qt starts go to stderr, since no message box can be shown yet; later exceptions end in a
 * message box.
 */
#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <exception>
#include <string>
#include <sys/stat.h>

#include "ui/app.h"
#include "ui/termination.h"

namespace {

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

bool IsSocket(const std::string& path)
{
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// An X server that takes a connection (the toolkit would abort on one that does not).
bool X11Reachable()
{
    const std::string d = Env("DISPLAY");
    if (d.empty()) return false;
    // Loaded at run time, so a system without the library still gets the socket test below.
    if (void* xcb = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL)) {
        using TConnect = void* (*)(const char*, int*);
        using THasError = int (*)(void*);
        using TDisconnect = void (*)(void*);
        auto connect = reinterpret_cast<TConnect>(dlsym(xcb, "xcb_connect"));
        auto hasError = reinterpret_cast<THasError>(dlsym(xcb, "xcb_connection_has_error"));
        auto disconnect = reinterpret_cast<TDisconnect>(dlsym(xcb, "xcb_disconnect"));
        if (connect && hasError && disconnect) {
            void* c = connect(d.c_str(), nullptr);
            // xcb_connect returns an object even when the connection failed, so the error has to
            // be asked for, and the object is released in both cases.
            const bool ok = c && hasError(c) == 0;
            if (c) disconnect(c);
            return ok;
        }
    }
    // Without the library: a local display ":N" needs its socket.
    if (d[0] != ':') return true;
    // The screen number is cut off: ":0.1" has its dot at 2, so one character is taken and the
    // socket is X0; ":10" has no dot and gives X10. A display with a host name was accepted above
    // untested.
    const size_t dot = d.find('.');
    return IsSocket("/tmp/.X11-unix/X" + d.substr(1, dot == std::string::npos ? std::string::npos : dot - 1));
}

bool WaylandReachable()
{
    const std::string w = Env("WAYLAND_DISPLAY");
    if (w.empty()) return false;
    // WAYLAND_DISPLAY may be an absolute path; a plain name such as "wayland-0" lies in the
    // runtime directory.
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
    // Qt's event loop is not made to carry exceptions. Stopped here, the error is shown and the
    // loop goes on with the next event.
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
    const bool platformChosen = !Env("QT_QPA_PLATFORM").empty();
    const bool x11 = X11Reachable();
    if (!platformChosen && !x11 && !WaylandReachable()) {
        if (Env("DISPLAY").empty() && Env("WAYLAND_DISPLAY").empty())
            std::fprintf(stderr, "zorvan: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                                 "the emulator needs a graphical session\n");
        else
            std::fprintf(stderr, "zorvan: no display answers (DISPLAY=%s, WAYLAND_DISPLAY=%s)\n",
                         Env("DISPLAY").c_str(), Env("WAYLAND_DISPLAY").c_str());
        return 0;
    }
    if (!platformChosen && !x11 && !WaylandPluginPresent()) {
        std::fprintf(stderr, "zorvan: only a Wayland display is open and Qt's Wayland support "
                             "(package qt6-wayland) is not installed\n");
        return 0;
    }
    // Binding and snapping frameless windows needs positions that Wayland keeps from programs.
    if (!platformChosen && x11 && !Env("WAYLAND_DISPLAY").empty()) setenv("QT_QPA_PLATFORM", "xcb", 1);

    CatchTermination();
    // This constructor picks the platform plugin, so QT_QPA_PLATFORM has to be set before it.
    TApplication app(argc, argv);
    try {
        // Errors from event handlers stop in notify; the catch below takes what is thrown outside
        // event delivery.
        return RunEmulator(QCoreApplication::applicationDirPath().toStdString());
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("ZORVAN Emulator v3.02"), QString::fromUtf8(e.what()));
    }
    return 0;
}
