# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
# Makes the two workbooks that inflate (csv_fixtures/README.md): python3 make-inflating-workbooks.py
#   ods rows-repeated-a-million-times.ods 20 1048576
#   xlsx shared-strings-that-inflate.xlsx 48 1000000
import zipfile, sys
def ods(path, rows, repeat):
    cells = lambda vals: ''.join(f'<table:table-cell office:value-type="{t}" {a}><text:p>{v}</text:p></table:table-cell>' for t,a,v in vals)
    body = '<table:table-row>' + cells([("string","","Title"),("string","","Owner"),("string","","Year")]) + '</table:table-row>'
    for i in range(rows):
        body += f'<table:table-row table:number-rows-repeated="{repeat}">' + cells([("string","",f"Film {i}"),("string","","Anna"),("float",'office:value="1979"',"1979")]) + '</table:table-row>'
    content = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.3"><office:body><office:spreadsheet><table:table table:name="Sheet1">'
               + body + '</table:table></office:spreadsheet></office:body></office:document-content>')
    with zipfile.ZipFile(path, 'w') as z:
        z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.oasis.opendocument.spreadsheet')
        z.writestr('content.xml', content, compress_type=zipfile.ZIP_DEFLATED, compresslevel=9)
def xlsx(path, strings, length):
    ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
    rel = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
    with zipfile.ZipFile(path, 'w', compression=zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr('[Content_Types].xml', '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
        z.writestr('xl/workbook.xml', f'<?xml version="1.0"?><workbook {ns} {rel}><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>')
        z.writestr('xl/_rels/workbook.xml.rels', '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
        z.writestr('xl/worksheets/sheet1.xml', f'<?xml version="1.0"?><worksheet {ns}><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c></row><row r="2"><c r="A2" t="s"><v>3</v></c><c r="B2" t="s"><v>3</v></c><c r="C2"><v>1979</v></c></row></sheetData></worksheet>')
        with z.open('xl/sharedStrings.xml', 'w', force_zip64=True) as f:
            f.write(f'<?xml version="1.0"?><sst {ns}><si><t>Title</t></si><si><t>Owner</t></si><si><t>Year</t></si>'.encode())
            item = ('<si><t>' + 'A' * length + '</t></si>').encode()
            for _ in range(strings): f.write(item)
            f.write(b'</sst>')
kind = sys.argv[1]
if kind == 'ods': ods(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
else: xlsx(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
