#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""Runs a command for which the kernel refuses to put bytes into a terminal's input
(TIOCSTI), as with dev.tty.legacy_tiocsti=0: a seccomp filter of this process, which the
command inherits, fails every such ioctl with EIO, the kernel's answer there.

Usage: without_tiocsti.py COMMAND [ARGUMENT...]
Ends with status 77 where the filter cannot be set (another machine than x86-64 or arm64).
"""

import ctypes
import os
import platform
import struct
import sys

TIOCSTI = 0x5412
EIO = 5
# The system call number of ioctl and the audit architecture of the machine.
MACHINES = {"x86_64": (16, 0xC000003E), "aarch64": (29, 0xC00000B7)}

LOAD = 0x20  # BPF_LD | BPF_W | BPF_ABS: a word of struct seccomp_data
JUMP_IF_EQUAL = 0x15  # BPF_JMP | BPF_JEQ | BPF_K
RETURN = 0x06  # BPF_RET | BPF_K
ALLOW = 0x7FFF0000
FAIL_WITH = 0x00050000  # SECCOMP_RET_ERRNO, the errno in the low bits
# struct seccomp_data: nr at 0, arch at 4, the arguments from 16 on (the low word first).
NR, ARCH, SECOND_ARGUMENT = 0, 4, 24

PR_SET_NO_NEW_PRIVS = 38
PR_SET_SECCOMP = 22
SECCOMP_MODE_FILTER = 2


def filter_program(ioctl, arch):
    return [
        (LOAD, 0, 0, ARCH),
        (JUMP_IF_EQUAL, 0, 4, arch),
        (LOAD, 0, 0, NR),
        (JUMP_IF_EQUAL, 0, 2, ioctl),
        (LOAD, 0, 0, SECOND_ARGUMENT),
        (JUMP_IF_EQUAL, 1, 0, TIOCSTI),
        (RETURN, 0, 0, ALLOW),
        (RETURN, 0, 0, FAIL_WITH | EIO),
    ]


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: without_tiocsti.py COMMAND [ARGUMENT...]")
    machine = MACHINES.get(platform.machine())
    if machine is None:
        print(f"no seccomp filter for {platform.machine()}", file=sys.stderr)
        sys.exit(77)
    code = b"".join(struct.pack("HBBI", *instruction) for instruction in filter_program(*machine))
    instructions = ctypes.create_string_buffer(code)
    program = struct.pack("HxxxxxxP", len(code) // 8, ctypes.addressof(instructions))
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 or \
            libc.prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, ctypes.c_char_p(program), 0, 0) != 0:
        sys.exit(f"the seccomp filter was refused: {os.strerror(ctypes.get_errno())}")
    os.execvp(sys.argv[1], sys.argv[1:])


if __name__ == "__main__":
    main()
