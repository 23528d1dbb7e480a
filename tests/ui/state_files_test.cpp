// "Сохранить состояние..." and "Загрузить состояние...": the machine saved
// from the menu runs on in the runner as in the window; a bad file is
// refused with its reason and changes nothing; a load brings its settings.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "machine/state_file.h"
#include "ui/setup_form.h"
#include "ui/state_files.h"
#include "ui_fixture.h"

namespace {

// Runs the runner; its standard output, and the exit code in exit.
std::string RunRunner(const std::string& args, int& exit)
{
    const std::string cmd = std::string(ZORVAN_BINARY_DIR) + "/zorvan-run " + args + " 2>/dev/null";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int status = pclose(p);
    exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

class StateFilesTest : public UiTest {
protected:
    QTemporaryDir Dir;
    void SetUp() override
    {
        UiTest::SetUp();
        // The panel's 20 ms repeat asks for an access at every tick while a box
        // waits: an input from outside, which these runs leave out.
        P->RepeatTimer->stop();
    }
    QString Path(const char* name) const { return Dir.filePath(QString::fromLatin1(name)); }
    std::string Local(const QString& path) const { return QFile::encodeName(path).toStdString(); }
};

TEST_F(StateFilesTest, AStateSavedFromTheMenuRunsOnInTheRunnerAsInTheWindow)
{
    // The test program prints its banner; half-way it is saved, with the
    // fixed format on from the settings.
    TSettings s = App->UiState->Settings();
    s.FixedFormat = true;
    App->UiState->CommitSettings(s);
    ASSERT_TRUE(M->Terminal.FixedFormat);
    M->CPU.PC = 0x1000;
    Run(40000);
    const QString path = Path("banner.zvs");
    App->StateFiles->AskSaveState = [&] { return path; };
    TModalWatch watch;
    watch.Run([&] { Main->SaveStateAction->trigger(); });
    ASSERT_EQ(watch.Boxes.size(), 1u);
    EXPECT_EQ(watch.Boxes[0].Title, QStringLiteral("Сохранение состояния"));
    EXPECT_EQ(watch.Boxes[0].Text, QStringLiteral("Состояние Зорван сохранено в виде файла"));
    EXPECT_EQ(watch.Boxes[0].Icon, QMessageBox::Information);

    // The window's machine runs on; the runner takes the file and runs as far.
    Run(300000);
    ASSERT_TRUE(M->Terminal.ScreenContains("ROM CHECKSUM"));
    const QString end = Path("end.zvs");
    int exit = -1;
    const std::string out = RunRunner("--load-state '" + Local(path) + "' --cycles 300000 --screen --save-state '" +
                                      Local(end) + "'", exit);
    ASSERT_EQ(exit, 0);
    EXPECT_EQ(out, M->Terminal.ScreenUtf8());
    TMachineState there;
    ASSERT_TRUE(ReadStateFile(Local(end), there).Ok());
    EXPECT_TRUE(there == M->Save()) << "the runner's machine is not the window's";
}

TEST_F(StateFilesTest, ALoadBringsTheMachineAndItsSettingsBack)
{
    M->CPU.PC = 0x1000;
    M->Terminal.FullScroll = false;
    M->Keyboard.ClearOnReset = false;
    M->Run.Running = false;
    Run(20000);
    const std::string path = Local(Path("s.zvs"));
    ASSERT_TRUE(SaveStateFile(M->Save(), path).Ok());
    const TMachineState saved = M->Save();

    // Another machine state and the settings as they were.
    M->Run.Running = true;
    M->Terminal.FullScroll = true;
    M->Keyboard.ClearOnReset = true;
    M->CPU.PC = 0x0000;
    Run(50000);
    ASSERT_FALSE(M->Save() == saved);
    App->StateFiles->AskLoadState = [&] { return QFile::decodeName(path.c_str()); };
    TModalWatch watch;
    watch.Run([&] { Main->LoadStateAction->trigger(); });
    ASSERT_EQ(watch.Boxes.size(), 1u);
    EXPECT_EQ(watch.Boxes[0].Text, QStringLiteral("Состояние Зорван загружено из файла"));
    EXPECT_TRUE(M->Save() == saved);
    EXPECT_TRUE(App->UiState->Settings().PartialScroll);
    EXPECT_FALSE(App->UiState->Settings().ClearKeyboardBuffer);
    EXPECT_TRUE(App->SetupForm->CheckChSV->isChecked());
    EXPECT_FALSE(App->SetupForm->ClearKeyboardBuffer->isChecked());
    EXPECT_EQ(App->UiState->RunState(), TUiState::TRunState::Stopped);
    // The settings' own wiring leaves the machine as loaded.
    EXPECT_FALSE(M->Terminal.FullScroll);
    EXPECT_FALSE(M->Keyboard.ClearOnReset);
}

TEST_F(StateFilesTest, ABadFileIsRefusedWithItsReasonAndChangesNothing)
{
    M->CPU.PC = 0x1000;
    Run(20000);
    TMachineState good = M->Save();
    std::vector<uint8_t> bytes = EncodeState(good);
    bytes[30000] ^= 1;                              // one bit of memory
    const QString damaged = Path("damaged.zvs");
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
    struct TCase { QString File; QString Said; };
    const TCase cases[] = {
        {damaged, QStringLiteral("контрольная сумма не сходится: файл повреждён")},
        {Path("none.zvs"), QStringLiteral("нет такого файла или папки")},
    };
    const TMachineState before = M->Save();
    for (const TCase& c : cases) {
        App->StateFiles->AskLoadState = [&] { return c.File; };
        TModalWatch watch;
        watch.Run([&] { Main->LoadStateAction->trigger(); });
        ASSERT_EQ(watch.Boxes.size(), 1u);
        EXPECT_EQ(watch.Boxes[0].Title, QStringLiteral("Загрузка состояния"));
        EXPECT_EQ(watch.Boxes[0].Icon, QMessageBox::Critical);
        EXPECT_TRUE(watch.Boxes[0].Text.contains(c.File)) << watch.Boxes[0].Text.toStdString();
        EXPECT_TRUE(watch.Boxes[0].Text.contains(c.Said)) << watch.Boxes[0].Text.toStdString();
        EXPECT_TRUE(M->Save() == before) << "the machine changed";
    }
    // A save that cannot be made says so.
    App->StateFiles->AskSaveState = [&] { return Path("no/such/folder/s.zvs"); };
    TModalWatch watch;
    watch.Run([&] { Main->SaveStateAction->trigger(); });
    ASSERT_EQ(watch.Boxes.size(), 1u);
    EXPECT_EQ(watch.Boxes[0].Icon, QMessageBox::Critical);
    EXPECT_TRUE(watch.Boxes[0].Text.contains(QStringLiteral("нет такого файла или папки")));
}

TEST_F(StateFilesTest, TheMenuItemsStandInTheFileMenuBeforeTheEnd)
{
    QStringList texts;
    for (QAction* a : Main->FileMenu->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Открыть дамп памяти"), QStringLiteral("Сохранить дамп памяти"),
                                  QStringLiteral("-"), QStringLiteral("Загрузить программу..."),
                                  QStringLiteral("Сохранить программу..."), QStringLiteral("-"),
                                  QStringLiteral("Загрузить состояние..."), QStringLiteral("Сохранить состояние..."),
                                  QStringLiteral("-"), QStringLiteral("Выход")}));
}

}  // namespace
