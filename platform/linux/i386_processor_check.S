# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT
#
# The entry of the 32-bit PC program, before the C library's: the program is i686 code, and
# the C library's start-up and the compiler's code use cmov, which a Pentium, a 486 or a 386
# does not have. Written with 386 instructions alone, this refuses such a processor with a
# start-up message and status 255, as the DOS program refuses one older than a 386, instead
# of dying of an illegal instruction. A processor whose ID flag cannot be changed has no
# CPUID (a 486 or older); one with CPUID says whether it has cmov (leaf 1, EDX bit 15).
        .text
        .code32
        .global tierfixStart
        .type   tierfixStart, @function
tierfixStart:
        pushl   %edx                    # the C library's entry takes a function in EDX
        pushfl
        popl    %eax
        movl    %eax, %ecx
        xorl    $0x200000, %eax         # the ID flag, toggled
        pushl   %eax
        popfl
        pushfl
        popl    %eax
        pushl   %ecx                    # the flags as found
        popfl
        xorl    %ecx, %eax
        testl   $0x200000, %eax
        jz      tooOld
        pushl   %ebx                    # CPUID sets it
        xorl    %eax, %eax
        cpuid
        cmpl    $1, %eax                # the highest leaf
        jb      tooOld
        movl    $1, %eax
        cpuid
        popl    %ebx
        testl   $0x8000, %edx           # cmov
        jz      tooOld
        popl    %edx
        jmp     _start                  # with the stack and EDX as they were

tooOld:
        movl    $4, %eax                # write
        movl    $1, %ebx                # standard output
        movl    $message, %ecx
        movl    $messageEnd - message, %edx
        int     $0x80
        movl    $252, %eax              # exit_group
        movl    $255, %ebx
        int     $0x80
message:
        .ascii  "\r\nrun-time error R6005\r\n- Pentium Pro or later required"
messageEnd:
        .size   tierfixStart, . - tierfixStart
        .section .note.GNU-stack, "", @progbits
