#pragma once
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "machine/history.h"

class QAction;
class QLabel;
class QPushButton;

// The debugger's way back, a page of its window: "Цикл назад", "Команда
// назад", "Назад до записи..." and how far the history goes. It keeps the
// history while that window is shown; its keys work from every window.
class THistoryBar : public QWidget {
    Q_OBJECT
public:
    THistoryBar(CMachine& machine, CHistory& history, QWidget* parent);

    // "история: 8,2 с, 84 М циклов".
    static QString ExtentText(double seconds, uint64_t cycles);
    // What "Назад до записи..." seeks: an address (or a label), or a register.
    struct TTarget {
        std::optional<uint16_t> Address;
        std::optional<TInputRegister> Register;
    };
    // A register's name (A..L, F, SP, PC, either case) is the register; else a
    // label that `label` knows; else a hex address. None: not understood.
    static std::optional<TTarget> ParseTarget(const QString& text,
                                              const std::function<std::optional<uint16_t>(const QString&)>& label);
    // Where the program's labels are looked up (none: addresses and registers only).
    std::function<std::optional<uint16_t>(const QString&)> LookUpLabel;
    // Asks what "Назад до записи..." seeks (a dialog; tests set it).
    std::function<QString()> AskTarget;

    void BackCycleClick();
    void BackInstructionClick();
    void BackToWriteClick();
    // Goes back to the target; false with the reason said.
    bool BackTo(const TTarget& target);
    // After a batch: the extent shown follows.
    void Refresh();

    QAction* BackCycleAction;
    QAction* BackInstructionAction;
    QAction* BackToWriteAction;
    QPushButton* BackCycleButton;
    QPushButton* BackInstructionButton;
    QPushButton* BackToWriteButton;
    QLabel* Extent;
    QLabel* Message;                // why not, when it cannot go back

signals:
    // The machine was put back: every window shows it anew.
    void Moved();
    // It could not go back and Message says why.
    void Said();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CMachine& M;
    CHistory& History;
    QString ShownExtent;
    void Went(std::optional<uint64_t> cycle, const QString& none);
    QString WhyNot() const;
};
