/*
 * Fills a copy of an .xlsx template with a project's schedule and writes it out as one archive.
 * exportDetailedSchedule drives the work. readZip loads every archive member into a shared vector
 * of Entry. The helpers then parse and rewrite single XML parts in that vector: a date cell format
 * in the styles, the named header cells and activity rows in the first worksheet, and any extra
 * worksheets with their workbook, relationship and content-type entries. zipped packs the vector
 * back into bytes for writeWholeFile. The date style has to be added first because rows and extra
 * sheets refer to its index, and every failure becomes an ExportFailure whose message ends up in
 * the outcome.
 */
#include "xlsxexport.h"

#include "core/appcontext.h"
#include "core/files.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <functional>
#include <map>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace quorva {

namespace {

// The last row the activity table may reach. appendRows only counts values up to it and refuses
// rows that would pass it: a template used to row 2090 has room for ten activities but not eleven.
constexpr int kLastRow = 2100;

// Thrown by the helpers below with a message meant for the user; exportDetailedSchedule is the
// only place that catches it.
class ExportFailure {
public:
    explicit ExportFailure(QString m) : message(std::move(m)) {}
    QString message;
};

// One archive member: its path inside the zip and its bytes, replaced in place when a part is
// rewritten. The vector keeps archive order, and zipped writes that order back.
struct Entry {
    QString name;
    QByteArray data;
};

// Reads every member into memory in archive order. Any open or read error throws, so a returned
// vector holds the whole archive.
std::vector<Entry> readZip(const QString& path) {
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        throw ExportFailure(QStringLiteral("The template %1 cannot be read (zip error %2).")
                                .arg(QDir::toNativeSeparators(path))
                                .arg(zip.getZipError()));
    std::vector<Entry> entries;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly))
            throw ExportFailure(QStringLiteral("The template %1 is damaged (zip error %2).")
                                    .arg(QDir::toNativeSeparators(path))
                                    .arg(file.getZipError()));
        entries.push_back({zip.getCurrentFileName(), file.readAll()});
        file.close();
        // Closing an entry reports damage found while reading it, such as a checksum mismatch, so
        // the check comes after close.
        if (file.getZipError() != UNZ_OK)
            throw ExportFailure(
                QStringLiteral("The template %1 is damaged.").arg(QDir::toNativeSeparators(path)));
    }
    zip.close();
    return entries;
}

// An element's name without its namespace prefix.
QString local(const QDomElement& e) {
    const QString name = e.tagName();
    // indexOf gives -1 when there is no colon, so "x:row" yields "row" and a plain "row" stays
    // whole.
    return name.mid(name.indexOf(QLatin1Char(':')) + 1);
}

// The first child element with that local name.
QDomElement childNamed(const QDomElement& parent, const QString& name) {
    // Matching on local names lets lookups work whatever prefix a template uses, since parts are
    // parsed without namespace processing.
    for (QDomElement c = parent.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (local(c) == name)
            return c;
    return {};
}

// Together with childNamed this walks all children of one kind, skipping siblings with other
// names.
QDomElement nextNamed(const QDomElement& from, const QString& name) {
    for (QDomElement c = from.nextSiblingElement(); !c.isNull(); c = c.nextSiblingElement())
        if (local(c) == name)
            return c;
    return {};
}

// A new element with the prefix its parent uses.
QDomElement makeLike(QDomDocument& doc, const QDomElement& parent, const QString& name) {
    // Without namespace processing, copying the parent's prefix is what puts the new element in
    // the parent's namespace: under "x:sheetData", "row" becomes "x:row".
    const QString tag = parent.tagName();
    const qsizetype colon = tag.indexOf(QLatin1Char(':'));
    return doc.createElement(colon < 0 ? name : tag.left(colon + 1) + name);
}

// Linear search by exact member name. The pointer goes into `entries` and holds only until the
// vector grows, which addSheet does when it appends a part.
Entry* findEntry(std::vector<Entry>& entries, const QString& name) {
    for (Entry& e : entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

QDomDocument parse(const Entry& entry) {
    QDomDocument doc;
    // Without namespace processing the parts are written back with their declarations as they were.
    const auto result = doc.setContent(entry.data, false);
    if (!result)
        throw ExportFailure(QStringLiteral("The template's part %1 is not valid XML.").arg(entry.name));
    return doc;
}

QString resolvePart(const QString& base, const QString& target) {
    // An absolute target is rooted at the archive's top, so "/xl/worksheets/sheet1.xml" loses its
    // slash. A relative one is resolved against the folder of `base`: "worksheets/sheet1.xml" from
    // "xl/workbook.xml" gives "xl/worksheets/sheet1.xml".
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QDir::cleanPath(QFileInfo(base).path() + QLatin1Char('/') + target);
}

// The first worksheet's part, as the workbook and its relationships name it.
QString firstSheetPart(std::vector<Entry>& entries) {
    Entry* workbook = findEntry(entries, QStringLiteral("xl/workbook.xml"));
    Entry* rels = findEntry(entries, QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (workbook && rels) {
        const QDomElement sheet =
            childNamed(childNamed(parse(*workbook).documentElement(), QStringLiteral("sheets")),
                       QStringLiteral("sheet"));
        QString id;
        const QDomNamedNodeMap attributes = sheet.attributes();
        // The relationship id sits in an attribute whose prefix varies, so any attribute ending in
        // ":id" is taken.
        for (int i = 0; i < attributes.size(); ++i) {
            const QDomAttr a = attributes.item(i).toAttr();
            if (a.name().endsWith(QLatin1String(":id")))
                id = a.value();
        }
        const QDomElement root = parse(*rels).documentElement();
        for (QDomElement rel = childNamed(root, QStringLiteral("Relationship")); !rel.isNull();
             rel = nextNamed(rel, QStringLiteral("Relationship")))
            if (rel.attribute(QStringLiteral("Id")) == id)
                return resolvePart(workbook->name, rel.attribute(QStringLiteral("Target")));
    }
    // Reached when the workbook or its relationships are absent or no relationship has that id;
    // exportDetailedSchedule then checks that this part exists.
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

// A cell reference's column number (A = 1) and row.
std::pair<int, int> splitReference(const QString& ref) {
    // Letters build a base-26 number with A = 1: "AB12" gives 1 × 26 + 2 = 28 and row 12. Without
    // digits the row is 0, and without letters the column is 0; callers reject or replace these.
    int column = 0;
    int i = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        column = column * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    return {column, ref.mid(i).toInt()};
}

// A cell counts as used only with a value, an inline string or a formula. A cell holding just a
// style does not, so styled but empty rows below the template's table stay available.
bool cellHasValue(const QDomElement& cell) {
    for (QDomElement c = cell.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (local(c) == QLatin1String("v") || local(c) == QLatin1String("is") ||
            local(c) == QLatin1String("f"))
            return true;
    return false;
}

// Adds a cell format that shows a date as "14 Dec 2026", the same in every locale, and returns its index.
int addDateStyle(std::vector<Entry>& entries) {
    Entry* styles = findEntry(entries, QStringLiteral("xl/styles.xml"));
    if (!styles)
        throw ExportFailure(QStringLiteral("The template has no cell styles (xl/styles.xml)."));
    QDomDocument doc = parse(*styles);
    QDomElement root = doc.documentElement();
    QDomElement xfs = childNamed(root, QStringLiteral("cellXfs"));
    if (xfs.isNull())
        throw ExportFailure(QStringLiteral("The template's cell styles have no cell formats."));
    // Custom number formats take ids from 164 on, and their list comes first in the style sheet.
    QDomElement formats = childNamed(root, QStringLiteral("numFmts"));
    if (formats.isNull()) {
        formats = makeLike(doc, root, QStringLiteral("numFmts"));
        root.insertBefore(formats, root.firstChild());
    }
    // Starting at 163 makes the new id 164 when the list is empty. With existing ids 164 and 170
    // the new one is 171, so no id is reused.
    int formatId = 163;
    int formatCount = 0;
    for (QDomElement f = childNamed(formats, QStringLiteral("numFmt")); !f.isNull();
         f = nextNamed(f, QStringLiteral("numFmt"))) {
        formatId = std::max(formatId, f.attribute(QStringLiteral("numFmtId")).toInt());
        ++formatCount;
    }
    ++formatId;
    QDomElement format = makeLike(doc, root, QStringLiteral("numFmt"));
    format.setAttribute(QStringLiteral("numFmtId"), formatId);
    format.setAttribute(QStringLiteral("formatCode"), QStringLiteral("d mmm yyyy"));
    formats.appendChild(format);
    formats.setAttribute(QStringLiteral("count"), formatCount + 1);

    // The number of existing xf entries is the zero-based index the new one gets. With three
    // entries it is 3, which is returned and written as each date cell's s attribute.
    int count = 0;
    for (QDomElement x = childNamed(xfs, QStringLiteral("xf")); !x.isNull();
         x = nextNamed(x, QStringLiteral("xf")))
        ++count;
    QDomElement xf = makeLike(doc, xfs, QStringLiteral("xf"));
    xf.setAttribute(QStringLiteral("numFmtId"), formatId);
    // Font, fill, border and cell style 0 are the stylesheet's first entries, so apart from its
    // number format and alignment the date cell looks like the default.
    xf.setAttribute(QStringLiteral("fontId"), 0);
    xf.setAttribute(QStringLiteral("fillId"), 0);
    xf.setAttribute(QStringLiteral("borderId"), 0);
    xf.setAttribute(QStringLiteral("xfId"), 0);
    xf.setAttribute(QStringLiteral("applyNumberFormat"), 1);
    xf.setAttribute(QStringLiteral("applyAlignment"), 1);
    // Left-aligned like the text cells beside it.
    QDomElement alignment = makeLike(doc, xfs, QStringLiteral("alignment"));
    alignment.setAttribute(QStringLiteral("horizontal"), QStringLiteral("left"));
    xf.appendChild(alignment);
    xfs.appendChild(xf);
    xfs.setAttribute(QStringLiteral("count"), count + 1);
    // Indent -1 writes the part without adding any whitespace.
    styles->data = doc.toByteArray(-1);
    return count;
}

// The cells of the first worksheet that the workbook's defined names point at ("Schedule!$B$2"),
// by name. Names of other sheets, ranges and sheet-local names are left out.
QHash<QString, QString> namedCells(std::vector<Entry>& entries) {
    QHash<QString, QString> cells;
    Entry* workbook = findEntry(entries, QStringLiteral("xl/workbook.xml"));
    if (!workbook)
        return cells;
    const QDomElement root = parse(*workbook).documentElement();
    const QDomElement sheet = childNamed(childNamed(root, QStringLiteral("sheets")), QStringLiteral("sheet"));
    QString sheetName = sheet.attribute(QStringLiteral("name"));
    const QDomElement names = childNamed(root, QStringLiteral("definedNames"));
    for (QDomElement n = childNamed(names, QStringLiteral("definedName")); !n.isNull();
         n = nextNamed(n, QStringLiteral("definedName"))) {
        if (n.hasAttribute(QStringLiteral("localSheetId")))
            continue;
        const QString target = n.text().trimmed();
        // The last "!" splits sheet from cell, so "'A!B'!$C$3" keeps "'A!B'" as its owner.
        const qsizetype bang = target.lastIndexOf(QLatin1Char('!'));
        if (bang < 0)
            continue;
        QString owner = target.left(bang);
        // Quotes are removed and doubled quotes undone, so "'Q''s plan'" becomes "Q's plan" and
        // can be compared with the sheet's name attribute.
        if (owner.size() >= 2 && owner.startsWith(QLatin1Char('\'')) && owner.endsWith(QLatin1Char('\'')))
            owner = owner.mid(1, owner.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        QString ref = target.mid(bang + 1);
        ref.remove(QLatin1Char('$'));
        const auto [column, row] = splitReference(ref);
        // Keeps only single cells of the first sheet: "Schedule!$B$2" stays as "B2", while ranges
        // and anything that does not parse to a column and row are dropped.
        if (owner != sheetName || column < 1 || row < 1 || ref.contains(QLatin1Char(':')))
            continue;
        // A later definition of the same name replaces an earlier one.
        cells.insert(n.attribute(QStringLiteral("name")), ref);
    }
    return cells;
}

QString columnLetter(int column) {
    // Gives a single letter, so it holds only for columns 1 to 26; appendRows clamps its argument
    // to that range.
    return QString(QChar(u'A' + column - 1));
}

void appendText(QDomDocument& doc, QDomElement& row, const QString& ref, const QString& text) {
    // Empty text adds no cell. In fillHeader, placeCell still removes the template's cell at that
    // reference, so a blank field leaves it empty.
    if (text.isEmpty())
        return;
    QDomElement c = makeLike(doc, row, QStringLiteral("c"));
    c.setAttribute(QStringLiteral("r"), ref);
    // An inline string keeps the text inside the cell, so the shared-strings part never needs
    // changing.
    c.setAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
    QDomElement is = makeLike(doc, row, QStringLiteral("is"));
    QDomElement t = makeLike(doc, row, QStringLiteral("t"));
    // preserve keeps the text's leading and trailing blanks.
    t.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    t.appendChild(doc.createTextNode(text));
    is.appendChild(t);
    c.appendChild(is);
    row.appendChild(c);
}

void appendNumber(QDomDocument& doc, QDomElement& row, const QString& ref, double value, int style = -1) {
    QDomElement c = makeLike(doc, row, QStringLiteral("c"));
    c.setAttribute(QStringLiteral("r"), ref);
    // -1 writes no s attribute, leaving the style to placeCell's copy from the template or to the
    // default.
    if (style >= 0)
        c.setAttribute(QStringLiteral("s"), style);
    QDomElement v = makeLike(doc, row, QStringLiteral("v"));
    // General format with fifteen significant digits: 2.5 is written "2.5" and a day serial as a
    // plain integer such as "46000".
    v.appendChild(doc.createTextNode(QString::number(value, 'g', 15)));
    c.appendChild(v);
    row.appendChild(c);
}

// The row element numbered `r`, made where it belongs when the sheet has none.
QDomElement rowElement(QDomDocument& doc, QDomElement& sheetData, int r) {
    // Relies on rows being in ascending r order. The walk stops at the first higher number and
    // inserts before it, so row 5 among rows 3 and 8 lands between them; when no row is higher the
    // new one is appended.
    QDomElement later;
    for (QDomElement row = childNamed(sheetData, QStringLiteral("row")); !row.isNull();
         row = nextNamed(row, QStringLiteral("row"))) {
        const int at = row.attribute(QStringLiteral("r")).toInt();
        if (at == r)
            return row;
        if (at > r) {
            later = row;
            break;
        }
    }
    QDomElement row = makeLike(doc, sheetData, QStringLiteral("row"));
    row.setAttribute(QStringLiteral("r"), r);
    if (later.isNull())
        sheetData.appendChild(row);
    else
        sheetData.insertBefore(row, later);
    return row;
}

// Puts the cells of `built` (a scratch row holding one new cell) at `ref`, replacing a cell there and
// keeping the row's cells in column order.
void placeCell(QDomDocument& doc, QDomElement& sheetData, const QString& ref, QDomElement& built) {
    const auto [column, r] = splitReference(ref);
    QDomElement row = rowElement(doc, sheetData, r);
    QDomElement before;
    // Every cell in the target column is removed, not only the first. The first cell to its right
    // marks where the new cells go.
    for (QDomElement c = childNamed(row, QStringLiteral("c")); !c.isNull();) {
        QDomElement next = nextNamed(c, QStringLiteral("c"));
        const int at = splitReference(c.attribute(QStringLiteral("r"))).first;
        if (at == column) {
            // The template's look of the cell stays when the new value brings no style of its own.
            for (QDomElement n = built.firstChildElement(); !n.isNull(); n = n.nextSiblingElement())
                if (!n.hasAttribute(QStringLiteral("s")) && c.hasAttribute(QStringLiteral("s")))
                    n.setAttribute(QStringLiteral("s"), c.attribute(QStringLiteral("s")));
            row.removeChild(c);
        } else if (at > column && before.isNull()) {
            before = c;
        }
        c = next;
    }
    // Moving nodes out of the scratch row empties it, which ends the loop.
    while (!built.firstChild().isNull()) {
        QDomNode c = built.removeChild(built.firstChild());
        if (before.isNull())
            row.appendChild(c);
        else
            row.insertBefore(c, before);
    }
    // spans is only a hint of the row's column range; dropping it leaves no stale range after the
    // cells change.
    row.removeAttribute(QStringLiteral("spans"));
}

void fillHeader(QDomDocument& doc, QDomElement& sheetData, const QHash<QString, QString>& names,
                int dateStyle, const WorkbookHeader& header) {
    // Each named cell is built in a scratch row carrying the sheet's prefix and then placed. A
    // name the workbook does not define is skipped without error.
    auto put = [&](const char* name, const std::function<void(QDomElement&, const QString&)>& make) {
        const QString ref = names.value(QString::fromLatin1(name));
        if (ref.isEmpty())
            return;
        QDomElement built = makeLike(doc, sheetData, QStringLiteral("row"));
        make(built, ref);
        placeCell(doc, sheetData, ref, built);
    };
    put("ProjectName",
        [&](QDomElement& r, const QString& ref) { appendText(doc, r, ref, header.projectName); });
    put("ProjectId", [&](QDomElement& r, const QString& ref) { appendText(doc, r, ref, header.projectId); });
    // An invalid start date leaves the StartDate cell as the template has it.
    if (header.start.isValid())
        put("StartDate", [&](QDomElement& r, const QString& ref) {
            appendNumber(doc, r, ref, double(spreadsheetSerial(header.start)), dateStyle);
        });
    put("Analysts", [&](QDomElement& r, const QString& ref) { appendNumber(doc, r, ref, header.analysts); });
    put("Programmers",
        [&](QDomElement& r, const QString& ref) { appendNumber(doc, r, ref, header.programmers); });
}

void appendRows(Entry& sheetEntry, int dateStyle, const QHash<QString, QString>& names,
                const WorkbookHeader& header, const std::vector<ActivityRow>& rows) {
    QDomDocument doc = parse(sheetEntry);
    QDomElement sheetData = childNamed(doc.documentElement(), QStringLiteral("sheetData"));
    if (sheetData.isNull())
        throw ExportFailure(QStringLiteral("The template's first worksheet has no cell data."));
    // The header goes in before the scan, so header cells in columns A to F count toward the last
    // used row, and rows fillHeader created are part of the map.
    fillHeader(doc, sheetData, names, dateStyle, header);
    int lastUsed = 0;
    // Row number to row element. std::map keeps the keys sorted, which upper_bound relies on when
    // new rows are inserted.
    std::map<int, QDomElement> existing;
    for (QDomElement row = childNamed(sheetData, QStringLiteral("row")); !row.isNull();
         row = nextNamed(row, QStringLiteral("row"))) {
        const int r = row.attribute(QStringLiteral("r")).toInt();
        existing[r] = row;
        for (QDomElement c = childNamed(row, QStringLiteral("c")); !c.isNull();
             c = nextNamed(c, QStringLiteral("c"))) {
            const auto [column, cellRow] = splitReference(c.attribute(QStringLiteral("r")));
            // A reference without a row part takes the number of the row that holds it.
            const int at = cellRow > 0 ? cellRow : r;
            // Only values in A to F and within kLastRow decide where the table continues; content
            // further right or further down is ignored.
            if (column >= 1 && column <= 6 && at <= kLastRow && cellHasValue(c))
                lastUsed = std::max(lastUsed, at);
        }
    }
    // If the header and earlier content end at row 8, twelve activities fill rows 9 to 20. With no
    // activities, last is one less than first, so no rows are written but the dimension is still
    // updated.
    const int first = lastUsed + 1;
    const int last = first + int(rows.size()) - 1;
    if (last > kLastRow)
        throw ExportFailure(QStringLiteral("The template leaves no room for %1 rows within A1:F%2.")
                                .arg(rows.size())
                                .arg(kLastRow));
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = first + int(i);
        QDomElement row;
        QDomElement after;
        if (auto it = existing.find(r); it != existing.end()) {
            row = it->second;
            // Cells of the six columns there hold nothing (the row lies past the last used one).
            for (QDomElement c = childNamed(row, QStringLiteral("c")); !c.isNull();) {
                QDomElement next = nextNamed(c, QStringLiteral("c"));
                if (splitReference(c.attribute(QStringLiteral("r"))).first <= 6)
                    row.removeChild(c);
                c = next;
            }
        } else {
            row = makeLike(doc, sheetData, QStringLiteral("row"));
            row.setAttribute(QStringLiteral("r"), r);
            // upper_bound finds the first existing row numbered above r, so the new row keeps
            // sheetData in row order.
            auto later = existing.upper_bound(r);
            if (later != existing.end())
                sheetData.insertBefore(row, later->second);
            else
                sheetData.appendChild(row);
            existing[r] = row;
        }
        // New cells go in front of whatever the row holds beyond column F.
        QDomElement cells = makeLike(doc, sheetData, QStringLiteral("row"));
        const ActivityRow& a = rows[i];
        const QString n = QString::number(r);
        appendText(doc, cells, QStringLiteral("A") + n, a.activity);
        appendNumber(doc, cells, QStringLiteral("B") + n, a.duration);
        if (a.start.isValid())
            appendNumber(doc, cells, QStringLiteral("C") + n, double(spreadsheetSerial(a.start)), dateStyle);
        if (a.end.isValid())
            appendNumber(doc, cells, QStringLiteral("D") + n, double(spreadsheetSerial(a.end)), dateStyle);
        appendText(doc, cells, QStringLiteral("E") + n, a.predecessor);
        appendText(doc, cells, QStringLiteral("F") + n, a.resources);
        // Each new cell goes before the row's first remaining child. The six columns therefore
        // stay in A to F order, ahead of any kept cells beyond F.
        const QDomNode firstOld = row.firstChild();
        while (!cells.firstChild().isNull()) {
            QDomNode c = cells.removeChild(cells.firstChild());
            if (firstOld.isNull())
                row.appendChild(c);
            else
                row.insertBefore(c, firstOld);
        }
        row.removeAttribute(QStringLiteral("spans"));
    }
    QDomElement dimension = childNamed(doc.documentElement(), QStringLiteral("dimension"));
    if (!dimension.isNull()) {
        const QString ref = dimension.attribute(QStringLiteral("ref"));
        const QString end = ref.section(QLatin1Char(':'), 1, 1);
        // A single-cell ref such as "A1" has no part after the colon and is read as its own end.
        const auto [endColumn, endRow] = splitReference(end.isEmpty() ? ref : end);
        // The right edge is kept but clamped between F and Z, and the bottom grows to the last
        // written row: "A1:H40" with rows up to 55 becomes "A1:H55".
        dimension.setAttribute(QStringLiteral("ref"),
                               QStringLiteral("A1:%1%2")
                                   .arg(columnLetter(std::max(6, std::min(endColumn, 26))))
                                   .arg(std::max(endRow, last)));
    }
    sheetEntry.data = doc.toByteArray(-1);
}

// Adds a worksheet part for `sheet` and names it in the workbook, its relationships and the content types.
void addSheet(std::vector<Entry>& entries, const ExtraSheet& sheet, int dateStyle) {
    Entry* workbook = findEntry(entries, QStringLiteral("xl/workbook.xml"));
    Entry* rels = findEntry(entries, QStringLiteral("xl/_rels/workbook.xml.rels"));
    Entry* types = findEntry(entries, QStringLiteral("[Content_Types].xml"));
    if (!workbook || !rels || !types)
        throw ExportFailure(
            QStringLiteral("The template has no workbook part to add the sheet %1 to.").arg(sheet.name));
    QString part;
    // Takes the first free part name from sheet2 upward; with sheet1 to sheet3 present the new
    // part is sheet4.xml.
    for (int n = 2;; ++n) {
        part = QStringLiteral("xl/worksheets/sheet%1.xml").arg(n);
        if (!findEntry(entries, part))
            break;
    }

    QDomDocument relsDoc = parse(*rels);
    QDomElement relsRoot = relsDoc.documentElement();
    QStringList ids;
    for (QDomElement rel = childNamed(relsRoot, QStringLiteral("Relationship")); !rel.isNull();
         rel = nextNamed(rel, QStringLiteral("Relationship")))
        ids << rel.attribute(QStringLiteral("Id"));
    QString id;
    // Takes the first unused id counting from rId1: with rId1 to rId3 and rId5 taken, the new one
    // is rId4.
    for (int n = 1;; ++n) {
        id = QStringLiteral("rId%1").arg(n);
        if (!ids.contains(id))
            break;
    }
    QDomElement rel = makeLike(relsDoc, relsRoot, QStringLiteral("Relationship"));
    rel.setAttribute(QStringLiteral("Id"), id);
    rel.setAttribute(
        QStringLiteral("Type"),
        QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet"));
    // The target is relative to the workbook's folder, the form resolvePart reads.
    rel.setAttribute(QStringLiteral("Target"), QStringLiteral("worksheets/") + QFileInfo(part).fileName());
    relsRoot.appendChild(rel);
    rels->data = relsDoc.toByteArray(-1);

    QDomDocument bookDoc = parse(*workbook);
    QDomElement sheets = childNamed(bookDoc.documentElement(), QStringLiteral("sheets"));
    int sheetId = 0;
    for (QDomElement s = childNamed(sheets, QStringLiteral("sheet")); !s.isNull();
         s = nextNamed(s, QStringLiteral("sheet")))
        sheetId = std::max(sheetId, s.attribute(QStringLiteral("sheetId")).toInt());
    QDomElement entry = makeLike(bookDoc, sheets, QStringLiteral("sheet"));
    entry.setAttribute(QStringLiteral("name"), sheet.name);
    // One above the highest existing sheetId, so the new id is unique among the sheets.
    entry.setAttribute(QStringLiteral("sheetId"), sheetId + 1);
    entry.setAttribute(QStringLiteral("r:id"), id);
    sheets.appendChild(entry);
    workbook->data = bookDoc.toByteArray(-1);

    QDomDocument typesDoc = parse(*types);
    QDomElement over = makeLike(typesDoc, typesDoc.documentElement(), QStringLiteral("Override"));
    // Content-type overrides name parts with a leading slash, unlike the archive's member names.
    over.setAttribute(QStringLiteral("PartName"), QLatin1Char('/') + part);
    over.setAttribute(
        QStringLiteral("ContentType"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"));
    typesDoc.documentElement().appendChild(over);
    types->data = typesDoc.toByteArray(-1);

    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("worksheet"));
    root.setAttribute(QStringLiteral("xmlns"),
                      QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main"));
    doc.appendChild(root);
    QDomElement data = doc.createElement(QStringLiteral("sheetData"));
    root.appendChild(data);
    // Rows are numbered from 1 and cells from column A in the order given. An empty text cell is
    // left out but still takes up its column.
    int r = 1;
    for (const std::vector<SheetCell>& cells : sheet.rows) {
        QDomElement row = doc.createElement(QStringLiteral("row"));
        row.setAttribute(QStringLiteral("r"), r);
        for (int c = 0; c < int(cells.size()); ++c) {
            const QString ref = columnLetter(c + 1) + QString::number(r);
            if (cells[c].number)
                appendNumber(doc, row, ref, *cells[c].number, cells[c].date ? dateStyle : -1);
            else
                appendText(doc, row, ref, cells[c].text);
        }
        data.appendChild(row);
        ++r;
    }
    // The declaration is prepended by hand because this document was built without one.
    entries.push_back(
        {part, QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
                   doc.toByteArray(-1)});
}

QByteArray zipped(const QString& path, const std::vector<Entry>& entries) {
    // The archive is built in memory, so nothing reaches the target here; `path` only names it in
    // error messages.
    QBuffer buffer;
    QuaZip zip(&buffer);
    auto zipError = [&path](int code) {
        return ExportFailure(QStringLiteral("%1 cannot be written (zip error %2).")
                                 .arg(QDir::toNativeSeparators(path))
                                 .arg(code));
    };
    if (!zip.open(QuaZip::mdCreate))
        throw zipError(zip.getZipError());
    for (const Entry& e : entries) {
        QuaZipFile file(&zip);
        QuaZipNewInfo info(e.name);
        // Owner read-write, group and others read-only, stored with each entry.
        info.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                            QFileDevice::ReadOther);
        // A short write counts as a failure, reported with the device's own error text.
        if (!file.open(QIODevice::WriteOnly, info) || file.write(e.data) != e.data.size()) {
            const QString error = file.errorString();
            throw ExportFailure(
                QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(path), error));
        }
        file.close();
        // Errors can also surface when an entry is closed, and again when the archive is closed.
        if (file.getZipError() != ZIP_OK)
            throw zipError(file.getZipError());
    }
    zip.close();
    if (zip.getZipError() != ZIP_OK)
        throw zipError(zip.getZipError());
    return buffer.data();
}

} // namespace

QString exportBaseName(const QString& projectName) {
    QString name = projectName.trimmed();
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    // Control characters and the reserved characters become "_": "Q3/Q4: plan" gives "Q3_Q4_
    // plan".
    for (QChar& c : name)
        if (c.unicode() < 32 || forbidden.contains(c))
            c = QLatin1Char('_');
    bool onlyDots = true;
    for (QChar c : name)
        onlyDots = onlyDots && c == QLatin1Char('.');
    // A name of dots only, such as "..", would point at a folder, so each dot becomes "_".
    if (onlyDots)
        name = QString(name.size(), QLatin1Char('_'));
    // An empty name also passes the dots check and stays empty, so it gets the default here.
    if (name.isEmpty())
        name = QStringLiteral("schedule");
    // Room for the extension and the build-beside suffix within a file name's limit.
    while (name.toUtf8().size() > 200)
        name.chop(1);
    return name;
}

QString exportTemplatePath(const QString& programDir) {
    AppContext ctx;
    ctx.programDir = programDir;
    return ctx.resourcePath(QStringLiteral("Export.xlsx"));
}

qint64 spreadsheetSerial(const QDate& day) {
    return QDate(1899, 12, 30).daysTo(day);
}

ExportOutcome checkExportTarget(const QString& folder, const QString& projectName) {
    ExportOutcome outcome;
    const QFileInfo dir(folder.trimmed());
    // A blank, missing, non-folder or unreadable folder is reported as invalidFolder, with no path
    // set.
    if (folder.trimmed().isEmpty() || !dir.isDir() || !dir.isReadable()) {
        outcome.invalidFolder = true;
        outcome.message = QStringLiteral("Invalid Drive Selected");
        return outcome;
    }
    const QString target =
        QDir(dir.absoluteFilePath()).absoluteFilePath(exportBaseName(projectName) + QStringLiteral(".xlsx"));
    outcome.path = QDir::toNativeSeparators(target);
    outcome.message = checkWritableTarget(target);
    // checkWritableTarget returns an empty message when the target can be written, and ok mirrors
    // that.
    outcome.ok = outcome.message.isEmpty();
    return outcome;
}

ExportOutcome exportDetailedSchedule(const QString& templatePath, const QString& folder,
                                     const WorkbookHeader& header, const std::vector<ActivityRow>& rows,
                                     const std::vector<ExtraSheet>& extraSheets) {
    // The target is checked before the template is read, so a bad folder fails without any archive
    // work.
    ExportOutcome outcome = checkExportTarget(folder, header.projectName);
    if (!outcome.ok)
        return outcome;
    // ok stays false until everything is written, so any ExportFailure returns a failed outcome
    // that still carries the path.
    outcome.ok = false;
    const QString target = QDir::fromNativeSeparators(outcome.path);
    try {
        std::vector<Entry> entries = readZip(templatePath);
        const QString sheetPart = firstSheetPart(entries);
        // `sheet` points into entries, so appendRows uses it before addSheet can grow the vector.
        Entry* sheet = findEntry(entries, sheetPart);
        if (!sheet)
            throw ExportFailure(QStringLiteral("The template has no worksheet %1.").arg(sheetPart));
        // Every date cell written after this point uses this style index.
        const int dateStyle = addDateStyle(entries);
        appendRows(*sheet, dateStyle, namedCells(entries), header, rows);
        for (const ExtraSheet& extra : extraSheets)
            addSheet(entries, extra, dateStyle);

        const QString error = writeWholeFile(target, zipped(target, entries));
        if (!error.isEmpty())
            throw ExportFailure(error);
    } catch (const ExportFailure& failure) {
        outcome.message = failure.message;
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

} // namespace quorva
