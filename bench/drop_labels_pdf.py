#!/usr/bin/env python3
"""Writes a PDF of N label pages, 58 x 40 mm, each with a frame, a bar code
like pattern of bars, a line of text and a small picture of its own (a 33 x 33
dot code, as a label carries a QR code): the input of the drop benchmarks.
--no-image leaves the picture out, as the pages were before it.
--object-streams packs the dictionaries into compressed object streams with
a cross-reference stream, as many PDF producers write them.

usage: drop_labels_pdf.py [--no-image] [--object-streams] PAGES OUT.pdf
"""
import struct
import sys
import zlib

MM = 72 / 25.4
CODE = 33  # dots a side


def code_image(n):
    """A one-bit picture that differs from page to page, hex-coded rows."""
    rows = []
    for y in range(CODE):
        bits = 0
        for x in range(CODE):
            on = ((x * 31 + y * 17 + n * 7) ^ (x * y + n)) % 3 == 0
            bits = (bits << 1) | on
        bits <<= (8 - CODE % 8) % 8  # each row fills whole bytes
        rows.append("%0*x" % ((CODE + 7) // 8 * 2, bits))
    return "".join(rows) + ">"


def page_content(n, image):
    ops = ["0 g", "2 w 8 8 %.2f %.2f re S" % (58 * MM - 16, 40 * MM - 16)]
    if image:
        ops.append("q 14 0 0 14 138 96 cm /Im1 Do Q")  # about dot for dot at 203 dpi
    x = 16.0
    for i in range(40):
        width = 1.0 + ((n * 7 + i * 13) % 4)
        ops.append("%.2f 20 %.2f 40 re f" % (x, width))
        x += width + 1.5
    ops.append("BT /F1 14 Tf 16 80 Td (Label %d of the batch) Tj ET" % (n + 1))
    return "\n".join(ops)


def label_objects(pages, image):
    """The bodies of objects 1, 2, ...: catalogue, page tree, font, then each page's."""
    objects = ["<< /Type /Catalog /Pages 2 0 R >>", None,
               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    kids = []
    for n in range(pages):
        content = page_content(n, image)
        objects.append("<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content))
        contents = len(objects)
        resources = "/Font << /F1 3 0 R >>"
        if image:
            data = code_image(n)
            objects.append("<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray "
                           "/BitsPerComponent 1 /Filter /ASCIIHexDecode /Length %d >>\nstream\n%s\nendstream"
                           % (CODE, CODE, len(data), data))
            resources += " /XObject << /Im1 %d 0 R >>" % len(objects)
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %.2f %.2f] "
                       "/Resources << %s >> /Contents %d 0 R >>"
                       % (58 * MM, 40 * MM, resources, contents))
        kids.append("%d 0 R" % len(objects))
    objects[1] = "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join(kids), pages)
    return objects


def write_pdf(pages, path, image=True):
    objects = label_objects(pages, image)
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, body in enumerate(objects):
        offsets.append(len(out))
        out += ("%d 0 obj\n%s\nendobj\n" % (i + 1, body)).encode()
    xref = len(out)
    out += ("xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)).encode()
    for at in offsets:
        out += ("%010d 00000 n \n" % at).encode()
    out += ("trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)).encode()
    with open(path, "wb") as f:
        f.write(out)


def write_packed_pdf(pages, path, image=True, per_stream=100):
    """The same objects, the streams as they are and the rest in object streams."""
    objects = label_objects(pages, image)
    out = bytearray(b"%PDF-1.5\n")
    rows = {}  # number -> (type, field 2, field 3) of the cross-reference stream
    packed = []
    for num, body in enumerate(objects, 1):
        if "stream\n" in body:
            rows[num] = (1, len(out), 0)
            out += ("%d 0 obj\n%s\nendobj\n" % (num, body)).encode()
        else:
            packed.append(num)
    next_num = len(objects) + 1
    for at in range(0, len(packed), per_stream):
        group = packed[at:at + per_stream]
        head, body = [], bytearray()
        for index, num in enumerate(group):
            head.append("%d %d" % (num, len(body)))
            body += (objects[num - 1] + "\n").encode()
            rows[num] = (2, next_num, index)
        first = (" ".join(head) + "\n").encode()
        data = zlib.compress(first + bytes(body))
        rows[next_num] = (1, len(out), 0)
        out += ("%d 0 obj\n<< /Type /ObjStm /N %d /First %d /Filter /FlateDecode /Length %d >>\nstream\n"
                % (next_num, len(group), len(first), len(data))).encode() + data + b"\nendstream\nendobj\n"
        next_num += 1
    rows[next_num] = (1, len(out), 0)
    table = b"".join(struct.pack(">BIH", *rows.get(num, (0, 0, 0))) for num in range(next_num + 1))
    data = zlib.compress(table)
    xref = len(out)
    out += ("%d 0 obj\n<< /Type /XRef /Size %d /W [1 4 2] /Root 1 0 R /Filter /FlateDecode /Length %d >>\n"
            "stream\n" % (next_num, next_num + 1, len(data))).encode() + data + b"\nendstream\nendobj\n"
    out += ("startxref\n%d\n%%%%EOF\n" % xref).encode()
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    args = sys.argv[1:]
    image = "--no-image" not in args
    write = write_packed_pdf if "--object-streams" in args else write_pdf
    args = [a for a in args if a not in ("--no-image", "--object-streams")]
    write(int(args[0]), args[1], image)
