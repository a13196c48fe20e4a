# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""Every object of another's code that a shipped program's link takes has its notice.

    python3 -m tests.package.link_notices BUILD_FOLDER MAP=NOTICE...

MAP is a program's link map (ld -Map, or for the page wasm-ld's list of the files it loaded),
NOTICE the text shipped with it: the Debian copyright file of the build that links it, an
archive's NOTICES.TXT, or the page itself. The objects are the archive members the link took
(LIBRARY.a(MEMBER)) and the object files it loaded from outside the build (start files); the
page's script also holds emscripten's JavaScript run-time, which no map names. Each must be
covered by a paragraph below, the first whose pattern matches its path, and the notice must
hold that paragraph's words (its copyright holder and licence). A map without any such object must come with a notice that says so.
"""

import fnmatch
import pathlib
import re
import sys

MIT = "License: MIT Permission is hereby granted"
BSD_BINARY = "Redistributions in binary form"
# (pattern of the object's path, what it is, words its notice holds, compared with the blanks
# and line ends of either taken as one blank); the first match counts.
PARAGRAPHS = [
    # musl: its own code is MIT, but some processors' string, thread and jump functions have
    # other authors (Debian's copyright file of musl).
    ("*/arm-linux-musl*/libc.a(memcpy.lo)", "musl's memcpy for 32-bit ARM",
     ["License: BSD-2-clause Copyright (C) 2008 The Android Open Source Project",
      "Redistributions in binary form"]),
    ("*/aarch64-linux-musl/libc.a(mem[cs][pe][yt].lo)", "musl's memcpy and memset for 64-bit ARM",
     ["Arm Limited", MIT]),
    *((f"*/x86_64-linux-musl/libc.a({member}.lo)", "musl's thread and jump code for x86-64",
       ["Nicholas J. Kain", MIT]) for member in ("__set_thread_area", "__unmapself", "setjmp", "longjmp")),
    ("*-linux-musl*/libc.a(*)", "musl", ["Rich Felker", MIT]),
    ("*-linux-musl*/[Sr]crt1.o", "musl's start file", ["Rich Felker", "public domain"]),
    ("*-linux-musl*/crt1.o", "musl's start file", ["Rich Felker", "public domain"]),
    ("*-linux-musl*/crt[in].o", "musl's start file", ["Rich Felker", "public domain"]),
    ("*/gcc*-linux-gnu*/libgcc.a(*)", "libgcc", ["Free Software Foundation", "GCC-exception-3.1",
                                                 "GCC RUNTIME LIBRARY EXCEPTION"]),
    ("*/gcc*-linux-gnu*/crt[be]*.o", "GCC's start and end files",
     ["Free Software Foundation", "crtbegin", "GCC-exception-3.1"]),
    # mingw-w64: the crt folder is in the public domain, the rest under the Zope Public License.
    ("*-w64-mingw32/lib/crt2.o", "mingw-w64's start file", ["public domain", "crt2.o"]),
    ("*-w64-mingw32/lib/libmingw32.a(*)", "mingw-w64's start and exit code",
     ["public domain", "libmingw32.a"]),
    ("*-w64-mingw32/lib/libmingwex.a(*mingw_matherr.o)", "mingw-w64's matherr hook",
     ["public domain", "libmingwex.a"]),
    ("*-w64-mingw32/lib/lib[mk][se][vr][cn]*.a(*)", "mingw-w64's import libraries and helpers",
     ["the mingw-w64 project", "Zope Public License 2.1", "Redistributions in binary form"]),
    ("*/gcc/*-w64-mingw32/*/libgcc.a(*)", "libgcc", ["Free Software Foundation", "Runtime Library Exception"]),
    ("*/gcc/*-w64-mingw32/*/crt[be]*.o", "GCC's start and end files",
     ["Free Software Foundation", "crtbegin.o", "Runtime Library Exception"]),
    # emscripten (Debian's copyright file of emscripten): its own code is MIT (or NCSA), its C
    # library is musl's, whose math, complex, regex and crypt files have other authors.
    ("*/emscripten/src/*.js", "emscripten's JavaScript run-time", ["The Emscripten Authors", MIT]),
    ("*/wasm32-emscripten/libc.a(emscripten_*.o)", "emscripten's C functions",
     ["The Emscripten Authors", MIT]),
    ("*/wasm32-emscripten/libdlmalloc.a(sbrk.o)", "emscripten's sbrk", ["The Emscripten Authors", MIT]),
    ("*/wasm32-emscripten/libdlmalloc.a(dlmalloc.o)", "Doug Lea's malloc", ["Doug Lea", "public domain"]),
    *((f"*/wasm32-emscripten/libc.a({member}.o)", "musl's files of other authors", notice)
      for members, notice in (
          (("*cexp*", "csqrt*", "ctanh*", "exp2*", "fma*"), ["David Schultz", BSD_BINARY]),
          (("catan*", "__polevll", "expl", "expm1l", "log10l", "log1pl", "log2l", "logl", "powl",
            "tgammal"), ["Stephen L. Moshier", "ISC"]),
          (("ccosh*", "csinh*"), ["Bruce D. Evans", BSD_BINARY]),
          (("regcomp", "regexec", "tre-mem"), ["Ville Laurikari", BSD_BINARY]),
          (("crypt_md5",), ["Poul-Henning Kamp", BSD_BINARY]),
          (("crypt_des",), ["David Burren", BSD_BINARY]))
      for member in members),
    ("*/wasm32-emscripten/libc.a(*)", "musl", ["Rich Felker", MIT]),
    ("*/wasm32-emscripten/libcompiler_rt.a(*)", "compiler-rt",
     ["compiler-rt", "Apache License v2.0 with LLVM Exceptions"]),
    ("*/wasm32-emscripten/libc++abi*.a(*)", "libc++abi",
     ["libc++abi", "Apache License v2.0 with LLVM Exceptions"]),
]
# What every page holds besides its map's objects: the glue emcc writes from its library.
WASM_RUN_TIME = "/usr/share/emscripten/src/library.js"
ALONE = "the TIERFIX developers' own code alone"


def linked_objects(map_text: str, build: pathlib.Path) -> list:
    """The objects of the link that are not the build's: LIBRARY(MEMBER) or OBJECT paths."""
    objects = set()
    included = map_text.split("Archive member included", 1)[1] if "Archive member included" in map_text else ""
    included = included.split("\nMemory Configuration", 1)[0].split("\nDiscarded input sections", 1)[0]
    for line in included.splitlines():
        match = re.match(r"^(\S+\.a)\(([^)\s]+)\)", line)
        if match:
            objects.add(f"{match[1]}({match[2]})")
    for loaded in re.findall(r"^LOAD (\S+\.o)$", map_text, re.M):
        objects.add(loaded)
    if "wasm32-emscripten/" in map_text:  # wasm-ld's list: one loaded file or member a line
        objects.update(re.findall(r"^(/\S+\.o|/\S+\.a\([^)\s]+\))$", map_text, re.M))
        objects.add(WASM_RUN_TIME)
    return sorted(o for o in objects if o.startswith("/") and not o.startswith(f"{build}/"))


def words(text: str) -> str:
    """`text` with its blanks and line ends one blank, and a Debian copyright file's
    continuation marks (a lone full stop for an empty line) left out."""
    return " ".join(word for word in text.split() if word != ".")


def notice_problems(map_path: pathlib.Path, notice_path: pathlib.Path, build: pathlib.Path) -> list:
    if not map_path.is_file():
        return [f"{map_path}: no link map"]
    if not notice_path.is_file():
        return [f"{notice_path}: no notice"]
    notice = words(notice_path.read_text(encoding="cp437"))
    objects = linked_objects(map_path.read_text(), build)
    if not objects:
        return [] if ALONE in notice else [f"{notice_path.name} does not say {ALONE!r}"]
    lines, lacking = [], {}
    for obj in objects:
        library, _, member = obj.partition("(")
        path = str(pathlib.Path(library).resolve()) + (f"({member}" if member else "")
        paragraph = next((p for p in PARAGRAPHS if fnmatch.fnmatchcase(path, p[0])), None)
        if paragraph is None:
            lines.append(f"{map_path.relative_to(build)}: {path} is covered by no paragraph")
            continue
        missing = [w for w in paragraph[2] if words(w) not in notice]
        if missing:
            lacking.setdefault((paragraph[1], tuple(missing)), []).append(path)
    for (what, missing), paths in lacking.items():
        lines.append(f"{notice_path.relative_to(build)} lacks {list(missing)} for {what}: "
                     f"{len(paths)} objects such as {paths[0]}")
    return lines


def main() -> None:
    if len(sys.argv) < 3:
        sys.exit("usage: python3 -m tests.package.link_notices BUILD_FOLDER MAP=NOTICE...")
    build = pathlib.Path(sys.argv[1]).resolve()
    lines = []
    for pair in sys.argv[2:]:
        map_path, _, notice_path = pair.partition("=")
        lines += notice_problems(pathlib.Path(map_path).resolve(), pathlib.Path(notice_path).resolve(), build)
    if lines:
        print("\n".join(lines))
        sys.exit("FAIL: objects of the links without their notice")
    print(f"PASS: every object of {len(sys.argv) - 2} links has its notice")


if __name__ == "__main__":
    main()
