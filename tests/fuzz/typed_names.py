# SPDX-FileCopyrightText: 2026 The TIERFIX developers
# SPDX-License-Identifier: MIT

"""Save names drawn from a code page's own characters, for the property that a name typed
names that entry or is refused (tests/command_line/typed_names.py runs them on tierfix.exe;
typed_name_fuzz.cpp holds the same property for the full-path rules).

A name is "ROVAKE", one to three characters of the code page and ".GAM": under a double-byte
code page characters with a lead byte from each of its ranges and trail bytes that the rules
would read as letters, a backslash, a bar, brackets, or the ends of the trail ranges; beside
it stand its twins, the names that upper-casing a trail byte would make.
"""

import random

# The code pages that wine's console takes, with Python's codec and the lead-byte ranges that
# Windows names for them.
CODE_PAGES = {
    437: ("cp437", []), 720: ("cp720", []), 737: ("cp737", []), 775: ("cp775", []),
    850: ("cp850", []), 852: ("cp852", []), 855: ("cp855", []), 857: ("cp857", []),
    860: ("cp860", []), 861: ("cp861", []), 862: ("cp862", []), 863: ("cp863", []),
    864: ("cp864", []), 865: ("cp865", []), 866: ("cp866", []), 869: ("cp869", []),
    874: ("cp874", []), 1250: ("cp1250", []), 1251: ("cp1251", []), 1252: ("cp1252", []),
    1253: ("cp1253", []), 1254: ("cp1254", []), 1255: ("cp1255", []), 1256: ("cp1256", []),
    1257: ("cp1257", []), 1258: ("cp1258", []),
    932: ("cp932", [(0x81, 0x9F), (0xE0, 0xFC)]),
    936: ("gbk", [(0x81, 0xFE)]),
    949: ("cp949", [(0x81, 0xFE)]),
    950: ("cp950", [(0x81, 0xFE)]),
    1361: ("johab", [(0x84, 0xD3), (0xD8, 0xDE), (0xE0, 0xF9)]),
    65001: ("utf-8", []),
}

# Trail bytes that a byte-wise reading takes for a rule's character or a lower-case letter.
SPECIAL_TRAILS = [0x40, 0x5B, 0x5C, 0x5D, 0x61, 0x65, 0x6E, 0x73, 0x7A, 0x7C, 0x7E, 0x80, 0xA1, 0xFC, 0xFE]
UTF8_CHARACTERS = "éΣЖあテ檔存한€😀"
WINDOWS_FORBIDDEN = set('\\/:*?"<>|')


def _character(codec: str, data: bytes):
    """The one character that `data` is in the codec, or None."""
    try:
        text = data.decode(codec)
    except UnicodeDecodeError:
        return None
    if len(text) != 1 or text.encode(codec) != data or not text.isprintable() or text in WINDOWS_FORBIDDEN:
        return None
    return text


def _draw_character(rng: random.Random, codec: str, ranges) -> bytes:
    if codec == "utf-8":
        return rng.choice(UTF8_CHARACTERS).encode()
    for _ in range(200):
        if ranges and rng.random() < 0.8:
            low, high = rng.choice(ranges)
            lead = rng.choice([low, high, rng.randint(low, high)])
            pick = rng.random()
            trail = (rng.randint(0x61, 0x7A) if pick < 0.4 else rng.choice(SPECIAL_TRAILS) if pick < 0.8
                     else rng.randint(0x40, 0xFE))
            data = bytes([lead, trail])
        else:
            data = bytes([rng.randint(0x80, 0xFF)])
        if _character(codec, data) is not None:
            return data
    return b"X"


def _upper_cased_bytes(data: bytes) -> bytes:
    return bytes(b - 32 if 0x61 <= b <= 0x7A else b for b in data)


def names(code_page: int, rng: random.Random, count: int):
    """`count` (typed name, twins) pairs, as text: the name's characters, and the other names
    that a byte-wise reading of it could reach."""
    codec, ranges = CODE_PAGES[code_page]
    drawn = []
    for _ in range(count):
        characters = b"".join(_draw_character(rng, codec, ranges) for _ in range(rng.choice([1, 2, 2, 3])))
        typed = b"ROVAKE" + characters + b".GAM"
        twins = set()
        twin = _upper_cased_bytes(typed)
        if twin != typed:
            try:
                text = twin.decode(codec)
                if text.casefold() != typed.decode(codec).casefold():
                    twins.add(text)
            except UnicodeDecodeError:
                pass
        drawn.append((typed.decode(codec), sorted(twins)))
    return drawn
