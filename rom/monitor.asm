;=======================================================================
; ZORVAN MONITOR V1.0 - the 2 KB monitor ROM of the ZORVAN trainer
; (KR580VM80A / Intel 8080). Assembled with asm80 -m I8080 (rom/build.sh).
;
; ROM 0000h-07FFh, shadow RAM 0800h-0BFFh. The terminal is written with
; OUT 00h once bit 2 of IN 01h is 1; keys are read with IN 00h once bit 0
; of IN 01h is 1. All texts are Latin capitals (60h-7Eh show Cyrillic).
;
; Restarts
;   RST 0 (0000h)  cold start: DI, stack in shadow RAM, 00h to control
;                  port 3 (interrupt level 0, ROM on, bus grants
;                  allowed), RST 1..6 vectors set to the default handler
;                  (EI, RET), saved registers cleared, a pending
;                  breakpoint taken back, then a new line, the sign-on
;                  line "ZORVAN MONITOR V1.0" and the prompt. The screen
;                  is never cleared.
;   RST 1..6       jump through the vector table in shadow RAM: RST n
;                  goes to the address stored at 0800h+2*(n-1) (low
;                  byte first). All registers reach the handler as they
;                  were; the handler ends with EI, RET as usual.
;                  The timer interrupt is RST 1: store the handler
;                  address at 0800h, enable interrupts (EI) and set the
;                  level (OUT 3) to 2 or more.
;   RST 7 (0038h)  breakpoint: saves all registers (PC = address of the
;                  RST 7 byte), puts back the byte G replaced, prints a
;                  new line and the registers (as X does) and returns to
;                  the prompt.
;
; Entry table (three-byte JMPs, entry k at 0040h+3k). Routines keep all
; registers and flags they do not return in, unless noted.
;   0040h  WARM    warm start: stack reset, pending breakpoint taken
;                  back, new line and prompt; no screen clear, vectors
;                  kept. Does not return.
;   0043h  GETKEY  wait for a key; code in A. Flags changed.
;   0046h  KEYSTAT key waiting? A = 00h none (Z set), FFh a key waits
;                  (Z clear). The key stays waiting. Flags changed.
;   0049h  PUTCH   print the character in C.
;   004Ch  PUTS    print the text at BC, ended by a 00h byte.
;   004Fh  NEWLINE new line (prints 0Ah).
;   0052h  PHEXHL  print HL as four hexadecimal digits.
;   0055h  GETLINE read a line with editing into the monitor line
;                  buffer (0830h, at most 63 characters); Enter (0Dh)
;                  ends it and is echoed as 0Ah. Returns HL = buffer
;                  address, the line ended by a 00h byte, A = its length.
;                  Flags changed. Editing: 08h, 7Fh and ESC D (the host
;                  Backspace and Left keys) erase the last character
;                  with ESC D, blank, ESC D; other ESC sequences, other
;                  control codes and codes from 80h are ignored; a full
;                  buffer beeps (07h).
;   0058h  PUTA    print the character in A.
;   005Bh  HEXIN   read a hexadecimal number (1-4 digits) from the text
;                  at HL, leading blanks skipped. Returns DE = value, HL
;                  at the first character after the digits, CY = 0.
;                  CY = 1 when there is no digit, more than four digits,
;                  or the digits are followed by something other than a
;                  blank, a comma or 00h. A and flags changed.
;   005Eh  BLANK   print a blank (20h).
;   0061h  PHEXA   print A as two upper-case hexadecimal digits.
;
; Memory use (shadow RAM)
;   0800h-080Bh  RST 1..6 vectors (one word each)
;   0810h-081Bh  registers saved at the last breakpoint:
;                PC, SP, AF, BC, DE, HL (one word each, low byte first)
;   081Ch-081Fh  breakpoint: address, saved byte, pending flag
;   0820h-082Fh  monitor variables (next dump address, arguments,
;                I/O stub)
;   0830h-086Fh  line buffer
;   0870h-0AFFh  free for programs
;   0B00h-0BFFh  monitor stack (SP starts at 0C00h)
;
; Commands. The prompt is ">". A command is one Latin capital, then
; its arguments: hexadecimal numbers of one to four digits (0-9, A-F),
; separated by commas or blanks; Enter runs the line. A bad command or
; argument (lower case and Cyrillic letters included) prints "?" on its
; own line and changes nothing.
;   D [A[,B]]  dump A..B, one line per 16 bytes: address, the bytes in
;              hex, the bytes as characters (20h-7Eh as they are, other
;              codes as "."). Without B: 256 bytes from A (up to FFFFh).
;              Without arguments: go on after the last dump (0000h after
;              a cold start).
;   M A        examine and change memory from A, one byte per line
;              ("AAAA XX "): type 1-2 hex digits for a new value, then
;              Enter (next byte), "-" (previous byte) or "." (end).
;              Enter, "-" or "." alone keep the byte; 08h, 7Fh, ESC D
;              erase a digit. Any other key prints "?" and asks for the
;              same byte again.
;   F A,B,V    fill A..B with the byte V
;   T A,B,C    copy A..B to C (right also when the ranges overlap)
;   C A,B,C    compare A..B with the bytes from C, one line per
;              difference: "AAAA XX  CCCC YY"
;   G A[,B]    go to A. The program runs on the monitor stack with the
;              warm start address pushed (SP = 0BFEh), so a RET returns
;              to the prompt; other registers are not set. With B: a
;              breakpoint, RST 7 put at B (must be RAM, else "?") and
;              the byte put back when it is hit or at the next prompt.
;   X          show the registers saved at the last breakpoint:
;              "PC=xxxx SP=xxxx AF=xxxx BC=xxxx DE=xxxx HL=xxxx"
;   I P        read port P and show the byte
;   O P,V      write the byte V to port P (O 3 with bit 4 set switches
;              the ROM off: the processor goes on in main memory)
;   H          list the commands
;=======================================================================

; Ports
TERMD   EQU 00H             ; OUT: terminal; IN: keyboard data
KSTAT   EQU 01H             ; IN: bit 0 key waiting, bit 2 terminal ready
CTRL    EQU 03H             ; OUT: bits 3..0 interrupt level, bit 4 ROM off,
                            ;      bit 7 inhibit bus grants

; Character codes
LF      EQU 0AH
CR      EQU 0DH
BS      EQU 08H
BEL     EQU 07H
ESC     EQU 1BH
DEL     EQU 7FH
RST7OP  EQU 0FFH            ; opcode of RST 7

; Shadow RAM
VECT    EQU 0800H           ; RST 1..6 vectors
REGPC   EQU 0810H           ; saved registers, in this order
REGSP   EQU 0812H
REGAF   EQU 0814H
REGBC   EQU 0816H
REGDE   EQU 0818H
REGHL   EQU 081AH
BPADR   EQU 081CH           ; breakpoint address
BPSAV   EQU 081EH           ; byte under the breakpoint
BPFLG   EQU 081FH           ; 1 = breakpoint pending
DNEXT   EQU 0820H           ; next address for D without arguments
NARGS   EQU 0822H           ; number of arguments on the line
ARG1    EQU 0823H           ; arguments (words)
ARG2    EQU 0825H
ARG3    EQU 0827H
IOSTUB  EQU 0829H           ; IN/OUT p, RET built here
LINBUF  EQU 0830H           ; line buffer
LINMAX  EQU 63              ; characters in a line
STACK   EQU 0C00H           ; initial SP

;-----------------------------------------------------------------------
; Restarts
;-----------------------------------------------------------------------
        ORG 0000H
RST0:   DI
        LXI SP,STACK
        JMP COLD
        NOP

        ORG 0008H           ; RST 1: timer interrupt
        PUSH H
        LHLD VECT
        XTHL
        RET

        ORG 0010H           ; RST 2
        PUSH H
        LHLD VECT+2
        XTHL
        RET

        ORG 0018H           ; RST 3
        PUSH H
        LHLD VECT+4
        XTHL
        RET

        ORG 0020H           ; RST 4
        PUSH H
        LHLD VECT+6
        XTHL
        RET

        ORG 0028H           ; RST 5
        PUSH H
        LHLD VECT+8
        XTHL
        RET

        ORG 0030H           ; RST 6
        PUSH H
        LHLD VECT+10
        XTHL
        RET

        ORG 0038H           ; RST 7: breakpoint
        JMP BRK

;-----------------------------------------------------------------------
; Entry table
;-----------------------------------------------------------------------
        ORG 0040H
        JMP WARM            ; 0040h
        JMP GETKEY          ; 0043h
        JMP KEYSTAT         ; 0046h
        JMP PUTCH           ; 0049h
        JMP PUTS            ; 004Ch
        JMP NEWLINE         ; 004Fh
        JMP PHEXHL          ; 0052h
        JMP GETLINE         ; 0055h
        JMP PUTA            ; 0058h
        JMP HEXIN           ; 005Bh
        JMP BLANK           ; 005Eh
        JMP PHEXA           ; 0061h

;-----------------------------------------------------------------------
; Cold and warm start
;-----------------------------------------------------------------------
COLD:   XRA A
        OUT CTRL            ; level 0, ROM on, grants allowed
        LXI H,VECT          ; all six vectors -> default handler
        LXI D,DEFINT
        MVI B,6
CO1:    MOV M,E
        INX H
        MOV M,D
        INX H
        DCR B
        JNZ CO1
        CALL RESTBP         ; take back a breakpoint left behind
        LXI H,REGPC         ; saved registers and dump address = 0
        MVI B,BPADR-REGPC
        CALL ZERO
        LXI H,DNEXT
        MVI B,2
        CALL ZERO
        CALL NEWLINE
        CALL PRINL
        DB "ZORVAN MONITOR V1.0",LF,0
        JMP PROMPT

; B bytes from HL set to 0
ZERO:   MVI M,0
        INX H
        DCR B
        JNZ ZERO
        RET

; default interrupt handler
DEFINT: EI
        RET

WARM:   LXI SP,STACK
        CALL RESTBP
        CALL NEWLINE
        ; fall into the prompt

;-----------------------------------------------------------------------
; Command loop
;-----------------------------------------------------------------------
PROMPT: LXI SP,STACK
        MVI A,">"
        CALL PUTA
        CALL GETLINE
        CALL SKIPBL
        ORA A
        JZ PROMPT           ; empty line
        MOV B,A             ; command letter
        INX H
        CALL PARSE
        JC ERROR
        LXI H,CMDTAB
CL1:    MOV A,M
        ORA A
        JZ ERROR            ; not a command
        INX H
        CMP B
        JZ CL2
        INX H
        INX H
        JMP CL1
CL2:    MOV E,M
        INX H
        MOV D,M
        LXI H,PROMPT        ; commands end with RET
        PUSH H
        XCHG
        LDA NARGS           ; A = number of arguments
        PCHL

ERROR:  MVI A,"?"
        CALL PUTA
        CALL NEWLINE
        JMP PROMPT

CMDTAB: DB "D"
        DW CMDD
        DB "M"
        DW CMDM
        DB "F"
        DW CMDF
        DB "T"
        DW CMDT
        DB "C"
        DW CMDC
        DB "G"
        DW CMDG
        DB "X"
        DW CMDX
        DB "I"
        DW CMDI
        DB "O"
        DW CMDO
        DB "H"
        DW CMDH
        DB 0

;-----------------------------------------------------------------------
; Line parsing
;-----------------------------------------------------------------------
; skip blanks at HL; A = first other character
SKIPBL: MOV A,M
        CPI " "
        RNZ
        INX H
        JMP SKIPBL

; arguments from HL into ARG1..ARG3 and NARGS; CY = 1 on a bad line
PARSE:  XRA A
        STA NARGS
        CALL SKIPBL
        ORA A
        RZ                  ; no arguments (CY = 0)
PA1:    CALL GETHEX
        RC
        LDA NARGS
        CPI 3
        CMC
        RC                  ; more than three
        PUSH H
        ADD A
        ADI lsb(ARG1)
        MOV L,A
        MVI H,msb(ARG1)
        MOV M,E
        INX H
        MOV M,D
        LXI H,NARGS
        INR M
        POP H
        CALL SKIPBL
        ORA A
        RZ                  ; end of line (CY = 0)
        CPI ","
        JNZ PA1             ; separated by blanks
        INX H
        CALL SKIPBL
        JMP PA1             ; a comma needs an argument after it

; hexadecimal number at HL (blanks skipped first)
HEXIN:  CALL SKIPBL
        ; fall into GETHEX

; 1-4 hex digits at HL -> DE, HL after them; CY = 1 if bad
GETHEX: PUSH B
        LXI D,0
        MVI B,0             ; digits so far
GH1:    MOV A,M
        CALL HEXDIG
        JC GH2
        INR B
        MOV C,A
        MOV A,B
        CPI 5
        JNC GHBAD           ; fifth digit
        XCHG
        DAD H
        DAD H
        DAD H
        DAD H
        XCHG
        MOV A,E
        ORA C
        MOV E,A
        INX H
        JMP GH1
GH2:    MOV A,B
        ORA A
        JZ GHBAD            ; no digit
        MOV A,M             ; must end with blank, comma or 00h
        ORA A
        JZ GHOK
        CPI " "
        JZ GHOK
        CPI ","
        JZ GHOK
GHBAD:  STC
        POP B
        RET
GHOK:   ORA A
        POP B
        RET

; hex digit in A -> value 0..15, CY = 1 if A is no upper-case hex digit
HEXDIG: CPI "0"
        RC
        CPI "9"+1
        JC HD1
        CPI "A"
        RC
        CPI "F"+1
        CMC
        RC
        SUI "A"-10
        RET
HD1:    SUI "0"
        RET

;-----------------------------------------------------------------------
; Argument checks (jump to ERROR when bad)
;-----------------------------------------------------------------------
; HL = ARG1, DE = ARG2, error if DE < HL
GETRNG: LHLD ARG2
        XCHG
        LHLD ARG1
        MOV A,E
        SUB L
        MOV A,D
        SBB H
        JC ERROR
        RET

; A,B,C commands (T, C): HL = A, DE = B, BC = C; error if B < A or the
; range starting at C would pass FFFFh
GET3:   CPI 3
        JNZ ERROR
        CALL GETRNG
        PUSH H
        MOV A,E             ; HL = B - A
        SUB L
        MOV L,A
        MOV A,D
        SBB H
        MOV H,A
        XCHG
        LHLD ARG3
        MOV B,H
        MOV C,L
        DAD D               ; C + (B - A)
        JC ERROR
        POP H               ; HL = A
        LHLD ARG2
        XCHG                ; DE = B
        LHLD ARG1           ; HL = A
        RET

; error unless the word at HL is below 100h; A = its low byte
BYTARG: INX H
        MOV A,M
        ORA A
        JNZ ERROR
        DCX H
        MOV A,M
        RET

; Z set when HL = DE
CMPHD:  MOV A,H
        CMP D
        RNZ
        MOV A,L
        CMP E
        RET

;-----------------------------------------------------------------------
; D [A[,B]]
;-----------------------------------------------------------------------
CMDD:   CPI 3
        JNC ERROR
        ORA A
        JNZ DD1
        LHLD DNEXT          ; go on after the last dump
        JMP DD2
DD1:    CPI 2
        JZ DD3
        LHLD ARG1
DD2:    LXI D,255           ; 256 bytes, up to FFFFh at most
        XCHG
        DAD D
        XCHG
        JNC DLINE
        LXI D,0FFFFH
        JMP DLINE
DD3:    CALL GETRNG
        ; HL = first address, DE = last address
DLINE:  MOV A,E             ; bytes on this line: min(16, DE-HL+1)
        SUB L
        MOV C,A
        MOV A,D
        SBB H
        MVI B,16
        JNZ DL1
        MOV A,C
        CPI 16
        JNC DL1
        INR A
        MOV B,A             ; last line
DL1:    CALL PHEXHL
        CALL BLANK
        PUSH H
        MOV C,B
DL2:    CALL BLANK
        MOV A,M
        CALL PHEXA
        INX H
        DCR C
        JNZ DL2
        MVI A,16            ; pad a short line
        SUB B
        JZ DL4
        MOV C,A
DL3:    CALL BLANK
        CALL BLANK
        CALL BLANK
        DCR C
        JNZ DL3
DL4:    CALL BLANK
        CALL BLANK
        POP H
        MOV C,B
DL5:    MOV A,M             ; characters, dot for codes not shown
        CPI " "
        JC DL6
        CPI DEL
        JC DL7
DL6:    MVI A,"."
DL7:    CALL PUTA
        INX H
        DCR C
        JNZ DL5
        CALL NEWLINE
        SHLD DNEXT
        MOV A,B
        CPI 16
        RNZ                 ; short line was the last
        DCX H               ; last byte shown = DE?
        CALL CMPHD
        INX H
        RZ
        JMP DLINE

;-----------------------------------------------------------------------
; M A
;-----------------------------------------------------------------------
CMDM:   CPI 1
        JNZ ERROR
        LHLD ARG1
ML1:    CALL PHEXHL
        CALL BLANK
        MOV A,M
        CALL PHEXA
        CALL BLANK
        MVI B,0             ; digits typed
        MVI C,0             ; value typed
ML2:    CALL EDKEY
        ORA A
        JZ ML2              ; ignored key
        CPI CR
        JZ MLENT
        CPI LF
        JZ MLENT
        CPI "-"
        JZ MLBCK
        CPI "."
        JZ MLEND
        CPI BS
        JZ MLDEL
        CPI DEL
        JZ MLDEL
        MOV D,A
        CALL HEXDIG
        JC MLBAD
        MOV E,A
        MOV A,B
        CPI 2
        JNC MLBAD           ; third digit
        INR B
        MOV A,D
        CALL PUTA
        MOV A,C
        ADD A
        ADD A
        ADD A
        ADD A
        ORA E
        MOV C,A
        JMP ML2
MLDEL:  MOV A,B
        ORA A
        JZ ML2
        DCR B
        MOV A,C
        RRC
        RRC
        RRC
        RRC
        ANI 0FH
        MOV C,A
        CALL ERASE
        JMP ML2
MLBAD:  MVI A,"?"           ; same byte again, nothing changed
        CALL PUTA
        CALL NEWLINE
        JMP ML1
MLENT:  CALL MSTORE
        INX H
        JMP ML1
MLBCK:  CALL PUTA
        CALL MSTORE
        DCX H
        JMP ML1
MLEND:  CALL PUTA
        ; fall into MSTORE, then back to the prompt
; store the typed value if any, new line
MSTORE: MOV A,B
        ORA A
        JZ NEWLINE
        MOV M,C
        JMP NEWLINE

;-----------------------------------------------------------------------
; F A,B,V
;-----------------------------------------------------------------------
CMDF:   CPI 3
        JNZ ERROR
        LXI H,ARG3
        CALL BYTARG
        MOV C,A
        CALL GETRNG
FL1:    MOV M,C
        CALL CMPHD
        RZ
        INX H
        JMP FL1

;-----------------------------------------------------------------------
; T A,B,C - copy, backwards when C lies inside A+1..B
;-----------------------------------------------------------------------
CMDT:   CALL GET3           ; HL = A, DE = B, BC = C
        MOV A,L             ; C > A ?
        SUB C
        MOV A,H
        SBB B
        JNC TFWD            ; C <= A: forwards is safe
        MOV A,E             ; C <= B ?
        SUB C
        MOV A,D
        SBB B
        JC TFWD             ; C > B: no overlap
        ; backwards: from B down to A, destination C+(B-A) down
        MOV A,E
        SUB L
        MOV L,A
        MOV A,D
        SBB H
        MOV H,A             ; HL = B - A
        DAD B
        MOV B,H
        MOV C,L             ; BC = last destination
        LHLD ARG1
        XCHG                ; DE = A, HL = B
TB1:    MOV A,M
        STAX B
        CALL CMPHD
        RZ
        DCX H
        DCX B
        JMP TB1
TFWD:   MOV A,M
        STAX B
        CALL CMPHD
        RZ
        INX H
        INX B
        JMP TFWD

;-----------------------------------------------------------------------
; C A,B,C - compare
;-----------------------------------------------------------------------
CMDC:   CALL GET3           ; HL = A, DE = B, BC = C
CC1:    LDAX B
        CMP M
        JZ CC2
        CALL PHEXHL
        CALL BLANK
        MOV A,M
        CALL PHEXA
        CALL BLANK
        CALL BLANK
        PUSH H
        MOV H,B
        MOV L,C
        CALL PHEXHL
        POP H
        CALL BLANK
        LDAX B
        CALL PHEXA
        CALL NEWLINE
CC2:    CALL CMPHD
        RZ
        INX H
        INX B
        JMP CC1

;-----------------------------------------------------------------------
; G A[,B]
;-----------------------------------------------------------------------
CMDG:   ORA A
        JZ ERROR
        CPI 3
        JNC ERROR
        CPI 1
        JZ GO1
        LHLD ARG2           ; breakpoint: RST 7 must take
        MOV C,M
        MVI M,RST7OP
        MOV A,M
        CPI RST7OP
        JNZ ERROR           ; ROM: nothing was written
        SHLD BPADR
        MOV A,C
        STA BPSAV
        MVI A,1
        STA BPFLG
GO1:    LXI SP,STACK
        LXI H,WARM          ; RET in the program -> prompt
        PUSH H
        LHLD ARG1
        PCHL

; put back the byte under a pending breakpoint (if RST 7 is still there)
RESTBP: LXI H,BPFLG
        MOV A,M
        MVI M,0
        DCR A
        RNZ
        LHLD BPADR
        MOV A,M
        CPI RST7OP
        RNZ
        LDA BPSAV
        MOV M,A
        RET

;-----------------------------------------------------------------------
; RST 7: breakpoint
;-----------------------------------------------------------------------
BRK:    SHLD REGHL
        POP H
        DCX H               ; address of the RST 7
        SHLD REGPC
        PUSH PSW
        POP H
        SHLD REGAF
        XCHG
        SHLD REGDE
        MOV H,B
        MOV L,C
        SHLD REGBC
        LXI H,0
        DAD SP
        SHLD REGSP
        LXI SP,STACK
        CALL RESTBP
        CALL NEWLINE
        CALL SHOWRG
        JMP PROMPT

;-----------------------------------------------------------------------
; X - registers of the last breakpoint
;-----------------------------------------------------------------------
CMDX:   ORA A
        JNZ ERROR
SHOWRG: LXI D,RNAMES
        LXI H,REGPC
        MVI B,6
XL1:    LDAX D
        CALL PUTA
        INX D
        LDAX D
        CALL PUTA
        INX D
        MVI A,"="
        CALL PUTA
        MOV A,M
        INX H
        PUSH H
        MOV H,M
        MOV L,A
        CALL PHEXHL
        POP H
        INX H
        CALL BLANK
        DCR B
        JNZ XL1
        JMP NEWLINE

RNAMES: DB "PCSPAFBCDEHL"

;-----------------------------------------------------------------------
; I P and O P,V
;-----------------------------------------------------------------------
CMDI:   CPI 1
        JNZ ERROR
        LXI H,ARG1
        CALL BYTARG
        MVI B,0DBH          ; IN p
        CALL IOCALL
        CALL PHEXA
        JMP NEWLINE

CMDO:   CPI 2
        JNZ ERROR
        LXI H,ARG2
        CALL BYTARG
        MOV C,A
        LXI H,ARG1
        CALL BYTARG
        MVI B,0D3H          ; OUT p
        JMP IOCALL

; build "B p; RET" in shadow RAM (p in A), run it with A = C
IOCALL: LXI H,IOSTUB
        MOV M,B
        INX H
        MOV M,A
        INX H
        MVI M,0C9H          ; RET
        MOV A,C
        JMP IOSTUB

;-----------------------------------------------------------------------
; H - command list
;-----------------------------------------------------------------------
CMDH:   ORA A
        JNZ ERROR
        CALL PRINL
        DB "D [A[,B]]  DUMP A..B (256 BYTES WITHOUT B, GO ON WITHOUT A)",LF
        DB "M A        CHANGE FROM A: HEX, ENTER NEXT, - BACK, . END",LF
        DB "F A,B,V    FILL A..B WITH V",LF
        DB "T A,B,C    COPY A..B TO C",LF
        DB "C A,B,C    COMPARE A..B WITH C",LF
        DB "G A[,B]    GO TO A, BREAKPOINT AT B",LF
        DB "X          REGISTERS AT THE LAST BREAKPOINT",LF
        DB "I P        READ PORT P",LF
        DB "O P,V      WRITE V TO PORT P",LF
        DB "H          THIS LIST",LF,0
        RET

;-----------------------------------------------------------------------
; Terminal and keyboard
;-----------------------------------------------------------------------
; print the character in A
PUTA:   PUSH PSW
PU1:    IN KSTAT
        ANI 04H             ; terminal ready?
        JZ PU1
        POP PSW
        OUT TERMD
        RET

; print the character in C
PUTCH:  PUSH PSW
        MOV A,C
        CALL PUTA
        POP PSW
        RET

; print the text at BC up to a 00h byte
PUTS:   PUSH PSW
        PUSH B
PS1:    LDAX B
        ORA A
        JZ PS2
        CALL PUTA
        INX B
        JMP PS1
PS2:    POP B
        POP PSW
        RET

; print the text that follows the CALL, up to a 00h byte (A changed)
PRINL:  XTHL
PR1:    MOV A,M
        INX H
        ORA A
        JZ PR2
        CALL PUTA
        JMP PR1
PR2:    XTHL
        RET

NEWLINE: PUSH PSW
        MVI A,LF
        CALL PUTA
        POP PSW
        RET

BLANK:  PUSH PSW
        MVI A," "
        CALL PUTA
        POP PSW
        RET

; erase the character left of the cursor
ERASE:  CALL PRINL
        DB ESC,"D ",ESC,"D",0
        RET

; print HL as four hex digits
PHEXHL: PUSH PSW
        MOV A,H
        CALL PHEXA
        MOV A,L
        CALL PHEXA
        POP PSW
        RET

; print A as two hex digits
PHEXA:  PUSH PSW
        RRC
        RRC
        RRC
        RRC
        CALL PNIB
        POP PSW
        PUSH PSW
        CALL PNIB
        POP PSW
        RET
PNIB:   ANI 0FH
        CPI 10
        JC PN1
        ADI "A"-"0"-10
PN1:    ADI "0"
        JMP PUTA

; wait for a key, code in A
GETKEY: IN KSTAT
        ANI 01H
        JZ GETKEY
        IN TERMD
        RET

; A = FFh if a key is waiting, else 00h
KEYSTAT: IN KSTAT
        ANI 01H
        RZ
        MVI A,0FFH
        RET

; key for the editors: ESC D (Backspace, Left) gives BS, other ESC
; sequences (ESC x, ESC # x) give 00h
EDKEY:  CALL GETKEY
        CPI ESC
        RNZ
        CALL GETKEY
        CPI "D"
        JZ EK1
        CPI "#"
        CZ GETKEY
        XRA A
        RET
EK1:    MVI A,BS
        RET

; read a line into LINBUF; HL = LINBUF, A = length
GETLINE: PUSH B
        LXI H,LINBUF
        MVI B,0             ; length
GL1:    CALL EDKEY
        CPI CR
        JZ GLEND
        CPI LF
        JZ GLEND
        CPI BS
        JZ GLDEL
        CPI DEL
        JZ GLDEL
        CPI " "
        JC GL1              ; other control codes
        CPI 80H
        JNC GL1
        MOV C,A
        MOV A,B
        CPI LINMAX
        JNC GLFULL
        MOV M,C
        INX H
        INR B
        MOV A,C
        CALL PUTA
        JMP GL1
GLFULL: MVI A,BEL
        CALL PUTA
        JMP GL1
GLDEL:  MOV A,B
        ORA A
        JZ GL1
        DCX H
        DCR B
        CALL ERASE
        JMP GL1
GLEND:  MVI M,0
        CALL NEWLINE
        MOV A,B
        LXI H,LINBUF
        POP B
        RET

ROMEND:
        END
