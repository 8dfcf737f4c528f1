"""Prints each cell of a workbook as openpyxl reads it: sheet!cell, a type letter (n number,
s text, d date, b boolean) and the value, tab separated, one cell a line."""
import datetime
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
for sheet in book.worksheets:
    for row in sheet.iter_rows():
        for cell in row:
            v = cell.value
            if v is None:
                continue
            if isinstance(v, bool):
                kind, text = "b", str(v)
            elif isinstance(v, (int, float)):
                kind, text = "n", repr(v)
            elif isinstance(v, (datetime.datetime, datetime.date)):
                kind, text = "d", v.isoformat()
            else:
                kind, text = "s", str(v).replace("\n", " ")
            print(f"{sheet.title}!{cell.coordinate}\t{kind}\t{text}")
