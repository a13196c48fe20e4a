#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""Whole-process benchmark of `tierfix ROVAKE00.GAM 5` on a 200-byte save file, against a
minimal static C program that makes the same patch durable with the same output (the floor), `dd conv=notrunc,fsync` writing the same
two bytes, and the same patch in Python. Reports medians, the ratio to the minimal program (the
median of the ratios run by run, or round by round with hyperfine), peak memory, page faults,
system calls and program sizes as a Markdown table, then the size of every program the build
makes (tierfix for each processor it is built for) and of the page tierfix.html; asserts nothing.

    bench/bench.py [--build build] [--runs 2000] [--out bench/RESULTS.md]
    bench/bench.py --sizes      # the programs' sizes alone: rewrites that part of --out

Timing uses hyperfine when it is installed (-N: no shell, output to /dev/null), in rounds
with the commands in a shuffled order each round, so that a slow spell of the machine or of
the disk's journal, or the cold caches after Python's run, fall on every command alike. Without
hyperfine (or with `--timer loop`) the commands take turns run by run, in a shuffled order, in
a loop of posix_spawn and wait4 timed with perf_counter_ns; that loop's own cost (about 0.1 ms
here) is in every figure and brings the ratios nearer 1. System calls are counted with
`strace -f -c`; peak memory and page faults come from GNU time (/usr/bin/time).
"""
import argparse
import base64
import gzip
import json
import os
import platform
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
LEVEL_OFFSET = 102


def save_bytes():
    """A 200-byte save file holding level 3."""
    data = bytearray((i * 7 + 11) & 0xFF for i in range(200))
    data[LEVEL_OFFSET:LEVEL_OFFSET + 2] = (3).to_bytes(2, "little")
    return bytes(data)


def build_minimal(out_dir):
    """Static, on the C library that tierfix is linked with: Debian's musl where its musl-dev
    is installed (the specs file that it brings for gcc), else glibc."""
    exe = out_dir / "minimal_patch"
    cc = os.environ.get("CC", "cc")
    triplet = subprocess.run([cc, "-dumpmachine"], capture_output=True, text=True, check=True).stdout.strip()
    specs = Path("/usr/lib") / triplet.replace("-gnu", "-musl") / "musl-gcc.specs"
    options = [f"-specs={specs}"] if specs.exists() else []
    subprocess.run([cc, *options, "-O2", "-static", "-o", str(exe), str(HERE / "minimal_patch.c")], check=True)
    return exe


def commands(tierfix, minimal):
    # Debian's own Python when there is one: an interpreter from a version manager may load
    # far more at start.
    python = "/usr/bin/python3" if Path("/usr/bin/python3").exists() else sys.executable
    return [
        ("tierfix", [str(tierfix), "ROVAKE00.GAM", "5"]),
        ("minimal C", [str(minimal), "ROVAKE00.GAM", "5"]),
        # tierfix makes the written bytes durable when it closes the file; so do the others.
        ("dd conv=notrunc,fsync", [shutil.which("dd"), "if=level5.bin", "of=ROVAKE00.GAM", "bs=2", "count=1",
                                   "seek=102", "oflag=seek_bytes", "conv=notrunc,fsync", "status=none"]),
        ("Python", [python, str(HERE / "patch.py"), "ROVAKE00.GAM", "5"]),
    ]


def spawn(argv):
    """Runs argv in the current folder with its standard handles on /dev/null, as hyperfine
    runs it; gives (status, rusage)."""
    null = os.open(os.devnull, os.O_RDWR)
    try:
        pid = os.posix_spawn(argv[0], argv, os.environ,
                             file_actions=[(os.POSIX_SPAWN_DUP2, null, fd) for fd in (0, 1, 2)])
    finally:
        os.close(null)
    _, status, usage = os.wait4(pid, 0)
    return os.waitstatus_to_exitcode(status), usage


def time_with_loop(cmds, runs, warmup):
    """Medians of interleaved runs; the loop's own cost (a vfork-style spawn and a wait) is
    in every figure alike."""
    times = {name: [] for name, _ in cmds}
    order = list(cmds)
    shuffle = random.Random(1).shuffle
    for i in range(warmup + runs):
        # A fresh order each time: the run after Python's finds the caches cold, and that
        # must not fall on one command only.
        shuffle(order)
        for name, argv in order:
            start = time.perf_counter_ns()
            status, _ = spawn(argv)
            elapsed = time.perf_counter_ns() - start
            if status != 0:
                raise SystemExit(f"{name} ended with status {status}")
            if i >= warmup:
                times[name].append(elapsed / 1e9)
    # One run of each command a round: the rounds are the pairs.
    return ({name: statistics.median(t) for name, t in times.items()}, times,
            "interleaved in shuffled order, posix_spawn and wait4")


def time_with_hyperfine(cmds, runs, warmup, rounds, scratch):
    """Rounds of hyperfine over all commands, in a shuffled order each round; the medians are
    of all runs of all rounds."""
    exported = scratch / "hyperfine.json"
    times = {name: [] for name, _ in cmds}
    rounds_medians = {name: [] for name, _ in cmds}
    order = list(cmds)
    shuffle = random.Random(1).shuffle
    for _ in range(rounds):
        shuffle(order)
        argv = ["hyperfine", "-N", "--style", "none", "--warmup", str(warmup),
                "--runs", str(max(2, runs // rounds)), "--export-json", str(exported)]
        for _, command in order:
            if any(" " in part for part in command):
                raise SystemExit("hyperfine -N needs paths without blanks: " + " ".join(command))
            argv.append(" ".join(command))
        subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for (name, _), result in zip(order, json.loads(exported.read_text())["results"]):
            times[name] += result["times"]
            rounds_medians[name].append(statistics.median(result["times"]))
    version = subprocess.run(["hyperfine", "--version"], capture_output=True, text=True).stdout.strip()
    # The pairs are the rounds' medians.
    return {name: statistics.median(t) for name, t in times.items()}, rounds_medians, f"{version}, {rounds} rounds"


def median_of_pairs(paired, name, floor):
    """The median of the ratios of `name` to `floor`, pair by pair: a drift of the machine's
    speed falls on both commands of a pair."""
    return statistics.median(a / b for a, b in zip(paired[name], paired[floor]))


def memory_and_faults(argv, rounds=20):
    """Peak resident memory (KiB) and page faults. GNU time reports them for its child alone;
    without it, wait4 reports a peak that includes this Python process, which posix_spawn
    shares memory with until the exec."""
    peaks, faults = [], []
    gnu_time = Path("/usr/bin/time")
    for _ in range(rounds):
        if gnu_time.exists():
            found = subprocess.run([str(gnu_time), "-f", "%M %R %F"] + argv, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
            peak, minor, major = (int(x) for x in found.stderr.split()[-3:])
            peaks.append(peak)
            faults.append(minor + major)
        else:
            status, usage = spawn(argv)
            if status != 0:
                raise SystemExit(f"{argv[0]} ended with status {status}")
            peaks.append(usage.ru_maxrss)
            faults.append(usage.ru_minflt + usage.ru_majflt)
    return int(statistics.median(peaks)), int(statistics.median(faults))


def system_calls(argv, scratch):
    if shutil.which("strace") is None:
        return None
    summary = scratch / "strace.txt"
    subprocess.run(["strace", "-f", "-c", "-o", str(summary)] + argv, check=True, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for line in summary.read_text().splitlines():
        parts = line.split()
        if parts and parts[-1] == "total":
            return int(parts[3])
    return None


def system_call_names(argv, scratch):
    """The names of the system calls that argv makes, in order, after the exec."""
    trace = scratch / "trace.txt"
    subprocess.run(["strace", "-qq", "-o", str(trace)] + argv, check=True, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    names = [line.split("(", 1)[0] for line in trace.read_text().splitlines() if "(" in line]
    return names[1:]


def file_system_of(path):
    found = subprocess.run(["df", "--output=fstype", str(path)], capture_output=True, text=True)
    return (found.stdout.split() or ["?", "?"])[-1]


def microseconds(seconds):
    return f"{seconds * 1e6:.0f} µs"


def kib(n):
    return f"{n / 1024:.1f} KiB"


# The Linux program's builds: the folder below the build folder, and the processor's name.
def page_size(page):
    """A line on the size of the page tierfix.html: whole, compressed, and its embedded module."""
    if not page.exists():
        return "tierfix.html: not built."
    data = page.read_bytes()
    found = re.search(rb"data:application/octet-stream;base64,([A-Za-z0-9+/=]+)", data)
    module = f", of which {len(base64.b64decode(found.group(1)))} bytes of WebAssembly" if found else ""
    return (f"tierfix.html: {len(data)} bytes ({kib(len(data))}; {len(gzip.compress(data, 9))} bytes "
            f"gzip-compressed){module}.")


# Every program the build makes, where it runs, and the strip program of its binutils (None:
# shipped as built).
PROGRAMS = [("tierfix", f"Linux {platform.machine()} (static, musl)", "strip"),
            ("linux-arm64/tierfix", "Linux on 64-bit ARM, arm64 (static, musl)", "aarch64-linux-gnu-strip"),
            ("linux-armel/tierfix", "Linux on 32-bit ARM from ARMv5TE, armel and armhf: every Raspberry Pi "
                                    "(static, musl)", "arm-linux-gnueabi-strip"),
            ("linux-i386/tierfix", "Linux on 32-bit x86, i386 (static, musl)", "i686-linux-gnu-strip"),
            ("TIERFIX.COM", "DOS", None), ("tierfix.exe", "Windows x64", None),
            ("windows32/tierfix.exe", "Windows XP SP3 and later, 32- and 64-bit", None),
            ("tierfix.html", "a browser", None)]


def stripped_size(path, strip):
    """The size of the program as the Debian packages hold it: stripped."""
    if strip is None:
        return path.stat().st_size
    if not shutil.which(strip):
        return None
    with tempfile.TemporaryDirectory() as folder:
        copy = Path(folder) / path.name
        subprocess.run([strip, "-o", str(copy), str(path)], check=True)
        return copy.stat().st_size


def size_table(build):
    """The size of each program's file as built, and as shipped."""
    lines = ["| program | runs on | size as built | size as shipped |", "|---|---|---:|---:|"]
    for name, runs_on, strip in PROGRAMS:
        path = build / name
        if path.exists():
            shipped = stripped_size(path, strip)
            size = f"{path.stat().st_size} bytes | {'?' if shipped is None else shipped} bytes"
        else:
            size = "not built | not built"
        lines.append(f"| {name} | {runs_on} | {size} |")
    lines += ["", "The Linux programs are shipped stripped (the Debian packages), the others as built."]
    return lines


# The part of RESULTS.md that --sizes rewrites, between these lines; tests/package/figures.py
# holds it to the build's files.
SIZES_BEGIN = "<!-- The programs' sizes, made by bench/bench.py --sizes -->"
SIZES_END = "<!-- End of the programs' sizes -->"


def sizes_section(build):
    """The programs' sizes as RESULTS.md gives them, between its markers."""
    return [SIZES_BEGIN, "The programs' sizes:", ""] + size_table(build) + [
        "", page_size(build / "tierfix.html"), SIZES_END]


def write_sizes(build, out):
    """Puts the sizes in place of those that `out` gives, or after its text."""
    text = out.read_text() if out.exists() else ""
    section = "\n".join(sizes_section(build))
    if SIZES_BEGIN in text and SIZES_END in text:
        before, rest = text.split(SIZES_BEGIN, 1)
        text = before + section + rest.split(SIZES_END, 1)[1]
    else:
        text = text.rstrip("\n") + ("\n\n" if text else "") + section + "\n"
    out.write_text(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build", help="the build folder with tierfix and TIERFIX.COM")
    parser.add_argument("--runs", type=int, default=2000, help="measured runs of each command")
    parser.add_argument("--warmup", type=int, default=2, help="unmeasured runs of each command before each round")
    parser.add_argument("--timer", choices=("hyperfine", "loop"),
                        default="hyperfine" if shutil.which("hyperfine") else "loop")
    parser.add_argument("--rounds", type=int, default=100, help="hyperfine rounds")
    parser.add_argument("--dir", default=None, help="where the save file lies (default: a folder in the build folder)")
    parser.add_argument("--out", default=str(HERE / "RESULTS.md"))
    parser.add_argument("--sizes", action="store_true", help="print the programs' sizes alone, time nothing")
    args = parser.parse_args()

    build = Path(args.build).resolve()
    if args.sizes:
        write_sizes(build, Path(args.out))
        print("\n".join(sizes_section(build)))
        return
    tierfix = build / "tierfix"
    base = Path(args.dir).resolve() if args.dir else build
    base.mkdir(parents=True, exist_ok=True)
    work = Path(tempfile.mkdtemp(prefix="bench-", dir=base))
    scratch = Path(tempfile.mkdtemp(prefix="bench-scratch-", dir=base))
    minimal = build_minimal(scratch)
    original = save_bytes()
    (work / "ROVAKE00.GAM").write_bytes(original)
    (work / "level5.bin").write_bytes((5).to_bytes(2, "little"))
    os.chdir(work)
    cmds = commands(tierfix, minimal)

    # Every contestant must really patch: the level word becomes 5 and nothing else changes.
    expected = bytearray(original)
    expected[LEVEL_OFFSET:LEVEL_OFFSET + 2] = (5).to_bytes(2, "little")
    # tierfix, minimal C and Python also print the same lines.
    printed = {}
    for name, argv in cmds:
        (work / "ROVAKE00.GAM").write_bytes(original)
        run = subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        if run.returncode != 0 or (work / "ROVAKE00.GAM").read_bytes() != bytes(expected):
            raise SystemExit(f"{name} did not patch the file as tierfix does (status {run.returncode})")
        printed[name] = run.stdout
    for name in ("minimal C", "Python"):
        if printed[name] != printed["tierfix"]:
            raise SystemExit(f"{name} printed {printed[name]!r}, tierfix {printed['tierfix']!r}")

    # The floor makes the calls that the job needs, each of which tierfix makes too, in order.
    warning = None
    if shutil.which("strace"):
        ours, floor = (system_call_names(argv, scratch) for _, argv in cmds[:2])
        left = iter(ours)
        missing = [name for name in floor if name not in left]
        if missing:
            warning = (f"**tierfix no longer makes the floor's system calls in order** ({missing[0]} and after "
                       f"missing among {ours}); see bench/minimal_patch.c.")

    if args.timer == "hyperfine":
        if not shutil.which("hyperfine"):
            raise SystemExit("hyperfine is not installed")
        medians, paired, timer = time_with_hyperfine(cmds, args.runs, args.warmup, args.rounds, scratch)
    else:
        medians, paired, timer = time_with_loop(cmds, args.runs, args.warmup)

    rows = []
    for name, argv in cmds:
        peak, faults = memory_and_faults(argv)
        calls = system_calls(argv, scratch)
        size = os.path.getsize(argv[0])
        rows.append((name, medians[name], median_of_pairs(paired, name, "minimal C"), peak, faults, calls, size))

    lines = [
        f"Whole process, median of {args.runs} runs each ({timer}), standard handles on /dev/null, "
        f"a 200-byte save file on {file_system_of(work)}; {platform.machine()}, {os.cpu_count()} cores, "
        f"Linux {platform.release()}, {time.strftime('%Y-%m-%d')}.",
        "",
        "| command | median | ratio to minimal C (median of pairs) | peak memory (RSS, median) | page faults | system calls | program size |",
        "|---|---:|---:|---:|---:|---:|---:|",
    ]
    for name, median, ratio, peak, faults, calls, size in rows:
        label = {"tierfix": "tierfix ROVAKE00.GAM 5", "minimal C": "minimal C (bench/minimal_patch.c)",
                 "Python": "python3 bench/patch.py"}.get(name, name)
        lines.append(f"| {label} | {microseconds(median)} | {ratio:.2f} | {peak} KiB | {faults} | "
                     f"{calls if calls is not None else '?'} | {kib(size)} |")
    lines += ["", "Program size is the size of the file run: tierfix and minimal C are static, dd and python3 "
                  "load shared libraries besides. Every command makes the two bytes durable (fsync) "
                  "before it ends, as tierfix does when it closes the file."]
    lines += [""] + sizes_section(build)
    if warning:
        lines += ["", warning]
    table = "\n".join(lines) + "\n"
    print(table)
    Path(args.out).write_text(table)
    shutil.rmtree(work)
    shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
