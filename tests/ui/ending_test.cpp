#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <signal.h>

#include "ui/app.h"
#include "ui/main_form.h"

namespace {

TMainForm* TheMainForm()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<TMainForm*>(top)) return m;
    return nullptr;
}

// The program's own event loop, its timers running the machine at maximum
// speed with the terminal, panel and keyboard windows shown (the state and
// dump windows too, to be sure no window holds the ending up): each way of
// closing the main window ends the loop at once with 0, and no window is
// left behind.
TEST(Ending, ExitAltF4AndTheCloseBoxEndTheEventLoopWithZero)
{
    struct TWay {
        const char* Name;
        std::function<void(TMainForm*)> End;
    };
    const TWay ways[] = {
        {"\"Выход\"", [](TMainForm* m) { m->ExitAction->trigger(); }},
        {"Alt+F4", [](TMainForm* m) { QTest::keyClick(m, Qt::Key_F4, Qt::AltModifier); }},
        {"the close box",
         [](TMainForm* m) {
             // What the platform sends when the window manager's close box is clicked.
             QCloseEvent close;
             QCoreApplication::sendEvent(m->windowHandle(), &close);
         }},
    };
    QTemporaryDir work;
    const QString old = QDir::currentPath();
    QDir::setCurrent(work.path());
    for (const TWay& way : ways) {
        QElapsedTimer sinceEnd;
        bool asked = false;
        QTimer::singleShot(300, [&] {
            TMainForm* m = TheMainForm();
            if (!m) {
                ADD_FAILURE() << "no main window";
                QCoreApplication::exit(98);
                return;
            }
            m->ShowAction(TUiState::TWindow::State)->trigger();
            m->ShowAction(TUiState::TWindow::Dump)->trigger();
            m->activateWindow();
            (void)QTest::qWaitForWindowActive(m);
            QTest::qWait(100);   // the machine runs meanwhile
            asked = true;
            sinceEnd.start();
            way.End(m);
        });
        // A loop that does not end is stopped from outside, with another code.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        watchdog.start(4000);
        const int code = RunEmulator(ZORVAN_BINARY_DIR);
        const qint64 ms = sinceEnd.isValid() ? sinceEnd.elapsed() : -1;
        watchdog.stop();
        EXPECT_TRUE(asked) << way.Name;
        EXPECT_EQ(code, 0) << way.Name;
        EXPECT_GE(ms, 0) << way.Name;
        EXPECT_LT(ms, 1000) << way.Name;
        for (QWidget* top : QApplication::topLevelWidgets())
            EXPECT_FALSE(top->isVisible()) << way.Name << ": " << top->metaObject()->className() << " left";
    }
    QDir::setCurrent(old);
}

// The SIGTERM bit of a process's caught signals, read from /proc.
bool CatchesTerm(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:")) return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

// The real program, offscreen: a termination request closes its main window
// as the close box does, and the process ends with exit code 0.
TEST(Ending, TheProgramEndsWithZeroWhenItsMainWindowIsClosed)
{
    QTemporaryDir work;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), work.path());
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(work.path());
    p.start(QStringLiteral(ZORVAN_BINARY_DIR "/zorvan"), QStringList{});
    ASSERT_TRUE(p.waitForStarted(10000));
    QElapsedTimer up;
    up.start();
    while (!CatchesTerm(p.processId()) && up.elapsed() < 20000 && p.state() == QProcess::Running) QTest::qWait(20);
    ASSERT_TRUE(CatchesTerm(p.processId())) << QString::fromUtf8(p.readAllStandardError()).toStdString();
    QTest::qWait(1000);   // the windows are up and the machine runs
    ASSERT_EQ(p.state(), QProcess::Running) << QString::fromUtf8(p.readAllStandardError()).toStdString();
    ::kill(pid_t(p.processId()), SIGTERM);
    const bool ended = p.waitForFinished(5000);
    if (!ended) {
        p.kill();
        p.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "still running 5 s after the request";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
}

}  // namespace
