/*
 * Puts one trace record into words for a Russian trace listing. DescribeCycle classifies the
 * cycle, TracePurposeText picks the phrase for its purpose and fills in the opcode, data, port or
 * register, and TraceLineText sets the formatted head before it. The small helpers return phrases
 * in the case the sentence needs, so their wording has to fit the text it is joined to.
 */
#include "ui/trace_text.h"

#include "core/hex.h"
#include "core/microprogram.h"

namespace {

// fromStdString reads UTF-8, so the strings given here must be in it.
QString Q(const std::string& s) { return QString::fromStdString(s); }
QString Byte(uint8_t v) { return Q(HexByte(v)); }

// Of what a stack cycle moves, in the genitive: "запись в стек старшего байта PC".
QString RegisterText(uint8_t op, uint8_t c)
{
    switch (c) {
    case code::A: return QStringLiteral("регистра A");
    case code::F: return QStringLiteral("флагов");
    case code::B: return QStringLiteral("регистра B");
    case code::C: return QStringLiteral("регистра C");
    case code::D: return QStringLiteral("регистра D");
    case code::E: return QStringLiteral("регистра E");
    case code::H: return QStringLiteral("регистра H");
    case code::L: return QStringLiteral("регистра L");
    case code::PCH: return QStringLiteral("старшего байта PC");
    case code::PCL: return QStringLiteral("младшего байта PC");
    // 0xE3 is XTHL, which swaps HL with the top of the stack, so the bytes passing through Z and W
    // are meant for HL. With another opcode they are described as a return address, Z the low byte
    // and W the high one.
    case code::Z: return op == 0xE3 ? QStringLiteral("младшего байта для HL") : QStringLiteral("младшего байта адреса возврата");
    case code::W: return op == 0xE3 ? QStringLiteral("старшего байта для HL") : QStringLiteral("старшего байта адреса возврата");
    default: return QStringLiteral("байта");
    }
}

QString WhereText(uint8_t c)
{
    switch (c) {
    case code::AtBC: return QStringLiteral("по адресу в BC");
    case code::AtDE: return QStringLiteral("по адресу в DE");
    case code::AtHL: return QStringLiteral("по адресу в HL");
    case code::AtWZ: return QStringLiteral("по адресу из команды");
    case code::AtWZ1: return QStringLiteral("по адресу из команды + 1");
    // A code not listed above is described as an access at PC.
    default: return QStringLiteral("по адресу в PC");
    }
}

}  // namespace

QString TracePurposeText(const TTraceRecord& r, const CProgramSymbols* names)
{
    const TCycleInfo i = DescribeCycle(r, names);
    // Number 2 gives the prefix "M2: "; 0 means the cycle has no number and gives none.
    const QString m = i.Number ? QStringLiteral("M%1: ").arg(i.Number) : QString();
    const QString name = Q(i.Instruction);
    // Carries its own spaces on both sides, as it is joined between "младшего" or "старшего" and
    // the byte's value.
    const QString word = i.WordIsAddress ? QStringLiteral(" байта адреса ") : QStringLiteral(" байта данных ");
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a purpose left without a text. Such a value falls through to the bare prefix.
    switch (i.Purpose) {
    case TPurpose::Fetch: return m + QStringLiteral("выборка кода %1 (%2)").arg(Byte(i.Opcode), name);
    case TPurpose::ForcedRst: return m + QStringLiteral("%1 с пульта вместо выборки кода").arg(name);
    // This text, like those for waiting, hold and reset, goes without the machine cycle prefix.
    case TPurpose::IntAck: return QStringLiteral("подтверждение прерывания: %1 на шине").arg(name);
    case TPurpose::IntTake: return m + QStringLiteral("%1 принят с шины").arg(name);
    case TPurpose::Wait: return QStringLiteral("ожидание");
    case TPurpose::Hold: return QStringLiteral("захват: шина отдана");
    case TPurpose::Reset: return QStringLiteral("сброс");
    case TPurpose::Internal: return m + QStringLiteral("внутренний шаг");
    case TPurpose::ReadLow: return m + QStringLiteral("чтение младшего") + word + Byte(i.Data);
    case TPurpose::ReadHigh: return m + QStringLiteral("чтение старшего") + word + Byte(i.Data);
    case TPurpose::ReadImmediate: return m + QStringLiteral("чтение непосредственного байта ") + Byte(i.Data);
    case TPurpose::ReadPortNumber: return m + QStringLiteral("чтение номера порта ") + Byte(i.Data);
    // The opcode goes along because the register code alone does not tell XTHL's bytes from a
    // return address.
    case TPurpose::StackRead: return m + QStringLiteral("чтение из стека ") + RegisterText(i.Opcode, i.Register);
    case TPurpose::StackWrite: return m + QStringLiteral("запись в стек ") + RegisterText(i.Opcode, i.Register);
    case TPurpose::PortIn: return m + QStringLiteral("ввод из порта ") + Byte(i.Port);
    case TPurpose::PortOut: return m + QStringLiteral("вывод в порт ") + Byte(i.Port);
    case TPurpose::Halt: return m + QStringLiteral("останов");
    case TPurpose::MemoryRead: return m + QStringLiteral("чтение памяти ") + WhereText(i.Where);
    case TPurpose::MemoryWrite: return m + QStringLiteral("запись в память ") + WhereText(i.Where);
    // DAD adds a register pair to HL in two internal cycles, low bytes first and then high with
    // the carry, so there is no bus data to show.
    case TPurpose::DadLow: return m + QStringLiteral("внутренний: сложение младших байтов");
    case TPurpose::DadHigh: return m + QStringLiteral("внутренний: сложение старших байтов");
    }
    return m;
}

QString TraceLineText(const TTraceRecord& r, const CProgramSymbols* names)
{
    // No separator is added, so any gap between the two parts has to come from the head.
    return Q(FormatTraceHead(r, names)) + TracePurposeText(r, names);
}
