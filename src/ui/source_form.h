#pragma once
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "asm/assembler.h"
#include "machine/machine.h"
#include "ui/machine_form.h"
#include "ui/source_text.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TSourceEditor;

// The program window "Программа": the source of the program being written,
// in the fixed-pitch face with line numbers. It opens and saves source files,
// assembles the text and writes it to memory when it has no error (the
// errors in a list under the text, a click going to the place), marks the
// line of the current instruction while the machine stands and sets
// breakpoints by a click in its margin. Closing it or the program with
// unsaved changes asks whether to save them.
class TSourceForm : public TMachineForm {
    Q_OBJECT
public:
    explicit TSourceForm(CMachine& machine, QWidget* parent = nullptr);

    TSourceEditor* Editor;
    QPushButton* NewButton;
    QPushButton* OpenButton;
    QPushButton* SaveButton;
    QPushButton* SaveAsButton;
    QPushButton* AssembleButton;    // "Ассемблировать и загрузить", Ctrl+B
    QListWidget* ErrorList;         // the last assembly's errors
    QLabel* Status;                 // what the last command did

    void NewClick();
    void OpenClick();
    // False when nothing was saved (cancelled, or the write failed).
    bool SaveClick();
    bool SaveAsClick();
    void AssembleClick();

    // Reads a source file into the window; an error box and the window's text
    // as it was when it cannot. Asks nothing about unsaved changes.
    bool OpenFile(const QString& path);
    // The path of the file the text belongs to; empty for a new program.
    const QString& FilePath() const { return Path; }
    bool Modified() const;

    // The program is ending: with unsaved changes, asks whether to save them.
    // False: it stays (the user cancelled, or the save failed).
    bool MayEnd() { return MayDiscard(false); }

    // After a batch of bus cycles: the current line and the breakpoints shown.
    // Returns at once while hidden.
    void Refresh();
    // Memory no longer holds the program assembled here (another load, a
    // memory reset, a restart): the source's lines are no longer marked.
    void ForgetLoad();
    // What was last assembled here and written to memory, while memory holds it.
    const std::optional<TAsmResult>& Loaded() const { return LoadedProgram; }
    // The source line (0-based) of the instruction the processor is at, while
    // the machine stands and the text is the one loaded; else -1.
    int CurrentLine() const;
    // The address of the code of a source line (0-based), while the text is
    // the one loaded; nullopt for a line without code.
    std::optional<uint16_t> LineAddress(int line) const;

    // The answer to "save the changes?".
    enum class EUnsaved { Save, Discard, Cancel };
    // The dialogs; a test may put its own in place. The file dialogs return
    // an empty path when cancelled.
    std::function<QString()> AskOpen;
    std::function<QString()> AskSaveAs;
    std::function<EUnsaved()> AskUnsaved;
    QString RunOpenDialog();
    QString RunSaveDialog();
    EUnsaved RunUnsavedBox();

    // Writes a program that assembled without an error to memory (app.cpp:
    // the program files' own path, as "Загрузить программу..." takes it).
    std::function<void(const TAsmResult&)> WriteProgram;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CMachine& M;
    QString Path;
    TSourceText Saved;              // as last opened or saved, with the file's line ends
    std::optional<TAsmResult> LoadedProgram;
    QString LoadedText;             // the text it was assembled from
    bool Fresh = false;             // the text is still LoadedText
    std::vector<TAsmError> Errors;  // in ErrorList's order
    std::vector<bool> ShownBreaks;  // the breakpoints of the lines in view, as painted
    int ShownFirst = -1;

    // With unsaved changes asks whether to save them; true: go on. revert:
    // the changes let go are taken out of the text.
    bool MayDiscard(bool revert);
    bool SaveTo(const QString& path);
    void SetDocument(const TSourceText& text, const QString& path);
    void UpdateTitle();
    void TextChanged();
    void MarginClicked(int line);
    void ErrorChosen(QListWidgetItem* item);
    void Say(const QString& text, bool error = false);
    bool IsBreakpointLine(int line) const;
    void ShowMarks();
};
