# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""Makes the packages of a build and checks them as a user meets them.

    python3 -m tests.package.run_package BUILD_FOLDER DOS WINDOWS WEB ["ARCH:EMULATOR COMMAND" ...]

DOS, WINDOWS and WEB are 1 when TIERFIX.COM, tierfix.exe and tierfix.html are built,
else 0. Each "ARCH:EMULATOR COMMAND" names an architecture built besides this machine's
(Debian's name) and the command of the qemu-user program that runs its tierfix here. CPack
writes the packages into a scratch folder, so that packages of an earlier version cannot
stand in for them, under umask 002. Then:
  - versions: the manual page and the changelog name the packages' version;
  - install: `cmake --install` into a scratch prefix puts exactly the expected files in place;
  - deb ARCH: each Debian package is unpacked into a scratch root (dpkg-deb -x), is for its
    architecture, holds exactly the expected files, its tierfix (under its emulator) patches
    a copy of the sample save, its program is on musl and below 100,000 bytes,
    Static-Built-Using (and no Built-Using) names the sources of the musl and libgcc it was
    linked with, the copyright file gives their terms, its manual page renders without
    warnings (man, mandoc) and
    shows the program's own usage text, and lintian finds nothing beyond the tags that
    docs/building.md explains;
  - dos, windows: each archive (the DOS one under a DOS name) holds its program, a read-me
    and NOTICES.TXT that DOS or Windows shows as written (code page 437 or ASCII, CR LF line
    ends, lines that fit 80 columns) and LICENSE.TXT, the licence as LICENSE has it; the read-me, the manual page's COPYRIGHT
    section and the FreeDOS package's Copying-policy name the MIT licence;
  - freedos: the FreeDOS package TIERFIX.ZIP holds APPINFO\TIERFIX.LSM with every field of
    a FreeDOS package description (and a Primary-site only where one is configured),
    BIN\TIERFIX.COM, DOC\TIERFIX\TIERFIX.TXT, LICENSE.TXT and NOTICES.TXT, and SOURCE\TIERFIX\SOURCES.ZIP,
    the source tree as git tracks it (each file's bytes and mode), as FreeDOS's package
    tools want them: DOS names (8.3, capitals), made on DOS, Deflate or stored; the entries
    of both zips in the order of their names, all of one time.
tests/package/reproducible.py checks that another build makes the same bytes, and
tests/package/link_notices.py that the notices cover what the links take.
"""

import concurrent.futures
import gzip
import io
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import zipfile

from tests.e2e.cases import SAVE, SAVE_LEVEL, SAVE_NAME, patch_output, patched
from tests.harness.results import Tally

SOURCE = pathlib.Path(__file__).resolve().parents[2]
PACKAGING = SOURCE / "packaging"

# The static program, linked with musl, stays below this size in every package (glibc's
# static floor alone is some 800 KB).
PROGRAM_SIZE_LIMIT = 100_000
# The Debian architecture whose musl-dev and cross compiler build each package's program
# (the armhf package carries armel's program), and that compiler's GNU triplet.
PROGRAM_ARCH = {"armhf": "armel"}
TRIPLETS = {"arm64": "aarch64-linux-gnu", "armel": "arm-linux-gnueabi", "i386": "i686-linux-gnu"}

# Informational only: the stripped program keeps the compilers' names in a .comment section.
LINTIAN_TAGS_EXPLAINED = {"binary-has-unneeded-section"}
SCREEN_COLUMNS = 80
# What every text that goes with the programs says of their licence; LICENSE holds it.
LICENCE = "MIT licence"
COPYRIGHT = "2026 The TIERFIX developers"


def run(args, **more) -> subprocess.CompletedProcess:
    return subprocess.run(args, capture_output=True, timeout=300, **more)


def files_below(root: pathlib.Path) -> set:
    return {p.relative_to(root).as_posix() for p in root.rglob("*") if p.is_file()}


def set_problems(what: str, expected: set, found: set) -> list:
    lines = []
    if expected - found:
        lines.append(f"{what} lacks {sorted(expected - found)}")
    if found - expected:
        lines.append(f"{what} holds besides {sorted(found - expected)}")
    return lines


def same_file_problems(what: str, path: pathlib.Path, built: pathlib.Path) -> list:
    return [] if path.read_bytes() == built.read_bytes() else [f"{what} differs from {built}"]


def cpack_setting(build: pathlib.Path, name: str, default=None) -> str:
    for line in (build / "CPackConfig.cmake").read_text().splitlines():
        if line.startswith(f'set({name} "'):
            return line.split('"')[1]
    if default is None:
        raise SystemExit(f"no {name} in CPackConfig.cmake")
    return default


def version_problems(release: str) -> list:
    """The manual page and the changelog name the version that the packages carry."""
    lines = []
    title = next((line for line in (PACKAGING / "tierfix.1").read_text().splitlines()
                  if line.startswith(".TH ")), "no .TH line")
    if f'"tierfix {release}"' not in title:
        lines.append(f"the manual page's title line {title!r} does not name tierfix {release}")
    entry = (PACKAGING / "changelog").read_text().splitlines()[0]
    if not entry.startswith(f"tierfix ({release})"):
        lines.append(f"the changelog's last entry {entry!r} is not for {release}")
    return lines


def check_install(build: pathlib.Path, dos: bool, windows: bool, web: bool,
                  scratch: pathlib.Path) -> list:
    prefix = scratch / "prefix"
    done = run(["cmake", "--install", str(build), "--prefix", str(prefix)])
    if done.returncode != 0:
        return ["cmake --install failed:", *done.stderr.decode(errors="replace").splitlines()]
    expected = {"bin/tierfix", "share/man/man1/tierfix.1"}
    if dos:
        expected.add("share/tierfix/TIERFIX.COM")
    if windows:
        expected.add("share/tierfix/tierfix.exe")
    if web:
        expected.add("share/tierfix/tierfix.html")
    return set_problems("the installed tree", expected, files_below(prefix))


def check_patch_by(program: list, scratch: pathlib.Path) -> list:
    """The installed program (its command) patches a copy of the sample save and changes
    nothing else."""
    folder = scratch / "save"
    folder.mkdir()
    (folder / SAVE_NAME).write_bytes(SAVE)
    done = run([*program, SAVE_NAME, "69"], cwd=folder, stdin=subprocess.DEVNULL,
               env={"PATH": os.environ.get("PATH", "")})
    lines = []
    if done.returncode != 0:
        lines.append(f"exit status {done.returncode}, expected 0")
    if done.stdout != patch_output(SAVE_LEVEL, 69):
        lines.append(f"output {done.stdout!r}")
    if (folder / SAVE_NAME).read_bytes() != patched(SAVE, 69):
        lines.append("the save file is not the sample with level 69")
    if files_below(folder) != {SAVE_NAME}:
        lines.append(f"the folder holds {sorted(files_below(folder))}")
    return lines


def check_manual(page: pathlib.Path, program) -> list:
    """`program`: the command of the program whose usage text the page must show, or None."""
    lines = []
    shown = run(["man", "--warnings", "-l", str(page)],
                env={**os.environ, "MANWIDTH": "80", "LC_ALL": "C.UTF-8", "MANPAGER": "cat"})
    if shown.returncode != 0 or shown.stderr:
        lines += ["man --warnings complains:", *shown.stderr.decode(errors="replace").splitlines()]
    text = shown.stdout.decode(errors="replace")
    for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "THE LEVEL", "DIAGNOSTICS", "EXIT STATUS",
                    "COPYRIGHT"):
        if f"\n{heading}\n" not in text:
            lines.append(f"the rendered page has no section {heading}")
    copyright_section = text.partition("\nCOPYRIGHT\n")[2].partition("\n\n")[0]
    lines += licence_problems("the manual page's COPYRIGHT section", " ".join(copyright_section.split()))
    usage = run(program, stdin=subprocess.DEVNULL).stdout if program else b""
    for usage_line in usage.decode().split("\r\n"):
        if usage_line.strip() and usage_line.strip() not in text:
            lines.append(f"the page does not show the usage line {usage_line!r}")
    if shutil.which("mandoc"):
        lint = run(["mandoc", "-T", "lint", "-W", "all", str(page)])
        if lint.returncode != 0 or lint.stdout or lint.stderr:
            lines += ["mandoc -T lint complains:",
                      *(lint.stdout + lint.stderr).decode(errors="replace").splitlines()]
    return lines


def source_of(package: str) -> list:
    """"SOURCE (= VERSION)" of an installed package, and the sources it was built with."""
    fields = run(["dpkg-query", "-W", "-f=${source:Package} (= ${source:Version})\n${Built-Using}",
                  package]).stdout.decode()
    return [entry.strip() for entry in fields.replace("\n", ",").split(",") if entry.strip()]


def static_program_problems(deb: pathlib.Path, arch: str, program: pathlib.Path,
                            copyright_text: str) -> list:
    """The program is on musl and small; Static-Built-Using names musl-dev's source and that of the
    compiler's libgcc, at the versions installed here; the copyright file gives musl's and
    libgcc's terms and names the maintainer as the contact."""
    lines = []
    size = program.stat().st_size
    if size >= PROGRAM_SIZE_LIMIT:
        lines.append(f"usr/bin/tierfix has {size} bytes, not below {PROGRAM_SIZE_LIMIT}")
    # glibc's static start-up names itself in its messages ("Fatal glibc error: ...").
    if b"glibc" in program.read_bytes():
        lines.append("usr/bin/tierfix holds glibc")
    native = run(["dpkg", "--print-architecture"]).stdout.decode().strip()
    program_arch = PROGRAM_ARCH.get(arch, arch)
    compiler = "gcc" if program_arch == native else f"{TRIPLETS[program_arch]}-gcc"
    libgcc = os.path.realpath(run([compiler, "-print-libgcc-file-name"]).stdout.decode().strip())
    libgcc_package = run(["dpkg-query", "-S", libgcc]).stdout.decode().split(": ")[0]
    expected = set(source_of(f"musl-dev:{program_arch}") + source_of(libgcc_package))
    field = run(["dpkg-deb", "-f", str(deb), "Static-Built-Using"]).stdout.decode().strip()
    found = {entry.strip() for entry in field.split(",") if entry.strip()}
    if found != expected:
        lines.append(f"Static-Built-Using is {field!r}, expected {', '.join(sorted(expected))!r}")
    # Built-Using is for sources a licence asks to keep; no licence of the link does.
    kept = run(["dpkg-deb", "-f", str(deb), "Built-Using"]).stdout.decode().strip()
    if kept:
        lines.append(f"Built-Using is {kept!r}: none of the linked code's licences asks for it")
    if not re.search(r"\nLicense: MIT (and BSD-2-clause )?and GPL-3\+ with GCC-exception-3\.1\n", copyright_text) \
            or "(musl)" not in copyright_text:
        lines.append("the copyright file does not give musl's and libgcc's terms for usr/bin/tierfix")
    maintainer = run(["dpkg-deb", "-f", str(deb), "Maintainer"]).stdout.decode().strip()
    if f"\nUpstream-Contact: {maintainer}\n" not in copyright_text:
        lines.append(f"the copyright file does not name the maintainer {maintainer!r} as the contact")
    return lines


def lintian_problems(deb: pathlib.Path) -> list:
    if not shutil.which("lintian"):
        return ["lintian is not installed (scripts/setup.sh installs it)"]
    done = run(["lintian", "--pedantic", "-I", "-E", "--tag-display-limit", "0", str(deb)])
    unexplained = []
    for line in done.stdout.decode(errors="replace").splitlines():
        # "E: tierfix: tag-name [context]"; overridden tags are not shown.
        parts = line.split()
        if len(parts) >= 3 and parts[0] in ("E:", "W:", "I:", "P:", "X:"):
            if parts[2] not in LINTIAN_TAGS_EXPLAINED:
                unexplained.append(line)
    if done.returncode not in (0, 1) or "error" in done.stderr.decode(errors="replace").lower():
        unexplained += ["lintian failed:", *done.stderr.decode(errors="replace").splitlines()]
    return (["lintian tags that docs/building.md does not explain:", *unexplained] if unexplained else [])


def check_deb(deb: pathlib.Path, arch: str, emulator: list, build: pathlib.Path, dos: bool,
              scratch: pathlib.Path) -> list:
    """`emulator`: the words that run the package's program here (none for this machine's);
    None where no emulator is installed, which leaves out the runs of the program."""
    root = scratch / "root"
    unpacked = run(["dpkg-deb", "-x", str(deb), str(root)])
    if unpacked.returncode != 0:
        return ["dpkg-deb -x failed:", *unpacked.stderr.decode(errors="replace").splitlines()]
    field = run(["dpkg-deb", "-f", str(deb), "Architecture"]).stdout.decode().strip()
    if field != arch:
        return [f"the package is for {field!r}, not {arch}"]
    expected = {"usr/bin/tierfix", "usr/share/man/man1/tierfix.1.gz",
                "usr/share/doc/tierfix/copyright", "usr/share/doc/tierfix/changelog.gz",
                "usr/share/lintian/overrides/tierfix"}
    if dos:
        expected.add("usr/share/tierfix/TIERFIX.COM")
    lines = set_problems("the package", expected, files_below(root))
    if lines:
        return lines
    copyright_text = (root / "usr/share/doc/tierfix/copyright").read_text()
    lines += static_program_problems(deb, arch, root / "usr/bin/tierfix", copyright_text)
    page = root / "usr/share/man/man1/tierfix.1.gz"
    if gzip.decompress(page.read_bytes()) != (PACKAGING / "tierfix.1").read_bytes():
        lines.append("the packaged manual page is not packaging/tierfix.1")
    if dos:
        lines += same_file_problems("TIERFIX.COM", root / "usr/share/tierfix/TIERFIX.COM",
                                    build / "TIERFIX.COM")
    program = None
    if emulator is None:
        print(f"deb {arch}: no emulator for {arch} installed, so its tierfix is not run")
    else:
        program = [*emulator, str(root / "usr/bin/tierfix")]
        lines += [f"the installed tierfix: {line}" for line in check_patch_by(program, scratch)]
    lines += check_manual(page, program)
    lines += lintian_problems(deb)
    return lines


def licence_problems(what: str, text: str) -> list:
    """`text` says that the tool is under the MIT licence, and whose copyright it is."""
    return [f"{what} does not say {words!r}" for words in (LICENCE, COPYRIGHT) if words not in text]


def filled(source: pathlib.Path, release: str, maintainer: str = "", site: str = "") -> str:
    """`source` as the build writes it: version, maintainer and site filled in, and in the
    package description a field left empty (no site configured) left out."""
    text = source.read_text(encoding="utf-8").replace("@VERSION@", release)
    text = text.replace("@MAINTAINER@", maintainer).replace("@PRIMARY_SITE@", site)
    if source.suffix == ".LSM":
        text = "".join(line for line in text.splitlines(keepends=True) if not re.fullmatch(r"[\w-]+: *\n", line))
    return text


def read_me_problems(name: str, data: bytes, text: str) -> list:
    """`data` is `text` in code page 437 with CR LF line ends, in lines that leave the last
    column of an 80-column screen free."""
    lines = []
    if data.replace(b"\r\n", b"").find(b"\n") >= 0 or data.replace(b"\r\n", b"").find(b"\r") >= 0:
        lines.append(f"{name} has a line end other than CR LF")
    if data != text.replace("\n", "\r\n").encode("cp437"):
        lines.append(f"{name} is not its source text in code page 437 with CR LF line ends")
    for number, line in enumerate(data.decode("cp437").split("\r\n"), 1):
        if len(line) >= SCREEN_COLUMNS:
            lines.append(f"{name} line {number} has {len(line)} characters")
    return lines


def text_problems(archive: zipfile.ZipFile, read_me: str, licence: str, release: str) -> list:
    """The read-me `read_me` and the licence `licence` in an archive: the read-me says what
    the licence is, LICENSE.TXT beside it holds its text."""
    name = read_me.rpartition("/")[2]
    lines = read_me_problems(name, archive.read(read_me), filled(PACKAGING / name, release))
    lines += licence_problems(name, " ".join(archive.read(read_me).decode("cp437").split()))
    lines += read_me_problems("LICENSE.TXT", archive.read(licence), filled(SOURCE / "LICENSE", release))
    return lines


def check_archive(path: pathlib.Path, program: str, built: pathlib.Path, read_me: str,
                  notices: str, release: str) -> list:
    """`notices`: the source in packaging/ of the archive's NOTICES.TXT."""
    with zipfile.ZipFile(path) as archive:
        names = set(archive.namelist())
        lines = set_problems(path.name, {program, read_me, "LICENSE.TXT", "NOTICES.TXT"}, names)
        if lines:
            return lines
        if archive.read(program) != built.read_bytes():
            lines.append(f"{program} differs from {built}")
        lines += text_problems(archive, read_me, "LICENSE.TXT", release)
        lines += read_me_problems("NOTICES.TXT", archive.read("NOTICES.TXT"), filled(PACKAGING / notices, release))
    return lines


# A FreeDOS package description (LSM): its fields, each on one line "Field: value".
LSM_FIELDS = ("Title", "Version", "Entered-date", "Description", "Summary", "Keywords", "Author",
              "Maintained-by", "Platforms", "Copying-policy")
# The build's package description has a Primary-site only when one is configured.
SITE = "https://tierfix.example.org/"
DOS_NAME = re.compile(r"[A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?")
MADE_ON_DOS = 0  # a zip entry's "version made by" system: MS-DOS and its FAT
FREEDOS_FILES = {"APPINFO/TIERFIX.LSM", "BIN/TIERFIX.COM", "DOC/TIERFIX/TIERFIX.TXT",
                 "DOC/TIERFIX/LICENSE.TXT", "DOC/TIERFIX/NOTICES.TXT", "SOURCE/TIERFIX/SOURCES.ZIP"}
FREEDOS_PACKAGE = "TIERFIX.ZIP"  # FreeDOS's package tools take the package's name from the file's


def lsm_problems(data: bytes, release: str, site: str) -> list:
    lines = []
    if data.replace(b"\r\n", b"").find(b"\n") >= 0:
        lines.append("TIERFIX.LSM has a line end other than CR LF")
    text = data.decode("ascii", errors="replace").split("\r\n")
    if text[0] != "Begin3" or text[-2:] != ["End", ""]:
        lines.append("TIERFIX.LSM does not run from Begin3 to End")
    fields = {}
    for line in text[1:-2]:
        name, colon, value = line.partition(":")
        if not colon or not value.strip() or name in fields:
            lines.append(f"TIERFIX.LSM line {line!r} is no field of its own")
        fields[name] = value.strip()
    lines += [f"TIERFIX.LSM has no {name}" for name in LSM_FIELDS if name not in fields]
    if fields.get("Title") != "TIERFIX" or fields.get("Version") != release:
        lines.append(f"TIERFIX.LSM names {fields.get('Title')} {fields.get('Version')}, not TIERFIX {release}")
    if not re.fullmatch(r"\d{4}-\d\d-\d\d", fields.get("Entered-date", "")):
        lines.append(f"TIERFIX.LSM's Entered-date {fields.get('Entered-date')!r} is no YYYY-MM-DD")
    if "DOS" not in fields.get("Platforms", "").split(", "):
        lines.append(f"TIERFIX.LSM's Platforms {fields.get('Platforms')!r} do not name DOS")
    if fields.get("Copying-policy") != "MIT":
        lines.append(f"TIERFIX.LSM's Copying-policy {fields.get('Copying-policy')!r} is not MIT")
    if fields.get("Primary-site", "") != site:
        lines.append(f"TIERFIX.LSM's Primary-site is {fields.get('Primary-site')!r}, not {site or None!r}")
    return lines


def source_files() -> dict:
    """The files of the source tree that the package carries, each with its mode as git
    keeps it (0o755 for a program, 0o644 else): those that git tracks and the tree holds.
    None outside a git checkout."""
    done = run(["git", "-C", str(SOURCE), "ls-files", "-z"])
    if done.returncode != 0:
        return None
    files = {}
    for name in done.stdout.decode().split("\0"):
        path = SOURCE / name
        if name and path.is_file() and not path.is_symlink():
            files[name] = 0o755 if path.stat().st_mode & 0o100 else 0o644
    return files


def sources_problems(data: bytes) -> list:
    """SOURCE/TIERFIX/SOURCES.ZIP holds the source tree as it is: each file with its bytes and
    mode, in the order of their names, all of one time."""
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        entries = archive.infolist()
        names = [e.filename for e in entries]
        expected = source_files()
        if expected is None:
            print("freedos: the source folder is no git checkout, so the sources' list is not checked")
            expected = {name: None for name in names}
            lines = [f"SOURCES.ZIP lacks {name}" for name in ("LICENSE", "CMakeLists.txt") if name not in names]
        else:
            lines = set_problems("SOURCES.ZIP", set(expected), set(names))
        if names != sorted(names):
            lines.append("SOURCES.ZIP does not hold its files in the order of their names")
        if len({e.date_time for e in entries}) > 1:
            lines.append(f"SOURCES.ZIP's files have the times {sorted({e.date_time for e in entries})}")
        for entry in entries:
            if entry.filename not in expected:
                continue
            if archive.read(entry) != (SOURCE / entry.filename).read_bytes():
                lines.append(f"SOURCES.ZIP's {entry.filename} differs from the source tree's")
            mode = entry.external_attr >> 16
            if expected[entry.filename] is not None and mode != 0o100000 | expected[entry.filename]:
                lines.append(f"SOURCES.ZIP's {entry.filename} has the mode {mode:o}")
    return lines


def check_freedos_package(path: pathlib.Path, build: pathlib.Path, release: str, maintainer: str,
                          site: str) -> list:
    with zipfile.ZipFile(path) as archive:
        entries = archive.infolist()
        names = [e.filename for e in entries]
        files = {e.filename for e in entries if not e.is_dir()}
        folders = {e.filename.rstrip("/") for e in entries if e.is_dir()}
        lines = set_problems(path.name, FREEDOS_FILES, files)
        # Folder entries are optional; none but the files' own.
        own = {str(parent) for name in FREEDOS_FILES for parent in pathlib.PurePosixPath(name).parents}
        if folders - own:
            lines.append(f"{path.name} holds the folders {sorted(folders - own)} besides")
        for entry in entries:
            if not all(DOS_NAME.fullmatch(part) for part in entry.filename.rstrip("/").split("/")):
                lines.append(f"{entry.filename} is no DOS name")
            if entry.create_system != MADE_ON_DOS:
                lines.append(f"{entry.filename} is not marked as made on DOS (system {entry.create_system})")
            if entry.compress_type not in (zipfile.ZIP_DEFLATED, zipfile.ZIP_STORED):
                lines.append(f"{entry.filename} is compressed with method {entry.compress_type}, not Deflate")
        if names != sorted(names):
            lines.append(f"{path.name} does not hold its entries in the order of their names: {names}")
        if len({e.date_time for e in entries}) > 1:
            lines.append(f"{path.name}'s entries have the times {sorted({e.date_time for e in entries})}")
        if lines:
            return lines
        if archive.read("BIN/TIERFIX.COM") != (build / "TIERFIX.COM").read_bytes():
            lines.append(f"BIN/TIERFIX.COM differs from {build / 'TIERFIX.COM'}")
        lines += text_problems(archive, "DOC/TIERFIX/TIERFIX.TXT", "DOC/TIERFIX/LICENSE.TXT", release)
        lines += read_me_problems("NOTICES.TXT", archive.read("DOC/TIERFIX/NOTICES.TXT"),
                                  filled(PACKAGING / "NOTICES-DOS.TXT", release))
        lsm = archive.read("APPINFO/TIERFIX.LSM")
        lines += read_me_problems("TIERFIX.LSM", lsm, filled(PACKAGING / "TIERFIX.LSM", release, maintainer, site))
        lines += lsm_problems(lsm, release, site)
        lines += sources_problems(archive.read("SOURCE/TIERFIX/SOURCES.ZIP"))
    return lines


def zip_differences(a: bytes, b: bytes) -> list:
    """What differs between two zips, entry by entry (the zips inside them too)."""
    lines = []
    with zipfile.ZipFile(io.BytesIO(a)) as one, zipfile.ZipFile(io.BytesIO(b)) as other:
        if one.namelist() != other.namelist():
            return [f"the entries {one.namelist()} and {other.namelist()}"]
        for x, y in zip(one.infolist(), other.infolist()):
            for field in ("date_time", "external_attr", "create_system", "extra", "compress_type"):
                if getattr(x, field) != getattr(y, field):
                    lines.append(f"{x.filename}: {field} {getattr(x, field)!r} and {getattr(y, field)!r}")
            if one.read(x) != other.read(y):
                lines.append(f"{x.filename}: its bytes")
                if x.filename.endswith(".ZIP"):
                    lines += [f"{x.filename} {line}" for line in zip_differences(one.read(x), other.read(y))]
    return lines or ["the bytes, though every entry is alike"]


def main() -> None:
    if len(sys.argv) < 5:
        sys.exit("usage: python3 -m tests.package.run_package BUILD_FOLDER DOS WINDOWS WEB [\"ARCH:EMULATOR COMMAND\" ...]")
    build = pathlib.Path(sys.argv[1]).resolve()
    dos, windows, web = (flag == "1" for flag in sys.argv[2:5])
    native = run(["dpkg", "--print-architecture"]).stdout.decode().strip()
    emulators = {native: []}
    for arch_emulator in sys.argv[5:]:
        arch, _, emulator = arch_emulator.partition(":")
        emulators[arch] = shlex.split(emulator) if emulator else None
    release = cpack_setting(build, "CPACK_PACKAGE_VERSION")
    maintainer = cpack_setting(build, "CPACK_PACKAGE_CONTACT")
    # The archives, each made with its program where zip is installed.
    dos_archive = cpack_setting(build, "CPACK_TIERFIX_DOS_ARCHIVE", "")
    windows_archive = f"tierfix-{release}-windows.zip"
    archives = set()
    if shutil.which("zip"):
        archives = {name for name, made in ((dos_archive, dos), (FREEDOS_PACKAGE, dos),
                                            (windows_archive, windows)) if made}
    else:
        print("packages: zip is not installed, so the build makes no archive")
    freedos = FREEDOS_PACKAGE in archives
    site = cpack_setting(build, "CPACK_TIERFIX_PRIMARY_SITE", "")
    tally = Tally()
    tally.add("versions", version_problems(release))
    if dos and not DOS_NAME.fullmatch(dos_archive):
        tally.add("dos archive's name", [f"the DOS archive's name {dos_archive} is no DOS name (8.3)"])
    with tempfile.TemporaryDirectory(prefix="tierfix-package-") as name:
        scratch = pathlib.Path(name)
        (scratch / "install").mkdir()
        tally.add("install", check_install(build, dos, windows, web, scratch / "install"))

        packages = scratch / "packages"
        # Under umask 002, whose folders would be 0775 if the install took them from it:
        # lintian must find no more than under 022.
        made = run(["cpack", "--config", str(build / "CPackConfig.cmake"), "-B", str(packages)],
                   cwd=build, umask=0o002)
        if made.returncode != 0:
            tally.add("cpack", ["cpack failed:", *made.stdout.decode(errors="replace").splitlines()[-20:],
                                *made.stderr.decode(errors="replace").splitlines()])
            tally.finish()
        found = {p.name for p in packages.iterdir() if p.is_file()}
        debs = {arch: f"tierfix_{release}_{arch}.deb" for arch in emulators}
        expected = set(debs.values()) | archives
        tally.add("packages made", set_problems("the packages", expected, found))

        # Side by side: lintian takes seconds for each.
        made_debs = [(arch, deb) for arch, deb in debs.items() if deb in found]
        for arch, _ in made_debs:
            (scratch / arch).mkdir()
        with concurrent.futures.ThreadPoolExecutor() as pool:
            checked = pool.map(lambda a: check_deb(packages / a[1], a[0], emulators[a[0]], build, dos,
                                                   scratch / a[0]), made_debs)
            for (arch, _), lines in zip(made_debs, checked):
                tally.add(f"deb {arch}", lines)
        if dos and dos_archive in found:
            tally.add("dos archive", check_archive(packages / dos_archive,
                                                   "TIERFIX.COM", build / "TIERFIX.COM",
                                                   "TIERFIX.TXT", "NOTICES-DOS.TXT", release))
        if freedos and FREEDOS_PACKAGE in found:
            tally.add("freedos", check_freedos_package(packages / FREEDOS_PACKAGE, build, release,
                                                       maintainer, site))
        if windows and windows_archive in found:
            tally.add("windows archive", check_archive(packages / windows_archive,
                                                       "tierfix.exe", build / "windows32" / "tierfix.exe",
                                                       "README.TXT", "NOTICES-WINDOWS.TXT", release))
    tally.finish()


if __name__ == "__main__":
    main()
