#!/usr/bin/env python3
"""Writes resources/Export.xlsx, the workbook the detailed schedule export copies and appends to.

The template holds a title row, the project block (labels, and the cells the export fills, found
through the workbook's defined names ProjectName, ProjectId, StartDate, Analysts and Programmers), and
the six column headings; exported rows follow its last used row. It prints landscape, one page wide,
with the heading row repeated on every page (the print titles).
Run it again only to change the template's look, then commit the resulting Export.xlsx.
"""
import sys
import zipfile
from pathlib import Path

HEADINGS = ["Activity", "Duration", "Start Date", "End Date", "Predecessor", "Resources"]
TITLE = "Detailed Schedule"
# Label in column A, the value the export writes beside it in column B.
PROJECT_BLOCK = [("Project", "ProjectName"), ("Project Id", "ProjectId"), ("Start Date", "StartDate"),
                 ("Analysts", "Analysts"), ("Programmers", "Programmers")]
FIRST_BLOCK_ROW = 2
HEADING_ROW = FIRST_BLOCK_ROW + len(PROJECT_BLOCK) + 1
SHEET = "Schedule"

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>
<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>
</Types>
"""

ROOT_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>
"""



def workbook():
    names = "".join(f'<definedName name="{name}">{SHEET}!$B${FIRST_BLOCK_ROW + i}</definedName>'
                    for i, (_, name) in enumerate(PROJECT_BLOCK))
    titles = f'<definedName name="_xlnm.Print_Titles" localSheetId="0">{SHEET}!${HEADING_ROW}:${HEADING_ROW}</definedName>'
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
            'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
            f'<sheets><sheet name="{SHEET}" sheetId="1" r:id="rId1"/></sheets>'
            f'<definedNames>{names}{titles}</definedNames>'
            '</workbook>\n')


WORKBOOK_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>
</Relationships>
"""

# Style 0 plain, 1 the title, 2 the headings (bold on grey with a rule below), 3 the block's labels (bold),
# 4 the block's values (left-aligned, so numbers line up with the texts).
STYLES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<fonts count="3">
<font><sz val="11"/><name val="Calibri"/><family val="2"/></font>
<font><b/><sz val="14"/><color rgb="FF1F5F8B"/><name val="Calibri"/><family val="2"/></font>
<font><b/><sz val="11"/><name val="Calibri"/><family val="2"/></font>
</fonts>
<fills count="3">
<fill><patternFill patternType="none"/></fill>
<fill><patternFill patternType="gray125"/></fill>
<fill><patternFill patternType="solid"><fgColor rgb="FFD9E2EC"/><bgColor indexed="64"/></patternFill></fill>
</fills>
<borders count="2">
<border><left/><right/><top/><bottom/><diagonal/></border>
<border><left/><right/><top/><bottom style="thin"><color auto="1"/></bottom><diagonal/></border>
</borders>
<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>
<cellXfs count="5">
<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>
<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/>
<xf numFmtId="0" fontId="2" fillId="2" borderId="1" xfId="0" applyFont="1" applyFill="1" applyBorder="1"/>
<xf numFmtId="0" fontId="2" fillId="0" borderId="0" xfId="0" applyFont="1"/>
<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0" applyAlignment="1"><alignment horizontal="left"/></xf>
</cellXfs>
<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>
</styleSheet>
"""


def shared_strings(strings):
    items = "".join(f"<si><t>{s}</t></si>" for s in strings)
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
            f'count="{len(strings)}" uniqueCount="{len(strings)}">{items}</sst>\n')


def sheet():
    cols = "ABCDEF"
    rows = [f'<row r="1" ht="21" customHeight="1"><c r="A1" s="1" t="s"><v>0</v></c></row>']
    for i, _ in enumerate(PROJECT_BLOCK):
        r = FIRST_BLOCK_ROW + i
        rows.append(f'<row r="{r}"><c r="A{r}" s="3" t="s"><v>{1 + i}</v></c><c r="B{r}" s="4"/></row>')
    first_heading = 1 + len(PROJECT_BLOCK)
    heads = "".join(f'<c r="{cols[i]}{HEADING_ROW}" s="2" t="s"><v>{first_heading + i}</v></c>'
                    for i in range(6))
    rows.append(f'<row r="{HEADING_ROW}">{heads}</row>')
    widths = [44, 13, 13, 13, 13, 20]
    colxml = "".join(f'<col min="{i + 1}" max="{i + 1}" width="{w}" customWidth="1"/>'
                     for i, w in enumerate(widths))
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
            'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
            '<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>'
            f'<dimension ref="A1:F{HEADING_ROW}"/>'
            '<sheetViews><sheetView workbookViewId="0">'
            f'<pane ySplit="{HEADING_ROW}" topLeftCell="A{HEADING_ROW + 1}" activePane="bottomLeft" state="frozen"/>'
            '</sheetView></sheetViews>'
            f'<sheetFormatPr defaultRowHeight="15"/><cols>{colxml}</cols>'
            f'<sheetData>{"".join(rows)}</sheetData>'
            '<pageMargins left="0.5" right="0.5" top="0.6" bottom="0.6" header="0.3" footer="0.3"/>'
            # A4, landscape, as wide as one page and as many pages long as it takes.
            '<pageSetup paperSize="9" orientation="landscape" fitToWidth="1" fitToHeight="0"/>'
            '<headerFooter><oddFooter>&amp;L&amp;A&amp;RPage &amp;P of &amp;N</oddFooter></headerFooter>'
            '</worksheet>\n')


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "resources" / "Export.xlsx"
    parts = [
        ("[Content_Types].xml", CONTENT_TYPES),
        ("_rels/.rels", ROOT_RELS),
        ("xl/workbook.xml", workbook()),
        ("xl/_rels/workbook.xml.rels", WORKBOOK_RELS),
        ("xl/styles.xml", STYLES),
        ("xl/sharedStrings.xml", shared_strings([TITLE] + [label for label, _ in PROJECT_BLOCK] + HEADINGS)),
        ("xl/worksheets/sheet1.xml", sheet()),
    ]
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts:
            # A fixed time stamp keeps the file identical from run to run.
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, text.encode("utf-8"))
    print(out)


if __name__ == "__main__":
    main()
