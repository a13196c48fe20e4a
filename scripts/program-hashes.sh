#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

# Prints a SHA-256 for every program that a build folder holds, one "HASH  NAME" a line:
# tierfix for each processor, TIERFIX.COM, both tierfix.exe and tierfix.html. Two builds of
# the same code give the same lines, so a change that should leave the programs alone (a
# move of files, a rename of tests) can be checked by comparing them:
#
#   scripts/program-hashes.sh build >before.txt  ...change, build...
#   scripts/program-hashes.sh build | diff before.txt -
#
# The linker writes the time of the link into a PE file's header, and the header's checksum
# covers it: both are read as zero here. A missing program is named as "missing".
set -euo pipefail
build=${1:-build}
exec python3 - "$build" <<'EOF'
import hashlib, pathlib, struct, sys

build = pathlib.Path(sys.argv[1])
PROGRAMS = ["tierfix", "linux-arm64/tierfix", "linux-armel/tierfix", "linux-i386/tierfix",
            "TIERFIX.COM", "tierfix.exe", "windows32/tierfix.exe", "tierfix.html"]

def withoutLinkTime(image):
    """The PE image with its COFF header's TimeDateStamp and the optional header's CheckSum
    zeroed."""
    image = bytearray(image)
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        sys.exit(f"not a PE image: no signature at {pe:#x}")
    struct.pack_into("<I", image, pe + 8, 0)          # TimeDateStamp
    struct.pack_into("<I", image, pe + 24 + 64, 0)    # CheckSum, same place in PE32 and PE32+
    return bytes(image)

for name in PROGRAMS:
    path = build / name
    if not path.exists():
        print(f"{'missing':64}  {name}")
        continue
    data = path.read_bytes()
    if name.endswith(".exe"):
        data = withoutLinkTime(data)
    print(f"{hashlib.sha256(data).hexdigest()}  {name}")
EOF
