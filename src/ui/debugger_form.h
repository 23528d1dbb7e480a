#pragma once
#include <QPalette>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "machine/machine.h"
#include "machine/debugger.h"
#include "asm/disasm.h"
#include "ui/line_view.h"
#include "ui/machine_form.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;
class QSplitter;
class QTabWidget;
class TLineAssembler;
class TUiState;

// The debugger window "Отладчик": the listing round the current instruction
// with breakpoints in its margin, the registers and flags (editable while
// the machine stands), stepping by instruction, the lists of breakpoints and
// watchpoints, and the last bus cycles. It records the trace only while it is shown.
class TDebuggerForm : public TMachineForm {
    Q_OBJECT
public:
    TDebuggerForm(CMachine& machine, TUiState& state, QWidget* parent = nullptr);

    // After a batch of bus cycles: returns at once while hidden; touches only what changed.
    void Refresh();
    // The machine's debugger stopped it: the status line says why.
    void ShowStop(const TStopReason& reason);
    // The machine was put elsewhere (back in time): the listing goes to its current instruction.
    void FollowCurrent();
    // A page of other commands beside the breakpoints' and watchpoints'.
    void AddCommandTab(QWidget* page, const QString& title);
    // "точка останова 1234h", "запись 5Ah в 2001h", "шаг по командам".
    static QString StopText(const TStopReason& reason);
    // "запись в память" and the others, in TWatchKind's order.
    static QString WatchKindText(TWatchKind kind);
    // "команда JZ 065Ch не завершена: выполнен цикл M2 из 3"; empty between instructions.
    QString InstructionNoteText() const;

    // The listing starts at this address; while "следить за PC" is ticked it
    // follows the current instruction when that leaves the view.
    uint16_t ListingTop() const { return Top; }
    // Shows the listing from address (and stops following PC).
    void ShowAddress(uint16_t address);
    // The address of each listed line.
    const std::vector<TListingLine>& Listing() const { return Listed; }
    // The line marked for "run to" (-1: none).
    int MarkedAddress() const { return Marked; }
    // Where the current instruction starts: its opcode's address inside it
    // or halted in it, else PC.
    uint16_t CurrentAddress() const;

    // The debugger's keys, for every machine window (app.cpp hands them round):
    // one instruction, step over, run to the marked line, finish the instruction.
    QAction* StepAction;
    QAction* OverAction;
    QAction* RunToAction;
    QAction* FinishAction;

    TLineView* ListingView;
    QScrollBar* ListingBar;
    QLabel* InstructionNote;        // over the listing: the instruction not finished
    QCheckBox* FollowCheck;         // "следить за PC"
    TLineView* TraceView;
    QScrollBar* TraceBar;
    QScrollBar* TraceSideBar;
    QSplitter* Splitter;            // the upper part and the trace
    QTabWidget* PointTabs;          // breakpoints and watchpoints
    QPushButton* CopyTraceButton;
    QPushButton* SaveTraceButton;
    QLineEdit* GoEdit;
    QPushButton* GoButton;
    QPushButton* StepButton;        // one instruction
    QPushButton* OverButton;        // step over CALL, Ccc, RST
    QPushButton* RunToButton;       // run to the marked line
    QPushButton* FinishButton;      // the cycles to the end of the instruction
    QPushButton* StopButton;
    QPushButton* ContinueButton;
    // A B C D E H L F SP PC.
    enum TReg { RA, RB, RC, RD, RE, RH, RL, RF, RSP, RPC, RegCount };
    std::array<QLineEdit*, RegCount> RegEdits{};
    // S Z AC P CY.
    std::array<QCheckBox*, 5> FlagChecks{};
    QListWidget* BreakList;
    QPushButton* RemoveBreakButton;
    QPushButton* RemoveAllBreaksButton;
    QComboBox* WatchKindBox;
    QLineEdit* WatchFirst;
    QLineEdit* WatchLast;
    QPushButton* AddWatchButton;
    QPushButton* RemoveWatchButton;
    QPushButton* RemoveAllWatchesButton;
    QListWidget* WatchList;
    QLabel* Message;                // what was wrong with an input

    // The program's labels: the listing shows them on lines of their own, and
    // every address field takes one. The line assembler over the listing.
    QLineEdit* BreakEdit;           // a breakpoint by address or label
    QPushButton* AddBreakButton;
    TLineAssembler* LineAssembler;
    // The row of the listing view that shows the instruction at address (-1: none).
    int ListingRow(uint16_t address) const;
    void AddBreakClick();

    void StepClick();
    void OverClick();
    void RunToClick();
    void FinishClick();
    void StopClick();
    void ContinueClick();
    void GoClick();
    void AddWatchClick();
    void RemoveWatchClick();
    void RemoveAllWatchesClick();
    void RemoveBreakClick();
    void RemoveAllBreaksClick();
    void CopyTraceClick();
    void SaveTraceClick();
    // The whole trace kept, a line each, oldest first.
    QString TraceText() const;
    // Writes the trace to a text file (UTF-8); false with the reason said in Message.
    bool SaveTrace(const QString& path);

signals:
    // Run a batch of bus cycles now (a step was asked for).
    void RunAsked();
    // "Приостановить работу" and "Продолжить работу", as in the main menu.
    void PauseAsked();
    void ContinueAsked();
    // The line assembler wrote to memory.
    void MemoryWritten();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CMachine& M;
    TUiState& UiState;
    uint16_t Top = 0;
    int Marked = -1;
    std::vector<TListingLine> Listed;
    int32_t ShownCurrent = -1;
    std::array<int32_t, RegCount> ShownRegs{};
    int8_t ShownRunning = -1;
    uint64_t ShownCycles = UINT64_MAX;
    size_t ShownTraceSize = SIZE_MAX;
    size_t ShownBreakpoints = SIZE_MAX;
    QPalette EditPalette, ReadOnlyPalette;   // of the register fields
    std::vector<int> RowEntries;             // each listing row's line of Listed; -1 for a label's row
    uint32_t ShownSymbols = UINT32_MAX;
    // The instruction a listing row stands for (a label's row: the one under it); -1 for none.
    int EntryAt(int row) const;
    QWidget* BuildLineAssembler();

    QPushButton* Button(const QString& caption, const QString& tip, void (TDebuggerForm::*handler)());
    QAction* KeyAction(QKeySequence keys, void (TDebuggerForm::*handler)());
    QWidget* BuildListing();
    QGroupBox* BuildRegisters();
    QWidget* BuildBreakpoints();
    QWidget* BuildWatchpoints();
    QWidget* BuildTrace();
    void ConnectListing();

    uint8_t Peek(uint16_t address) const;
    void FillListing();
    void FillNote();
    void FillRegisters();
    void FillTrace();
    void FillBreakList();
    void FillWatchList();
    void ScrollListing(int lines);
    void ScrollTraceSideways(int columns);
    void StopFollowing();
    void Step(const std::function<void()>& arm);
    void RegisterEdited(int reg);
    void FlagClicked(int flag, bool on);
    void StateEdited();
    void Say(const QString& text);
};
