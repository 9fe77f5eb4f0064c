"""What a Wine prefix holds, read back as Windows stores it: registry
exports (regedit /E) and shell links (.lnk)."""

import struct


def _quoted(text, at):
    """The string in double quotes starting at text[at], as .reg files
    escape it (\\\\ and \\"), and the index after its closing quote."""
    assert text[at] == '"', text
    out = []
    at += 1
    while text[at] != '"':
        if text[at] == "\\":
            at += 1
        out.append(text[at])
        at += 1
    return "".join(out), at + 1


def read_reg_export(path):
    """A regedit export (UTF-16) as {key path: {value name: value}}: strings
    as str, dwords as int, other kinds as their text; the default value under
    the name ''. Key paths keep their case, as exported."""
    text = open(path, "rb").read().decode("utf-16")
    keys = {}
    current = None
    pending = ""
    for line in text.replace("\r\n", "\n").split("\n"):
        line = pending + line.lstrip() if pending else line
        pending = ""
        if line.endswith("\\") and not line.startswith("["):
            pending = line[:-1]
            continue
        if line.startswith("[") and line.endswith("]"):
            current = keys.setdefault(line[1:-1], {})
        elif current is not None and (line.startswith('"') or line.startswith("@=")):
            if line.startswith("@="):
                name, at = "", 1
            else:
                name, at = _quoted(line, 0)
            assert line[at] == "=", line
            data = line[at + 1:]
            if data.startswith('"'):
                current[name] = _quoted(data, 0)[0]
            elif data.startswith("dword:"):
                current[name] = int(data[6:], 16)
            else:
                current[name] = data
    return keys


def shell_link_target(path):
    """The local path a shell link (.lnk) points to, from its LinkInfo."""
    data = open(path, "rb").read()
    header_size, = struct.unpack_from("<I", data, 0)
    assert header_size == 0x4C, path
    flags, = struct.unpack_from("<I", data, 0x14)
    at = header_size
    if flags & 0x1:  # HasLinkTargetIDList
        id_list_size, = struct.unpack_from("<H", data, at)
        at += 2 + id_list_size
    assert flags & 0x2, f"{path}: no LinkInfo"
    info = at
    info_header_size, = struct.unpack_from("<I", data, info + 4)
    local_base, = struct.unpack_from("<I", data, info + 16)
    if info_header_size >= 0x24:
        unicode_base, = struct.unpack_from("<I", data, info + 28)
        if unicode_base:
            end = info + unicode_base
            while data[end:end + 2] != b"\0\0":
                end += 2
            return data[info + unicode_base:end].decode("utf-16-le")
    end = data.index(b"\0", info + local_base)
    return data[info + local_base:end].decode("ascii")
