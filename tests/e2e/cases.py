# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""End-to-end cases: one table, run by run.py against the Linux program, TIERFIX.COM on
DOSBox, DOSBox-X and FreeDOS, tierfix.exe under wine and the page in each browser engine,
each through its adapter in tests/targets.

Each entry of CASES is a Case:

    Case(name,        # unique id: letters, digits, underscores
         tail,        # the command tail as DOS hands it over (bytes after the program's name,
                      #   without count byte and carriage return), e.g. b" ROVAKE00.GAM 69"
         output,      # the exact bytes on standard output, or a Pattern
         status=0,    # the exit status
         files=None,  # {"ROVAKE00.GAM": bytes} laid out in the working folder before the run;
                      #   "DIR/NAME" puts a file into a subfolder
         after=None,  # {"NAME": bytes, or None for "must not exist"}; files not named must be
                      #   unchanged; None: every file unchanged
         env=None,    # extra environment entries, e.g. {"NO87": "x"}
         needs=(),    # the abilities (ABILITIES) a target must have to give the case,
                      #   with a comment saying why; none: every target runs it
         setup=None)  # name of a special arrangement that each runner knows (its SETUPS table)

Standard output is always redirected to a file, so the cases see the standard-output path.
No other file may appear in the folder, and nothing may be written to standard error.

Helpers: USAGE (the usage text), report(message) (the Pattern of a run-time error report),
patched(before, level) (a save file after the patch), and the case builders: usage(),
accepted() and failure(), which put the sample save file in place, patch() (a patch of a
given save), dos_fault() (a DOS call made to fail) and closed_handle() (a standard handle
closed before the run).
"""

import dataclasses
import re
from typing import FrozenSet, Mapping, Optional, Union

from tests.harness.saves import LEVEL_OFFSET, SAVE, SAVE_LEVEL, SAVE_NAME, patched


@dataclasses.dataclass(frozen=True)
class Pattern:
    """Output that must match `regex` as a whole (bytes, dot matches line ends too)."""

    regex: bytes

    def matches(self, data: bytes) -> bool:
        return re.fullmatch(self.regex, data, re.DOTALL) is not None


Output = Union[bytes, Pattern]


# What a case may need of a target beyond what every target gives; each adapter in
# tests/targets declares the abilities it has (its ABILITIES), and runs the cases whose needs
# it has all of.
ABILITIES = {
    "tail_as_given": "the program gets any command tail byte for byte, also one that does not begin "
                     "with a blank",
    "zero_byte_in_tail": "a command tail can hold a zero byte",
    "long_tail": "a command line longer than a DOS command tail's 127 bytes",
    "windows_command_line": "the program's name is split off a Windows command line",
    "no_folder_before_the_path": "the working folder does not count against DOS's 128-character "
                                 "full path",
    "empty_environment_value": "an environment entry can have an empty value",
    "lower_case_files": "a folder keeps names in lower case, matched without regard to case",
    "names_differing_in_case": "a folder holds names that differ in case alone",
    "long_names": "a folder holds names longer than DOS's 8.3 beside the cut ones",
    "utf8_names": "names are UTF-8, counted against 8.3 in characters",
    "names_cut_to_8_3": "a longer name is cut to DOS's 8.3",
    "closed_handles": "the program can be started without a standard handle",
    "current_folder_short_form": "the program can be started in a folder whose short form is longer than "
                                 "DOS's 64 characters",
    "unlistable_folders": "a folder can be entered but not listed (mode 333)",
    "dos_versions": "DOS can report another version to the program",
    "memory_blocks": "the program can be given a smaller memory block",
    "int21_faults": "a DOS call of the run can be made to fail (FAULT21.COM)",
}


@dataclasses.dataclass(frozen=True)
class Case:
    name: str
    tail: bytes
    output: Output
    status: int = 0
    files: Optional[Mapping[str, bytes]] = None
    after: Optional[Mapping[str, Optional[bytes]]] = None
    env: Optional[Mapping[str, str]] = None
    needs: FrozenSet[str] = frozenset()
    setup: Optional[str] = None

    def __post_init__(self):
        object.__setattr__(self, "needs", frozenset(self.needs))

    def files_after(self) -> dict:
        """Every file the folder must hold after the run, with its bytes."""
        result = dict(self.files or {})
        for name, data in (self.after or {}).items():
            if data is None:
                result.pop(name, None)
            else:
                result[name] = data
        return result


def output_matches(expected: Output, data: bytes) -> bool:
    if isinstance(expected, Pattern):
        return expected.matches(data)
    return expected == data


USAGE = (b"\r\n"
         b" TIERFIX <FILENAME> <Level>\r\n"
         b"\r\n"
         b"Example :    TIERFIX ROVAKE00.GAM 69\r\n"
         b"\r\n")


def report(message: str) -> Pattern:
    """The run-time error report: an empty line, the message and the failing call's address."""
    return Pattern(b"\r\n" + re.escape(message.encode("latin-1")) +
                   rb" in module TIERFIX  at address [0-9A-F]{4}:[0-9A-F]{4}\r\n")



def integer_item(value: int) -> bytes:
    """An integer as the console prints it: a sign (a blank when not negative), digits, a blank."""
    return (b"-" if value < 0 else b" ") + str(abs(value)).encode() + b" "


def level_was(stored: int) -> bytes:
    """The patch's first lines: the stored level and an empty line."""
    return b"Level was    : " + integer_item(stored) + b"\r\n\r\n"


def patch_output(stored: int, level: int) -> bytes:
    """All the lines of a patch from `stored` to `level`."""
    return (level_was(stored) + b"Level is now : " + integer_item(level) + b"\r\n" +
            integer_item(level) + b"\r\n\r\nReady.\r\n\r\n")


def raised(message: str) -> Output:
    """The output of a run that stops with a run-time error."""
    return report(message)


def after_lines(lines: bytes, message: str) -> Output:
    """`lines`, then the output of a raise."""
    rest = raised(message)
    if isinstance(rest, Pattern):
        return Pattern(re.escape(lines) + rest.regex)
    return lines + rest


def usage(name, tail, **more) -> Case:
    """A command line that gets the usage text; the save file stays as it is."""
    return Case(name, tail, USAGE, files={SAVE_NAME: SAVE}, **more)


def accepted(name, tail, level, file=SAVE_NAME, **more) -> Case:
    """A command line that is accepted with `level` and patches the save file `file`."""
    return Case(name, tail, patch_output(SAVE_LEVEL, level), files={file: SAVE},
                after={file: patched(SAVE, level)}, **more)


def dos_fault(name, fault: str, output: Output, after: Optional[bytes] = None) -> Case:
    """'TIERFIX ROVAKE00.GAM 69' on the sample save file with one DOS call failing; the file
    keeps its bytes unless `after` says otherwise."""
    return Case(name, b" ROVAKE00.GAM 69", output, status=255, files={SAVE_NAME: SAVE},
                after=None if after is None else {SAVE_NAME: after}, needs={"int21_faults"},
                setup="int21 " + fault)


def patch(name, level, before: Optional[bytes], after: bytes, stored: int, **more) -> Case:
    """'TIERFIX ROVAKE00.GAM level' on a save file holding `before` (None: no file)."""
    files = None if before is None else {SAVE_NAME: before}
    return Case(name, b" ROVAKE00.GAM %d" % level, patch_output(stored, level), files=files,
                after={SAVE_NAME: after}, **more)


def closed_handle(name, handle: int, before: Optional[bytes]) -> Case:
    """'TIERFIX ROVAKE00.GAM 69' started without standard handle `handle` (0, 1 or 2) on a save
    holding `before` (None: no file): the run goes as though the handle were the null device,
    so only the level word changes. Nothing reaches the runner's output file without handle 1."""
    files = None if before is None else {SAVE_NAME: before}
    stored = SAVE_LEVEL if before is not None else 0
    output = b"" if handle == 1 else patch_output(stored, 69)
    after = patched(before, 69) if before is not None else bytes(LEVEL_OFFSET) + b"\x45\x00"
    return Case(name, b" ROVAKE00.GAM 69", output, files=files, after={SAVE_NAME: after},
                needs={"closed_handles"}, setup=("closed_stdin", "closed_stdout", "closed_stderr")[handle])


def failure(name, tail, message, **more) -> Case:
    """A command line that stops the tool with a run-time error; the file stays as it is."""
    return Case(name, tail, raised(message), status=255, files={SAVE_NAME: SAVE}, **more)


_PATCH_69 = patch_output(SAVE_LEVEL, 69)

# Save files with other level words.
_MINUS_1 = patched(SAVE, -1)
_HIGH_BYTE = patched(SAVE, 0x1234)

# The level "7", then blanks up to the 127th byte: a "0" after it would make the level 70.
_PADDED_7 = b" ROVAKE00.GAM 7".ljust(127)
# 16 folders named ROVAKE and the save: 124 characters.
_DEEP_SAVE = b"ROVAKE/" * 16 + SAVE_NAME.encode()

CASES = [
    # The command line as it comes: empty, blanks, case, blanks around the name.
    usage("empty_tail", b""),
    usage("one_blank", b" "),
    usage("blanks_only", b"     "),
    accepted("level_69", b" ROVAKE00.GAM 69", 69),
    accepted("lower_case", b" rovake00.gam 5", 5),
    accepted("leading_blank", b"  ROVAKE00.GAM 5", 5),
    accepted("trailing_blank", b" ROVAKE00.GAM 5 ", 5),
    accepted("two_blanks", b" ROVAKE00.GAM  69", 69),
    # The Linux program's command tail always begins with a blank; DOS and the page take any tail. On
    # Windows what follows the quoted program name up to a blank is still the program's name,
    # as Windows splits it off, so the tail is " 5".
    accepted("no_blank_before_name", b"ROVAKE00.GAM 5", 5, needs={"tail_as_given"}),
    usage("name_goes_on_from_the_program_name", b"ROVAKE00.GAM 5", needs={"windows_command_line"}),
    # A tab is no blank: it stays as the first character of the name.
    usage("tab_before_name", b" \tROVAKE00.GAM 5"),
    usage("tab_separator", b" ROVAKE00.GAM\t5"),
    usage("level_alone", b" 5"),
    usage("empty_level", b" ROVAKE00.GAM "),
    # The command line ends at the first carriage return.
    accepted("ends_at_return", b" ROVAKE00.GAM 7\r0", 7),
    # Or at a zero byte, which no argument or Windows command line can hold: only DOS and the
    # page can be given one.
    accepted("ends_at_zero_byte", b" ROVAKE00.GAM 7\x000", 7, needs={"zero_byte_in_tail"}),
    # A zero byte inside the name: the valid command line after it is never seen.
    usage("zero_byte_inside_name", b" ROVAKE00.GAM\x00ROVAKE00.GAM 5", needs={"zero_byte_in_tail"}),
    # Bytes above 127 are kept as they are: no blank, no letter.
    accepted("high_byte_after_level", b" ROVAKE00.GAM 5\xe9", 5),
    usage("high_byte_ends_name", b" ROVAKE00.GAM\xa0 5"),
    # The tail's 127th byte still counts. A longer command line is refused whole, never cut
    # to a tail that reads as another level. A DOS command tail cannot hold more than 127
    # bytes, so only the host, Windows and the page can be given the longer one.
    usage("tail_of_127_bytes", _PADDED_7[:-1] + b"0"),
    accepted("level_ends_at_byte_127", b" ROVAKE00.GAM".ljust(125) + b"69", 69),
    usage("tail_of_128_bytes", _PADDED_7 + b"0", needs={"long_tail"}),
    # One byte more, and far more: under the sanitizer build a write past the tail's room
    # is caught.
    usage("tail_of_129_bytes", _PADDED_7 + b"00", needs={"long_tail"}),
    usage("tail_of_2000_bytes", _PADDED_7 + b"0" * 1873, needs={"long_tail"}),
    usage("level_past_byte_127", b" ROVAKE00.GAM".ljust(126) + b"69",
          needs={"long_tail"}),
    # A save 124 characters deep: with the level 5 the tail is 127 bytes; with 69, one more.
    # On DOS and Windows the case's folder stands before the path, whose full form then passes
    # DOS's 128 characters.
    accepted("save_124_characters_deep", b" %s 5" % _DEEP_SAVE.replace(b"/", b"\\"), 5, file=_DEEP_SAVE.decode(),
             needs={"no_folder_before_the_path"}),
    Case("save_124_characters_deep_level_69", b" %s 69" % _DEEP_SAVE.replace(b"/", b"\\"), USAGE,
         files={_DEEP_SAVE.decode(): SAVE}, needs={"long_tail"}),

    # The level text: blanks, exponent letters, ranges.
    accepted("blank_inside_number", b" ROVAKE00.GAM 6 9", 69),
    usage("blank_inside_number_691", b" ROVAKE00.GAM 69 1"),
    accepted("exponent_letter_without_digits", b" ROVAKE00.GAM 69 EXTRA", 69),
    usage("exponent_690", b" ROVAKE00.GAM 69 E1"),
    usage("level_0", b" ROVAKE00.GAM 0"),
    accepted("level_1", b" ROVAKE00.GAM 1", 1),
    usage("level_70", b" ROVAKE00.GAM 70"),
    usage("level_minus_3", b" ROVAKE00.GAM -3"),
    usage("level_abc", b" ROVAKE00.GAM abc"),
    accepted("exponent_e", b" ROVAKE00.GAM 1E1", 10),
    accepted("exponent_d", b" ROVAKE00.GAM 1D1", 10),
    accepted("suffix_percent", b" ROVAKE00.GAM 5%", 5),
    # Ties round to the even neighbour.
    accepted("tie_4_5", b" ROVAKE00.GAM 4.5", 4),
    accepted("tie_5_5", b" ROVAKE00.GAM 5.5", 6),
    accepted("tie_68_5", b" ROVAKE00.GAM 68.5", 68),
    accepted("round_0_6", b" ROVAKE00.GAM 0.6", 1),
    usage("tie_0_5", b" ROVAKE00.GAM 0.5"),
    usage("tie_69_5", b" ROVAKE00.GAM 69.5"),
    # Radix forms.
    accepted("hex_45", b" ROVAKE00.GAM &H45", 69),
    accepted("hex_45_lower_case", b" ROVAKE00.GAM &h45", 69),
    accepted("octal_105", b" ROVAKE00.GAM &O105", 69),
    accepted("octal_without_letter", b" ROVAKE00.GAM &45", 37),
    usage("hex_46", b" ROVAKE00.GAM &H46"),
    # Levels whose conversion fails: the usage text is not shown.
    failure("level_40000", b" ROVAKE00.GAM 40000", "Overflow"),
    failure("level_1e400", b" ROVAKE00.GAM 1E400", "Overflow"),
    failure("suffix_percent_on_fraction", b" ROVAKE00.GAM 4.5%", "Type mismatch"),
    # The level is converted before any check, so a failing conversion stops the tool also
    # where the name or the range would give the usage text.
    failure("overflow_before_the_checks", b" 40000", "Overflow"),
    failure("mismatch_before_the_checks", b" ROVAKE00.DAT 4.5%", "Type mismatch"),

    # "NO87=": its value, after leading blanks, comes first on standard output with a line
    # end, before the usage text or the report; an empty value writes nothing.
    Case("no87_value", b"", b"Coprocessor off\r\n" + USAGE, env={"NO87": "Coprocessor off"}),
    Case("no87_leading_blanks", b"", b"no  87\r\n" + USAGE, env={"NO87": "   no  87"}),
    Case("no87_blanks_only", b"", USAGE, env={"NO87": "   "}),
    # DOS's SET removes an entry whose value is empty, so only the host, Windows and the
    # page can hold "NO87=".
    Case("no87_empty", b"", USAGE, env={"NO87": ""}, needs={"empty_environment_value"}),
    Case("no87_before_report", b" ROVAKE00.GAM 40000",
         Pattern(re.escape(b"x\r\n") + report("Overflow").regex), status=255,
         files={SAVE_NAME: SAVE}, env={"NO87": "x"}),
    # Only DOS has a version to refuse.
    Case("dos_2_0", b"", b"\r\nrun-time error R6004\r\n- DOS 2.10 or later required", status=255,
         setup="dos_version_2_0", needs={"dos_versions"}),
    # Older than 2.0: the old-style end at once, which writes nothing and gives no return
    # code (DOS then reports 0).
    Case("dos_1_10", b" ROVAKE00.GAM 69", b"", files={SAVE_NAME: SAVE}, setup="dos_version_1_10",
         needs={"dos_versions"}),
    # DOS gives a program its largest free block; one smaller than the program's 64 KiB
    # segment is refused at start, and the program keeps to it (DOSBox puts the stack at the
    # top of the segment all the same). Without room even for the start-up's report, the
    # program ends at once. The host has no memory blocks.
    Case("dos_block_below_64k", b" ROVAKE00.GAM 69", b"DOS memory-arena error", status=255,
         files={SAVE_NAME: SAVE}, setup="memory C00", needs={"memory_blocks"}),
    Case("dos_block_just_holds_the_file", b" ROVAKE00.GAM 69", b"", status=255,
         files={SAVE_NAME: SAVE}, setup="memory +20", needs={"memory_blocks"}),
    # Growing the block to all of memory (the start-up's second resize, after the traps are
    # taken) fails otherwise than by a refusal: the start-up form, the message alone.
    Case("dos_grow_failed", b" ROVAKE00.GAM 69", b"Far heap corrupt", status=255,
         files={SAVE_NAME: SAVE}, setup="int21 4A 2 E 9", needs={"int21_faults"}),

    # The name: prefix and suffix, as text.
    usage("name_with_leading_x", b" XROVAKE.GAM 5"),
    usage("name_other_suffix", b" ROVAKE00.DAT 5"),
    usage("name_with_drive", b" C:ROVAKE00.GAM 5"),
    # Each text is compared to its last letter.
    usage("prefix_last_letter_differs", b" ROVAKF00.GAM 5"),
    usage("suffix_last_letter_differs", b" ROVAKE00.GAX 5"),
    accepted("prefix_meets_suffix", b" ROVAKE.GAM 5", 5, file="ROVAKE.GAM"),

    # The save file: only the level word at offsets 102 and 103 changes, low byte first.
    patch("patch_200_bytes", 69, SAVE, patched(SAVE, 69), 3),
    patch("patch_104_bytes", 42, SAVE[:104], patched(SAVE[:104], 42), 3),
    patch("stored_minus_1", 12, _MINUS_1, patched(_MINUS_1, 12), -1),
    patch("stored_high_byte", 1, _HIGH_BYTE, patched(_HIGH_BYTE, 1), 0x1234),
    patch("same_level_rewritten", 3, SAVE, SAVE, 3),
    # A file that ends inside the level word: the missing byte reads as 0, and the write
    # makes the file 104 bytes long.
    patch("file_of_103_bytes", 7, SAVE[:102] + b"\xab", SAVE[:102] + b"\x07\x00", 0xAB),
    patch("file_of_102_bytes", 7, SAVE[:102], SAVE[:102] + b"\x07\x00", 0),
    patch("empty_file", 7, b"", bytes(102) + b"\x07\x00", 0),
    # A missing file is created; what lies before the level word is the file system's
    # (zeros on Linux and on DOSBox's host folders).
    patch("missing_file_created", 69, None, bytes(102) + b"\x45\x00", 0),
    # On the host, on Windows and on the page's drive the name matches the file without regard
    # to case; DOS names have no case.
    accepted("file_in_lower_case", b" ROVAKE00.GAM 8", 8, file="rovake00.gam", needs={"lower_case_files"}),
    # Names that differ in case alone: the one spelled as typed is patched, for a file and for
    # a folder; with none spelled as typed, which one was meant cannot be told, and none is
    # opened or made. Only a Linux folder holds such names.
    Case("name_spelled_as_typed_among_case_twins", b" rovake00.gam 8", patch_output(SAVE_LEVEL, 8),
         files={"rovake00.gam": SAVE, "Rovake00.gam": SAVE, "ROVAKE00.GAM": SAVE},
         after={"rovake00.gam": patched(SAVE, 8)}, needs={"names_differing_in_case"}),
    Case("folder_spelled_as_typed_among_case_twins", b" rovake1/ROVAKE00.GAM 8", patch_output(SAVE_LEVEL, 8),
         files={"rovake1/ROVAKE00.GAM": SAVE, "ROVAKE1/ROVAKE00.GAM": SAVE},
         after={"rovake1/ROVAKE00.GAM": patched(SAVE, 8)}, needs={"names_differing_in_case"}),
    # A folder that cannot be listed: the name as typed is opened, no new one made beside it.
    Case("name_as_typed_in_a_folder_that_cannot_be_listed", b" rovake00.gam 8", patch_output(SAVE_LEVEL, 8),
         files={"rovake00.gam": SAVE}, after={"rovake00.gam": patched(SAVE, 8)},
         needs={"unlistable_folders"}, setup="unlistable_folder"),
    Case("case_twins_none_as_typed_refused", b" ROVAKE00.GAM 8", raised("Path/File access error"), status=255,
         files={"rovake00.gam": SAVE, "Rovake00.Gam": SAVE, "rOVAKE00.GAM": SAVE},
         needs={"names_differing_in_case"}),
    # A name that passes the tool's checks but no DOS name: nothing is opened or created.
    Case("name_of_nine_characters", b" ROVAKE001.GAM 5", raised("Bad file name"), status=255,
         files={SAVE_NAME: SAVE}),
    Case("name_with_bad_character", b" ROVAKE;0.GAM 5", raised("Bad file name"), status=255),
    Case("name_with_wildcard", b" ROVAKE*.GAM 5", raised("Bad file name"), status=255,
         files={SAVE_NAME: SAVE}),
    Case("folder_missing", b" ROVAKE\\ROVAKE00.GAM 5", raised("Path not found"), status=255),
    # Names longer than DOS's 8.3. DOS cuts them, and the cut name is the entry meant, as DOS
    # has no other. Linux, Windows and the page may hold the long name beside the cut one, so
    # there a name that would be cut is refused, as if nothing of that name were there: no
    # other entry is patched, and for a folder the answer is "Path not found".
    Case("long_folder_name", b" ROVAKESAVES/ROVAKE00.GAM 5", raised("Path not found"), status=255,
         files={"ROVAKESA.VES/ROVAKE00.GAM": SAVE, "ROVAKESAVES/ROVAKE00.GAM": SAVE},
         needs={"long_names"}),
    Case("long_folder_extension", b" ROVAKE.BACKUP/ROVAKE00.GAM 5", raised("Path not found"), status=255,
         files={"ROVAKE.BAC/ROVAKE00.GAM": SAVE}, needs={"long_names"}),
    # Started in a folder whose short form DOS could not hold (the setup starts the run in the
    # save's folder): the answer that docs/errors.md explains, and the save untouched.
    Case("current_folder_too_long", b" ROVAKE00.GAM 5", raised("Device unavailable"), status=255,
         files={"/".join(f"FOLDER{n:02}" for n in range(1, 9)) + "/" + SAVE_NAME: SAVE},
         needs={"current_folder_short_form"}, setup="in_the_save_folder"),
    accepted("dos_long_folder_name_cut", b" ROVAKESAVES\\ROVAKE00.GAM 5", 5, file="ROVAKESA.VES/ROVAKE00.GAM",
             needs={"names_cut_to_8_3"}),
    # A sigma is two bytes in UTF-8. Counted in bytes (the page; Windows under its usual code
    # pages), "ROVAKEΣΣ" is ten, and cut; counted in characters (Linux), eight, which fits, and
    # names a folder that is not there. Nine characters do not fit either way.
    Case("utf8_folder_name_of_eight_characters", " ROVAKEΣΣ/ROVAKE00.GAM 5".encode(), raised("Path not found"),
         status=255, files={"ROVAKEΣ.Σ/ROVAKE00.GAM": SAVE}, needs={"long_names"}),
    Case("utf8_folder_name_of_nine_characters", " ROVAKEΣΣΣ/ROVAKE00.GAM 5".encode(), raised("Path not found"),
         status=255, files={"ROVAKEΣΣ.Σ/ROVAKE00.GAM": SAVE}, needs={"long_names"}),
    # Linux names are UTF-8: eight characters fit DOS's eight, in however many bytes. (Windows
    # under the code page 65001: tests/command_line/windows.py.)
    accepted("utf8_name_of_eight_characters", " ROVAKEé1.GAM 5".encode(), 5, file="ROVAKEé1.GAM",
             needs={"utf8_names"}),
    Case("utf8_folder_of_eight_characters", " ROVAKEΣΣ/ROVAKE00.GAM 5".encode(), patch_output(3, 5),
         files={"ROVAKEΣΣ/ROVAKE00.GAM": SAVE, "ROVAKEΣ.Σ/ROVAKE00.GAM": SAVE},
         after={"ROVAKEΣΣ/ROVAKE00.GAM": patched(SAVE, 5)}, needs={"utf8_names"}),
    # A file that can only be read: the stored level is shown, the write is refused.
    Case("read_only_file", b" ROVAKE00.GAM 5", after_lines(level_was(3), "Path/File access error"),
         status=255, files={SAVE_NAME: SAVE}, setup="readonly"),
    # A folder of that name: every access is denied.
    Case("folder_of_that_name", b" ROVAKE00.GAM 5", raised("Path/File access error"), status=255,
         files={SAVE_NAME + "/KEEP": b"x"}),
    Case("save_file_in_folder", b" ROVAKE\\ROVAKE00.GAM 5", patch_output(3, 5),
         files={"ROVAKE/ROVAKE00.GAM": SAVE}, after={"ROVAKE/ROVAKE00.GAM": patched(SAVE, 5)}),

    # Started without a standard handle (`>&-`, a service or a launcher that closes it): the
    # save file must never take its place. DOS's command line cannot close one, and the page
    # has no handles to close.
    closed_handle("stdin_closed", 0, SAVE),
    closed_handle("stdin_closed_missing_file", 0, None),
    closed_handle("stdout_closed", 1, SAVE),
    closed_handle("stdout_closed_missing_file", 1, None),
    closed_handle("stderr_closed", 2, SAVE),
    closed_handle("stderr_closed_missing_file", 2, None),

    # Faults inside DOS: FAULT21.COM makes one DOS call fail ("int21 FN COUNT KIND VALUE",
    # hexadecimal; see tests/targets/dos/fault21.cpp). The Linux program meets the same faults in
    # tests/faults, through strace and real file systems.
    dos_fault("dos_write_refused", "40 1 E 5", after_lines(level_was(3), "Path/File access error")),
    dos_fault("dos_disk_full", "40 1 S 0", after_lines(level_was(3), "Disk full")),
    # One byte of two stored: the low byte is the new level's, the high byte was 0 already.
    dos_fault("dos_disk_full_one_byte", "40 1 S 1", after_lines(level_was(3), "Disk full"), patched(SAVE, 69)),
    dos_fault("dos_read_refused", "3F 1 E 5", raised("Path/File access error")),
    dos_fault("dos_read_back_refused", "3F 2 E 5", after_lines(level_was(3), "Path/File access error"),
              patched(SAVE, 69)),
    dos_fault("dos_move_refused", "42 1 E 1", raised("Bad record number")),
    dos_fault("dos_close_refused", "3E 1 E 6", after_lines(_PATCH_69, "Path/File access error"),
              patched(SAVE, 69)),
    dos_fault("dos_open_too_many_files", "3D 1 E 4", raised("Too many files")),
    dos_fault("dos_open_path_not_found", "3D 1 E 3", raised("Path not found")),
    # Read-write denied: the write-only open succeeds, and the read on it is refused.
    dos_fault("dos_open_write_only", "3D 1 E 5", raised("Path/File access error")),
    # Read-write and write-only denied: read-only, and the write on it is refused.
    dos_fault("dos_open_read_only", "3D 1 E 5; 3D 1 E 5", after_lines(level_was(3), "Path/File access error")),
    # The open finds no file, yet one is there when it is created (another program made it
    # meanwhile): it is opened as it is, never cut to nothing.
    Case("dos_file_appears_before_create", b" ROVAKE00.GAM 69", _PATCH_69, files={SAVE_NAME: SAVE},
         after={SAVE_NAME: patched(SAVE, 69)}, needs={"int21_faults"}, setup="int21 3D 1 E 2"),
    patch("dos_2_10_missing_file_created", 69, None, bytes(102) + b"\x45\x00", 0, needs={"dos_versions"},
          setup="dos_version_2_10"),
    # Without extended error information a refused create counts as a full directory.
    Case("dos_2_10_create_refused", b" ROVAKE00.GAM 69", raised("Too many files"), status=255,
         needs={"dos_versions", "int21_faults"}, setup="dos_version_2_10_create_refused"),
    Case("dos_create_refused", b" ROVAKE00.GAM 69", raised("Path/File access error"), status=255,
         needs={"int21_faults"}, setup="int21 5B 1 E 5"),
    # Critical errors through the program's own INT 24h handler.
    dos_fault("dos_write_protected", "40 1 C 0", after_lines(level_was(3), "Permission denied")),
    dos_fault("dos_open_not_ready", "3D 1 C 2", raised("Disk not ready")),
    dos_fault("dos_read_general_failure", "3F 1 C C", raised("Device I/O error")),
    dos_fault("dos_write_unknown_media", "40 1 C 7", after_lines(level_was(3), "Disk-media error")),
    dos_fault("dos_close_write_fault", "3E 1 C A", after_lines(_PATCH_69, "Device fault"), patched(SAVE, 69)),
    Case("dos_create_write_protected", b" ROVAKE00.GAM 69", raised("Permission denied"), status=255,
         needs={"int21_faults"}, setup="int21 5B 1 C 0"),
]


def _check_table():
    names = set()
    for case in CASES:
        assert re.fullmatch(r"\w+", case.name, re.ASCII), f"bad case name {case.name!r}"
        assert case.name not in names, f"case {case.name} appears twice"
        names.add(case.name)
        assert case.needs <= set(ABILITIES), f"case {case.name}: unknown ability in {sorted(case.needs)}"
        assert isinstance(case.tail, bytes) and isinstance(case.output, (bytes, Pattern))
    assert SAVE_LEVEL == 3 and len(SAVE) == 200


_check_table()


def cases_for(abilities) -> list:
    """The cases that a target with `abilities` can give."""
    assert set(abilities) <= set(ABILITIES), f"unknown abilities {sorted(set(abilities) - set(ABILITIES))}"
    return [case for case in CASES if case.needs <= set(abilities)]


def show(data: Output) -> str:
    """Bytes as a readable one-line literal."""
    if isinstance(data, Pattern):
        return "pattern " + repr(data.regex)[1:]
    return repr(bytes(data))[1:]
