;=======================================================================
; HELLO - a first program for the ZORVAN trainer. Load hello.asm or
; hello.hex (it sits at 2000h), start it at 2000h; it prints a greeting
; and the digits 0 to 9 on the terminal and halts. examples/build.sh
; assembles it with the emulator's own assembler; asm80 -m I8080 gives
; the same bytes.
;=======================================================================

TERM    EQU     00h             ; terminal data port
STAT    EQU     01h             ; status: bit 2 = terminal ready

        ORG     2000h

START:  LXI     SP,3000h
        LXI     H,TEXT
NEXT:   MOV     A,M             ; the text ends with a zero byte
        ORA     A
        JZ      DIGITS
        CALL    PUTCH
        INX     H
        JMP     NEXT

DIGITS: MVI     B,'0'
DLOOP:  MOV     A,B
        CALL    PUTCH
        INR     B
        MOV     A,B
        CPI     '9'+1
        JNZ     DLOOP
        MVI     A,0Dh
        CALL    PUTCH
        MVI     A,0Ah
        CALL    PUTCH
        HLT

; PUTCH: A to the terminal once it is ready. Keeps all but the flags.
PUTCH:  PUSH    PSW
WAIT:   IN      STAT
        ANI     04h
        JZ      WAIT
        POP     PSW
        OUT     TERM
        RET

TEXT:   DB      0Dh, 0Ah, "HELLO, ZORVAN! ", 0
