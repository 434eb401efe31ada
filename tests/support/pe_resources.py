"""Reads the resources of a Windows program (a PE file) without Windows: the
raw bytes of each resource, the version block and the manifest, so that tests
can check what the build put into quorbel.exe and quorbel-cli.exe."""

import re
import struct

RT_VERSION = 16
RT_MANIFEST = 24
RESOURCE_DIRECTORY = 2  # index among the optional header's data directories


class PeError(ValueError):
    pass


def _sections(data):
    if data[:2] != b"MZ":
        raise PeError("no MZ header")
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        raise PeError("no PE signature")
    count, = struct.unpack_from("<H", data, pe + 6)
    optional_size, = struct.unpack_from("<H", data, pe + 20)
    optional = pe + 24
    magic, = struct.unpack_from("<H", data, optional)
    directories = optional + {0x10B: 96, 0x20B: 112}.get(magic, -1)
    if directories < optional:
        raise PeError(f"unknown optional header {magic:#x}")
    rva, size = struct.unpack_from("<II", data, directories + 8 * RESOURCE_DIRECTORY)
    table = optional + optional_size
    sections = [struct.unpack_from("<8sIIII", data, table + 40 * i) for i in range(count)]
    # (virtual size, virtual address, raw size, raw offset) of each section
    return rva, size, [(s[1], s[2], s[3], s[4]) for s in sections]


def _file_offset(sections, rva):
    for virtual_size, address, raw_size, raw_offset in sections:
        if address <= rva < address + max(virtual_size, raw_size):
            return raw_offset + rva - address
    raise PeError(f"address {rva:#x} is in no section")


def resources(data):
    """{(type, id): bytes} of every resource with a numeric type and id, in
    its first language."""
    root_rva, root_size, sections = _sections(data)
    if root_size == 0:
        return {}
    base = _file_offset(sections, root_rva)

    def entries(offset):
        named, numbered = struct.unpack_from("<HH", data, base + offset + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", data, base + offset + 16 + 8 * i)
            yield name, target

    found = {}
    for kind, kind_dir in entries(0):
        for ident, ident_dir in entries(kind_dir & 0x7FFFFFFF):
            if (kind | ident) & 0x80000000:
                continue  # named, not numbered: none of ours
            _, leaf = next(entries(ident_dir & 0x7FFFFFFF))
            rva, size = struct.unpack_from("<II", data, base + leaf)
            start = _file_offset(sections, rva)
            found[(kind, ident)] = data[start:start + size]
    return found


def _align(offset):
    return (offset + 3) & ~3


def _block(data, offset):
    """One node of a version block: (key, value bytes, children), end."""
    length, value_length, is_text = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    key_end = offset + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[offset + 6:key_end].decode("utf-16-le")
    cursor = _align(key_end + 2)
    value_size = value_length * 2 if is_text else value_length
    value = data[cursor:cursor + value_size]
    cursor = _align(cursor + value_size)
    children = []
    while cursor < end:
        child, cursor = _block(data, cursor)
        children.append(child)
        cursor = _align(cursor)
    return (key, value, children), end


def version_info(data):
    """The version block: file_version and product_version (four numbers
    each, from the fixed part) and strings (from every string table)."""
    (key, fixed, children), _ = _block(data, 0)
    if key != "VS_VERSION_INFO" or len(fixed) < 52:
        raise PeError(f"not a version block: {key!r}")
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    if signature != 0xFEEF04BD:
        raise PeError("the fixed part has no signature")

    def four(ms, ls):
        return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)

    strings = {}
    for child_key, _, tables in children:
        if child_key == "StringFileInfo":
            for _, _, values in tables:
                for name, value, _ in values:
                    strings[name] = value.decode("utf-16-le").rstrip("\0")
    return {"file_version": four(file_ms, file_ls),
            "product_version": four(product_ms, product_ls), "strings": strings}


def version_problems(exe_path, version, has_manifest):
    """What in a program's version block and manifest disagrees with the
    project's version (major.minor.patch); empty when all agree."""
    with open(exe_path, "rb") as f:
        found = resources(f.read())
    problems = []
    numbers = tuple(int(n) for n in version.split(".")) + (0,)
    block = found.get((RT_VERSION, 1))
    if block is None:
        problems.append("no version block")
    else:
        info = version_info(block)
        for field in ("file_version", "product_version"):
            if info[field] != numbers:
                problems.append(f"{field} {info[field]} is not {numbers}")
        strings = info["strings"]
        for name, expected in (("FileVersion", version), ("ProductVersion", version),
                               ("ProductName", "Quorbel"),
                               ("OriginalFilename", str(exe_path).replace("\\", "/").split("/")[-1])):
            if strings.get(name) != expected:
                problems.append(f"{name} is {strings.get(name)!r}, not {expected!r}")
        if not re.fullmatch(r"Copyright \(C\) \d{4} The Quorbel developers",
                            strings.get("LegalCopyright", "")):
            problems.append(f"LegalCopyright is {strings.get('LegalCopyright')!r}")
        if not strings.get("FileDescription"):
            problems.append("no FileDescription")
    manifest = found.get((RT_MANIFEST, 1))
    if (manifest is not None) != has_manifest:
        problems.append("a manifest" if manifest is not None else "no manifest")
    elif manifest is not None:
        identity = re.search(rb'<assemblyIdentity type="win32" name="Quorbel" version="([^"]*)"',
                             manifest)
        seen = identity.group(1).decode() if identity else None
        if seen != version + ".0":
            problems.append(f"the manifest's version is {seen!r}, not {version}.0")
    return problems
