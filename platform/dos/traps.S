# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# Real-mode handlers that the program installs while it runs.
        .code16
        .section .text.traps, "ax"

# Ctrl-C (INT 23h): nothing happens and the interrupted DOS call goes on.
        .globl  breakHandler
breakHandler:
        iret

# INT 0 (divide error) and INT 4 (INTO overflow) arrive with the IP, CS and FLAGS of the
# fault on the stack. A fault in the program's own code raises a run-time error and never
# comes back; one in any other code (DOS, the BIOS, a resident program) goes on to the
# handler that was there before, with every register as it was.
.macro TRAP name, number, found
        .globl  \name
\name:
        pushw   %ax
        pushw   %bp
        movw    %sp, %bp
        movw    %cs, %ax
        cmpw    %ax, 6(%bp)             # 0: BP, 2: AX, 4: IP, 6: CS, 8: FLAGS
        je      1f
        popw    %bp
        popw    %ax
        ljmpw   *%cs:\found
1:      movw    $\number, %ax
        jmp     raiseTrap
.endm

        TRAP    divideErrorTrap, 0, foundDivideVector
        TRAP    overflowTrap, 1, foundOverflowVector

# The fault came from the program's code, so SS is the program's; DS and ES are made so
# as well. AX holds the trap number, BP the frame above.
raiseTrap:
        movw    %cs, %dx
        movw    %dx, %ds
        movw    %dx, %es
        movzwl  %ax, %eax
        movzwl  4(%bp), %edx
        movzwl  %sp, %esp
        cld
        sti
        pushl   %edx                    # the offset of the fault
        pushl   %eax                    # the trap
        calll   dosTrapTaken
2:      hlt
        jmp     2b

        .section .note.GNU-stack, "", @progbits
