# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# The resident part of FAULT21.COM: an INT 21h hook that makes one DOS call fail, then lets
# every call through. Its settings lie in front of it and are filled in by fault21.cpp.
        .code16
        .section .text.fault21, "ax"
        .globl fault21Function, fault21Kind, fault21Countdown, fault21Value, fault21ByHandle
        .globl fault21Previous, fault21Hook, fault21Starts
fault21Function:        .byte 0         # AH of the call that fails
fault21Kind:            .byte 0         # 'E' error, 'S' short count, 'C' critical error
fault21ByHandle:        .byte 0         # 1: only calls on handles 5 and up count
fault21Fired:           .byte 0
fault21Starts:          .byte 0         # program starts (4Bh) to let pass before calls count
fault21Countdown:       .word 0         # 1: the first call that counts fails
fault21Value:           .word 0         # the error code, the byte count, or the critical-error code
fault21Previous:        .word 0, 0      # the INT 21h handler found: offset, segment
fault21Answer:          .byte 0
        .balign 2
blockDeviceHeader:      .word 0xFFFF, 0xFFFF, 0x0000    # attribute bit 15 clear: a block device

fault21Hook:
        cmpb    $0, %cs:fault21Starts
        je      armed
        cmpb    $0x4B, %ah
        jne     chain
        decb    %cs:fault21Starts
        jmp     chain
armed:
        cmpb    $0, %cs:fault21Fired
        jne     chain
        cmpb    %cs:fault21Function, %ah
        jne     chain
        cmpb    $0, %cs:fault21ByHandle
        je      counts
        cmpw    $5, %bx
        jb      chain
counts:
        decw    %cs:fault21Countdown
        jnz     chain
        movb    $1, %cs:fault21Fired
        cmpb    $'E', %cs:fault21Kind
        je      refuse
        cmpb    $'S', %cs:fault21Kind
        je      shortCount

        # 'C': the critical-error notification as DOS gives it for a disk error with fail,
        # retry and ignore allowed; "fail" ends the call with error 83, any other answer
        # lets it run.
        pusha
        pushw   %ds
        pushw   %es
        movb    $0x38, %ah
        movw    %cs:fault21Value, %di
        movw    %cs, %bp
        movw    $blockDeviceHeader, %si
        int     $0x24
        movb    %al, %cs:fault21Answer
        popw    %es
        popw    %ds
        popa
        cmpb    $3, %cs:fault21Answer
        jne     chain
        movw    $83, %ax
        jmp     carrySet

refuse:
        movw    %cs:fault21Value, %ax
carrySet:
        pushw   %bp
        movw    %sp, %bp
        orw     $1, 6(%bp)              # the caller's flags: carry set
        popw    %bp
        iret

# Fewer bytes than asked: a write of that many, or none at all without asking DOS (a
# write of no bytes would cut the file off).
shortCount:
        movw    %cs:fault21Value, %cx
        cmpw    $0, %cx
        jne     chain
        xorw    %ax, %ax
        pushw   %bp
        movw    %sp, %bp
        andw    $0xFFFE, 6(%bp)         # carry clear
        popw    %bp
        iret

chain:
        ljmpw   *%cs:fault21Previous

        .section .note.GNU-stack, "", @progbits
