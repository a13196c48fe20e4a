# Entry of the .COM program: DOS has set CS = DS = ES = SS to the PSP and SP near the top
# of the segment. The compiled code uses 32-bit registers and addresses, so the upper
# halves that it relies on are cleared here.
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
        jae     1f
        movw    %ax, programBlockParagraphs
        shlw    $4, %ax                 # the block's end in the segment
        movw    %ax, %sp
        cmpw    $__bss_end + STARTUP_FAILURE_STACK, %ax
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

        # Paragraphs of the memory block that DOS gave, when fewer than the segment's.
        .data
        .globl  programBlockParagraphs
        .p2align 1
programBlockParagraphs:
        .word   0x1000

        .section .note.GNU-stack, "", @progbits
