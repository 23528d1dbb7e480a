/*
 * Carries SIGTERM from the signal handler through a pipe into Qt's event loop, where the main
 * window is closed.
 */
#include "ui/termination.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The handler may only write to a pipe; the event loop reads it.
int TermPipe[2] = {-1, -1};

void OnTerm(int)
{
    const char byte = 1;
    // The result may be ignored: a full pipe already holds a request.
    [[maybe_unused]] const ssize_t n = ::write(TermPipe[1], &byte, 1);
}

}  // namespace

void CatchTermination()
{
    // A second call changes nothing. The read loop below relies on O_NONBLOCK: on an emptied pipe
    // read fails instead of blocking the event loop.
    if (TermPipe[0] >= 0 || ::pipe2(TermPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction sa {};
    sa.sa_handler = OnTerm;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
}

void CloseOnTermination(QWidget* mainWindow)
{
    if (TermPipe[0] < 0) return;
    auto* notifier = new QSocketNotifier(TermPipe[0], QSocketNotifier::Read, mainWindow);
    QObject::connect(notifier, &QSocketNotifier::activated, mainWindow,
                     [w = QPointer<QWidget>(mainWindow)] {
                         char bytes[16];
                         while (::read(TermPipe[0], bytes, sizeof bytes) > 0) {}
                         if (w) w->close();
                     });
}
