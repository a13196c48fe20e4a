# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""Two builds of the source tree with one SOURCE_DATE_EPOCH ship the same bytes.

    python3 -m tests.package.reproducible BUILD_FOLDER PROGRAM...

PROGRAM: every program the build ships (the Linux ones, TIERFIX.COM, the tierfix.exe and the
page). With that SOURCE_DATE_EPOCH, this build's release script (packaging/release.cmake)
makes its release: the Debian packages, the DOS, Windows and FreeDOS archives, the page and
SHA256SUMS; a second build of the source tree, in a longer folder, another time zone (zip
stores local times) and umask 002, makes its own with the target `release`. Then:
  - each program and each file of the two releases is the same bytes;
  - every entry of every archive (those of SOURCES.ZIP too) and of each Debian package's
    data.tar is dated at that time; an archive made with another SOURCE_DATE_EPOCH in another
    zone, at that one (and told a site, which its FreeDOS package's description names);
  - the Debian packages' folders are 0755 and their files 0755 or 0644 (umask 002 gave 0775).
"""

import calendar
import io
import os
import pathlib
import subprocess
import sys
import tarfile
import tempfile
import time
import zipfile

from tests.package.run_package import SITE, SOURCE, cpack_setting, lsm_problems, zip_differences

EPOCH = calendar.timegm((2026, 12, 24, 12, 0, 0))  # even: DOS times go in steps of 2 seconds
DEB_MODES = {tarfile.DIRTYPE: {0o755}, tarfile.REGTYPE: {0o755, 0o644}}


def cache_setting(build: pathlib.Path, name: str) -> str:
    for line in (build / "CMakeCache.txt").read_text().splitlines():
        if line.startswith(f"{name}:"):
            return line.partition("=")[2]
    return ""


def run(args, **more) -> subprocess.CompletedProcess:
    return subprocess.run(args, capture_output=True, timeout=1800, **more)


def failed(what: str, done: subprocess.CompletedProcess) -> list:
    return [f"{what} failed:", *(done.stdout + done.stderr).decode(errors="replace").splitlines()[-20:]]


def zip_times(data: bytes) -> set:
    """The times of the entries of a zip and of the zips inside it."""
    times = set()
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        for entry in archive.infolist():
            times.add(entry.date_time)
            if entry.filename.upper().endswith(".ZIP"):
                times |= zip_times(archive.read(entry))
    return times


def deb_members(data: bytes) -> dict:
    """The members of a Debian package's control.tar and data.tar: name to (mode, time, bytes)."""
    members = {}
    with tempfile.TemporaryDirectory(prefix="tierfix-deb-") as name:
        deb = pathlib.Path(name) / "package.deb"
        deb.write_bytes(data)
        for part, option in (("control", "--ctrl-tarfile"), ("data", "--fsys-tarfile")):
            tar_bytes = subprocess.run(["dpkg-deb", option, str(deb)], capture_output=True).stdout
            with tarfile.open(fileobj=io.BytesIO(tar_bytes)) as tar:
                for member in tar.getmembers():
                    content = tar.extractfile(member).read() if member.isfile() else b""
                    members[f"{part}:{member.name}"] = (oct(member.mode), member.mtime, member.uname, content)
    return members


def deb_differences(a: bytes, b: bytes) -> list:
    one, other = deb_members(a), deb_members(b)
    lines = [f"{name}: only in one" for name in sorted(set(one) ^ set(other))]
    for name in sorted(set(one) & set(other)):
        for field, x, y in zip(("mode", "time", "owner", "bytes"), one[name], other[name]):
            if x != y:
                lines.append(f"{name}: {field} {x if field != 'bytes' else len(x)!r} and "
                             f"{y if field != 'bytes' else len(y)!r}")
    return lines or ["the ar archive around the same members"]


def deb_problems(name: str, data: bytes) -> list:
    """The entries of a Debian package's data.tar: dated EPOCH, with the modes Debian wants."""
    done = subprocess.run(["dpkg-deb", "--fsys-tarfile", "/dev/stdin"], input=data, capture_output=True)
    if done.returncode != 0:
        return failed(f"dpkg-deb --fsys-tarfile {name}", done)
    lines = []
    with tarfile.open(fileobj=io.BytesIO(done.stdout)) as tar:
        for member in tar.getmembers():
            if member.mtime != EPOCH:
                lines.append(f"{name}: {member.name} is dated {member.mtime}, not {EPOCH}")
            if member.mode not in DEB_MODES.get(member.type, {member.mode}):
                lines.append(f"{name}: {member.name} has the mode {member.mode:o}")
    return lines


def archive_scripts(build: pathlib.Path) -> dict:
    """The archives' names and the scripts that make them (packaging/packaging.cmake)."""
    scripts = {}
    for setting in ("CPACK_TIERFIX_DOS_ARCHIVE_SCRIPT", "CPACK_TIERFIX_WINDOWS_ARCHIVE_SCRIPT",
                    "CPACK_TIERFIX_FREEDOS_SCRIPT"):
        script = pathlib.Path(cpack_setting(build, setting, ""))
        if script.is_file():
            output = next(line for line in script.read_text().splitlines() if "set(OUTPUT" in line)
            scripts[pathlib.Path(output.split("[==[")[1].split("]==]")[0]).name] = script
    return scripts


def make_archives(scripts: dict, folder: pathlib.Path, when: int, zone: str) -> tuple:
    made, lines = {}, []
    for name, script in scripts.items():
        done = run(["cmake", f"-DOUTPUT={folder / name}", f"-DWORK={folder / 'work' / name}",
                    f"-DPRIMARY_SITE={SITE}", "-P", str(script)],
                   env={**os.environ, "SOURCE_DATE_EPOCH": str(when), "TZ": zone}, umask=0o022)
        if done.returncode != 0:
            lines += failed(f"making {name} in {zone}", done)
        else:
            made[name] = (folder / name).read_bytes()
    return made, lines


def release(script: pathlib.Path, folder: pathlib.Path, environment: dict, umask: int) -> tuple:
    """The release that `script` (packaging/release.cmake's settings) makes into `folder`:
    name to bytes."""
    done = run(["cmake", f"-DOUTPUT={folder}", f"-DWORK={folder.parent / 'work'}", "-P", str(script)],
               env=environment, umask=umask)
    if done.returncode != 0:
        return {}, failed(f"the release of {script}", done)
    return {p.name: p.read_bytes() for p in folder.iterdir()}, []


def compare(what: str, ours: dict, theirs: dict) -> list:
    lines = []
    if set(ours) != set(theirs):
        lines.append(f"the {what} of the two builds: {sorted(ours)} and {sorted(theirs)}")
    for name in sorted(set(ours) & set(theirs)):
        if ours[name] != theirs[name]:
            lines.append(f"{name} differs between the two builds")
            if name.upper().endswith(".ZIP"):
                lines += [f"  {line}" for line in zip_differences(ours[name], theirs[name])]
            elif name.endswith(".deb"):
                lines += [f"  {line}" for line in deb_differences(ours[name], theirs[name])]
    return lines


def main() -> None:
    if len(sys.argv) < 3:
        sys.exit("usage: python3 -m tests.package.reproducible BUILD_FOLDER PROGRAM...")
    build = pathlib.Path(sys.argv[1]).resolve()
    programs = [pathlib.Path(p).resolve().relative_to(build) for p in sys.argv[2:]]
    release_version = cpack_setting(build, "CPACK_PACKAGE_VERSION")
    lines = []
    with tempfile.TemporaryDirectory(prefix="tierfix-reproducible-") as name:
        scratch = pathlib.Path(name)
        ours, problems = release(build / "packaging" / "release.cmake", scratch / "this build" / "release",
                                 {**os.environ, "SOURCE_DATE_EPOCH": str(EPOCH), "TZ": "UTC0"}, 0o022)
        lines += problems
        later, problems = make_archives(archive_scripts(build), scratch / "a day later", EPOCH + 86400, "EST5EDT")
        lines += problems

        second = scratch / "second build" / "a-longer-folder"
        environment = {**os.environ, "SOURCE_DATE_EPOCH": str(EPOCH), "TZ": "KIR-14"}
        configure = ["cmake", "-S", str(SOURCE), "-B", str(second), "-DTIERFIX_TESTS=OFF",
                     f"-DCMAKE_BUILD_TYPE={cache_setting(build, 'CMAKE_BUILD_TYPE')}",
                     f"-DTIERFIX_MAINTAINER={cache_setting(build, 'TIERFIX_MAINTAINER')}",
                     f"-DTIERFIX_PRIMARY_SITE={cache_setting(build, 'TIERFIX_PRIMARY_SITE')}"]
        for step in (configure, ["cmake", "--build", str(second), "-j4", "--target", "release"]):
            done = run(step, env=environment, umask=0o002)
            if done.returncode != 0:
                print("\n".join(lines + failed(" ".join(step[:2]) + " of the second build", done)))
                sys.exit(1)
        theirs = {p.name: p.read_bytes() for p in (second / "release").iterdir()}

        lines += compare("programs", {str(p): (build / p).read_bytes() for p in programs},
                         {str(p): (second / p).read_bytes() for p in programs if (second / p).is_file()})
        lines += compare("releases", ours, theirs)
        for made, when in ((ours, EPOCH), (theirs, EPOCH), (later, EPOCH + 86400)):
            for artifact, data in sorted(made.items()):
                if artifact.upper().endswith(".ZIP") and zip_times(data) != {time.gmtime(when)[:6]}:
                    lines.append(f"{artifact} made for {when} has the times {sorted(zip_times(data))}")
        for artifact, data in sorted(theirs.items()):
            if artifact.endswith(".deb"):
                lines += deb_problems(artifact, data)
        if "TIERFIX.ZIP" in later:  # told a site, which becomes the Primary-site
            with zipfile.ZipFile(io.BytesIO(later["TIERFIX.ZIP"])) as archive:
                lines += lsm_problems(archive.read("APPINFO/TIERFIX.LSM"), release_version, SITE)
        if "TIERFIX.ZIP" in theirs:
            with zipfile.ZipFile(io.BytesIO(theirs["TIERFIX.ZIP"])) as archive:
                lines += lsm_problems(archive.read("APPINFO/TIERFIX.LSM"), release_version,
                                      cache_setting(build, "TIERFIX_PRIMARY_SITE"))
    counted = f"{len(programs)} programs, {len(ours)} files of the release"
    if lines:
        print("\n".join(lines))
        sys.exit(f"FAIL: the two builds differ ({counted})")
    print(f"PASS: the two builds ship the same bytes ({counted})")


if __name__ == "__main__":
    main()
