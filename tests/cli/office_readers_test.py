"""Readers not written here (python3-docx, python3-openpyxl from Debian) open the DOCX and XLSX
files `vellumark-cli export` makes from an archiver-made report.

Usage: office_readers_test.py VELLUMARK_CLI
"""

import os
import subprocess
import sys
import tempfile
import unittest

try:
    import docx
    import openpyxl
except ImportError as missing:
    print(f"{missing.name} is not installed (scripts/install-deps); skipped")
    sys.exit(77)

CLI = sys.argv[1]

# Windows-1252 bytes on the page (kept by a report without blank compression): the readers
# must see "AÇÃO" and "Nº", not mojibake.
SPOOL = (
    "1EXTRATO AÇÃO       PAGINA 1\n0CONTA 00123   1.234,56-\n"
    "1EXTRATO AÇÃO       PAGINA 2\n CONTA 00456      10,00\n"
    "1EXTRATO AÇÃO       PAGINA 3\n CONTA 00789       0,50  Nº\n"
).encode("cp1252")

# CONTA as text (columns 8-12), VALOR as a number with a decimal comma (columns 15-24),
# both from line 2 on: 15 lines a field.
TEMPLATE = [
    "2", "99", "8", "5", "3", "CONTA", "C", "", "", "", "", "", "", "", "",
    "2", "99", "15", "10", "4", "VALOR", "F", "", "", "", "", "", "", "", "",
]


class ArchivedReport(unittest.TestCase):
    """A report archived from SPOOL_BYTES in a folder of its own, with TEMPLATE_LINES as t.exp."""

    SPOOL_BYTES = b""
    TEMPLATE_LINES = []
    REPORT_NAME = "REL.DAT"
    ARCHIVE_OPTIONS = ()

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        root = cls.folder.name
        cls.env = dict(os.environ, XDG_CONFIG_HOME=root + "/config",
                       XDG_DATA_HOME=root + "/data")
        with open(root + "/spool.txt", "wb") as f:
            f.write(cls.SPOOL_BYTES)
        with open(root + "/t.exp", "wb") as f:
            f.write("".join(line + "\r\n" for line in cls.TEMPLATE_LINES).encode("cp1252"))
        cls.report = root + "/" + cls.REPORT_NAME
        cls.cli("archive", root + "/spool.txt", "--out", cls.report, "--index", "iapx",
                *cls.ARCHIVE_OPTIONS)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    @classmethod
    def cli(cls, *args):
        done = subprocess.run([CLI, *args], env=cls.env, capture_output=True)
        if done.returncode != 0:
            raise AssertionError(f"{args[0]} failed: {done.stderr.decode(errors='replace')}")

    def exported(self, name, *options):
        path = os.path.join(self.folder.name, name)
        self.cli("export", self.report, "--out", path, "--replace", *options)
        return path


class OfficeReaders(ArchivedReport):
    SPOOL_BYTES = SPOOL
    TEMPLATE_LINES = TEMPLATE
    ARCHIVE_OPTIONS = ("--carriage-control", "--no-blank-compression")

    def test_docx_keeps_each_line_as_one_run_and_breaks_between_pages(self):
        document = docx.Document(self.exported("out.docx", "--to", "docx", "--all"))
        lines = []
        for paragraph in document.paragraphs:
            runs = paragraph.runs
            self.assertLessEqual(len(runs), 1, paragraph.text)
            breaks = sum(len(r.element.xpath('./w:br[@w:type="page"]')) for r in runs)
            # Older readers render a page break inside the run as a newline.
            text = "".join(r.text for r in runs).replace("\n", "")
            lines.append(("BREAK " if breaks else "") + text)
        # Each line as stored, nothing added; each page ends in an empty paragraph; the "0"
        # control leaves an empty line on page 1.
        self.assertEqual(lines, [
            " EXTRATO AÇÃO       PAGINA 1", "", " CONTA 00123   1.234,56-", "",
            "BREAK  EXTRATO AÇÃO       PAGINA 2", " CONTA 00456      10,00", "",
            "BREAK  EXTRATO AÇÃO       PAGINA 3", " CONTA 00789       0,50  Nº", "",
        ])
        # A 133-column line of the fixed-pitch font fits between the margins: nothing wraps.
        section = document.sections[0]
        half_points = document.styles.element.xpath(
            "w:docDefaults/w:rPrDefault/w:rPr/w:sz/@w:val")
        self.assertEqual(len(half_points), 1)
        line_width = docx.shared.Pt(133 * 0.6 * int(half_points[0]) / 2)
        self.assertGreaterEqual(
            section.page_width - section.left_margin - section.right_margin, line_width)

    def test_docx_of_one_page_without_blank_lines_has_no_page_break(self):
        document = docx.Document(
            self.exported("page1.docx", "--to", "docx", "--page", "1", "--remove-blank-lines"))
        self.assertEqual([p.text for p in document.paragraphs],
                         [" EXTRATO AÇÃO       PAGINA 1", " CONTA 00123   1.234,56-", ""])
        self.assertEqual(document.element.body.xpath('.//w:br[@w:type="page"]'), [])

    def test_xlsx_lines_one_per_row_in_the_screen_font(self):
        book = openpyxl.load_workbook(self.exported("lines.xlsx", "--to", "xlsx", "--pages",
                                                    "2-3", "--remove-blank-lines"))
        self.assertEqual(book.sheetnames, ["DADOS Vellumark"])
        sheet = book["DADOS Vellumark"]
        rows = [[cell.value for cell in row] for row in sheet.iter_rows()]
        self.assertEqual(rows, [
            [" EXTRATO AÇÃO       PAGINA 2"], [" CONTA 00456      10,00"],
            [" EXTRATO AÇÃO       PAGINA 3"], [" CONTA 00789       0,50  Nº"],
        ])
        self.assertEqual(sheet["A1"].font.name, "Courier New")

    def test_xlsx_template_cells_keep_their_types(self):
        book = openpyxl.load_workbook(self.exported(
            "template.xlsx", "--to", "xlsx", "--all", "--template",
            os.path.join(self.folder.name, "t.exp"), "--remove-blank-lines"))
        self.assertEqual(book.sheetnames, ["DADOS Vellumark"])
        sheet = book.active
        cells = [[(cell.value, cell.data_type) for cell in row] for row in sheet.iter_rows()]
        self.assertEqual(cells, [
            [("CONTA", "s"), ("VALOR", "s")],
            [("00123", "s"), (-1234.56, "n")],
            [("00456", "s"), (10, "n")],
            [("00789", "s"), (0.5, "n")],
        ])


# Short lines, an empty line, a line of blanks and a 600-line page, stored with blank runs.
SHORT = (
    "AB\n\nCD   EF\n   \n-5\n\f"
    + "".join(f"L{i}\n" for i in range(1, 601))
).encode("cp1252")
SHORT_LINES = ["AB", "", "CD   EF", "   ", "-5"]
LONG_LINES = [f"L{i}" for i in range(1, 601)]

# A "C" field at column 1, and one at column 5, width 10, past the end of most lines.
SHORT_TEMPLATE = [
    "1", "9999", "1", "3", "3", "A", "C", "", "", "", "", "", "", "", "",
    "1", "9999", "5", "10", "3", "B", "C", "", "", "", "", "", "", "", "",
]


class PageAsStored(ArchivedReport):
    """Every row and paragraph is a line as stored: no padding, no line limit."""

    SPOOL_BYTES = SHORT
    TEMPLATE_LINES = SHORT_TEMPLATE
    REPORT_NAME = "SHORT.DAT"

    def test_text_is_the_page_byte_for_byte(self):
        with open(self.exported("all.txt", "--to", "txt", "--all"), "rb") as f:
            text = f.read()
        self.assertEqual(text, "".join(line + "\r\n" for line in SHORT_LINES + LONG_LINES)
                         .encode("cp1252"))

    def test_xlsx_rows_are_the_lines_as_stored(self):
        book = openpyxl.load_workbook(self.exported("all.xlsx", "--to", "xlsx", "--all"))
        sheet = book["DADOS Vellumark"]
        rows = [[cell.value for cell in row] for row in sheet.iter_rows()]
        # An empty line is a row without a cell; every cell is text ("-5" too).
        self.assertEqual(rows, [[line or None] for line in SHORT_LINES + LONG_LINES])
        self.assertEqual({cell.data_type for row in sheet.iter_rows() for cell in row
                          if cell.value is not None}, {"s"})

    def test_docx_paragraphs_are_the_lines_as_stored(self):
        document = docx.Document(self.exported("all.docx", "--to", "docx", "--all"))
        self.assertEqual([p.text.replace("\n", "") for p in document.paragraphs],
                         SHORT_LINES + [""] + LONG_LINES + [""])

    def test_template_fields_past_the_line_end_give_no_cell(self):
        book = openpyxl.load_workbook(self.exported(
            "t.xlsx", "--to", "xlsx", "--page", "1", "--template",
            os.path.join(self.folder.name, "t.exp")))
        rows = [[(cell.value, cell.data_type) for cell in row]
                for row in book.active.iter_rows()]
        # Only "CD   EF" reaches column 5; a "C" value that reads as a number is one, as
        # the sheet reads it; "   " leaves its cell of blanks.
        self.assertEqual(rows, [
            [("A", "s"), ("B", "s")],
            [("AB", "s"), (None, "n")],
            [(None, "n"), (None, "n")],
            [("CD ", "s"), (" EF", "s")],
            [("   ", "s"), (None, "n")],
            [(-5, "n"), (None, "n")],
        ])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
