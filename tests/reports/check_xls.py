#!/usr/bin/env python3
"""Reads the workbooks of the fixture generator with outside tools: olefile for the compound
file, xlrd (formatting_info=True) for the BIFF8 records, and LibreOffice for a conversion to
CSV. Usage: check_xls.py <xls_fixture program> <work folder>"""

import csv
import os
import shutil
import subprocess
import sys

import olefile
import xlrd

EXCEL_CLSID = "00020820-0000-0000-C000-000000000046"
CSV_FILTER = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def long_text():
    return "".join(chr(ord("A") + i % 26) for i in range(10000))


def colour_request(i):
    return (i * 4, 255 - i * 4, 128)


def check_ole(path, small):
    check(olefile.isOleFile(path), f"{path}: not a compound file")
    ole = olefile.OleFileIO(path)
    check(ole.listdir() == [["Workbook"]], f"{path}: streams {ole.listdir()}")
    check(ole.root.clsid == EXCEL_CLSID, f"{path}: root class id {ole.root.clsid}")
    size = ole.get_size("Workbook")
    check((size < 4096) == small, f"{path}: Workbook stream of {size} bytes")
    ole.close()


def font_of(book, sheet, row, column):
    xf = book.xf_list[sheet.cell_xf_index(row, column)]
    return book.font_list[xf.font_index], xf


def format_of(book, sheet, row, column):
    xf = book.xf_list[sheet.cell_xf_index(row, column)]
    return book.format_map[xf.format_key].format_str


def check_small(path):
    book = xlrd.open_workbook(path, formatting_info=True)
    check(book.sheet_names() == ["Report"], f"small: sheets {book.sheet_names()}")
    sheet = book.sheet_by_index(0)
    expected = {(0, 0): "Tasks", (1, 0): "Task", (1, 1): "Cost", (2, 0): "Design",
                (2, 1): 12.5, (3, 1): 7.0, (0, 2): "Teal"}
    for (row, column), value in expected.items():
        check(sheet.cell_value(row, column) == value,
              f"small: ({row},{column}) is {sheet.cell_value(row, column)!r}")
    check(sheet.merged_cells == [(2, 4, 0, 1)], f"small: merged {sheet.merged_cells}")
    for column in (0, 1):
        font, _ = font_of(book, sheet, 1, column)
        check(font.weight == 700, f"small: heading {column} weight {font.weight}")
    title, _ = font_of(book, sheet, 0, 0)
    check(title.height == 400 and title.weight == 400, f"small: title font {title.height}")
    for row in (2, 3):
        check(format_of(book, sheet, row, 1) == "0.00",
              f"small: format {format_of(book, sheet, row, 1)!r}")
    teal, _ = font_of(book, sheet, 0, 2)
    check(teal.colour_index == 8, f"small: colour index {teal.colour_index}")
    check(book.colour_map.get(8) == (0, 128, 128), f"small: palette 8 {book.colour_map.get(8)}")
    for column in (0, 1):
        width = sheet.colinfo_map[column].width if column in sheet.colinfo_map else None
        check(width == 2923, f"small: column {column} width {width}")


def check_large(path):
    book = xlrd.open_workbook(path, formatting_info=True)
    check(book.sheet_names() == ["Data", "Second"], f"large: sheets {book.sheet_names()}")
    sheet = book.sheet_by_index(0)
    check(sheet.nrows == 100, f"large: {sheet.nrows} rows")
    for row in range(1, min(sheet.nrows, 100)):
        values = [sheet.cell_value(row, c) for c in range(3)]
        check(values == [f"Row {row}", row * 0.5, row * 3.0], f"large: row {row} {values}")
        check(format_of(book, sheet, row, 2) == "0.00", f"large: row {row} format")
    for column in range(3):
        font, _ = font_of(book, sheet, 0, column)
        check(font.weight == 700, f"large: heading {column} weight {font.weight}")
    check(sheet.cell_value(30, 3) == "Merged", "large: merged text")
    check(sorted(sheet.merged_cells) == [(30, 36, 3, 5), (50, 52, 0, 2)],
          f"large: merged {sheet.merged_cells}")
    check(sheet.colinfo_map[0].width == 30 * 536 // 11, "large: column width")
    second = book.sheet_by_index(1)
    check(second.cell_value(1, 1) == "second sheet", "large: second sheet")


def check_long_text(path):
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_index(0)
    check(book.sheet_names() == ["Sheet 1"], f"longtext: sheets {book.sheet_names()}")
    # xlrd does not join the CONTINUE records of a LABEL: it sees the first part only.
    first = sheet.cell_value(0, 0)
    check(len(first) > 4000 and long_text().startswith(first), "longtext: first part")
    check(sheet.cell_value(0, 1) == "after", "longtext: cell after the long text")
    check(sheet.cell_value(1, 1) == 42.0, "longtext: number after the clamped text")


def check_colours(path):
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_index(0)
    palette = [book.colour_map[i] for i in range(64)]
    for i in range(60):
        font, _ = font_of(book, sheet, i, 0)
        index = font.colour_index
        wanted = colour_request(i)
        check(0 <= index < 64, f"colours: {i} uses index {index}")
        if i < 56:
            check(index == 8 + i and palette[index] == wanted, f"colours: {i} index {index}")
        else:
            nearest = min(range(64), key=lambda k: (sum((palette[k][c] - wanted[c]) ** 2
                                                        for c in range(3)), k))
            check(index == nearest, f"colours: {i} index {index}, nearest {nearest}")


def check_huge(path):
    ole = olefile.OleFileIO(path)
    check(ole.num_difat_sectors > 0, "huge: no DIFAT sectors")
    ole.close()
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_index(0)
    check((sheet.nrows, sheet.ncols) == (65536, 7), f"huge: {sheet.nrows} x {sheet.ncols}")
    for row in (0, 31, 32, 40000, 65535):
        values = [sheet.cell_value(row, c) for c in range(7)]
        check(values == [row * 10.0 + c for c in range(7)], f"huge: row {row} {values}")


def convert_all(folder, names):
    office = shutil.which("soffice") or shutil.which("libreoffice")
    if office is None:
        check(False, "LibreOffice (soffice) is not installed")
        return False
    profile = os.path.join(folder, "lo-profile")
    env = dict(os.environ, HOME=folder)
    command = [office, f"-env:UserInstallation=file://{profile}", "--headless", "--norestore",
               "--nolockcheck", "--convert-to", CSV_FILTER, "--outdir",
               os.path.join(folder, "csv")] + [os.path.join(folder, n + ".xls") for n in names]
    try:
        subprocess.run(command, env=env, timeout=240, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    except (subprocess.SubprocessError, OSError) as error:
        check(False, f"LibreOffice conversion failed: {error}")
        return False
    return True


def read_csv(folder, name):
    path = os.path.join(folder, "csv", name + ".csv")
    if not os.path.exists(path):
        check(False, f"{name}.csv was not written")
        return []
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.reader(f))


def cell(rows, row, column):
    return rows[row][column] if row < len(rows) and column < len(rows[row]) else None


def check_csv(folder):
    small = read_csv(folder, "small")
    expected = [["Tasks", "", "Teal"], ["Task", "Cost", ""], ["Design", "12.50", ""],
                ["", "7.00", ""]]
    check(small[:4] == expected, f"csv small: {small}")
    large = read_csv(folder, "large")
    for row in range(1, 100):
        got = [cell(large, row, c) for c in range(3)]
        check(got == [f"Row {row}", f"{row * 0.5:g}", f"{row * 3}.00"], f"csv large {row}: {got}")
    check(cell(large, 30, 3) == "Merged", "csv large: merged text")
    text = read_csv(folder, "longtext")
    check(cell(text, 0, 0) == long_text(), "csv longtext: 10,000 characters")
    check(cell(text, 0, 1) == "after", "csv longtext: cell after")
    check(cell(text, 1, 0) == "x" * 32767, "csv longtext: clamped text")
    check(cell(text, 1, 1) == "42", "csv longtext: number")
    colours = read_csv(folder, "colours")
    check([cell(colours, i, 0) for i in range(60)] == [f"Colour {i}" for i in range(60)],
          "csv colours")


def main():
    generator, folder = sys.argv[1], os.path.abspath(sys.argv[2])
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    subprocess.run([generator, folder], check=True, timeout=120)
    names = ["small", "large", "longtext", "colours"]
    for name in names + ["huge"]:
        check_ole(os.path.join(folder, name + ".xls"), small=(name == "small"))
    check_small(os.path.join(folder, "small.xls"))
    check_large(os.path.join(folder, "large.xls"))
    check_long_text(os.path.join(folder, "longtext.xls"))
    check_colours(os.path.join(folder, "colours.xls"))
    check_huge(os.path.join(folder, "huge.xls"))
    if convert_all(folder, names):
        check_csv(folder)
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
