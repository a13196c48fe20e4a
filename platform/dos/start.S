# Entry of the .COM program: DOS has set CS = DS = ES = SS to the PSP and SP near the top
# of the segment. The compiled code uses 32-bit registers and addresses, so the upper
# halves that it relies on are cleared here.
        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        cld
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

        .section .note.GNU-stack, "", @progbits
