#pragma once
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "core/machine.h"
#include "ui/app.h"
#include "ui/dump_files.h"
#include "ui/host_keyboard.h"
#include "ui/run_loop.h"
#include "ui/ui_state.h"
#include "ui/window_arrangement.h"
#include "ui/main_form.h"

// What a message box said before it was answered.
struct TBox {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
};

// Runs action; every modal window it opens is handed to answer (which must
// close it). Message boxes are answered with OK by default and recorded.
class TModalWatch {
public:
    std::vector<TBox> Boxes;
    std::function<void(QWidget*)> Answer;

    void Run(const std::function<void()>& action)
    {
        QWidget* active = QApplication::activeWindow();
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible() || Busy.contains(w)) return;
            Busy.insert(w);
            // Answered from a queued call, so that a window it opens in turn
            // (a question over a file dialog) is seen by the next poll.
            QMetaObject::invokeMethod(
                qApp, [this, w, p = QPointer<QWidget>(w)] {
                    if (p && p->isVisible()) Handle(p);
                    Busy.remove(w);
                },
                Qt::QueuedConnection);
        });
        poll.start();
        action();
        poll.stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);   // none may outlive this watch
        // As a window manager would: the window that was active before is active again.
        if (active && active->isVisible()) {
            active->activateWindow();
            (void)QTest::qWaitForWindowActive(active);
        }
    }

private:
    QSet<QWidget*> Busy;

    void Handle(QWidget* w)
    {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            Boxes.push_back({box->windowTitle(), box->text(), box->icon()});
            if (Answer) Answer(w);
            else if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
            else box->accept();
        } else if (Answer) {
            Answer(w);
        } else if (auto* d = qobject_cast<QDialog*>(w)) {
            d->reject();
        }
    }
};

inline std::string SourceRom() { return std::string(ZORVAN_SOURCE_DIR) + "/bin/ZORVAN.rom"; }

// A whole set of windows around a fresh machine; the timers are stopped so
// that only the test drives the loop.
class ShellTest : public ::testing::Test {
protected:
    std::unique_ptr<CMachine> M;
    std::unique_ptr<TApp> App;
    TMainForm* Main = nullptr;

    void SetUp() override
    {
        M = std::make_unique<CMachine>(SourceRom());
        App = std::make_unique<TApp>(*M, std::string(ZORVAN_SOURCE_DIR) + "/bin");
        Main = App->MainForm;
        App->RunLoop->CPUTimer->stop();
        App->RunLoop->SCTimer->stop();
        App->RunLoop->IdleTimer->stop();
        Main->show();
        Activate(Main);
    }
    void TearDown() override { App.reset(); }

    // Shortcuts need an active window of the program.
    static void Activate(QWidget* w)
    {
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }

    // The idle timer restarts whenever "Максимальная" is ticked again.
    void StopIdle() { App->RunLoop->IdleTimer->stop(); }
};
