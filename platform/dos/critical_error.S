# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# The critical-error handler (INT 24h) of the run-time services. DOS calls it when a device
# fails during a system call: AH bit 7 clear means a disk error, bits 3 to 5 say whether
# fail, retry and ignore are allowed (DOS 3.1 and later); the low byte of DI is the error
# code; BP:SI points to the device header, whose attribute word (offset 4) has bit 15 set
# for a character device. The handler records the failure for the service that made the
# call and lets DOS end the call: "fail" where DOS allows it, so the call returns with the
# carry set (DOS error 83, fail on INT 24h); "ignore" on DOS 2 and 3.0, which know no
# "fail". It calls nothing.
        .code16
        .section .text.critical_error, "ax"
        .globl criticalErrorHandler
criticalErrorHandler:
        pushw   %ds
        pushw   %bx
        pushw   %cs                     # a .COM program's data lies in its code segment
        popw    %ds
        movw    %di, %bx
        movb    $1, criticalErrorRecord         # happened
        movb    %bl, criticalErrorRecord + 1    # code
        movb    $1, criticalErrorRecord + 2     # on a disk drive
        testb   $0x80, %ah
        jz      answer
        # Bit 7 set: a character device, or a damaged FAT on a block device.
        pushw   %es
        movw    %bp, %es
        testw   $0x8000, %es:4(%si)
        popw    %es
        jz      answer
        movb    $0, criticalErrorRecord + 2
answer:
        movb    $0, %al                 # ignore
        cmpw    $0x030A, criticalErrorDosVersion
        jb      done
        movb    $3, %al                 # fail, where it is allowed
        testb   $0x08, %ah
        jnz     done
        testb   $0x20, %ah              # else ignore, where that is allowed
        jz      done
        movb    $0, %al
done:
        popw    %bx
        popw    %ds
        iret

        .section .note.GNU-stack, "", @progbits
