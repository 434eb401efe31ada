"""The launcher's two files, romList.lch and VRAX.FAV, read and written from
Python, and the record quorbel-cli keeps beside them, read: for the demo
card and for the end-to-end tests, which check what quorbel-cli writes
without going through its own code."""

import struct
import zlib

LIST_HEADER = b"Korvaden Rom File List  Data Ver 1.0 by Zendrawkiln 2013"
LIST_FIXED_SIZE = 228
SECTION_LETTERS = "#ABCDEFGHIJKLMNOPQRSTUVWXYZ"
FAV_HEADER_SIZE = 48
FAV_ENTRY_SIZE = 106
NO_CURRENT_ROM = 0xFF


def cp1252(text):
    return text.encode("cp1252")


def path_field(path):
    """A path as the launcher stores it: bytes as they are (an 8.3 name holds
    the card's own code page), text in Windows-1252."""
    return path if isinstance(path, bytes) else cp1252(path)


def path_of(field, raw):
    return field if raw else field.decode("cp1252")


def simple_section(name):
    """The section of a name that begins with an ASCII letter, else "#"."""
    first = name.lstrip()[:1].upper()
    return SECTION_LETTERS.index(first) if first and "A" <= first <= "Z" else 0


def encode_list(lines):
    """lines: (section, size_kib, path, name) in the order of the file; they
    must stand grouped by section in increasing order."""
    sections = [line[0] for line in lines]
    assert sections == sorted(sections), "lines must be grouped by section"
    counts = [0] * 27
    name_bytes = [0] * 27
    # Parts joined once at the end: a full list has 65535 lines.
    sizes, paths, names = [], [], []
    for section, size_kib, path, name in lines:
        encoded = cp1252(name)
        counts[section] += 1
        name_bytes[section] += len(encoded) + 1
        sizes.append(struct.pack("<H", size_kib))
        paths.append(path_field(path).ljust(32, b"\0")[:32])
        names.append(encoded + b"\0")
    header = LIST_HEADER + b"-----" + b"\0\0\0"
    header += struct.pack("<H", len(lines)) + struct.pack("<27H", *counts)
    header += struct.pack("<27I", *name_bytes)
    assert len(header) == LIST_FIXED_SIZE
    return header + b"".join(sizes) + b"".join(paths) + b"".join(names)


def decode_list(data, raw_paths=False):
    """Every line as a dict: section (letter), position, size_kib, path, name;
    with raw_paths, each path as its bytes."""
    if len(data) < LIST_FIXED_SIZE or not data.startswith(LIST_HEADER[:22]):
        raise ValueError("not a list file")
    (n,) = struct.unpack_from("<H", data, 64)
    counts = struct.unpack_from("<27H", data, 66)
    if sum(counts) != n:
        raise ValueError("section counts do not add up")
    sections = [s for s in range(27) for _ in range(counts[s])]
    cursor = LIST_FIXED_SIZE + 34 * n
    lines, positions = [], [0] * 27
    for i in range(n):
        end = data.index(b"\0", cursor)
        at = LIST_FIXED_SIZE + 2 * n + 32 * i
        path = data[at:at + 32].split(b"\0")[0]
        section = sections[i]
        lines.append({
            "section": SECTION_LETTERS[section],
            "position": positions[section],
            "size_kib": struct.unpack_from("<H", data, LIST_FIXED_SIZE + 2 * i)[0],
            "path": path_of(path, raw_paths),
            "name": data[cursor:end].decode("cp1252"),
        })
        positions[section] += 1
        cursor = end + 1
    return lines


def encode_favourites(entries, current=None):
    """entries: (path, section, position, size_kib, name); current: None or
    (section, position, path)."""
    header = bytearray(FAV_HEADER_SIZE)
    header[0:4] = b"VRXF"
    header[5] = len(entries)
    header[6] = NO_CURRENT_ROM
    if current is not None:
        header[6], header[7] = current[0], current[1]
        header[10:42] = path_field(current[2]).ljust(32, b"\0")
    body = b""
    for path, section, position, size_kib, name in entries:
        entry = bytearray(FAV_ENTRY_SIZE)
        entry[0:32] = path_field(path).ljust(32, b"\0")
        entry[32:34] = struct.pack("<H", size_kib)
        entry[35], entry[36] = section, position
        entry[37:37 + 68] = cp1252(name)[:68].ljust(68, b"\0")
        body += bytes(entry)
    return bytes(header) + body


def decode_favourites(data, raw_paths=False):
    """dict: current (None or (letter, position, path)) and entries, each a
    dict with section (letter), position, size_kib, path and name; with
    raw_paths, each path as its bytes."""
    if len(data) < FAV_HEADER_SIZE or not data.startswith(b"VRXF"):
        raise ValueError("not a favourites file")
    text = lambda raw: raw.split(b"\0")[0].decode("cp1252")
    path = lambda raw: path_of(raw.split(b"\0")[0], raw_paths)
    current = None
    if data[6] != NO_CURRENT_ROM:
        current = (SECTION_LETTERS[data[6]], data[7], path(data[10:42]))
    entries = []
    for i in range(data[5]):
        at = FAV_HEADER_SIZE + FAV_ENTRY_SIZE * i
        entry = data[at:at + FAV_ENTRY_SIZE]
        entries.append({
            "path": path(entry[0:32]),
            "size_kib": struct.unpack_from("<H", entry, 32)[0],
            "section": SECTION_LETTERS[entry[35]],
            "position": entry[36],
            "name": text(entry[37:]),
        })
    return {"current": current, "entries": entries}


RECORD_ORIGINS = ("typed", "file name", "tidy", "DAT")


def decode_record(data):
    """The lines of a QUORBEL.REC, each a dict: path and name (bytes, as the
    list holds them), long_name, size, modified, origin (a word of
    RECORD_ORIGINS), keep_tags, dat. Raises ValueError for a file that is
    not a whole record."""
    if len(data) < 16 or data[:4] != b"QREC" or struct.unpack_from("<HH", data, 4) != (1, 0):
        raise ValueError("not a record file")
    if zlib.crc32(data[:-4]) != struct.unpack_from("<I", data, len(data) - 4)[0]:
        raise ValueError("its checksum does not match")
    count, at, lines = struct.unpack_from("<I", data, 8)[0], 12, []

    def text(width):
        nonlocal at
        length = struct.unpack_from("<B" if width == 1 else "<H", data, at)[0]
        at += width
        at += length
        return data[at - length:at]
    for _ in range(count):
        line = {"path": text(1), "name": text(1), "long_name": text(2).decode("utf-8")}
        line["size"], line["modified"], origin, line["keep_tags"] = struct.unpack_from("<QqBB", data, at)
        at += 18
        line["origin"] = RECORD_ORIGINS[origin]
        line["dat"] = text(2).decode("utf-8")
        lines.append(line)
    if at != len(data) - 4:
        raise ValueError("its lines do not fill it")
    return lines


def rom_image(size_kib, signature=True):
    """A ROM image of that size with "AB" at its start, or with no signature."""
    data = bytearray(size_kib * 1024)
    if signature:
        data[0:2] = b"AB"
    return bytes(data)
