# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""Command lines that only Windows gives tierfix.exe, which the shared table
(tests/e2e/cases.py) cannot express: characters typed under a console code page that cannot
hold them, the code page 65001, a program name with quotes inside, as cmd.exe runs it
from a batch file, and a current folder whose short name under wine is a sibling's too.

    python3 -m tests.command_line.windows TIERFIX_EXE HELPER_FOLDER WINE_PREFIX

Each case is a Case of the shared table, its tail the UTF-8 of what the user types, with the
console's code page it is typed under. A console exists only on a terminal, so each case runs
in a tmux pane: `launch.exe --code-page N` sets the pane's console to N (as chcp does) and
hands the program the typed text; a batch case runs its line through `cmd /c` instead.
Standard output goes to a file, so the output is the bytes of the shared table's cases.
"""

import dataclasses
import pathlib
import shutil
import sys
import tempfile

from tests.e2e.cases import SAVE, SAVE_NAME, USAGE, Case, accepted, patch_output, raised
from tests.e2e.check import problems
from tests.harness.files import lay_out, read_folder
from tests.harness.saves import SAVE_LEVEL, patched
from tests.harness.tmux import Tmux, serving
from tests.harness.waiting import LIMIT
from tests.targets.windows.wine import Wine, run_in_pane, run_with_helper, windows_path



@dataclasses.dataclass(frozen=True)
class Typed:
    case: Case
    code_page: int = 437
    batch: bool = False  # the program runs from a batch file, by a path with quotes inside


def look_alike_refused(name, typed, look_alike) -> Case:
    """A name with a character that the code page cannot hold: Bad file name. The file whose
    name the best fit would make stays as it is, and no file appears."""
    return Case(name, typed.encode(), raised("Bad file name"), status=255, files={look_alike: SAVE})


def twin_untouched(name, typed, file, twin) -> Case:
    """A name typed under a double-byte code page, beside the entry that upper-casing its trail
    byte would name (テ is 83 65, and 83 45 is ウ): the typed one is patched, the twin keeps its bytes."""
    other = patched(SAVE, 9)
    return Case(name, typed.encode(), patch_output(SAVE_LEVEL, 5), files={file: SAVE, twin: other},
                after={file: patched(SAVE, 5), twin: other})


CASES = [
    # Best fit would make these ROVAKEA.GAM and ROVAKES.GAM.
    Typed(look_alike_refused("a_macron_under_437", " ROVAKEĀ.GAM 5", "ROVAKEA.GAM"), 437),
    Typed(look_alike_refused("sigma_under_850", " ROVAKEΣ.GAM 5", "ROVAKES.GAM"), 850),
    # No look-alike at all: the code page's default character would be "?", a wildcard.
    Typed(look_alike_refused("cyrillic_under_437", " ROVAKEИ.GAM 5", SAVE_NAME), 437),
    # A full-width 9 is no 9: best fit would read the level as 69.
    Typed(accepted("full_width_digit_ends_the_level", " ROVAKE00.GAM 6９".encode(), 6), 437),
    Typed(accepted("name_in_the_code_page", " ROVAKEÉ.GAM 5".encode(), 5, file="ROVAKEÉ.GAM"), 850),
    # UTF-8 takes no default character: given one, every conversion fails.
    Typed(accepted("tail_under_65001", b" ROVAKE00.GAM 5", 5), 65001),
    Typed(accepted("name_under_65001", " ROVAKEΣ.GAM 5".encode(), 5, file="ROVAKEΣ.GAM"), 65001),
    Typed(Case("environment_under_65001", b"", "Σ\r\n".encode() + USAGE, env={"NO87": "Σ"}), 65001),
    # Under UTF-8 the characters typed count against DOS's 8.3, not their bytes: eight fit (as
    # one byte each under 850); a name of more is refused, never cut to another entry's name.
    Typed(accepted("eight_characters_under_65001", " ROVAKEé1.GAM 5".encode(), 5, file="ROVAKEé1.GAM"), 65001),
    Typed(accepted("eight_characters_under_850", " ROVAKEé1.GAM 5".encode(), 5, file="ROVAKEé1.GAM"), 850),
    Typed(Case("folder_of_eight_characters_under_65001", " ROVAKEΣΣ/ROVAKE00.GAM 5".encode(),
               raised("Path not found"), status=255, files={"ROVAKEΣ.Σ/ROVAKE00.GAM": SAVE}), 65001),
    Typed(Case("folder_of_nine_characters_under_65001", " ROVAKEΣΣΣ/ROVAKE00.GAM 5".encode(),
               raised("Path not found"), status=255, files={"ROVAKEΣΣ.Σ/ROVAKE00.GAM": SAVE}), 65001),
    # The default console code pages of Japanese, Simplified and Traditional Chinese Windows:
    # a trail byte is part of its character, never a letter to upper-case, a separator or a
    # forbidden character.
    Typed(twin_untouched("trail_byte_keeps_its_case_under_932", " ROVAKEテ.GAM 5", "ROVAKEテ.GAM", "ROVAKEウ.GAM"), 932),
    Typed(twin_untouched("trail_byte_keeps_its_case_under_936", " ROVAKE檔.GAM 5", "ROVAKE檔.GAM", "ROVAKE橬.GAM"), 936),
    Typed(twin_untouched("trail_byte_keeps_its_case_under_950", " ROVAKE存.GAM 5", "ROVAKE存.GAM", "ROVAKE吁.GAM"), 950),
    # ソ is 83 5C: one name of fifteen characters, not a folder "ROVAKE" and its ROVAKE00.GAM.
    Typed(Case("trail_backslash_is_no_separator_under_932", " ROVAKEソROVAKE00.GAM 6".encode(),
               raised("Bad file name"), status=255, files={SAVE_NAME: SAVE}), 932),
    # Trail bytes 7C (|), 5B ([) and 5D (]) are no forbidden characters.
    Typed(accepted("trail_bar_under_932", " ROVAKEポ.GAM 5".encode(), 5, file="ROVAKEポ.GAM"), 932),
    Typed(accepted("trail_brackets_under_932", " ROVAKEーゾ.GAM 5".encode(), 5, file="ROVAKEーゾ.GAM"), 932),
    # A quote inside the program's name opens a quoted part that the blank does not end.
    Typed(accepted("program_path_with_quotes_inside", b" ROVAKE00.GAM 5", 5), batch=True),
]


# Two folder names that wine gives the same short name, CASE~GLR: it makes one from the first
# four characters and a hash of the whole name, without looking whether a sibling has it, and
# opens the first sibling it meets by it.
SHORT_NAME_TWINS = ["case-j4gzlaf1", "case-7ybhvwih"]


def run(tmux: Tmux, wine: Wine, program: pathlib.Path, launcher: pathlib.Path, typed: Typed, base,
        folder=None) -> list:
    """The problems of the case's run in `folder`, laid out already, or else in a new folder
    in `base`."""
    case = typed.case
    if folder is None:
        folder = pathlib.Path(tempfile.mkdtemp(prefix="case-", dir=base)) / "work"
        folder.mkdir()
        lay_out(folder, case.files)
    temp = folder.parent
    if typed.batch:
        installed = temp / "Program Files" / "x" / program.name
        installed.parent.mkdir(parents=True)
        shutil.copy(program, installed)
        typed_path = windows_path(temp) + '\\"Program Files"\\x\\' + program.name
        (temp / "run.bat").write_bytes(b"@" + typed_path.encode() + case.tail + b"\r\n")
        command = ["wine", "cmd", "/c", windows_path(temp / "run.bat")]
    else:
        (temp / "tail").write_bytes(case.tail)
        command = ["wine", launcher, "--code-page", typed.code_page, windows_path(temp / "tail"),
                   windows_path(program)]
    ran = run_in_pane(tmux, wine, case.name, folder, command, case.env)
    if ran is None:
        return [f"did not end within {LIMIT:g} s"]
    status, output, errors = ran
    return problems(case, output, status, read_folder(folder), errors)


def run_in_short_name_twins(tally, tmux: Tmux, wine: Wine, program: pathlib.Path, launcher: pathlib.Path, base):
    """A patch in each of the twins, both there from the start: whichever wine meets second,
    its run patches its own save, not the other's."""
    twins = pathlib.Path(tempfile.mkdtemp(prefix="twins-", dir=base))
    runs = [(twins / name, Typed(accepted(f"in_short_name_twin_{name}", f" ROVAKE00.GAM {level}".encode(), level)))
            for level, name in enumerate(SHORT_NAME_TWINS, start=5)]
    for folder, typed in runs:
        lay_out(folder, typed.case.files)
    for folder, typed in runs:
        tally.add(typed.case.name, run(tmux, wine, program, launcher, typed, base, folder))


def run_all(tally, wine, program, launcher):
    with tempfile.TemporaryDirectory(prefix="tierfix-wine-line-") as base, serving() as tmux:
        for typed in CASES:
            tally.add(typed.case.name, run(tmux, wine, program, launcher, typed, base))
        run_in_short_name_twins(tally, tmux, wine, program, launcher, base)


if __name__ == "__main__":
    sys.exit(run_with_helper(sys.argv[1:], "tests.command_line.windows", "launch.exe", run_all))
