"""Prints a VS_VERSIONINFO resource (raw bytes on stdin) as lines of text:
"FILEVERSION a.b.c.d", "PRODUCTVERSION a.b.c.d", then "Key=Value" for every string of every
StringFileInfo table. Exits 1 when the bytes are not a version resource."""
import struct
import sys


def read_block(data, at):
    """One block: (key, value bytes, value is text, children, end offset)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    size = value_length * 2 if kind == 1 else value_length
    value = data[value_at:value_at + size]
    children = []
    child = (value_at + size + 3) & ~3
    while child < end:
        block = read_block(data, child)
        if block[4] <= child:
            break
        children.append(block)
        child = (block[4] + 3) & ~3
    return key, value, kind == 1, children, end


def main():
    data = sys.stdin.buffer.read()
    key, value, _, children, _ = read_block(data, 0)
    if key != "VS_VERSION_INFO" or len(value) < 52:
        print("not a version resource", file=sys.stderr)
        return 1
    fields = struct.unpack_from("<13I", value)
    if fields[0] != 0xFEEF04BD:
        print("no VS_FIXEDFILEINFO signature", file=sys.stderr)
        return 1
    for name, high, low in (("FILEVERSION", fields[2], fields[3]), ("PRODUCTVERSION", fields[4], fields[5])):
        print(f"{name} {high >> 16}.{high & 0xFFFF}.{low >> 16}.{low & 0xFFFF}")
    for block in children:
        if block[0] != "StringFileInfo":
            continue
        for table in block[3]:
            for string in table[3]:
                print(f"{string[0]}={string[1].decode('utf-16-le').rstrip(chr(0))}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
