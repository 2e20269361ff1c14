#!/usr/bin/python3
"""Writes the canonical face's 468 vertices as little-endian f32 x, y, z
(centimetres) from the face geometry metadata (a binary protobuf).

The metadata message holds the canonical mesh in field 1; the mesh holds its
vertex buffer in field 3 as repeated floats, five per vertex (x, y, z, u, v).
Unpacked and packed encodings are both read.

usage: canonical_face.py METADATA.binarypb OUT.f32
"""
import os
import struct
import sys

VERTICES = 468
FLOATS_PER_VERTEX = 5
MESH_FIELD = 1
VERTEX_BUFFER_FIELD = 3


def _varint(data, pos):
    value, shift = 0, 0
    while True:
        if pos >= len(data):
            raise ValueError("truncated varint")
        byte = data[pos]
        pos += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, pos
        if shift > 63:
            raise ValueError("varint too long")


def fields(data):
    """(field number, wire type, value) of each field of a protobuf message."""
    pos = 0
    while pos < len(data):
        key, pos = _varint(data, pos)
        number, wire = key >> 3, key & 7
        if wire == 0:
            value, pos = _varint(data, pos)
        elif wire == 1:
            value, pos = data[pos:pos + 8], pos + 8
        elif wire == 2:
            size, pos = _varint(data, pos)
            value, pos = data[pos:pos + size], pos + size
        elif wire == 5:
            value, pos = data[pos:pos + 4], pos + 4
        else:
            raise ValueError(f"unsupported wire type {wire}")
        if pos > len(data):
            raise ValueError("truncated field")
        yield number, wire, value


def canonical_vertices(metadata):
    meshes = [v for n, w, v in fields(metadata) if n == MESH_FIELD and w == 2]
    if len(meshes) != 1:
        raise ValueError("metadata does not hold exactly one canonical mesh")
    floats = []
    for number, wire, value in fields(meshes[0]):
        if number != VERTEX_BUFFER_FIELD:
            continue
        if wire == 5:
            floats.append(struct.unpack("<f", value)[0])
        elif wire == 2 and len(value) % 4 == 0:
            floats.extend(struct.unpack(f"<{len(value) // 4}f", value))
        else:
            raise ValueError("vertex buffer is not a float list")
    if len(floats) != VERTICES * FLOATS_PER_VERTEX:
        raise ValueError(f"vertex buffer has {len(floats)} floats, "
                         f"expected {VERTICES * FLOATS_PER_VERTEX}")
    xyz = []
    for k in range(VERTICES):
        xyz.extend(floats[k * FLOATS_PER_VERTEX:k * FLOATS_PER_VERTEX + 3])
    return xyz


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        with open(argv[1], "rb") as f:
            xyz = canonical_vertices(f.read())
    except (OSError, ValueError) as error:
        print(f"canonical_face: {argv[1]}: {error}", file=sys.stderr)
        return 1
    tmp = argv[2] + ".tmp"
    with open(tmp, "wb") as f:
        f.write(struct.pack(f"<{len(xyz)}f", *xyz))
    os.replace(tmp, argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
