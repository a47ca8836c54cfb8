/*
 * Writes a new spreadsheet package holding one sheet whose first row is the given headings. Six
 * fixed parts are packed by packageBytes and written over the target file by replaceFile: content
 * types, package and workbook relationships, the workbook, the styles and the sheet. Only the
 * sheet part is built from the headings, by sheetXml.
 */
#include "Workbook.h"

#include "Formats.h"
#include "Package.h"

#include <QFile>
#include <QFileInfo>

namespace spreadsheet {

using namespace detail;

namespace {

// Declares each part's content type, either by extension or by part name. Every part name listed
// here has to match a path given to packageBytes below.
const char* const contentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
    R"(</Types>)";

// Points the package at xl/workbook.xml as its main document.
const char* const packageRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";

// The single sheet, Sheet1, is tied to its part by rId1, which workbookRels resolves.
const char* const workbook =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<bookViews><workbookView activeTab="0"/></bookViews>)"
    R"(<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets>)"
    R"(</workbook>)";

// rId1 must stay the worksheet, as workbook names it; rId2 links the styles part.
const char* const workbookRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)";

// Style 0 is the default; style 1 (bold) is for the heading row.
const char* const styles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="2"><font><sz val="11"/><name val="Calibri"/><family val="2"/></font>)"
    R"(<font><b/><sz val="11"/><name val="Calibri"/><family val="2"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
    R"(<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
    R"(</styleSheet>)";

// Builds the sheet part: a dimension, a view, and row 1 holding one bold inline-string cell per
// heading.
std::string sheetXml(const QStringList& headings) {
    std::string xml =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\n"
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)";
    // The dimension covers row 1 from column 1 to the last heading's column. With one heading or
    // none, it covers only row 1, column 1.
    xml += R"(<dimension ref=")";
    appendCellReference(xml, 1, 1);
    if (headings.size() > 1) {
        xml += ':';
        appendCellReference(xml, 1, static_cast<int>(headings.size()));
    }
    // The sheetView tag is left open here so that the branch below closes it, either around a
    // frozen pane or as an empty element.
    xml += R"("/><sheetViews><sheetView workbookViewId="0")";
    // The heading row stays in view while scrolling.
    if (!headings.isEmpty())
        xml += R"(><pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/></sheetView>)";
    else
        xml += "/>";
    xml += R"(</sheetViews><sheetFormatPr defaultRowHeight="15"/><sheetData>)";
    if (!headings.isEmpty()) {
        xml += R"(<row r="1">)";
        for (int i = 0; i < headings.size(); ++i) {
            xml += R"(<c r=")";
            appendCellReference(xml, 1, i + 1);
            // s="1" selects the bold cellXfs entry in styles, and xml:space="preserve" keeps a
            // heading's leading and trailing spaces.
            xml += R"(" s="1" t="inlineStr"><is><t xml:space="preserve">)";
            appendEscapedText(xml, headings.at(i));
            xml += "</t></is></c>";
        }
        xml += "</row>";
    }
    xml += "</sheetData></worksheet>";
    return xml;
}

} // namespace

// Throws saveError's result when the target's folder doesn't exist.
void createWorkbook(const QString& path, const QStringList& headingRow) {
    const QFileInfo info(path);
    // An existing file (or the file a symlink points to) is replaced by the new one.
    const QString target = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    // The folder is checked before any part is built, so a missing folder fails without writing
    // anything.
    if (!QFileInfo(QFileInfo(target).absolutePath()).isDir())
        throw saveError(path, reasonNoFolder());
    // An existing file keeps its own permissions; a new file is readable by everyone and writable
    // only by its owner.
    const QFile::Permissions permissions =
        info.exists() ? QFile::permissions(target)
                      : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

    const std::string sheet = sheetXml(headingRow);
    // The part paths here are the ones that contentTypes and the relationship parts name, so
    // renaming one means changing all of them together.
    replaceFile(target,
                packageBytes(path, {{"[Content_Types].xml", contentTypes},
                                    {"_rels/.rels", packageRels},
                                    {"xl/workbook.xml", workbook},
                                    {"xl/_rels/workbook.xml.rels", workbookRels},
                                    {"xl/styles.xml", styles},
                                    {"xl/worksheets/sheet1.xml", sheet}}),
                permissions);
}

} // namespace spreadsheet
