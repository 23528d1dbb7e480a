#pragma once
#include <string>

#include "asm/assembler.h"

// The assembler's listing, one row a source line:
//   "2000  31 00 30        13  START:  LXI     SP,3000h"
// address (for EQU and SET the value, marked '='), up to four bytes, the line
// number and the source line as written. More bytes go on rows of their own
// under it, with their address. The rows of lines skipped by IF or after END
// have no address.
std::string FormatAsmListing(const TAsmResult& result);

// "NAME             2000h  label", sorted by name.
std::string FormatSymbolTable(const CSymbolTable& symbols);

// Where the source starts on a listing row that carries a line.
constexpr int kListingSourceColumn = 26;
