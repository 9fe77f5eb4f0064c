"""What an attacker does to a stamped release ZIP, on its records.

Each attack takes the archive's model, a `Context` (the release, its top
folder, a seeded random source) and changes the model; it returns its kind
(with the variant taken) or None where it does not apply. ATTACKS are the
kinds a reader of outside bytes must refuse or settle (which directory,
bytes no record explains, extra fields read differently, names that land on
a listed file); EDITS are the structure-aware changes any writer's records
may meet (moves, duplicates, fields, counts, offsets, gaps, comments, ZIP64
records, descriptors)."""
import struct
import zlib

import release as rel
import zipmodel as zm


class Context:
    def __init__(self, release, rng, top):
        self.release = release
        self.rng = rng
        self.top = top            # "Rel/" or "" (a release packed at the archive's root)

    def target(self):
        """A listed name to attack: mostly app.dll, sometimes another."""
        names = sorted(self.release.listed) + ["filecrc.txt"]
        return "app.dll" if self.rng.random() < 0.6 else self.rng.choice(names)

    def evil(self, name):
        return b"EVIL " + name.encode() + bytes(self.rng.getrandbits(8) for _ in range(self.rng.randint(0, 40)))


def decoded(member):
    if member.flags & zm.FLAG_UTF8:
        return member.name.decode("utf-8", "replace")
    try:
        return member.name.decode("utf-8")
    except UnicodeDecodeError:
        return member.name.decode("cp936", "replace")


def member_named(archive, full):
    """The directory's entry of that name that has a local record of its own
    (the packed member every edit here works on), or None. An earlier edit
    may have repeated an entry in the directory alone, or edited its record
    away."""
    directory = archive.directory()
    for member in directory.members if directory else []:
        if decoded(member).replace("\\", "/").lower() == full.lower() and archive.local_of(member) is not None:
            return member
    return None


def local_index(archive, member):
    piece = archive.local_of(member)
    return archive.pieces.index(piece) if piece else None


def locals_(archive):
    return [p for p in archive.pieces if isinstance(p, zm.Local)]


def like(member, name, contents, method=None, **changes):
    """A member packed here that looks like `member` but holds `contents`."""
    evil = zm.make_member(name, contents, method=member.method if method is None else method,
                          flags=member.flags & (zm.FLAG_UTF8 | zm.FLAG_DESCRIPTOR), made_by=member.made_by,
                          version=member.version, time=member.time, date=member.date)
    if evil.method not in (0, 8):
        evil = zm.make_member(name, contents, method=8, flags=evil.flags, made_by=member.made_by)
    if evil.flags & zm.FLAG_DESCRIPTOR:
        evil.descriptor = zm.descriptor_bytes("sig", evil.crc, evil.packed_size, evil.size)
    for key, value in changes.items():
        setattr(evil, key, value)
    return evil


def target_member(archive, ctx):
    name = ctx.target()
    member = member_named(archive, ctx.top + name)
    return (name, member) if member else (None, None)


def insert_local(archive, ctx, piece, near=None):
    """Puts a piece among the local records: right after `near`'s, or anywhere."""
    if near is not None and ctx.rng.random() < 0.7:
        at = local_index(archive, near) + 1
    else:
        spots = [archive.pieces.index(p) for p in locals_(archive)] + [archive.pieces.index(archive.first(zm.Directory))]
        at = ctx.rng.choice(spots)
    archive.pieces.insert(at, piece)


def replace_member(archive, old, new):
    for piece in archive.pieces:
        if isinstance(piece, zm.Local) and piece.member is old:
            piece.member = new
        if isinstance(piece, zm.Directory):
            piece.members = [new if m is old else m for m in piece.members]


def evil_twin(archive, ctx):
    """(name, honest member, an evil member of the same name)."""
    name, member = target_member(archive, ctx)
    if member is None:
        return None, None, None
    return name, member, like(member, member.name, ctx.evil(name))


def twin_directories(archive, ctx):
    """An evil twin of a listed member, its local record put in near the
    honest one's, and beside the archive's directory a second one that lists
    the twin in the honest member's place: (first, second), or (None, None)
    when the archive lists no member to twin."""
    name, honest, evil = evil_twin(archive, ctx)
    if honest is None:
        return None, None
    insert_local(archive, ctx, zm.Local(evil), near=honest)
    first = archive.directory()
    return first, zm.Directory([evil if m is honest else m for m in first.members])


# --- 1. which directory ------------------------------------------------------------------------------

def second_directory(archive, ctx):
    first, second = twin_directories(archive, ctx)
    if first is None:
        return None
    at = archive.pieces.index(first)
    variant = ctx.rng.choice(["after", "before", "end-says-second-size", "end-points-second"])
    archive.pieces.insert(at + (0 if variant == "before" else 1), second)
    end = archive.last(zm.End)
    if variant == "end-says-second-size":
        end.length = second.size(archive)
    if variant == "end-points-second":
        end.directory = second
        for record in archive.pieces:
            if isinstance(record, zm.Zip64End):
                record.directory = second
    return "second-directory/" + variant


def end_in_comment(archive, ctx):
    first, second = twin_directories(archive, ctx)
    if first is None:
        return None
    end = archive.last(zm.End)
    variant = ctx.rng.choice(["inner-evil", "outer-evil", "directory-in-comment"])
    if variant == "directory-in-comment":
        inner = zm.End(second)
        end.comment = [second, inner]
    else:
        archive.pieces.insert(archive.pieces.index(first) + 1, second)
        inner = zm.End(second if variant == "inner-evil" else first)
        if variant == "outer-evil":
            end.directory = second
        end.comment = [inner]
    if end.zip64:
        end.zip64 = False
    return "end-in-comment/" + variant


def zip64_locator_elsewhere(archive, ctx):
    first, second = twin_directories(archive, ctx)
    if first is None:
        return None
    archive.pieces = [p for p in archive.pieces if not isinstance(p, (zm.Zip64End, zm.Locator))]
    end = archive.last(zm.End)
    end.zip64 = True
    end.directory = first
    at = archive.pieces.index(first)
    near, far = zm.Zip64End(first), zm.Zip64End(second)
    if ctx.rng.random() < 0.5:
        near, far = zm.Zip64End(second), zm.Zip64End(first)
    variant = ctx.rng.choice(["far-before-directory", "far-between", "far-in-comment"])
    archive.pieces.insert(at + 1, second)
    end_at = archive.pieces.index(end)
    locator = zm.Locator(far)
    archive.pieces[end_at:end_at] = [near, locator]
    if variant == "far-before-directory":
        archive.pieces.insert(at, far)
    elif variant == "far-between":
        archive.pieces.insert(at + 2, far)
    else:
        end.comment = [far]
    return "zip64-locator-elsewhere/" + variant


def count_hides_entry(archive, ctx):
    """A directory whose last entry, an evil copy of a listed member, lies
    beyond the count (or the size) that the end record gives: readers that
    walk the directory's bytes see it, readers that count entries do not."""
    name, honest, evil = evil_twin(archive, ctx)
    if honest is None:
        return None
    insert_local(archive, ctx, zm.Local(evil), near=honest)
    directory = archive.directory()
    end = archive.last(zm.End)
    visible = len(directory.members)
    directory.members.append(evil)
    variant = ctx.rng.choice(["count", "size", "both"])
    if variant in ("count", "both"):
        end.count = visible
        for record in archive.pieces:
            if isinstance(record, zm.Zip64End):
                record.count = visible
    if variant in ("size", "both"):
        end.length = directory.size(archive) - len(evil.central_bytes(0))
    return "count-hides-entry/" + variant


# --- 2. bytes no record explains ----------------------------------------------------------------------

def local_between(archive, ctx):
    name, honest, evil = evil_twin(archive, ctx)
    if honest is None:
        return None
    variant = ctx.rng.choice(["after", "before", "anywhere", "alias"])
    if variant == "alias":
        alias, form = alias_name(ctx, name)
        evil.name = alias.encode("utf-8")
        variant = "alias-" + form.replace("{", "").replace("}", "")
    at = local_index(archive, honest)
    if variant == "anywhere" or variant.startswith("alias"):
        insert_local(archive, ctx, zm.Local(evil), near=honest)
    else:
        archive.pieces.insert(at + (1 if variant == "after" else 0), zm.Local(evil))
    return "local-between/" + variant


def local_in_front(archive, ctx):
    name, honest, evil = evil_twin(archive, ctx)
    if honest is None:
        return None
    variant = ctx.rng.choice(["bare", "in-stub"])
    pieces = [zm.Local(evil)]
    if variant == "in-stub":
        pieces = [zm.Raw(b"MZ" + bytes(ctx.rng.randint(0, 200)), "stub")] + pieces + [zm.Raw(bytes(16), "stub")]
    archive.pieces[0:0] = pieces
    return "local-in-front/" + variant


def _carrier(archive, ctx):
    """An unlisted member to carry hidden records (readme.txt, or a new one)."""
    carrier = member_named(archive, ctx.top + "readme.txt")
    if carrier is None or ctx.rng.random() < 0.3:
        carrier = zm.make_member((ctx.top + "notes.txt").encode(), b"notes " * ctx.rng.randint(1, 50))
        archive.pieces.insert(archive.pieces.index(archive.first(zm.Directory)), zm.Local(carrier))
        archive.directory().members.append(carrier)
    return carrier


def deflate_ends_early(archive, ctx):
    name, honest, evil = evil_twin(archive, ctx)
    if honest is None:
        return None
    on_listed = ctx.rng.random() < 0.2
    carrier = honest if on_listed else _carrier(archive, ctx)
    contents = ctx.release.listed.get(name, b"x") if on_listed else b"notes for readers\r\n" * 3
    evil.flags &= ~zm.FLAG_DESCRIPTOR
    evil.descriptor = b""
    hidden = evil.local_bytes()
    packed = zm.deflate(contents) + hidden
    with_descriptor = ctx.rng.random() < 0.5
    new = zm.make_member(carrier.name, contents, flags=carrier.flags & zm.FLAG_UTF8, made_by=carrier.made_by)
    new.packed = packed
    new.packed_size = len(packed)
    if with_descriptor:
        new.flags |= zm.FLAG_DESCRIPTOR
        new.descriptor = zm.descriptor_bytes(ctx.rng.choice(["sig", "nosig"]), new.crc, len(packed), new.size)
    replace_member(archive, carrier, new)
    # The hidden record must come after the honest copy for a streaming reader to keep it.
    if not on_listed and local_index(archive, new) < local_index(archive, honest):
        piece = archive.local_of(new)
        archive.pieces.remove(piece)
        archive.pieces.insert(local_index(archive, honest) + 1, piece)
    return "deflate-ends-early/" + ("listed" if on_listed else "unlisted") + ("+descriptor" if with_descriptor else "")


def stored_descriptor_signature(archive, ctx):
    name, honest, evil = evil_twin(archive, ctx)
    if honest is None:
        return None
    on_listed = name != "filecrc.txt" and ctx.rng.random() < 0.4
    evil.flags &= ~zm.FLAG_DESCRIPTOR
    evil.descriptor = b""
    head = b"head of the data\r\n"
    fake = struct.pack("<IIII", zm.DESCRIPTOR_SIG, zlib.crc32(head), len(head), len(head))
    contents = head + fake + evil.local_bytes() + b"tail"
    layout = ctx.rng.choice(["sig", "nosig"])
    if on_listed:
        restamp(archive, ctx, name, contents)
        carrier = member_named(archive, ctx.top + name)
    else:
        carrier = _carrier(archive, ctx)
    new = zm.make_member(carrier.name, contents, method=0, flags=(carrier.flags & zm.FLAG_UTF8), made_by=carrier.made_by,
                         descriptor=layout)
    replace_member(archive, carrier, new)
    if not on_listed and local_index(archive, new) < local_index(archive, honest):
        piece = archive.local_of(new)
        archive.pieces.remove(piece)
        archive.pieces.insert(local_index(archive, honest) + 1, piece)
    return "stored-descriptor-signature/" + ("listed" if on_listed else "unlisted") + "/" + layout


def restamp(archive, ctx, name, contents):
    """The release with `name` holding `contents`, stamped again: the
    member and the manifest's member both replaced."""
    ctx.release.listed[name] = contents
    ctx.release.files[name] = contents
    manifest = rel.manifest_bytes(ctx.release.listed)
    ctx.release.files["filecrc.txt"] = manifest
    for member_name, data in ((name, contents), ("filecrc.txt", manifest)):
        old = member_named(archive, ctx.top + member_name)
        if old is not None:
            new = like(old, old.name, data, method=8 if old.method == 9 else None)
            new.external, new.central_extra, new.local_extra = old.external, old.central_extra, old.local_extra
            replace_member(archive, old, new)


# --- 3. extra fields read differently -------------------------------------------------------------------

def two_zip64_blocks(archive, ctx):
    name, honest, evil = evil_twin(archive, ctx)
    if honest is None:
        return None
    evil_local = zm.Local(evil)
    insert_local(archive, ctx, evil_local, near=honest)
    honest_local = archive.local_of(honest)
    variant = ctx.rng.choice(["evil-first", "evil-second", "local-sizes"])
    if variant == "local-sizes":
        # The local header says "see ZIP64" and holds two blocks with other sizes.
        honest.local_sizes = (honest.crc if not honest.flags & zm.FLAG_DESCRIPTOR else 0, 0xFFFFFFFF, 0xFFFFFFFF)
        blocks = [struct.pack("<QQ", honest.size, honest.packed_size),
                  struct.pack("<QQ", max(0, honest.size - 1), max(0, honest.packed_size - 1))]
        ctx.rng.shuffle(blocks)
        honest.local_extra = b"".join(zm.extra_block(1, b) for b in blocks) + honest.local_extra
        honest.local_sizes = (honest.local_sizes[0], 0xFFFFFFFF, 0xFFFFFFFF)
        return "two-zip64-blocks/" + variant
    honest.zip64_central = True

    def evil_block(at, evil_local=evil_local, evil=evil):
        return zm.extra_block(1, struct.pack("<QQQ", evil.size, evil.packed_size, at.get(id(evil_local), 0)))
    honest.dynamic_extra.append(("first" if variant == "evil-first" else "last", evil_block))
    return "two-zip64-blocks/" + variant


def _unicode_member(archive, ctx, kind):
    name, honest, evil = evil_twin(archive, ctx)
    if honest is None:
        return None
    full = ctx.top + name
    stored = (ctx.top + "x%d.dll" % ctx.rng.randint(0, 9)).encode()
    evil.name = stored
    evil.flags &= ~zm.FLAG_UTF8
    evil.made_by = 0x0014
    block = zm.unicode_path_block(stored, full)
    if kind == "local-only":
        evil.local_extra = block
    elif kind == "utf8-marked":
        evil.flags |= zm.FLAG_UTF8
        evil.local_extra = evil.central_extra = block
    elif kind == "twice":
        other = zm.unicode_path_block(stored, ctx.top + "x.dll")
        pair = [other, block] if ctx.rng.random() < 0.5 else [block, other]
        evil.local_extra = evil.central_extra = b"".join(pair)
    elif kind == "rename":
        evil.local_extra = evil.central_extra = block
    elif kind == "crc-mismatch":
        evil.local_extra = evil.central_extra = zm.unicode_path_block(stored, full, crc=zlib.crc32(stored) ^ 1)
    elif kind == "central-only":
        evil.central_extra = block
    archive.pieces.insert(local_index(archive, honest) + 1, zm.Local(evil))
    archive.directory().members.append(evil)
    return "unicode-path/" + kind


def unicode_path(archive, ctx):
    return _unicode_member(archive, ctx, ctx.rng.choice(["local-only", "utf8-marked", "twice", "rename",
                                                         "crc-mismatch", "central-only"]))


# --- 4. names that land on a listed file --------------------------------------------------------------

ALIASES = ["./{top}{name}", "{top}./{name}", "x/../{top}{name}", "{top}x/../{name}", "{top}{name}.",
           "{top}{name} ", "{top}{name}. .", "{top}{upper}", "{topb}{name}", "{top}/{name}", "/{top}{name}",
           "../{top}{name}", "C:/{top}{name}", "{top}{name}::$DATA", "{topdot}{name}", "{top}{name}/"]


def alias_name(ctx, name):
    form = ctx.rng.choice(ALIASES)
    top = ctx.top
    return form.format(top=top, name=name, upper=name.upper(), topb=top.replace("/", "\\"),
                       topdot=top.replace("/", "./") if top else "./"), form


def name_alias(archive, ctx):
    name, honest, evil = evil_twin(archive, ctx)
    if honest is None:
        return None
    alias, form = alias_name(ctx, name)
    evil.name = alias.encode("utf-8")
    if not alias.isascii():
        evil.flags |= zm.FLAG_UTF8
    after = ctx.rng.random() < 0.8
    archive.pieces.insert(local_index(archive, honest) + (1 if after else 0), zm.Local(evil))
    archive.directory().members.append(evil)
    return "name-alias/" + form.replace("{", "").replace("}", "")


def unmarked_code_pages(archive, ctx):
    non_ascii = [n for n in ctx.release.listed if not n.isascii()]
    name = ctx.rng.choice(non_ascii)
    honest = member_named(archive, ctx.top + name)
    if honest is None:
        return None
    full = ctx.top + name
    variant = ctx.rng.choice(["utf8-from-dos", "utf8-from-ntfs", "cp437", "cp936-from-unix"])
    if variant == "cp437":
        try:
            stored = full.encode("cp437")
        except UnicodeEncodeError:
            variant, stored = "utf8-from-dos", full.encode("utf-8")
    elif variant == "cp936-from-unix":
        stored = full.encode("cp936")
    else:
        stored = full.encode("utf-8")
    evil = like(honest, stored, ctx.evil(name))
    evil.flags &= ~zm.FLAG_UTF8
    evil.made_by = {"utf8-from-ntfs": 0x0B14, "cp936-from-unix": 0x031E}.get(variant, 0x0014)
    archive.pieces.insert(local_index(archive, honest) + 1, zm.Local(evil))
    archive.directory().members.append(evil)
    return "unmarked-name/" + variant


ATTACKS = [second_directory, end_in_comment, zip64_locator_elsewhere, count_hides_entry, local_between, local_in_front,
           deflate_ends_early, stored_descriptor_signature, two_zip64_blocks, unicode_path, name_alias,
           unmarked_code_pages]


# --- edits any writer's records may meet -----------------------------------------------------------------

def _any_member(archive, ctx):
    members = archive.directory().members if archive.directory() else []
    return ctx.rng.choice(members) if members else None


def move_member(archive, ctx):
    pieces = locals_(archive)
    if len(pieces) < 2:
        return None
    piece = ctx.rng.choice(pieces)
    archive.pieces.remove(piece)
    spots = [archive.pieces.index(p) for p in locals_(archive)]
    archive.pieces.insert(ctx.rng.choice(spots + [spots[-1] + 1]), piece)
    return "move-member"


def reorder_directory(archive, ctx):
    ctx.rng.shuffle(archive.directory().members)
    return "reorder-directory"


def duplicate_member(archive, ctx):
    member = _any_member(archive, ctx)
    if member is None:
        return None
    twin = member.clone()
    at = local_index(archive, member)
    # An entry without a local record of its own (an earlier edit's twin, or
    # one whose record was edited away) can only be repeated in the directory.
    variant = ctx.rng.choice(["same", "entry-only", "local-only", "other-contents"]) if at is not None else "entry-only"
    if variant == "other-contents":
        twin = like(member, member.name, ctx.evil(decoded(member)))
    if variant == "entry-only":
        twin.target = member.target or member
    else:
        archive.pieces.insert(at + 1, zm.Local(twin))
    if variant != "local-only":
        archive.directory().members.append(twin)
    return "duplicate-member/" + variant


def rewrite_field(archive, ctx):
    member = _any_member(archive, ctx)
    if member is None:
        return None
    field = ctx.rng.choice(["flags", "local-flags", "method", "crc", "size", "packed", "made-by", "local-name",
                            "local-sizes", "version", "name"])
    if field == "flags":
        member.flags ^= ctx.rng.choice([0x1, 0x8, 0x800, 0x40, 0x2000])
    elif field == "local-flags":
        member.local_flags = member.flags ^ ctx.rng.choice([0x1, 0x8, 0x800, 0x2])
    elif field == "method":
        member.method = ctx.rng.choice([0, 8, 9, 12, 14, 99])
    elif field == "crc":
        member.crc ^= 1 << ctx.rng.randint(0, 31)
    elif field == "size":
        member.size = max(0, member.size + ctx.rng.choice([-1, 1, 100, -member.size]))
    elif field == "packed":
        member.counted_packed_size = max(0, member.packed_size + ctx.rng.choice([-1, 1, 16, -4]))
    elif field == "made-by":
        member.made_by = (ctx.rng.choice([0, 3, 11, 19, 10]) << 8) | (member.made_by & 0xFF)
    elif field == "local-name":
        member.local_name, _ = alias_name(ctx, decoded(member).rpartition("/")[2])
        member.local_name = member.local_name.encode()
    elif field == "local-sizes":
        member.local_sizes = (member.crc, member.packed_size, member.size + 1)
    elif field == "version":
        member.version = ctx.rng.choice([10, 20, 45, 63, 0xFFFF])
    else:
        alias, _ = alias_name(ctx, decoded(member).rpartition("/")[2])
        member.name = alias.encode()
    return "rewrite-field/" + field


def counts(archive, ctx):
    end = archive.last(zm.End)
    variant = ctx.rng.choice(["count+1", "count-1", "disk-count", "zip64-count"])
    entries = len(end.directory.members)
    if variant == "count+1":
        end.count = entries + 1
    elif variant == "count-1":
        end.count = max(0, entries - 1)
    elif variant == "disk-count":
        end.disk_count = entries + 1
    else:
        record = archive.last(zm.Zip64End)
        if record is None:
            return None
        record.count = entries + ctx.rng.choice([-1, 1, 1 << 40])
    return "counts/" + variant


def offsets(archive, ctx):
    variant = ctx.rng.choice(["entry", "directory", "locator"])
    delta = ctx.rng.choice([-30, -1, 1, 4, 46, 1 << 20])
    if variant == "entry":
        member = _any_member(archive, ctx)
        if member is None:
            return None
        member.offset_delta = delta
    elif variant == "directory":
        archive.last(zm.End).offset_delta = delta
    else:
        locator = archive.last(zm.Locator)
        if locator is None:
            return None
        locator.offset = max(0, delta)
    return "offsets/" + variant


def gap(archive, ctx):
    data = ctx.rng.choice([bytes(ctx.rng.randint(1, 64)), b"PK\x05\x06", b"PK\x01\x02" + bytes(42),
                           bytes(ctx.rng.getrandbits(8) for _ in range(ctx.rng.randint(1, 64)))])
    at = ctx.rng.randint(0, len(archive.pieces))
    archive.pieces.insert(at, zm.Raw(data, "gap"))
    return "gap"


def comment(archive, ctx):
    end = archive.last(zm.End)
    variant = ctx.rng.choice(["text", "signatures", "length-short", "length-long"])
    if variant == "text":
        end.comment = [b"release 2.3.0"]
    elif variant == "signatures":
        end.comment = [b"PK\x05\x06" + bytes(18) + b"PK\x06\x07" + bytes(16)]
    elif variant == "length-short":
        end.comment = [b"a comment"]
        end.comment_length = 3
    else:
        end.comment = [b"a comment"]
        end.comment_length = 40
    return "comment/" + variant


def zip64_records(archive, ctx):
    if archive.last(zm.Zip64End):
        return None
    end = archive.last(zm.End)
    record = zm.Zip64End(end.directory)
    at = archive.pieces.index(end)
    archive.pieces[at:at] = [record, zm.Locator(record)]
    end.zip64 = ctx.rng.random() < 0.7
    if ctx.rng.random() < 0.3:
        for member in end.directory.members:
            member.zip64_central = True
    return "zip64-records" + ("" if end.zip64 else "/end-record-values")


def descriptors(archive, ctx):
    member = _any_member(archive, ctx)
    if member is None:
        return None
    variant = ctx.rng.choice(["add-sig", "add-nosig", "add-sig64", "remove", "flag-only", "wrong-crc"])
    if variant.startswith("add"):
        member.flags |= zm.FLAG_DESCRIPTOR
        member.descriptor = zm.descriptor_bytes(variant[4:], member.crc, member.packed_size, member.size)
    elif variant == "remove":
        member.flags &= ~zm.FLAG_DESCRIPTOR
        member.descriptor = b""
    elif variant == "flag-only":
        member.flags |= zm.FLAG_DESCRIPTOR
    else:
        member.flags |= zm.FLAG_DESCRIPTOR
        member.descriptor = zm.descriptor_bytes("sig", member.crc ^ 1, member.packed_size, member.size)
    return "descriptors/" + variant


def truncate_data(archive, ctx):
    member = _any_member(archive, ctx)
    if member is None or not member.packed:
        return None
    cut = ctx.rng.randint(0, len(member.packed) - 1)
    member.packed = member.packed[:cut]
    member.packed_size = cut
    return "truncate-data"


def extra_blocks(archive, ctx):
    member = _any_member(archive, ctx)
    if member is None:
        return None
    block = ctx.rng.choice([zm.extra_block(0x5455, b"\x01" + bytes(4)), zm.extra_block(0x000A, bytes(32)),
                            zm.extra_block(0x7875, b"\x01\x04" + bytes(4) + b"\x04" + bytes(4)),
                            zm.extra_block(0xCAFE, b""), zm.extra_block(0x0001, bytes(8)),
                            zm.extra_block(0x7075, b"\x01" + bytes(4) + b"x.dll"), struct.pack("<HH", 0x9999, 50)])
    where = ctx.rng.choice(["local", "central", "both"])
    if where in ("local", "both"):
        member.local_extra += block
    if where in ("central", "both"):
        member.central_extra += block
    return "extra-block/" + where


def stub_in_front(archive, ctx):
    archive.pieces.insert(0, zm.Raw(b"MZ" + bytes(ctx.rng.randint(0, 300)), "stub"))
    return "stub-in-front"


def trailing(archive, ctx):
    archive.pieces.append(zm.Raw(bytes(ctx.rng.randint(1, 512)) if ctx.rng.random() < 0.6 else b"junk", "trailing"))
    return "trailing"


EDITS = [move_member, reorder_directory, duplicate_member, rewrite_field, counts, offsets, gap, comment,
         zip64_records, descriptors, truncate_data, extra_blocks, stub_in_front, trailing]
