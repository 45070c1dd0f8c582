#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Reads an .xlsx workbook with openpyxl, a reader independent of the writer under test, and
# prints what the tests compare as JSON: per sheet in workbook order its name, the cells that
# hold a value (type, value, number format) and the custom column widths; plus the number
# cells whose stored text has a decimal comma (a locale leak in the writer), and whether the
# package has a shared string table (a writer streaming its rows writes its texts inline).
# With a path argument it reads that workbook; without, it reads one path per line of its
# input and answers each with one line of JSON, so that a test pays for starting Python once.
import json
import re
import sys
import zipfile

import openpyxl


def cell_value(cell):
    value = cell.value
    if hasattr(value, "isoformat"):
        return value.isoformat()
    return value


def describe(path):
    book = openpyxl.load_workbook(path)
    cached = None
    sheets = []
    for ws in book.worksheets:
        cells = {}
        for row in ws.iter_rows():
            for cell in row:
                if cell.value is None:
                    continue
                cells[cell.coordinate] = {
                    "t": cell.data_type,
                    "v": cell_value(cell),
                    "f": cell.number_format,
                }
                if cell.data_type == "f":
                    if cached is None:
                        cached = openpyxl.load_workbook(path, data_only=True)
                    cells[cell.coordinate]["c"] = cell_value(cached[ws.title][cell.coordinate])
                if cell.font is not None and cell.font.b:
                    cells[cell.coordinate]["b"] = True
        widths = {
            letter: dim.width
            for letter, dim in ws.column_dimensions.items()
            if dim.customWidth
        }
        levels = {
            str(number): dim.outline_level
            for number, dim in ws.row_dimensions.items()
            if dim.outline_level
        }
        sheets.append({
            "name": ws.title,
            "cells": cells,
            "widths": widths,
            "levels": levels,
            "freeze": ws.freeze_panes or "",
            "autofilter": ws.auto_filter.ref or "",
        })

    comma_numbers = 0
    with zipfile.ZipFile(path) as package:
        shared_strings = "xl/sharedStrings.xml" in package.namelist()
        for name in package.namelist():
            if name.startswith("xl/worksheets/") and name.endswith(".xml"):
                xml = package.read(name).decode("utf-8")
                comma_numbers += len(re.findall(r"<v>[^<]*,[^<]*</v>", xml))

    return {"sheets": sheets, "commaNumbers": comma_numbers, "sharedStrings": shared_strings}


def main():
    if len(sys.argv) > 1:
        json.dump(describe(sys.argv[1]), sys.stdout, ensure_ascii=False)
        return
    for line in sys.stdin:
        path = line.rstrip("\n")
        try:
            answer = describe(path)
        except Exception as error:  # reported to the test, which goes on with the next case
            answer = {"error": "%s: %s" % (type(error).__name__, error)}
        sys.stdout.write(json.dumps(answer, ensure_ascii=True) + "\n")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
