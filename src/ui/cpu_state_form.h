#pragma once
#include <QWidget>
#include <array>
#include <cstdint>

#include "machine/machine.h"
#include "ui/machine_form.h"

class QCheckBox;
class QGroupBox;
class QLabel;

// The processor state window: registers, flags, signals and the bus, read only.
class TCPUStateForm : public TMachineForm {
    Q_OBJECT
public:
    TCPUStateForm(const CCPU& cpu, const BusRecord& bus, QWidget* parent = nullptr);

    static constexpr int ClientWidth = 302;
    static constexpr int ClientHeight = 172;

    // Returns at once while the window is hidden; a field's text is set only when it changed.
    void ShowState();

    // "C3h 195" and "F800h 63488".
    static QString ByteText(uint8_t value);
    static QString WordText(uint16_t value);

    QGroupBox* RegistersBox;   // " Регистры "
    QGroupBox* SignalsBox;     // " Сигналы "
    // The text fields, read only.
    QLabel *EditA, *EditB, *EditC, *EditD, *EditE, *EditH, *EditL;
    QLabel *EditF, *EditCR, *EditPC, *EditSP, *EditBC, *EditDE, *EditHL;
    QLabel *EditABus, *EditDBus;
    QLabel *StaticSf, *StaticZf, *Static5f, *StaticACf, *Static3f, *StaticPf, *Static1f, *StaticCYf;
    QCheckBox *CheckRESET, *CheckINTRQ, *CheckBUSRQ, *CheckWAIT, *CheckSTACK, *CheckBUSAK, *CheckINTE;
    QCheckBox *CheckRD, *CheckWR, *CheckMEMRQ, *CheckIORQ, *CheckM1, *CheckIFF, *CheckHALT;

    // The last computed register pairs.
    uint16_t BC = 0, DE = 0, HL = 0;
private:
    friend struct TRefreshProbe;   // the window tests read the count below
    // Texts set in the fields and flag boxes so far: an unchanged machine adds none.
    int TextSets = 0;
    const CCPU& CPU;
    const BusRecord& Bus;

    // Fields in their fill order, each with the value it shows (-1: none yet).
    enum { FieldCount = 16 };
    std::array<QLabel*, FieldCount> Fields{};
    std::array<int32_t, FieldCount> Shown{};
    std::array<QLabel*, 8> FlagBoxes{};
    std::array<int8_t, 8> ShownFlags{};
    void SetByte(int field, uint8_t value);
    void SetWord(int field, uint16_t value);
};
