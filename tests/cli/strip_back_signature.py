#!/usr/bin/env python3
"""Writes an OpenPGP transferable public key (binary, standard input) to
standard output with the back-signatures taken out of its subkey binding
signatures: each 0x18 signature loses its embedded signature subpackets
(type 32) from the unhashed area, where GnuPG puts them. The binding
signatures stay valid (the unhashed area is not signed); a signing subkey
then has a binding but no back-signature. Packets are written again in
the new format; every other packet is copied as it is."""
import struct
import sys

EMBEDDED_SIGNATURE = 32
SUBKEY_BINDING = 0x18


def packets(data):
    """(tag, body) of each packet, old and new formats, no partial lengths."""
    at = 0
    while at < len(data):
        ctb = data[at]
        if ctb & 0x80 == 0:
            raise ValueError(f"no packet at byte {at}")
        if ctb & 0x40:
            tag = ctb & 0x3F
            first = data[at + 1]
            if first < 192:
                length, at = first, at + 2
            elif first < 224:
                length, at = ((first - 192) << 8) + data[at + 2] + 192, at + 3
            elif first == 255:
                length, at = struct.unpack(">I", data[at + 2:at + 6])[0], at + 6
            else:
                raise ValueError("a partial length in a key")
        else:
            tag = (ctb >> 2) & 0x0F
            size = {0: 1, 1: 2, 2: 4}[ctb & 3]
            length = int.from_bytes(data[at + 1:at + 1 + size], "big")
            at += 1 + size
        yield tag, data[at:at + length]
        at += length


def new_format(tag, body):
    length = len(body)
    if length < 192:
        header = bytes([length])
    elif length < 8384:
        length -= 192
        header = bytes([(length >> 8) + 192, length & 0xFF])
    else:
        header = b"\xff" + struct.pack(">I", length)
    return bytes([0xC0 | tag]) + header + body


def subpackets(area):
    """The subpackets of an area, each whole (length, type and data)."""
    at = 0
    while at < len(area):
        first = area[at]
        if first < 192:
            length, start = first, at + 1
        elif first < 255:
            length, start = ((first - 192) << 8) + area[at + 1] + 192, at + 2
        else:
            length, start = struct.unpack(">I", area[at + 1:at + 5])[0], at + 5
        yield area[start] & 0x7F, area[at:start + length]
        at = start + length


def without_back_signature(body):
    if body[0] != 4 or body[1] != SUBKEY_BINDING:
        return body
    hashed_end = 6 + struct.unpack(">H", body[4:6])[0]
    unhashed_length = struct.unpack(">H", body[hashed_end:hashed_end + 2])[0]
    unhashed = body[hashed_end + 2:hashed_end + 2 + unhashed_length]
    kept = b"".join(whole for kind, whole in subpackets(unhashed) if kind != EMBEDDED_SIGNATURE)
    rest = body[hashed_end + 2 + unhashed_length:]
    return body[:hashed_end] + struct.pack(">H", len(kept)) + kept + rest


def main():
    out = b""
    for tag, body in packets(sys.stdin.buffer.read()):
        out += new_format(tag, without_back_signature(body) if tag == 2 else body)
    sys.stdout.buffer.write(out)


if __name__ == "__main__":
    main()
