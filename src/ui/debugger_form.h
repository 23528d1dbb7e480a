#pragma once
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "machine/machine.h"
#include "machine/debugger.h"
#include "asm/disasm.h"
#include "ui/machine_form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;
class TUiState;

// A column of fixed-pitch lines with a margin on the left, painted from
// what its owner gives it; only the lines in view are asked for.
class TLineView : public QWidget {
    Q_OBJECT
public:
    struct TLine {
        QString Text;
        bool Mark = false;        // a breakpoint's disc in the margin
        bool Current = false;     // the next instruction: an arrow and a yellow ground
        bool Selected = false;    // the marked line: a blue ground
        bool operator==(const TLine&) const = default;
    };
    explicit TLineView(QWidget* parent = nullptr);

    static constexpr int Margin = 14;
    int LineHeight() const;
    // Lines that fit the height.
    int VisibleLines() const;
    // Where line i is drawn.
    QRect LineRect(int i) const;
    // Repaints only when a line changed.
    void SetLines(std::vector<TLine> lines);
    const std::vector<TLine>& Lines() const { return Shown; }
    QSize sizeHint() const override;
    int Columns = 40;       // the width asked for, in characters
    int Rows = 16;          // the height asked for, in lines

signals:
    void MarginClicked(int line);
    void LineClicked(int line);
    // Wheel or keys: lines to move, up negative.
    void Scrolled(int lines);
    void Resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<TLine> Shown;
};

// The debugger window "Отладчик": the listing round the next instruction
// with breakpoints in its margin, the registers and flags (editable while
// the machine stands), stepping by instruction, watchpoints and the last
// bus cycles. It records the trace only while it is shown.
class TDebuggerForm : public TMachineForm {
    Q_OBJECT
public:
    TDebuggerForm(CMachine& machine, TUiState& state, QWidget* parent = nullptr);

    // After a batch of bus cycles: returns at once while hidden; touches only what changed.
    void Refresh();
    // The machine's debugger stopped it: the status line says why.
    void ShowStop(const TStopReason& reason);
    // "точка останова 1234h", "запись 5Ah в 2001h", "шаг по командам".
    static QString StopText(const TStopReason& reason);
    // "запись в память" and the others, in TWatchKind's order.
    static QString WatchKindText(TWatchKind kind);

    // The listing starts at this address; the view follows PC when it leaves it.
    uint16_t ListingTop() const { return Top; }
    void ShowAddress(uint16_t address);
    // The address of each listed line.
    const std::vector<TListingLine>& Listing() const { return Listed; }
    // The line marked for "run to" (-1: none).
    int MarkedAddress() const { return Marked; }

    TLineView* ListingView;
    QScrollBar* ListingBar;
    TLineView* TraceView;
    QScrollBar* TraceBar;
    QLineEdit* GoEdit;
    QPushButton* GoButton;
    QPushButton* StepButton;        // one instruction
    QPushButton* OverButton;        // step over CALL, Ccc, RST
    QPushButton* RunToButton;       // run to the marked line
    QPushButton* StopButton;
    QPushButton* ContinueButton;
    // A B C D E H L F SP PC.
    enum TReg { RA, RB, RC, RD, RE, RH, RL, RF, RSP, RPC, RegCount };
    std::array<QLineEdit*, RegCount> RegEdits{};
    // S Z AC P CY.
    std::array<QCheckBox*, 5> FlagChecks{};
    QComboBox* WatchKindBox;
    QLineEdit* WatchFirst;
    QLineEdit* WatchLast;
    QPushButton* AddWatchButton;
    QPushButton* RemoveWatchButton;
    QListWidget* WatchList;
    QLabel* Message;                // what was wrong with an input

    void StepClick();
    void OverClick();
    void RunToClick();
    void StopClick();
    void ContinueClick();
    void GoClick();
    void AddWatchClick();
    void RemoveWatchClick();

signals:
    // Run a batch of bus cycles now (a step was asked for).
    void RunAsked();
    // "Приостановить работу" and "Продолжить работу", as in the main menu.
    void PauseAsked();
    void ContinueAsked();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CMachine& M;
    TUiState& UiState;
    uint16_t Top = 0;
    int Marked = -1;
    std::vector<TListingLine> Listed;
    int32_t ShownPC = -1;
    std::array<int32_t, RegCount> ShownRegs{};
    int8_t ShownRunning = -1;
    uint64_t ShownCycles = UINT64_MAX;
    size_t ShownTraceSize = SIZE_MAX;

    uint8_t Peek(uint16_t address) const;
    uint16_t StartBefore(uint16_t address, int lines) const;
    void FillListing();
    void FillRegisters();
    void FillTrace();
    void ScrollListing(int lines);
    void Step(const std::function<void()>& arm);
    void RegisterEdited(int reg);
    void FlagClicked(int flag, bool on);
    void StateEdited();
    void FillWatchList();
    void Say(const QString& text);
};
