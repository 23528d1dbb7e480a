/*
 * Turns an error code into its English and Russian words by using the code as an index into a
 * constant table. The table must therefore follow the order of the enum.
 */
#include "asm/asm_errors.h"

namespace {

// The lookup does not compare the Code field, so a row out of place would give another error's
// words. A new code needs its row at the same position, as a row left out at the end would hold
// null pointers.
constexpr TAsmErrorWords kWords[AsmErrorCount] = {
    {EAsmError::UnknownMnemonic, "unknown mnemonic", "неизвестная мнемоника"},
    {EAsmError::BadOperand, "bad operand", "неверный операнд"},
    {EAsmError::UndefinedSymbol, "undefined symbol", "имя не определено"},
    {EAsmError::DefinedTwice, "symbol defined twice", "имя определено дважды"},
    {EAsmError::ReservedName, "reserved word used as a name", "служебное слово в роли имени"},
    {EAsmError::OutOfRange, "value out of range", "значение вне допустимых пределов"},
    {EAsmError::PastEnd, "address past FFFFh", "адрес за FFFFh"},
    {EAsmError::Overlap, "code over code already assembled", "код поверх уже ассемблированного кода"},
    {EAsmError::BadNumber, "bad number", "неверное число"},
    {EAsmError::BadExpression, "bad expression", "неверное выражение"},
    {EAsmError::Parenthesis, "unbalanced parenthesis", "непарная скобка"},
    {EAsmError::Quote, "unbalanced quote", "нет закрывающей кавычки"},
    {EAsmError::DivideByZero, "division by zero", "деление на ноль"},
    {EAsmError::ForwardReference, "value not known at this line", "значение ещё не известно в этой строке"},
    {EAsmError::MissingEndif, "missing ENDIF", "нет ENDIF"},
    {EAsmError::MisplacedConditional, "ELSE or ENDIF without IF", "ELSE или ENDIF без IF"},
    {EAsmError::NameMissing, "EQU or SET without a name", "EQU или SET без имени"},
    {EAsmError::NotInLine, "directive not allowed here", "директива здесь недопустима"},
    {EAsmError::TooManyErrors, "too many errors, the rest not reported", "слишком много ошибок, остальные не показаны"},
};

}  // namespace

// BadOperand, for example, is 1 and gives the second row. A value outside the enum gives row 0, so
// the reference always names a real row.
const TAsmErrorWords& AsmErrorWords(EAsmError code)
{
    const int i = int(code);
    return kWords[i >= 0 && i < AsmErrorCount ? i : 0];
}
