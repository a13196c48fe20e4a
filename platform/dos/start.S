# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# Entry of the .COM program: DOS has set CS = DS = ES = SS to the PSP and SP near the top
# of the segment. The compiled code uses 32-bit registers and addresses, so the upper
# halves that it relies on are cleared here. Everything before the processor check is
# 8086 code: on an older processor the first 386 instruction faults (286) or runs as
# another instruction (8086), and the program would hang.
#
# DOS gives a .COM program its largest free block. When that block is smaller than the
# 64 KiB segment, DOSBox still sets SP to FFFEh, outside the block: the stack is then moved
# to the block's end, and the start-up's resize to the whole segment is refused
# (programBlockParagraphs). A block without room for the data area and the stack that the
# start-up failure needs ends the program at once with status 255.
        .code16
        # Stack bytes that the start-up needs to report a refused resize, with room to spare.
        .set    STARTUP_FAILURE_STACK, 0x800

        .section .text.start, "ax"
        .globl _start
_start:
        cld
        movw    %ds:2, %ax              # PSP: the first paragraph after the memory block
        movw    %cs, %bx
        subw    %bx, %ax
        cmpw    $0x1000, %ax
        jae     2f
        movw    %ax, programBlockParagraphs
        movb    $4, %cl                 # a shift by an immediate count is no 8086 instruction
        shlw    %cl, %ax                # the block's end in the segment
        movw    %ax, %sp
2:
        # The processor check uses the stack, so it comes once SP lies inside the block.
        call    checkProcessor
        cmpw    $0x1000, programBlockParagraphs
        jae     1f
        cmpw    $__bss_end + STARTUP_FAILURE_STACK, %sp
        jae     1f
        movw    $0x4CFF, %ax
        int     $0x21
1:
        movzwl  %sp, %esp
        xorl    %ebp, %ebp
        # DOS does not clear the uninitialised data.
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        calll   dosMain
        movw    $0x4CFF, %ax
        int     $0x21

# Returns on a 386 or later, with the flags as they were. On an 8086, 8088, 80186 or 80286
# the program ends here with status 255 after the start-up message R6005, written as the
# message for an old DOS is: DOS direct console output, byte by byte. On a DOS older than
# 2.0 it ends through the old-style end, writing nothing, as the start-up does there.
# Bits 12 to 15 of FLAGS cannot be cleared on an 8086 or 80186; on an 80286 in real mode
# bits 12 to 14 cannot be set.
checkProcessor:
        pushfw
        pushfw
        popw    %ax
        andw    $0x0FFF, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        andw    $0xF000, %ax
        cmpw    $0xF000, %ax
        je      3f
        popw    %ax                     # the flags as found
        pushw   %ax
        orw     $0x7000, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        testw   $0x7000, %ax
        jz      3f
        popfw
        ret
3:
        popfw
        movb    $0x30, %ah
        int     $0x21
        cmpb    $2, %al
        jae     4f
7:
        int     $0x20
        jmp     7b
4:
        movw    $processorTooOld, %si
5:
        lodsb
        testb   %al, %al
        jz      6f
        movb    %al, %dl
        movb    $0x06, %ah
        int     $0x21
        jmp     5b
6:
        movw    $0x4CFF, %ax
        int     $0x21

        .section .rodata.start, "a"
# The start-up lead-in (0x9AFF) and the message 0x9A05 of the message catalogue, copied:
# the test helpers that share this start code have no catalogue.
processorTooOld:
        .asciz  "\r\nrun-time error R6005\r\n- 386 or later required"

        # Paragraphs of the memory block that DOS gave, when fewer than the segment's.
        .data
        .globl  programBlockParagraphs
        .p2align 1
programBlockParagraphs:
        .word   0x1000

        .section .note.GNU-stack, "", @progbits
