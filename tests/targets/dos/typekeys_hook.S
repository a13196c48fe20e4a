# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# The resident part of TYPEKEYS.COM: an INT 16h hook that puts its keys into the BIOS
# keyboard buffer once, when a program waits for a key, and marks byte 0040:00F0 (the
# BIOS's inter-application area) with 1. A wait is a read (AH 00h or 10h) with the buffer
# empty, as DOSBox's DOS reads, or a run of status checks (AH 01h or 11h) that all find it
# empty: DOSBox-X's DOS and FreeDOS poll the status until a key is there and only then
# read. Emptying the buffer (DOS function 0Ch) ends with one such check, so a run of one
# is no wait.
# So that a wait it does not see cannot hang the test, a timer hook (INT 1Ch) types the
# keys all the same after about 20 s and marks the byte with 2.
# Its settings lie in front of it and are filled in by typekeys.cpp.
        .code16
        .section .text.typekeys, "ax"
        .globl typeKeysCount, typeKeysKeys, typeKeysPrevious, typeKeysPreviousTick, typeKeysHook, typeKeysTick
        .set    EMPTY_CHECKS_FOR_A_WAIT, 4
typeKeysCount:          .word 0         # keys still to type; 0: done
typeKeysKeys:           .fill 16, 2, 0  # scan code in the high byte, character in the low
typeKeysPrevious:       .word 0, 0      # the INT 16h handler found: offset, segment
typeKeysPreviousTick:   .word 0, 0      # the INT 1Ch handler found
emptyChecks:            .word 0         # status checks in a row that found the buffer empty
ticksLeft:              .word 364       # timer ticks (18.2 a second) until the keys are typed

typeKeysHook:
        cmpw    $0, %cs:typeKeysCount
        je      chain
        pusha
        pushw   %ds
        movw    $0x40, %dx
        movw    %dx, %ds
        movw    0x1A, %dx               # buffer head and tail: equal when it is empty
        cmpw    0x1C, %dx
        jne     2f
        cmpb    $0x00, %ah
        je      1f
        cmpb    $0x10, %ah
        je      1f
        cmpb    $0x01, %ah
        je      4f
        cmpb    $0x11, %ah
        jne     3f
4:      incw    %cs:emptyChecks
        cmpw    $EMPTY_CHECKS_FOR_A_WAIT, %cs:emptyChecks
        jb      3f
1:      movb    $1, %al
        call    typeKeys
        jmp     3f
2:      movw    $0, %cs:emptyChecks
3:      popw    %ds
        popa
chain:
        ljmpw   *%cs:typeKeysPrevious

typeKeysTick:
        cmpw    $0, %cs:typeKeysCount
        je      1f
        decw    %cs:ticksLeft
        jnz     1f
        pusha
        pushw   %ds
        movw    $0x40, %dx
        movw    %dx, %ds
        movb    $2, %al
        call    typeKeys
        popw    %ds
        popa
1:      ljmpw   *%cs:typeKeysPreviousTick

# Marks 0040:00F0 (DS) with AL and types the keys; changes AX, CX, DX, SI.
typeKeys:
        movb    %al, 0xF0
        movw    %cs:typeKeysCount, %dx
        movw    $0, %cs:typeKeysCount
        movw    $typeKeysKeys, %si
1:      movw    %cs:(%si), %cx
        movb    $0x05, %ah              # store a keystroke in the keyboard buffer
        int     $0x16
        addw    $2, %si
        decw    %dx
        jnz     1b
        ret

        .section .note.GNU-stack, "", @progbits
