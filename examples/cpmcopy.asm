;=======================================================================
; CPMCOPY - a CP/M program for the runner's CP/M host. It copies the
; file named first in its command tail to the second, asks for a name
; on the console and greets it, then lists the files of drive A:.
;   zorvan-run --cpm examples/cpmcopy.hex --cpm-dir DIR
;              --cpm-args 'FROM.TXT TO.TXT' --keys 'ANN\r'
; It sits at 0100h, as every CP/M program, and ends with RET.
; Assembled with asm80 -m I8080 (examples/build.sh).
;=======================================================================

BDOS    EQU     0005h           ; the BDOS entry: function in C, argument in DE
FCB1    EQU     005Ch           ; the tail's first name
FCB2    EQU     006Ch           ; its second, overwritten by an open of the first
OPEN    EQU     15
CLOSE   EQU     16
FIRST   EQU     17              ; search first
NEXT    EQU     18              ; search next
DELETE  EQU     19
READ    EQU     20              ; read a record
WRITE   EQU     21              ; write a record
MAKE    EQU     22
SETDMA  EQU     26
PRSTR   EQU     9               ; print a text up to '$'
CONOUT  EQU     2
RDLINE  EQU     10              ; read a console line
LINELEN EQU     20              ; longest name kept

        ORG     0100h

START:  LXI     H,0
        DAD     SP
        SHLD    OLDSP           ; CP/M's stack: RET through it ends the program
        LXI     SP,STACK
        LXI     H,FCB2          ; keep the second name before the first is opened
        LXI     D,DEST
        MVI     B,16
        CALL    MOVE

        LXI     D,BUF           ; records pass through BUF
        MVI     C,SETDMA
        CALL    BDOS
        LXI     D,FCB1
        MVI     C,OPEN
        CALL    BDOS
        INR     A               ; FFh: not found
        LXI     D,NOSRC
        JZ      FAIL
        LXI     D,DEST          ; a new file of that name
        MVI     C,DELETE
        CALL    BDOS
        LXI     D,DEST
        MVI     C,MAKE
        CALL    BDOS
        INR     A
        LXI     D,NODEST
        JZ      FAIL
        XRA     A
        STA     FCB1+32         ; both from record 0
        STA     DEST+32

COPY:   LXI     D,FCB1
        MVI     C,READ
        CALL    BDOS
        ORA     A               ; not 0: the end of the file
        JNZ     COPIED
        LXI     D,DEST
        MVI     C,WRITE
        CALL    BDOS
        ORA     A
        LXI     D,FULL
        JNZ     FAIL
        LHLD    COUNT
        INX     H
        SHLD    COUNT
        JMP     COPY

COPIED: LXI     D,DEST
        MVI     C,CLOSE
        CALL    BDOS
        INR     A
        LXI     D,NODEST
        JZ      FAIL
        LXI     D,MCOPY
        CALL    PRINT
        LDA     COUNT+1
        CALL    PHEX
        LDA     COUNT
        CALL    PHEX
        LXI     D,MRECS
        CALL    PRINT

        LXI     D,MASK          ; a line from the console
        CALL    PRINT
        LXI     D,LINE
        MVI     C,RDLINE
        CALL    BDOS
        LDA     LINE+1          ; end the text with '$'
        MOV     E,A
        MVI     D,0
        LXI     H,LINE+2
        DAD     D
        MVI     M,'$'
        LXI     D,MHELLO
        CALL    PRINT
        LXI     D,LINE+2
        CALL    PRINT
        LXI     D,MCRLF
        CALL    PRINT

        LXI     D,MDIR          ; every file of the drive
        CALL    PRINT
        LXI     D,ALL
        MVI     C,FIRST
DIR:    CALL    BDOS
        INR     A               ; FFh: no more
        JZ      DONE
        DCR     A               ; the entry at BUF + 32 * A
        RRC
        RRC
        RRC
        MOV     E,A
        MVI     D,0
        LXI     H,BUF+1
        DAD     D
        MVI     B,11
DNAME:  MOV     A,B
        CPI     3               ; a space before the extension
        CZ      SPACE
        MOV     A,M
        ANI     7Fh             ; without the attribute bit
        CALL    PUTCH
        INX     H
        DCR     B
        JNZ     DNAME
        LXI     D,MCRLF
        CALL    PRINT
        LXI     D,ALL
        MVI     C,NEXT
        JMP     DIR

FAIL:   CALL    PRINT
DONE:   LHLD    OLDSP
        SPHL
        RET

; PRINT: the text at DE up to '$'.
PRINT:  MVI     C,PRSTR
        JMP     BDOS

; SPACE, PUTCH: a space, or A, to the console. Keep B and HL.
SPACE:  MVI     A,' '
PUTCH:  PUSH    B
        PUSH    H
        MOV     E,A
        MVI     C,CONOUT
        CALL    BDOS
        POP     H
        POP     B
        RET

; PHEX: A as two hexadecimal digits.
PHEX:   PUSH    PSW
        RRC
        RRC
        RRC
        RRC
        CALL    DIGIT
        POP     PSW
DIGIT:  ANI     0Fh
        ADI     '0'
        CPI     '9'+1
        JC      PUTCH
        ADI     'A'-'9'-1
        JMP     PUTCH

; MOVE: B bytes from HL to DE.
MOVE:   MOV     A,M
        STAX    D
        INX     H
        INX     D
        DCR     B
        JNZ     MOVE
        RET

MCOPY:  DB      "COPIED $"
MRECS:  DB      "h RECORDS", 0Dh, 0Ah, "$"
MASK:   DB      "NAME? $"
MHELLO: DB      0Ah, "HELLO, $"
MDIR:   DB      "DIRECTORY OF A:", 0Dh, 0Ah, "$"
MCRLF:  DB      0Dh, 0Ah, "$"
NOSRC:  DB      "NO SOURCE FILE", 0Dh, 0Ah, "$"
NODEST: DB      "CANNOT WRITE THE COPY", 0Dh, 0Ah, "$"
FULL:   DB      "DISK FULL", 0Dh, 0Ah, "$"
ALL:    DB      0, "???????????", 0, 0, 0, 0
        DB      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
        DB      0, 0, 0, 0
COUNT:  DW      0
OLDSP:  DW      0
LINE:   DB      LINELEN, 0
        DS      LINELEN + 1
DEST:   DS      36
BUF:    DS      128
        DS      64
STACK:
