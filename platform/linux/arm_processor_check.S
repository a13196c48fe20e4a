@ SPDX-FileCopyrightText: 2026 The TIERFIX developers
@ SPDX-License-Identifier: MIT
@
@ The entry of the 32-bit ARM program, before the C library's: the program is ARMv5TE code,
@ and the C library's start-up already runs instructions that an older processor (ARMv4,
@ ARMv4T) does not have. Written with ARMv4 instructions alone, this refuses such a processor
@ with a start-up message and status 255, as the DOS program refuses one older than a 386,
@ instead of dying of an illegal instruction. The processor is the one the kernel names in
@ the auxiliary vector (AT_PLATFORM: "v4l", "v5l", "v6l", ...); without that entry the
@ program goes on.
        .syntax unified
        .arch   armv4
        .arm
        .text
        .global tierfixStart
        .type   tierfixStart, %function
tierfixStart:
        ldr     r0, [sp]                @ argc, then argv and its null, the environment
        add     r1, sp, #8              @ and its null, then the auxiliary vector
        add     r1, r1, r0, lsl #2
1:      ldr     r2, [r1], #4
        cmp     r2, #0
        bne     1b
2:      ldr     r2, [r1], #8            @ an entry's type; r1 moves to the next entry
        cmp     r2, #0                  @ AT_NULL: the end
        beq     3f
        cmp     r2, #15                 @ AT_PLATFORM
        bne     2b
        ldr     r2, [r1, #-4]
        ldrb    r3, [r2]
        cmp     r3, #'v'
        bne     3f
        ldrb    r3, [r2, #1]            @ the architecture's version
        cmp     r3, #'5'
        blo     tooOld
3:      b       _start                  @ the C library's entry, with the stack as it was

tooOld:
        mov     r0, #1                  @ standard output
        adr     r1, message
        mov     r2, #messageEnd - message
        mov     r7, #4                  @ write
        svc     #0
        mov     r0, #255
        mov     r7, #248                @ exit_group
        svc     #0
message:
        .ascii  "\r\nrun-time error R6005\r\n- ARMv5TE or later required"
messageEnd:
        .size   tierfixStart, . - tierfixStart
        .section .note.GNU-stack, "", %progbits
