#!/usr/bin/env python3
# Writes the binary seed inputs of fuzz_exports and fuzz_scan into fuzz/corpus/; the text
# seeds of the other targets are kept as they are. Run from the repository root.
import os
import struct
import subprocess
import tempfile


def put(buf, at, fmt, *values):
    struct.pack_into("<" + fmt, buf, at, *values)


def pe_headers(buf, size_of_image, directories):
    """MZ and PE32+ headers at 0x80 with 16 data directories; returns the section table's offset."""
    buf[0:2] = b"MZ"
    put(buf, 0x3C, "I", 0x80)
    buf[0x80:0x84] = b"PE\0\0"
    put(buf, 0x84, "H", 0x8664)
    put(buf, 0x80 + 20, "H", 240)  # size of the optional header
    opt = 0x80 + 24
    put(buf, opt, "H", 0x20B)
    put(buf, opt + 56, "I", size_of_image)
    put(buf, opt + 108, "I", 16)
    for index, (address, size) in directories.items():
        put(buf, opt + 112 + 8 * index, "II", address, size)
    return opt + 240


def section(buf, at, name, address, size, characteristics):
    buf[at : at + 8] = name.ljust(8, b"\0")
    put(buf, at + 8, "IIII", size, address, size, 0)
    put(buf, at + 36, "I", characteristics)


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(bytes(data))


# fuzz_scan: a two-page image with one handler of the game's shape and a plain function.
def scan_image(size_of_image=0x3000, text_size=0x1000, first_start=0x1000):
    buf = bytearray(0x3000)
    sections = pe_headers(buf, size_of_image, {3: (0x2000, 24)})
    put(buf, 0x80 + 6, "H", 2)
    section(buf, sections, b".text", 0x1000, text_size, 0x60000020)
    section(buf, sections + 40, b".mirelc", 0x2800, 0x100, 0x60000020)
    handler = 0x1000
    # cmp dword [rcx+0x10], 0; js +0x20; ret ... block: mov rax, imm64
    buf[handler : handler + 6] = bytes([0x83, 0x79, 0x10, 0x00, 0x78, 0x20])
    block = handler + 6 + 0x20
    buf[block : block + 2] = bytes([0x48, 0xB8])
    put(buf, block + 2, "Q", 0x26A8372BB81C7A4F)
    buf[0x1100] = 0xC3
    put(buf, 0x2000, "III", first_start, first_start + 0x40, 0)
    put(buf, 0x200C, "III", 0x1100, 0x1101, 0)
    return buf


write("fuzz/corpus/scan", "one_handler", scan_image())
# No image size, code claimed up to 4 GiB and an entry far past the image: read by these
# headers the scan had no bound at all.
write("fuzz/corpus/scan", "no_image_size", scan_image(0, 0xFFFFF000, 0xF0000000))
write("fuzz/corpus/scan", "code_past_image", scan_image(0x3000, 0xFFFFF000, 0xF0000000))


# fuzz_exports: the first byte is the wanted name's length, the name, then the image.
def exports_image(names):
    buf = bytearray(0x2000)
    directory, functions = 0x1000, 0x1028
    n = len(names)
    pe_headers(buf, 0x2000, {0: (directory, 0x1000)})
    names_at, ordinals = functions + 4 * n, functions + 8 * n
    put(buf, directory + 0x14, "IIIII", n, n, functions, names_at, ordinals)
    text = ordinals + 2 * n
    for i, (name, forwarder) in enumerate(names):
        put(buf, names_at + 4 * i, "I", text)
        buf[text : text + len(name)] = name
        text += len(name) + 1
        put(buf, ordinals + 2 * i, "H", i)
        if forwarder:
            put(buf, functions + 4 * i, "I", text)
            buf[text : text + len(forwarder)] = forwarder
            text += len(forwarder) + 1
        else:
            put(buf, functions + 4 * i, "I", 0x200 + 16 * i)
    return buf


def exports_input(wanted, image):
    return bytes([len(wanted)]) + wanted + bytes(image)


image = exports_image(
    [
        (b"GetProcAddress", None),
        (b"a", b"fuzz.GetProcAddress"),
        (b"loop", b"KERNEL32.loop"),
        (b"far", b"elsewhere.dll.x"),
    ]
)
write("fuzz/corpus/exports", "function", exports_input(b"GetProcAddress", image))
write("fuzz/corpus/exports", "forwarder", exports_input(b"a", image))
write("fuzz/corpus/exports", "forwarder_loop", exports_input(b"loop", image))
write("fuzz/corpus/exports", "unknown_module", exports_input(b"far", image))


# fuzz_unpack: the packed English file, and German packed against it, as the build packs them.
def packed(source, dictionary=None):
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "packed")
        extra = ["--dictionary", dictionary] if dictionary else []
        subprocess.run(["node", "tools/pack/pack.mjs", source, out] + extra, check=True)
        with open(out, "rb") as f:
            return f.read()


def unpack_input(source, dictionary=None):
    text = open(source, "rb").read()
    head = open(dictionary, "rb").read()[-255:] if dictionary else b""
    stream = packed(source, dictionary)
    return struct.pack("<HB", len(text), len(head)) + head + stream


english = "mirel/resources/i18n/en.txt"
write("fuzz/corpus/unpack", "english", unpack_input(english))
# Only the dictionary's last 255 bytes fit the input; copies from further back are refused.
write("fuzz/corpus/unpack", "german", unpack_input("mirel/resources/i18n/de.txt", english))
write("fuzz/corpus/unpack", "run", struct.pack("<HB", 914, 0) + b"\x00a" + b"\xff\x00" * 7 + b"\x80\x00")
