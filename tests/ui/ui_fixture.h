#pragma once
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "machine/machine.h"
#include "ui/app.h"
#include "ui/cpu_state_form.h"
#include "ui/dump_form.h"
#include "ui/pku_form.h"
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

inline std::string SourceData() { return std::string(ZORVAN_SOURCE_DIR) + "/bin"; }
inline std::string SourceRom() { return SourceData() + "/ZORVAN.rom"; }

// Every window around a fresh machine with the monitor ROM, the main window
// shown and active (shortcuts need an active window of the program). The
// loop's timers are stopped: the test runs the bus cycles itself.
class UiTest : public ::testing::Test {
protected:
    std::unique_ptr<CMachine> M;
    std::unique_ptr<TApp> App;
    TMainForm* Main = nullptr;
    TPKUForm* P = nullptr;
    // The data folder the windows are made with; a test may change it before SetUp.
    std::string DataFolder = SourceData();

    void SetUp() override
    {
        M = std::make_unique<CMachine>(SourceRom());
        App = std::make_unique<TApp>(*M, DataFolder);
        Main = App->MainForm;
        P = App->PKUForm;
        App->RunLoop->CPUTimer->stop();
        App->RunLoop->SCTimer->stop();
        App->RunLoop->IdleTimer->stop();
        ASSERT_TRUE(P->isVisible());
        Main->show();
        Activate(Main);
    }
    void TearDown() override { App.reset(); }

    static void Activate(QWidget* w)
    {
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }

    // The idle timer restarts whenever "Максимальная" is ticked again.
    void StopIdle() { App->RunLoop->IdleTimer->stop(); }

    using S = CPanel::TSwitch;
    using L = CPanel::TLamp;

    // The operator's hand on the panel.
    void Click(S s) { QTest::mouseClick(P->Switch(s), Qt::LeftButton); }
    void Press(S s) { QTest::mousePress(P->Switch(s), Qt::LeftButton); }
    void Release(S s) { QTest::mouseRelease(P->Switch(s), Qt::LeftButton); }
    void Push(S s) { Press(s); Release(s); }
    void SetTo(S s, bool down)
    {
        if (M->Panel.IsDown(s) != down) Click(s);
        ASSERT_EQ(M->Panel.IsDown(s), down);
    }
    void SetAddress(uint16_t v)
    {
        for (int i = 0; i < 16; ++i) SetTo(CPanel::AddressSwitch(i), (v >> i) & 1);
        ASSERT_EQ(M->Panel.AddressSwitches(), v);
    }
    void SetData(uint8_t v)
    {
        for (int i = 0; i < 8; ++i) SetTo(CPanel::DataSwitch(i), (v >> i) & 1);
        ASSERT_EQ(M->Panel.DataSwitches(), v);
    }

    // Bus cycles, then the refresh that ends every call of the loop.
    void Run(int n)
    {
        M->RunBatch(n);
        M->CyclesRun();
    }

    // What the lamps show, read from the painted face.
    QColor Painted(L lamp) const
    {
        const QRect r = TPKUFace::LampRect(lamp);
        return P->Face->grab(r).toImage().pixelColor(r.width() / 2, r.height() / 2);
    }
    bool Lit(L lamp) const
    {
        const QColor c = Painted(lamp);
        EXPECT_TRUE(c == TPKUFace::LitColor || c == TPKUFace::DarkColor) << "lamp " << int(lamp) << " unpainted";
        return c == TPKUFace::LitColor;
    }
    unsigned DataLamps() const
    {
        unsigned v = 0;
        for (int i = 0; i < 8; ++i) v |= unsigned(Lit(CPanel::LD(i))) << i;
        return v;
    }
    unsigned AddressLamps() const
    {
        unsigned v = 0;
        for (int i = 0; i < 16; ++i) v |= unsigned(Lit(CPanel::LA(i))) << i;
        return v;
    }
    std::string MessageText() const { return P->Message->text().toStdString(); }

    // A loop at 2000h that stores 5Ah at 3000h, started from the panel with JMP 2000h.
    static constexpr uint8_t Loop[] = {0x3E, 0x5A, 0x32, 0x00, 0x30, 0xC3, 0x00, 0x20};
    void StartLoop()
    {
        for (size_t i = 0; i < sizeof Loop; ++i) M->Memory.Ram[0x2000 + i] = Loop[i];
        SetData(0xC3);
        SetAddress(0x2000);
        Push(CPanel::PanelCommandSwitch);
        Run(200);
        ASSERT_EQ(M->Memory.Peek(0x3000), 0x5A);
        ASSERT_GE(M->CPU.PC, 0x2000);
        ASSERT_LE(M->CPU.PC, 0x2008);
    }
};

inline QImage PictureFile(const char* name)
{
    QImage img;
    img.load(QString::fromStdString(SourceData() + "/" + name), "BMP");
    return img.convertToFormat(QImage::Format_RGB32);
}

inline QImage Rgb(const QPixmap& pm) { return pm.toImage().convertToFormat(QImage::Format_RGB32); }
