;=======================================================================
; BUSY - asks for a name, works a while, greets, and asks again. While
; it works it looks at the keyboard after every step and throws away a
; key it finds there, as the BASIC interpreters of the era look for a
; break key at every statement. So keys typed ahead of the prompt are
; lost; a script waits for "NAME? " before it types the next name:
;   zorvan-run --load examples/busy.hex --start 2000
;              --keys 'ANN\r\w{NAME? }BOB\r' --until 'HELLO, BOB'
; Load busy.hex (it sits at 2000h) and start it at 2000h. Assembled
; with asm80 -m I8080 (examples/build.sh).
;=======================================================================

TERM    EQU     00h             ; terminal data port
KBD     EQU     00h             ; keyboard data port
STAT    EQU     01h             ; status: bit 0 = key ready, bit 2 = terminal ready
STEPS   EQU     8               ; steps of work between the name and the greeting
PAUSE   EQU     1000            ; turns of the delay loop in one step
MAXLEN  EQU     16              ; longest name kept

        ORG     2000h

START:  LXI     SP,3000h
AGAIN:  LXI     H,ASK
        CALL    PUTS
        LXI     H,NAME
        MVI     C,0             ; C = characters kept
READ:   CALL    GETCH
        CPI     0Dh
        JZ      GOT
        MOV     B,A
        MOV     A,C
        CPI     MAXLEN
        JNC     READ            ; the name is full: the key is not kept
        MOV     A,B
        CALL    PUTCH           ; echo
        MOV     M,A
        INX     H
        INR     C
        JMP     READ

GOT:    MVI     M,0
        LXI     H,WORK
        CALL    PUTS
        MVI     B,STEPS
STEP:   LXI     D,PAUSE
DELAY:  DCX     D
        MOV     A,D
        ORA     E
        JNZ     DELAY
        IN      STAT            ; a key waiting? take it and drop it
        ANI     01h
        JZ      NOKEY
        IN      KBD
NOKEY:  MVI     A,'.'
        CALL    PUTCH
        DCR     B
        JNZ     STEP
        LXI     H,HELLO
        CALL    PUTS
        LXI     H,NAME
        CALL    PUTS
        LXI     H,READY
        CALL    PUTS
        JMP     AGAIN

; GETCH: the next key in A.
GETCH:  IN      STAT
        ANI     01h
        JZ      GETCH
        IN      KBD
        RET

; PUTS: the text at HL up to its zero byte to the terminal.
PUTS:   MOV     A,M
        ORA     A
        RZ
        CALL    PUTCH
        INX     H
        JMP     PUTS

; PUTCH: A to the terminal once it is ready. Keeps all but the flags.
PUTCH:  PUSH    PSW
WAIT:   IN      STAT
        ANI     04h
        JZ      WAIT
        POP     PSW
        OUT     TERM
        RET

ASK:    DB      "NAME? ", 0
WORK:   DB      0Dh, 0Ah, "WORKING", 0
HELLO:  DB      0Dh, 0Ah, "HELLO, ", 0
READY:  DB      0Dh, 0Ah, "READY", 0Dh, 0Ah, 0
NAME:   DS      MAXLEN+1
