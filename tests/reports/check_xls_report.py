#!/usr/bin/env python3
"""Reads the workbooks of the Excel report writer with outside tools: xlrd (formatting_info=True)
for cells, fonts, borders, alignments, number formats, merged ranges and column widths, and
LibreOffice for a conversion to CSV of the cells as shown.
Usage: check_xls_report.py <xls_report_fixture program> <work folder>"""

import os
import shutil
import subprocess
import sys

import xlrd

import check_xls as base

check = base.check

THIN = 1
LEFT, CENTRE, RIGHT = 1, 2, 3


def style(book, sheet, row, column):
    xf = book.xf_list[sheet.cell_xf_index(row, column)]
    font = book.font_list[xf.font_index]
    fmt = book.format_map[xf.format_key].format_str
    border = xf.border
    lines = (border.left_line_style, border.right_line_style, border.top_line_style,
             border.bottom_line_style)
    return font, fmt, lines, xf.alignment.hor_align


def values(sheet):
    return {(r, c): sheet.cell_value(r, c) for r in range(sheet.nrows) for c in range(sheet.ncols)
            if sheet.cell_type(r, c) != xlrd.XL_CELL_EMPTY and
            sheet.cell_type(r, c) != xlrd.XL_CELL_BLANK}


def check_tasks(path):
    book = xlrd.open_workbook(path, formatting_info=True)
    check(book.sheet_names() == ["Sheet 1"], f"tasks: sheets {book.sheet_names()}")
    sheet = book.sheet_by_index(0)
    check((sheet.nrows, sheet.ncols) == (4, 2), f"tasks: size {sheet.nrows} x {sheet.ncols}")
    expected = {(0, 0): "Tasks", (1, 0): "Task", (1, 1): "Cost", (2, 0): "Design",
                (2, 1): 12.5, (3, 1): 7.0}
    check(values(sheet) == expected, f"tasks: cells {values(sheet)}")
    for row in (2, 3):
        check(sheet.cell_type(row, 1) == xlrd.XL_CELL_NUMBER, f"tasks: ({row},1) is no number")

    font, fmt, lines, align = style(book, sheet, 0, 0)
    check(font.height == 400 and font.weight == 400 and font.colour_index == 0,
          f"tasks: title font {font.height} {font.weight} {font.colour_index}")
    check(lines == (0, 0, 0, 0), f"tasks: title lines {lines}")
    check(fmt == "General", f"tasks: title format {fmt!r}")

    cells = {(1, 0): (700, LEFT, "General"), (1, 1): (700, CENTRE, "General"),
             (2, 0): (400, LEFT, "General"), (2, 1): (400, RIGHT, '"$"0.00'),
             (3, 1): (400, RIGHT, '"$"0.00')}
    for (row, column), (weight, wanted_align, wanted_format) in cells.items():
        font, fmt, lines, align = style(book, sheet, row, column)
        where = f"tasks: ({row},{column})"
        check(font.weight == weight and font.height == 200, f"{where} font {font.weight}")
        check(lines == (THIN,) * 4, f"{where} lines {lines}")
        check(align == wanted_align, f"{where} alignment {align}")
        check(fmt == wanted_format, f"{where} format {fmt!r}")
    check(sheet.merged_cells == [(2, 4, 0, 1)], f"tasks: merged {sheet.merged_cells}")
    for column in (0, 1):
        info = sheet.colinfo_map.get(column)
        check(info is not None and info.width == 2923, f"tasks: column {column} width")


def check_layout(path):
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_index(0)
    check((sheet.nrows, sheet.ncols) == (7, 3), f"layout: size {sheet.nrows} x {sheet.ncols}")
    expected = {(0, 0): "  Name", (1, 0): "a", (1, 1): "b", (1, 2): "c", (2, 0): "d",
                (2, 2): "e", (4, 0): "after", (5, 0): "wide", (5, 2): "z", (6, 0): 3.5}
    check(values(sheet) == expected, f"layout: cells {values(sheet)}")
    check(sorted(sheet.merged_cells) == [(1, 3, 1, 2), (5, 6, 0, 2)],
          f"layout: merged {sheet.merged_cells}")
    _, fmt, _, _ = style(book, sheet, 6, 0)
    check(fmt == '0.00" EUR"', f"layout: number format {fmt!r}")
    widths = {c: info.width for c, info in sheet.colinfo_map.items()}
    check(widths == {0: 2923, 1: 2923, 2: 2923}, f"layout: column widths {widths}")


def check_csv(folder):
    tasks = base.read_csv(folder, "tasks")
    check(tasks == [["Tasks", ""], ["Task", "Cost"], ["Design", "$12.50"], ["", "$7.00"]],
          f"csv tasks: {tasks}")
    layout = base.read_csv(folder, "layout")
    expected = [["  Name", "", ""], ["a", "b", "c"], ["d", "", "e"], ["", "", ""],
                ["after", "", ""], ["wide", "", "z"], ["3.50 EUR", "", ""]]
    check(layout == expected, f"csv layout: {layout}")


def main():
    generator, folder = sys.argv[1], os.path.abspath(sys.argv[2])
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    subprocess.run([generator, folder], check=True, timeout=120)
    names = ["tasks", "layout"]
    check_tasks(os.path.join(folder, "tasks.xls"))
    check_layout(os.path.join(folder, "layout.xls"))
    if base.convert_all(folder, names):
        check_csv(folder)
    for failure in base.failures:
        print("FAIL:", failure)
    print(f"{len(base.failures)} failure(s)")
    return 1 if base.failures else 0


if __name__ == "__main__":
    sys.exit(main())
