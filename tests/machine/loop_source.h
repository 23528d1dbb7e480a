#pragma once
// A small program with a loop and a call, for the tests of its names:
// START 2000, LOOP 2005, the JNZ at 2009, the HLT at 200C, PUTS 200D,
// BUF 2013 (four bytes reserved), STACK an EQU of 3000h.
constexpr const char* kLoopSource = R"(
        ORG 2000h
START:  LXI SP,STACK
        MVI B,3
LOOP:   CALL PUTS
        DCR B
        JNZ LOOP
        HLT
PUTS:   MVI A,'*'
        STA BUF
        RET
BUF:    DS 4
STACK   EQU 3000h
)";
