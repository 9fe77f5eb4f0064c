"""A ZIP archive as the records it is made of, in the order they lie.

An `Archive` is a list of pieces: bytes in front, members' local records
(header, packed data, whatever follows up to the next record), central
directories, ZIP64 end records and locators, end records and loose bytes.
Directory entries point at local records and end records at directories by
reference, so that moving, adding or removing a piece keeps every offset
true; any field can also be fixed to a value of its own (`offset`, `count`,
...), which is how records are made to lie. `serialize` lays the pieces out
twice: once to learn where each lies, once to write them.
"""
import copy
import struct
import zlib

LOCAL_SIG = 0x04034B50
CENTRAL_SIG = 0x02014B50
END_SIG = 0x06054B50
ZIP64_END_SIG = 0x06064B50
LOCATOR_SIG = 0x07064B50
DESCRIPTOR_SIG = 0x08074B50

FLAG_DESCRIPTOR = 0x0008
FLAG_UTF8 = 0x0800


def extra_block(block_id, data):
    return struct.pack("<HH", block_id, len(data)) + data


def parse_extra(extra):
    """(id, data) pairs; a block running past the end ends the list."""
    blocks, at = [], 0
    while at + 4 <= len(extra):
        block_id, length = struct.unpack_from("<HH", extra, at)
        if at + 4 + length > len(extra):
            break
        blocks.append((block_id, extra[at + 4:at + 4 + length]))
        at += 4 + length
    return blocks


def unicode_path_block(name_bytes, unicode_name, crc=None):
    if crc is None:
        crc = zlib.crc32(name_bytes)
    return extra_block(0x7075, b"\x01" + struct.pack("<I", crc) + unicode_name.encode("utf-8"))


class Member:
    """One member: its local record and its directory entry's fields."""

    def __init__(self, name, packed, method, crc, size, flags=0, made_by=0x031E, version=20,
                 local_extra=b"", central_extra=b"", time=0x6000, date=0x5A21, external=0o100644 << 16):
        self.name = name            # bytes, as stored
        self.local_name = None      # bytes, when the local header holds another name
        self.packed = packed        # the packed data as stored
        self.method = method
        self.crc = crc
        self.size = size            # length of the contents
        self.packed_size = len(packed)
        self.flags = flags
        self.local_flags = None     # when the local header holds other flags
        self.made_by = made_by
        self.version = version
        self.local_extra = local_extra
        self.central_extra = central_extra
        self.time, self.date = time, date
        self.external = external
        self.comment = b""
        self.internal = 0
        self.local_sizes = None     # (crc, packed, size) written in the local header; None: the true ones
        self.descriptor = b""       # bytes right after the packed data (a data descriptor, a gap)
        self.zip64_central = False  # sizes and offset in a ZIP64 block of the directory entry
        self.offset = None          # a directory entry's own offset instead of the local record's
        self.counted_packed_size = None  # the directory's packed size, when it lies
        self.target = None          # another member whose local record this entry points at
        self.offset_delta = 0       # added to the offset the entry records
        self.dynamic_extra = []     # (position, function(at) -> bytes): blocks that know where pieces lie

    def clone(self):
        return copy.copy(self)

    def local_bytes(self):
        name = self.name if self.local_name is None else self.local_name
        flags = self.flags if self.local_flags is None else self.local_flags
        if self.local_sizes is not None:
            crc, packed, size = self.local_sizes
        elif flags & FLAG_DESCRIPTOR:
            crc, packed, size = 0, 0, 0
        else:
            crc, packed, size = self.crc, self.packed_size, self.size
        header = struct.pack("<IHHHHHIIIHH", LOCAL_SIG, self.version, flags, self.method, self.time, self.date,
                             crc & 0xFFFFFFFF, packed & 0xFFFFFFFF, size & 0xFFFFFFFF, len(name),
                             len(self.local_extra))
        return header + name + self.local_extra + self.packed + self.descriptor

    def central_bytes(self, offset, at=None):
        if self.offset is not None:
            offset = self.offset
        offset = max(0, offset + self.offset_delta)
        packed = self.packed_size if self.counted_packed_size is None else self.counted_packed_size
        extra = self.central_extra
        for position, block in self.dynamic_extra:
            extra = block(at or {}) + extra if position == "first" else extra + block(at or {})
        fields = [self.size, packed, offset]
        if self.zip64_central or offset > 0xFFFFFFFE or packed > 0xFFFFFFFE or self.size > 0xFFFFFFFE:
            extra = extra_block(0x0001, struct.pack("<QQQ", self.size, packed, offset)) + extra
            fields = [0xFFFFFFFF] * 3
        return struct.pack("<IHHHHHHIIIHHHHHII", CENTRAL_SIG, self.made_by, self.version, self.flags, self.method,
                           self.time, self.date, self.crc & 0xFFFFFFFF, fields[1], fields[0], len(self.name),
                           len(extra), len(self.comment), 0, self.internal, self.external, fields[2]) + \
            self.name + extra + self.comment


class Piece:
    """Something that lies in the file."""

    def size(self, archive):
        return len(self.render(archive, {}))


class Raw(Piece):
    def __init__(self, data, what="bytes"):
        self.data = data
        self.what = what

    def render(self, archive, at):
        return self.data


class Local(Piece):
    def __init__(self, member):
        self.member = member

    def render(self, archive, at):
        return self.member.local_bytes()


class Directory(Piece):
    """A central directory: entries of `members`, each pointing at its
    Local piece (the first one holding that member) unless it has an offset
    of its own."""

    def __init__(self, members):
        self.members = members

    def render(self, archive, at):
        out = b""
        for member in self.members:
            local = archive.local_of(member.target or member)
            offset = at.get(id(local), 0) if local is not None else (member.offset or 0)
            out += member.central_bytes(offset, at)
        return out


class Zip64End(Piece):
    def __init__(self, directory):
        self.directory = directory
        self.count = None
        self.offset = None
        self.length = None
        self.extensible = b""

    def render(self, archive, at):
        count = len(self.directory.members) if self.count is None else self.count
        offset = at.get(id(self.directory), 0) if self.offset is None else self.offset
        length = self.directory.size(archive) if self.length is None else self.length
        return struct.pack("<IQHHIIQQQQ", ZIP64_END_SIG, 44 + len(self.extensible), 0x032D, 45, 0, 0,
                           count, count, length, offset) + self.extensible


class Locator(Piece):
    def __init__(self, record):
        self.record = record
        self.offset = None
        self.disks = 1

    def render(self, archive, at):
        offset = at.get(id(self.record), 0) if self.offset is None else self.offset
        return struct.pack("<IIQI", LOCATOR_SIG, 0, offset, self.disks)


class End(Piece):
    """The end record; its comment is bytes and pieces (an end record can
    hide in a comment)."""

    def __init__(self, directory, zip64=False):
        self.directory = directory
        self.zip64 = zip64           # its fields say "see the ZIP64 end record"
        self.offset_delta = 0
        self.count = None
        self.disk_count = None
        self.offset = None
        self.length = None
        self.comment = []            # bytes and pieces
        self.comment_length = None

    def comment_pieces(self):
        return [part if isinstance(part, Piece) else Raw(part) for part in self.comment]

    def render(self, archive, at):
        if self.zip64:
            count, length, offset = 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF
        else:
            count = len(self.directory.members)
            length = self.directory.size(archive)
            offset = at.get(id(self.directory), 0)
        count = count if self.count is None else self.count
        disk_count = count if self.disk_count is None else self.disk_count
        length = length if self.length is None else self.length
        offset = (offset if self.offset is None else self.offset) + self.offset_delta
        comment = b""
        base = at.get(id(self), 0) + 22
        for part in self.comment_pieces():
            at[id(part)] = base + len(comment)
            comment += part.render(archive, at)
        comment_length = len(comment) if self.comment_length is None else self.comment_length
        return struct.pack("<IHHHHIIH", END_SIG, 0, 0, disk_count & 0xFFFF, count & 0xFFFF, length & 0xFFFFFFFF,
                           offset & 0xFFFFFFFF, comment_length & 0xFFFF) + comment


class Archive:
    def __init__(self, pieces, writer="?"):
        self.pieces = pieces
        self.writer = writer

    def clone(self):
        """A copy whose members and pieces can be changed apart from this one's."""
        return copy.deepcopy(self)

    def local_of(self, member):
        for piece in self.pieces:
            if isinstance(piece, Local) and piece.member is member:
                return piece
        return None

    def first(self, kind):
        return next((p for p in self.pieces if isinstance(p, kind)), None)

    def last(self, kind):
        found = [p for p in self.pieces if isinstance(p, kind)]
        return found[-1] if found else None

    def directory(self):
        end = self.last(End)
        return end.directory if end else self.first(Directory)

    def serialize(self):
        at = {}
        for _ in range(2):   # first where everything lies, then the bytes
            out = b""
            for piece in self.pieces:
                at[id(piece)] = len(out)
                out += piece.render(self, at)
        return out


# --- reading real writers' archives into the model ---------------------------------------------

def _find_end(data):
    at = data.rfind(struct.pack("<I", END_SIG))
    while at >= 0:
        comment_length = struct.unpack_from("<H", data, at + 20)[0]
        end = at + 22 + comment_length
        if end <= len(data) and not data[end:].strip(b"\0"):
            return at
        at = data.rfind(struct.pack("<I", END_SIG), 0, at)
    raise ValueError("no end record")


def parse(data, writer="?"):
    """The model of an honest archive as a real writer made it."""
    end_at = _find_end(data)
    (_, _, _, _, count, length, offset, comment_length) = struct.unpack_from("<IHHHHIIH", data, end_at)
    zip64 = False
    if offset == 0xFFFFFFFF or count == 0xFFFF or length == 0xFFFFFFFF:
        locator_at = end_at - 20
        record_at = struct.unpack_from("<Q", data, locator_at + 8)[0]
        count, _, length, offset = struct.unpack_from("<QQQQ", data, record_at + 24)
        zip64 = True
    members, at = [], offset
    for _ in range(count):
        (_, made_by, version, flags, method, time, date, crc, packed, size, name_length, extra_length,
         comment_length_m, _, internal, external, local_offset) = struct.unpack_from("<IHHHHHHIIIHHHHHII", data, at)
        name = data[at + 46:at + 46 + name_length]
        extra = data[at + 46 + name_length:at + 46 + name_length + extra_length]
        comment = data[at + 46 + name_length + extra_length:at + 46 + name_length + extra_length + comment_length_m]
        at += 46 + name_length + extra_length + comment_length_m
        zip64_member = False
        kept = b""
        for block_id, block in parse_extra(extra):
            if block_id == 0x0001:
                zip64_member = True
                values = list(struct.unpack_from("<%dQ" % (len(block) // 8), block))
                if size == 0xFFFFFFFF:
                    size = values.pop(0)
                if packed == 0xFFFFFFFF:
                    packed = values.pop(0)
                if local_offset == 0xFFFFFFFF:
                    local_offset = values.pop(0)
            else:
                kept += extra_block(block_id, block)
        local_name_length, local_extra_length = struct.unpack_from("<HH", data, local_offset + 26)
        local_flags, = struct.unpack_from("<H", data, local_offset + 6)
        local_fields = struct.unpack_from("<III", data, local_offset + 14)
        start = local_offset + 30 + local_name_length + local_extra_length
        member = Member(name, data[start:start + packed], method, crc, size, flags, made_by, version,
                        data[local_offset + 30 + local_name_length:start], kept, time, date, external)
        member.comment = comment
        member.internal = internal
        member.zip64_central = zip64_member
        if local_flags != flags:
            member.local_flags = local_flags
        if tuple(local_fields) != ((0, 0, 0) if flags & FLAG_DESCRIPTOR else (crc, packed, size)):
            member.local_sizes = local_fields
        member._at = local_offset
        members.append(member)
    ordered = sorted(members, key=lambda m: m._at)
    pieces = []
    if ordered and ordered[0]._at:
        pieces.append(Raw(data[:ordered[0]._at], "in front"))
    for index, member in enumerate(ordered):
        data_end = member._at + 30 + len(member.name) + len(member.local_extra) + member.packed_size
        next_at = ordered[index + 1]._at if index + 1 < len(ordered) else offset
        member.descriptor = data[data_end:next_at]
        del member._at
        pieces.append(Local(member))
    directory = Directory(members)
    pieces.append(directory)
    end = End(directory, zip64=zip64)
    if zip64:
        record = Zip64End(directory)
        pieces += [record, Locator(record)]
    end.comment = [data[end_at + 22:end_at + 22 + comment_length]] if comment_length else []
    pieces.append(end)
    if end_at + 22 + comment_length < len(data):
        pieces.append(Raw(data[end_at + 22 + comment_length:], "padding"))
    return Archive(pieces, writer)


# --- members made here ---------------------------------------------------------------------------

def deflate(contents, level=6):
    packer = zlib.compressobj(level, zlib.DEFLATED, -15)
    return packer.compress(contents) + packer.flush()


def make_member(name, contents, method=8, flags=0, made_by=0x031E, descriptor=None, **fields):
    """A member packed here; `descriptor` None, "sig" (with signature), "nosig", "sig64"."""
    packed = deflate(contents) if method == 8 else contents
    crc = zlib.crc32(contents)
    member = Member(name, packed, method, crc, len(contents), flags, made_by, **fields)
    if descriptor:
        member.flags |= FLAG_DESCRIPTOR
        member.descriptor = descriptor_bytes(descriptor, crc, len(packed), len(contents))
    return member


def descriptor_bytes(layout, crc, packed, size):
    if layout == "sig":
        return struct.pack("<IIII", DESCRIPTOR_SIG, crc, packed, size)
    if layout == "sig64":
        return struct.pack("<IIQQ", DESCRIPTOR_SIG, crc, packed, size)
    return struct.pack("<III", crc, packed, size)


def archive_of(members, writer="here"):
    pieces = [Local(m) for m in members]
    directory = Directory(list(members))
    return Archive(pieces + [directory, End(directory)], writer)
