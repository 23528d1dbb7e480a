/*
 * Drives the help, about and splash windows with synthetic key and mouse events, then checks how
 * the program starts with its ROM or display absent. The window tests build on UiTest, which
 * supplies App and Main; HelpTest adds a temporary data folder, so a help page exists only if the
 * test wrote it. Modal boxes are met through TModalWatch, which runs the action and records the
 * boxes it raised. The start-up tests change the current folder, which the whole process shares,
 * and put it back before checking results. The display tests run the built program as a child
 * process with an environment of their own.
 */
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocalServer>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTranslator>

#include "ui/about_form.h"
#include "ui/fonts.h"
#include "ui/help_form.h"
#include "ui/splash_form.h"
#include "ui_fixture.h"

namespace {

// Qt's standard buttons and dialogs speak Russian once the translation is in.
TEST_F(UiTest, StandardButtonsSpeakRussian)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(folder + QStringLiteral("/qtbase_ru.qm")))
        GTEST_SKIP() << "no qtbase_ru.qm in " << folder.toStdString() << " (package qt6-translations-l10n)";
    // Must come before the box is made, as its buttons get their captions on creation.
    QTranslator* translator = InstallQtTranslation();
    ASSERT_NE(translator, nullptr);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Окно"), QStringLiteral("Текст"),
                    QMessageBox::Save | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    // Drops the '&' that marks a shortcut letter, so only the visible word is compared.
    auto text = [&](QMessageBox::StandardButton b) { return box.button(b)->text().remove(u'&'); };
    const QString save = text(QMessageBox::Save), cancel = text(QMessageBox::Cancel);
    const QString yes = text(QMessageBox::Yes), no = text(QMessageBox::No);
    // The captions are already copied, so the translator can go before the checks; later tests
    // then see English buttons again.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    EXPECT_EQ(save, QStringLiteral("Сохранить"));
    EXPECT_EQ(cancel, QStringLiteral("Отмена"));
    EXPECT_EQ(yes, QStringLiteral("Да"));
    EXPECT_EQ(no, QStringLiteral("Нет"));
    // Without it, the same box is English again.
    QMessageBox english(QMessageBox::Question, QStringLiteral("Окно"), QStringLiteral("Текст"), QMessageBox::Cancel);
    EXPECT_EQ(english.button(QMessageBox::Cancel)->text().remove(u'&'), QStringLiteral("Cancel"));
}

// Opens the help window over an empty data folder. Each test writes the pages it needs and then
// clicks a contents label, which loads the file at that moment.
class HelpTest : public UiTest {
protected:
    QTemporaryDir Data;
    THelpForm* H = nullptr;
    void SetUp() override
    {
        // Goes first, because App and Main used below come from the base fixture.
        UiTest::SetUp();
        H = App->HelpForm;
        // Set before the window is shown, so that no page is looked for in another folder.
        H->DataFolder = Data.path().toStdString();
        QTest::keyClick(Main, Qt::Key_F1, Qt::ControlModifier);
        ASSERT_TRUE(H->isVisible());
    }
    // Writes the bytes untouched: without the Text flag no line end is converted, which the
    // line-end test relies on. A failed open ends only this helper, not the calling test.
    void WritePage(const char* name, const QByteArray& bytes)
    {
        QFile f(QDir(Data.path()).filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Returns one string for each text block, that is, for each paragraph. A long line wrapped on
    // screen still counts as one, so the result doesn't depend on the window's width.
    QStringList MemoLines() const
    {
        QStringList lines;
        for (QTextBlock b = H->PageText->document()->begin(); b.isValid(); b = b.next()) lines << b.text();
        return lines;
    }
};

TEST_F(HelpTest, PageIsReadAsWindows1251WithEveryLineEnd)
{
    // No page has been written yet, so this text doesn't come from the data folder.
    const QStringList credit = MemoLines();
    EXPECT_GT(credit.join(QString()).size(), 20);   // a credit block at first showing
    // "Описание" in Windows-1251; CR LF, a lone LF and a lone CR each end a line.
    WritePage("Description.zvh", QByteArray("\xCE\xEF\xE8\xF1\xE0\xED\xE8\xE5\r\nline 2\nline 3\rlast"));
    QTest::mouseClick(H->PageLabels[1], Qt::LeftButton);
    // Four entries and no empty one: the CR LF pair counts as a single line end, not two.
    EXPECT_EQ(MemoLines(), (QStringList{"Описание", "line 2", "line 3", "last"}));
    for (QTextBlock b = H->PageText->document()->begin(); b.isValid(); b = b.next())
        EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

// A line that begins with a tab (a listing, a line to copy) is shown
// left-aligned in the fixed-pitch face, without its tab; the others centred.
TEST_F(HelpTest, TabbedLinesAreLeftAlignedInTheFixedFace)
{
    WritePage("FirstProgram.zvh", QByteArray("Title\r\n\t2000  3E 05     MVI A,05h\r\n\t:00000001FF\r\nend"));
    QTest::mouseClick(H->PageLabels.back(), Qt::LeftButton);   // "Первая программа"
    EXPECT_EQ(MemoLines(), (QStringList{"Title", "2000  3E 05     MVI A,05h", ":00000001FF", "end"}));
    // QFontInfo gives the family the system really uses, which can differ from the requested name,
    // so both sides are compared after that substitution.
    const QString fixed = QFontInfo(FixedFont(12)).family();
    int i = 0;
    for (QTextBlock b = H->PageText->document()->begin(); b.isValid(); b = b.next(), ++i) {
        SCOPED_TRACE(b.text().toStdString());
        // Counting from 0, blocks 1 and 2 are the lines written with a leading tab.
        const bool listing = i == 1 || i == 2;
        EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, listing ? Qt::AlignLeft : Qt::AlignHCenter);
        // Reads the font of the block's first fragment; this needs a block with text in it, and
        // all four lines have some.
        const QFont f = b.begin().fragment().charFormat().font();
        EXPECT_EQ(QFontInfo(f).family() == fixed, listing) << QFontInfo(f).family().toStdString();
    }
    // The copied text is the line itself.
    EXPECT_TRUE(H->PageText->toPlainText().contains(QStringLiteral("\n:00000001FF\n")));
}

// The contents' labels share one face; a caption too long for one line
// takes two, inside the panel, plain and highlighted.
TEST_F(HelpTest, TheContentsShareOneFace)
{
    for (QLabel* l : H->PageLabels) {
        SCOPED_TRACE(l->text().toStdString());
        EXPECT_EQ(l->font(), H->PageLabels[0]->font());
        // A label's geometry is in its parent's coordinates, so it can be compared with the
        // parent's own rect.
        EXPECT_TRUE(l->parentWidget()->rect().contains(l->geometry()));
        // Highlighting turns the caption bold, which is usually wider and may wrap differently, so
        // both weights must fit.
        for (bool bold : {false, true}) {
            QFont f = l->font();
            f.setBold(bold);
            // The width is the label's own, so the text wraps where the label would wrap it. The
            // height of 1000 is only ample room: the result is the space the text needs, which is
            // then held against the real height.
            const QRect need = QFontMetrics(f).boundingRect(QRect(0, 0, l->width(), 1000),
                                                            int(Qt::AlignCenter | Qt::TextWordWrap), l->text());
            EXPECT_LE(need.width(), l->width());
            EXPECT_LE(need.height(), l->height());
        }
    }
    EXPECT_TRUE(H->PageLabels.back()->wordWrap());   // "Первая программа"
}

TEST_F(HelpTest, PageFileNameIsMatchedWithoutLetterCase)
{
    // All capitals here, while the other tests write names such as About.zvh. On a file system
    // that tells case apart, opening by one fixed spelling would not find both kinds.
    WritePage("VERSION.ZVH", QByteArray("v3.02"));
    QTest::mouseClick(H->PageLabels[4], Qt::LeftButton);
    EXPECT_EQ(MemoLines(), QStringList{"v3.02"});
}

TEST_F(HelpTest, MissingPageIsReportedAndTheMemoKeepsItsText)
{
    // A known page is loaded first, so that the memo has a text to keep when the next click fails.
    WritePage("About.zvh", QByteArray("about page"));
    QTest::mouseClick(H->PageLabels[0], Qt::LeftButton);
    TModalWatch watch;
    // The click raises a modal box and would not return until that is closed, so it is run through
    // the watch.
    watch.Run([&] { QTest::mouseClick(H->PageLabels[2], Qt::LeftButton); });
    ASSERT_EQ(watch.Boxes.size(), 1u);
    EXPECT_EQ(watch.Boxes[0].Icon, QMessageBox::Critical);
    EXPECT_TRUE(watch.Boxes[0].Text.contains(QStringLiteral("Controls.zvh")));
    EXPECT_EQ(MemoLines(), QStringList{"about page"});
}

TEST_F(HelpTest, OneLabelOrNoneIsHighlighted)
{
    // A plain move, as the window system sends it: what a label ignores goes on to its parents.
    auto moveTo = [&](QWidget* w) {
        // The event carries the same point twice, in the widget's coordinates and in the screen's.
        const QPoint at = w->rect().center();
        QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    };
    moveTo(H->PageLabels[1]);
    EXPECT_EQ(H->Highlighted(), 1);
    EXPECT_TRUE(H->PageLabels[1]->font().bold());
    EXPECT_TRUE(H->PageLabels[1]->font().underline());
    EXPECT_EQ(H->PageLabels[1]->palette().color(QPalette::WindowText), QColor(Qt::blue));
    moveTo(H->PageLabels[4]);
    EXPECT_EQ(H->Highlighted(), 4);
    EXPECT_FALSE(H->PageLabels[1]->font().bold());
    EXPECT_TRUE(H->PageLabels[4]->font().bold());
    // The text area's mouse events go to its viewport, not to the QTextEdit itself. Highlighted()
    // is -1 when no label is lit.
    moveTo(H->PageText->viewport());
    EXPECT_EQ(H->Highlighted(), -1);
    for (QLabel* l : H->PageLabels) EXPECT_FALSE(l->font().underline());
    moveTo(H->PageLabels[0]);
    EXPECT_EQ(H->Highlighted(), 0);
    moveTo(H->UpperLabel);
    EXPECT_EQ(H->Highlighted(), -1);
}

TEST_F(HelpTest, CloseHidesAndKeepsThePage)
{
    WritePage("Requirements.zvh", QByteArray("req"));
    QTest::mouseClick(H->PageLabels[3], Qt::LeftButton);
    QTest::mouseClick(H->CloseButton, Qt::LeftButton);
    EXPECT_FALSE(H->isVisible());
    // The same form is shown again, still with the page loaded before it was closed.
    QTest::keyClick(Main, Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(MemoLines(), QStringList{"req"});
}

TEST_F(UiTest, AboutClosesWithEscAndIsDraggedByItsPicture)
{
    TAboutForm* a = App->AboutForm;
    QTest::keyClick(Main, Qt::Key_F1, Qt::AltModifier);
    ASSERT_TRUE(a->isVisible());
    EXPECT_EQ(a->windowTitle(), QStringLiteral("О программе \"Эмулятор Зорван\" "));
    EXPECT_EQ(a->size(), QSize(405, 307));
    EXPECT_FALSE(a->Picture->pixmap().isNull());

    // A fixed starting place, so that the positions expected below can be worked out.
    a->move(100, 100);
    const QPoint from = a->Picture->mapToGlobal(QPoint(50, 50));
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        // The local point is worked out anew for each event, because the window, and the picture
        // with it, has moved since the last one.
        QMouseEvent e(type, a->Picture->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(a->Picture, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, from + QPoint(30, -20), Qt::LeftButton);
    // Offsets count from the press, not from the previous move: 100 + 45 and 100 + 5 give (145,
    // 105). Adding the two moves up would give (175, 85).
    send(QEvent::MouseMove, from + QPoint(45, 5), Qt::LeftButton);
    // For a release Qt reports the buttons still held afterwards, hence NoButton.
    send(QEvent::MouseButtonRelease, from + QPoint(45, 5), Qt::NoButton);
    EXPECT_EQ(a->pos(), QPoint(145, 105));
    EXPECT_FALSE(a->Dragging);
    // Were the drag still on, this would take the window to (190, 190).
    send(QEvent::MouseMove, from + QPoint(90, 90), Qt::NoButton);   // released: no more moving
    EXPECT_EQ(a->pos(), QPoint(145, 105));

    QTest::keyClick(a, Qt::Key_Escape);
    EXPECT_FALSE(a->isVisible());
    QTest::keyClick(Main, Qt::Key_F1, Qt::AltModifier);
    QTest::mouseClick(a->OKButton, Qt::LeftButton);
    EXPECT_FALSE(a->isVisible());
}

TEST(Splash, GoneOnceTheLastWindowIsMade)
{
    // Declared before the forms, which refer to it, so it is destroyed after them.
    CMachine m(SourceRom());
    // Made with new and handed to TApp, which has got rid of it by the time its constructor
    // returns. The pointer must not be used after that, so the check below searches the top-level
    // widgets instead.
    auto* splash = new TSplashForm;
    splash->show();
    EXPECT_EQ(splash->size(), QSize(415, 314));
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    auto forms = std::make_unique<TApp>(m, std::string(ZORVAN_SOURCE_DIR) + "/bin", splash);
    EXPECT_EQ(forms->SplashForm, nullptr);
    for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<TSplashForm*>(top), nullptr);
    forms->MainForm->show();
    forms.reset();
}

// ---- Start-up ----

TEST(StartUp, WithoutTheRomImageOnlyTheErrorBoxAppears)
{
    // Neither folder holds a ROM image, so both the current folder and the program's folder fail
    // the search.
    QTemporaryDir work, program;
    const QString old = QDir::currentPath();
    QDir::setCurrent(work.path());
    QDir(work.path()).mkdir(QStringLiteral("bin"));   // a data folder without the ROM image
    TModalWatch watch;
    // Differs from the expected 0, so a run that never returned a code can't pass.
    int code = -1;
    bool mainWindowSeen = false;
    // Called while the box is open, the only moment to see whether a main window stands behind it.
    // Pressing OK then lets RunEmulator return.
    watch.Answer = [&](QWidget* w) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<TMainForm*>(top)) mainWindowSeen = true;
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::Ok)->click();
    };
    watch.Run([&] { code = RunEmulator(program.path().toStdString()); });
    QDir::setCurrent(old);
    // The error has been shown in the box; the exit code is still 0.
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(mainWindowSeen);
    ASSERT_EQ(watch.Boxes.size(), 1u);
    EXPECT_EQ(watch.Boxes[0].Title, QStringLiteral("Ошибка инициализации"));
    EXPECT_EQ(watch.Boxes[0].Text, QStringLiteral("Не найден файл дампа ПЗУ - ZORVAN.rom\nЗапуск эмулятора невозможен."));
    EXPECT_EQ(watch.Boxes[0].Icon, QMessageBox::Critical);
    for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<TMainForm*>(top), nullptr);
}

TEST(StartUp, DataFolderIsFoundWhateverItsLetterCase)
{
    QTemporaryDir work, program;
    const QString old = QDir::currentPath();
    QDir::setCurrent(work.path());
    QDir(work.path()).mkdir(QStringLiteral("BiN"));
    // Both the folder and the file are spelt in mixed case, so each name has to be matched without
    // regard to case.
    QFile::copy(QString::fromStdString(SourceRom()), work.filePath(QStringLiteral("BiN/zorvan.ROM")));
    const std::string chosen = ChooseDataFolder(program.path().toStdString());
    QDir::setCurrent(old);
    // Only the last part is compared: it shows that the folder's real spelling came back, wherever
    // the temporary folder lies.
    EXPECT_EQ(QFileInfo(QString::fromStdString(chosen)).fileName(), QStringLiteral("BiN"));
}

TEST(StartUp, AFolderWithoutTheRomGivesWayToTheInstalledOne)
{
    QTemporaryDir work, prefix;
    const QString old = QDir::currentPath();
    QDir::setCurrent(work.path());
    QDir(work.path()).mkdir(QStringLiteral("bin"));   // say, a user's own bin
    QDir(prefix.path()).mkpath(QStringLiteral("bin"));
    QDir(prefix.path()).mkpath(QStringLiteral("share/zorvan/bin"));
    const QString installed = prefix.filePath(QStringLiteral("share/zorvan/bin"));
    QFile::copy(QString::fromStdString(SourceRom()), installed + QStringLiteral("/ZORVAN.rom"));
    // The program's folder is <prefix>/bin, and the data is found beside it in
    // <prefix>/share/zorvan/bin. Both bin folders without the ROM are passed over, though they
    // exist.
    const std::string chosen = ChooseDataFolder(prefix.filePath(QStringLiteral("bin")).toStdString());
    QDir::setCurrent(old);
    // The canonical form resolves ".." and symbolic links, so the two paths match however the
    // result is spelt.
    EXPECT_EQ(QFileInfo(QString::fromStdString(chosen)).canonicalFilePath(), QFileInfo(installed).canonicalFilePath());
}

TEST(StartUp, WithoutADisplayTheProgramSaysSoAndEndsWithZero)
{
    // No display named at all, and an X display that nobody serves.
    ASSERT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X93")));
    for (const char* display : {"", ":93"}) {
        QProcess p;
        // Starts empty rather than as a copy of the system's environment, so the DISPLAY or
        // WAYLAND_DISPLAY of the test machine doesn't reach the child.
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        env.insert(QStringLiteral("HOME"), QDir::tempPath());
        // The empty string stands for the case where the variable isn't set at all.
        if (*display) env.insert(QStringLiteral("DISPLAY"), QString::fromUtf8(display));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZORVAN_BINARY_DIR "/zorvan"), QStringList{});
        ASSERT_TRUE(p.waitForFinished(60000)) << display;
        // Qt aborts a program when it can't load a platform plugin, and that would show here as
        // CrashExit.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << display;
        EXPECT_EQ(p.exitCode(), 0) << display;
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // One line end in all: the program's message must be the whole output, with none of Qt's
        // own lines around it.
        EXPECT_EQ(err.count(QLatin1Char('\n')), 1) << err.toStdString();
        EXPECT_TRUE(err.startsWith(QStringLiteral("zorvan: no display"))) << err.toStdString();
    }
}

TEST(StartUp, AWaylandDisplayWithoutQtsWaylandSupportIsSaidSo)
{
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    // With such a plugin present the case can't be set up, so the test is skipped, not failed.
    if (!platforms.entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty())
        GTEST_SKIP() << "Qt's Wayland support is installed here";
    QTemporaryDir runtime;
    QLocalServer compositor;   // a socket where a compositor would listen
    // An absolute path puts the socket exactly there. A Wayland client joins XDG_RUNTIME_DIR and
    // WAYLAND_DISPLAY into this same path, so the display seems to exist.
    ASSERT_TRUE(compositor.listen(runtime.filePath(QStringLiteral("wayland-7"))));
    QProcess p;
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    // DISPLAY is left out, so the child has no X display to turn to.
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-7"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZORVAN_BINARY_DIR "/zorvan"), QStringList{});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(err.count(QLatin1Char('\n')), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Wayland"))) << err.toStdString();
}

}  // namespace
