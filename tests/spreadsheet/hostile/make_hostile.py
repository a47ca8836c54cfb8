#!/usr/bin/python3
"""Makes the hostile workbooks of the workbook limits tests: small files that would make a naive
reader hang, crash or exhaust memory. Standard library only; run it in this folder:
    python3 make_hostile.py
    python3 make_hostile.py many-sheets-within.xlsx   (only the files named)
The files are committed; the script is how they are made (never edit them by hand). Each one is a
well-formed package except for the single trait its name gives. Those named "...-within" stay
inside the limits the workbook component sets, and must be read and exported quickly."""

import sys

import io
import os
import struct
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ONLY = set(sys.argv[1:])
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'

CONTENT_TYPES = (
    DECL + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/xl/workbook.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
    '<Override PartName="/xl/worksheets/sheet1.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
    '</Types>'
)
PACKAGE_RELS = (
    DECL + f'<Relationships xmlns="{PKG}">'
    f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/>'
    '</Relationships>'
)
SHEET = DECL + f'<worksheet xmlns="{MAIN}"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>a</t></is></c></row></sheetData></worksheet>'
STYLES = (
    DECL + f'<styleSheet xmlns="{MAIN}"><fonts count="1"><font/></fonts><fills count="1"><fill/></fills>'
    '<borders count="1"><border/></borders><cellXfs count="1"><xf numFmtId="0"/></cellXfs></styleSheet>'
)


def workbook(sheets=1):
    entries = "".join(f'<sheet name="S{i}" sheetId="{i}" r:id="rId{i}"/>' for i in range(1, sheets + 1))
    return DECL + f'<workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets>{entries}</sheets></workbook>'


def workbook_rels(sheets=1, shared_strings=False):
    rels = "".join(
        f'<Relationship Id="rId{i}" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/>'
        for i in range(1, sheets + 1)
    )
    rels += f'<Relationship Id="rIdStyles" Type="{REL}/styles" Target="styles.xml"/>'
    if shared_strings:
        rels += f'<Relationship Id="rIdStrings" Type="{REL}/sharedStrings" Target="sharedStrings.xml"/>'
    return DECL + f'<Relationships xmlns="{PKG}">{rels}</Relationships>'


def write(name, parts):
    """parts: (part name, str | bytes | generator of bytes chunks). Deflated at the highest level."""
    path = os.path.join(HERE, name)
    if ONLY and name not in ONLY:
        return path
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for part, content in parts:
            info = zipfile.ZipInfo(part, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            if isinstance(content, (str, bytes)):
                data = content.encode() if isinstance(content, str) else content
                z.writestr(info, data, compress_type=zipfile.ZIP_DEFLATED, compresslevel=9)
            else:
                with z.open(info, "w", force_zip64=True) as f:
                    for chunk in content:
                        f.write(chunk)
    print(f"{name}: {os.path.getsize(path)} bytes")
    return path


def standard_parts(sheet=SHEET, styles=STYLES, sheets=1, shared_strings=None):
    parts = [
        ("[Content_Types].xml", CONTENT_TYPES),
        ("_rels/.rels", PACKAGE_RELS),
        ("xl/workbook.xml", workbook(sheets)),
        ("xl/_rels/workbook.xml.rels", workbook_rels(sheets, shared_strings is not None)),
        ("xl/styles.xml", styles),
        ("xl/worksheets/sheet1.xml", sheet),
    ]
    if shared_strings is not None:
        parts.append(("xl/sharedStrings.xml", shared_strings))
    return parts


def repeated(head, unit, count, tail, chunk_units=1 << 16):
    """A part of head, count times unit, tail, produced in chunks."""
    yield head.encode()
    block = unit.encode() * chunk_units
    whole, rest = divmod(count, chunk_units)
    for _ in range(whole):
        yield block
    yield unit.encode() * rest
    yield tail.encode()


def styles_with(cell_xfs, num_fmts=""):
    return (
        DECL + f'<styleSheet xmlns="{MAIN}">{num_fmts}<fonts count="1"><font/></fonts>'
        '<fills count="1"><fill/></fills><borders count="1"><border/></borders>'
        f'<cellXfs>{cell_xfs}</cellXfs></styleSheet>'
    )


def sheet_with_cols(count):
    cols = '<col min="1" max="16384" width="9" style="0"/>' * count
    return DECL + f'<worksheet xmlns="{MAIN}"><cols>{cols}</cols><sheetData/></worksheet>'


def declared_size(path, part, size):
    """Rewrites the uncompressed size a zip entry declares (local header and central directory)."""
    with open(path, "rb") as f:
        data = bytearray(f.read())
    name = part.encode()
    patched = 0
    # Local file header: signature, ..., uncompressed size at 22, name length at 26, name at 30.
    pos = 0
    while True:
        pos = data.find(b"PK\x03\x04", pos)
        if pos < 0:
            break
        n = struct.unpack_from("<H", data, pos + 26)[0]
        if data[pos + 30 : pos + 30 + n] == name:
            struct.pack_into("<I", data, pos + 22, size)
            patched += 1
        pos += 4
    # Central directory header: uncompressed size at 24, name length at 28, name at 46.
    pos = 0
    while True:
        pos = data.find(b"PK\x01\x02", pos)
        if pos < 0:
            break
        n = struct.unpack_from("<H", data, pos + 28)[0]
        if data[pos + 46 : pos + 46 + n] == name:
            struct.pack_into("<I", data, pos + 24, size)
            patched += 1
        pos += 4
    assert patched == 2, part
    with open(path, "wb") as f:
        f.write(data)


def main():
    sheet_head = DECL + f'<worksheet xmlns="{MAIN}"><sheetData>'
    sheet_tail = "</sheetData></worksheet>"

    # 50,000 tabs, each with its relationship: a lookup per tab must not scan them all.
    write("many-sheets.xlsx", standard_parts(sheets=50000))

    write("many-sheets-within.xlsx", standard_parts(sheets=4000))

    # One cell format nested 100,000 elements deep: no recursion may follow the file's depth.
    deep = "<a>" * 100000 + "</a>" * 100000
    write("deep-style.xlsx", standard_parts(styles=styles_with(f'<xf numFmtId="0">{deep}</xf>')))

    # Column ranges that each cover the whole sheet width.
    write("many-cols-10000.xlsx", standard_parts(sheet=sheet_with_cols(10000)))
    write("many-cols-100000.xlsx", standard_parts(sheet=sheet_with_cols(100000)))

    # Styled column ranges that start beyond the last column of a sheet (16,384).
    cols = '<col min="20000" max="20000" style="0"/><col min="16385" max="99999" style="0"/>'
    past = DECL + f'<worksheet xmlns="{MAIN}"><cols>{cols}</cols><sheetData/></worksheet>'
    write("cols-past-the-edge.xlsx", standard_parts(sheet=past))

    # 40,000 number formats and 40,000 cell formats using them.
    fmts = "".join(f'<numFmt numFmtId="{164 + i}" formatCode="0.{"0" * (i % 9)}_{i}"/>' for i in range(40000))
    xfs = "".join(f'<xf numFmtId="{164 + i}"/>' for i in range(40000))
    write("many-formats.xlsx", standard_parts(styles=styles_with(xfs, f"<numFmts>{fmts}</numFmts>")))

    fmts = "".join(f'<numFmt numFmtId="{164 + i}" formatCode="0.{"0" * (i % 9)}_{i}"/>' for i in range(8000))
    xfs = "".join(f'<xf numFmtId="{164 + i % 8000}" fontId="{i // 8000}"/>' for i in range(60000))
    write("many-formats-within.xlsx", standard_parts(styles=styles_with(xfs, f"<numFmts>{fmts}</numFmts>")))

    # Two entries of one part name: a reader and the export could take different ones.
    other = SHEET.replace("<t>a</t>", "<t>b</t>")
    write("duplicate-names.xlsx", standard_parts() + [("XL/worksheets/Sheet1.xml", other)])

    # A sheet part that declares 1 GiB uncompressed but holds a few bytes.
    path = write("declared-1gib.xlsx", standard_parts())
    if not ONLY or "declared-1gib.xlsx" in ONLY:
        declared_size(path, "xl/worksheets/sheet1.xml", 1 << 30)

    # A sheet part that declares 4 KiB but inflates to 240 MB.
    path = write("understated-size.xlsx", standard_parts(sheet=repeated(sheet_head, "<row/>", 40_000_000, sheet_tail)))
    if not ONLY or "understated-size.xlsx" in ONLY:
        declared_size(path, "xl/worksheets/sheet1.xml", 4096)

    # A billion blanks inside <sheetData> (about 1 GB inflated).
    write("billion-blanks.xlsx", standard_parts(sheet=repeated(sheet_head, " ", 10**9, sheet_tail)))

    # 20 million empty rows: within the size of a part (120 MB), beyond the memory for parsing it.
    write("parse-budget.xlsx", standard_parts(sheet=repeated(sheet_head, "<row/>", 20_000_000, sheet_tail)))

    # 170 million empty rows, and 170 million empty shared strings.
    write("many-rows.xlsx", standard_parts(sheet=repeated(sheet_head, "<row/>", 170_000_000, sheet_tail)))
    strings_head = DECL + f'<sst xmlns="{MAIN}">'
    write(
        "many-strings.xlsx",
        standard_parts(shared_strings=repeated(strings_head, "<si/>", 170_000_000, "</sst>")),
    )


if __name__ == "__main__":
    main()
