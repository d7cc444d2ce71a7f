/*
 * Turns a report template and its data into a Report, then prints or exports it. render reads and
 * checks the mustache template and the parts it includes, converts the data map to mstch nodes and
 * renders HTML. paint lays that HTML out on the target device and swaps the report's named images
 * for its drawings. It then cuts the layout into page slices that avoid splitting table rows or
 * text lines and that repeat table headers, and draws each page with a title band and a page
 * number. writePdf paints into an in-memory A4 PDF and writes the file in one go; plainText
 * returns the HTML's text.
 */
#include "reportengine.h"

#include "core/files.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <map>
#include <mstch/mstch.hpp>
#include <vector>

namespace quorva::ReportEngine {

namespace {

// Maps and lists convert recursively, and a bool stays a bool so template sections can test it.
// Every other value becomes its string form, and null becomes an empty string.
mstch::node toNode(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QVariantMap: {
        mstch::map m;
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            m.emplace(it.key().toStdString(), toNode(it.value()));
        return m;
    }
    case QMetaType::QVariantList: {
        mstch::array a;
        for (const QVariant& item : v.toList())
            a.push_back(toNode(item));
        return a;
    }
    case QMetaType::Bool:
        return v.toBool();
    default:
        return v.isNull() ? std::string() : v.toString().toStdString();
    }
}

// mstch renders a broken template silently (or worse), so the tags are checked first: every "{{" closed,
// every section closed in order by its own name.
// The name a template includes a part by: a plain file name without its ".html", so a part can only come
// from the report folder.
bool isPartName(const QString& name) {
    // "summary_part" passes; "../x", "a.html" or an empty name fail, since only letters, digits
    // and underscores match.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    return plain.match(name).hasMatch();
}

// What is wrong with a template's tags, or nothing. A part (`isPart`) may not include another part, so
// including can never go round in a circle.
QString templateProblem(const QString& text, bool isPart = false) {
    QStringList open;
    qsizetype pos = 0;
    while ((pos = text.indexOf(QLatin1String("{{"), pos)) >= 0) {
        const bool triple = text.mid(pos, 3) == QLatin1String("{{{");
        const QString closer = triple ? QStringLiteral("}}}") : QStringLiteral("}}");
        const qsizetype end = text.indexOf(closer, pos + closer.size());
        // The line number counts the newlines before the tag, starting from 1.
        const int line = static_cast<int>(text.left(pos).count(QLatin1Char('\n'))) + 1;
        if (end < 0)
            return QStringLiteral("a tag opened on line %1 is never closed").arg(line);
        const QString tag = text.mid(pos + closer.size(), end - pos - closer.size()).trimmed();
        pos = end + closer.size();
        if (triple || tag.isEmpty())
            continue;
        const QChar kind = tag.front();
        const QString name = tag.mid(1).trimmed();
        if (kind == QLatin1Char('#') || kind == QLatin1Char('^')) {
            open.append(name);
        } else if (kind == QLatin1Char('/')) {
            if (open.isEmpty() || open.last() != name)
                return QStringLiteral("line %1 closes the section \"%2\", which is not open")
                    .arg(line)
                    .arg(name);
            open.removeLast();
        } else if (kind == QLatin1Char('=')) {
            return QStringLiteral("line %1 changes the delimiters, which reports do not support").arg(line);
        } else if (kind == QLatin1Char('>')) {
            if (isPart)
                return QStringLiteral("line %1 includes another part, which a part may not do").arg(line);
            if (!isPartName(name))
                return QStringLiteral("line %1 includes \"%2\", which is not the name of a template in the "
                                      "report folder")
                    .arg(line)
                    .arg(name);
        }
    }
    // Only the innermost unclosed section is named.
    if (!open.isEmpty())
        return QStringLiteral("the section \"%1\" is never closed").arg(open.last());
    return {};
}

// Page furniture, in inches.
constexpr double kHeaderHeight = 0.75;
// Both are multiplied by the device's vertical dpi in paint. At 300 dpi the header takes 225 units
// and the footer 135.
constexpr double kFooterHeight = 0.45;

// One printed page: the stretch [from, to) of the laid-out body, under the header rows [headerFrom,
// headerTo) of a table that runs on from the page before.
struct PageSlice {
    double from = 0;
    double to = 0;
    // All four are in body layout coordinates. headerTo equal to headerFrom, as by default, means
    // no header is repeated.
    double headerFrom = 0;
    double headerTo = 0;
};

// A stretch of the body a page break must not cut: a table row or a line of text.
struct Keep {
    double top;
    double bottom;
};

// A table's vertical extent in layout coordinates, with the point where its header rows end.
// paginate uses it to repeat the header on pages that start further down the table.
struct TableBand {
    double top;
    double headerBottom; // == top when the table has no header rows
    double bottom;
};

// Walks every frame depth-first, recording one keep per table row and one band per table.
void collectTables(QTextFrame* frame, QAbstractTextDocumentLayout* layout, std::vector<Keep>& keeps,
                   std::vector<TableBand>& tables) {
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            const QRectF box = layout->frameBoundingRect(table);
            const int rows = table->rows();
            // Each row starts with an inverted range, its top at the table's bottom and its bottom
            // at the table's top, so the first block found sets both.
            std::vector<double> minTop(size_t(rows), box.bottom());
            std::vector<double> maxBottom(size_t(rows), box.top());
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < table->columns(); ++c) {
                    const QTextTableCell cell = table->cellAt(r, c);
                    // Cells covered by a span (cellAt returns the spanning cell) and cells
                    // spanning several rows are skipped, so a tall merged cell does not stretch a
                    // single row.
                    if (cell.row() != r || cell.column() != c || cell.rowSpan() != 1)
                        continue;
                    const QTextBlock last = cell.lastCursorPosition().block();
                    for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
                        const QRectF rect = layout->blockBoundingRect(b);
                        minTop[size_t(r)] = std::min(minTop[size_t(r)], rect.top());
                        maxBottom[size_t(r)] = std::max(maxBottom[size_t(r)], rect.bottom());
                        if (b == last)
                            break;
                    }
                }
            }
            // A row reaches halfway to its neighbours, so a break falls on the rule between two rows.
            std::vector<double> edges(size_t(rows) + 1);
            edges[0] = box.top();
            edges[size_t(rows)] = box.bottom();
            // For row 0 ending at 100 and row 1 starting at 110, the shared edge is 105: row 0
            // keeps [top, 105] and row 1 starts at 105.
            for (int r = 1; r < rows; ++r)
                edges[size_t(r)] = (maxBottom[size_t(r - 1)] + minTop[size_t(r)]) / 2;
            for (int r = 0; r < rows; ++r)
                keeps.push_back({edges[size_t(r)], edges[size_t(r + 1)]});
            // The header count is clamped to the row count. With no header rows, headerBottom is
            // edges[0], the table top.
            const int headerRows = std::min(table->format().headerRowCount(), rows);
            tables.push_back({box.top(), edges[size_t(std::max(headerRows, 0))], box.bottom()});
        }
        // Recursing into the child also reaches tables nested inside table cells.
        collectTables(child, layout, keeps, tables);
    }
}

// Checks every frame from the block's innermost one outwards, so a block in a nested table counts
// too. paginate skips these blocks because their rows are already keeps.
bool insideTable(const QTextBlock& block) {
    for (QTextFrame* f = block.document()->frameAt(block.position()); f; f = f->parentFrame())
        if (qobject_cast<QTextTable*>(f))
            return true;
    return false;
}

// Splits the body, laid out `width` wide, into pages of `height`: a break never falls inside a table row
// or a line of text (unless one is taller than a page), and a table running on to the next page gets
// its header rows repeated there.
std::vector<PageSlice> paginate(QTextDocument& doc, double width, double height) {
    doc.setPageSize(QSizeF(width, -1)); // one endless page; the breaks are ours
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    const double total = layout->documentSize().height();
    std::vector<Keep> keeps;
    std::vector<TableBand> tables;
    collectTables(doc.rootFrame(), layout, keeps, tables);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (insideTable(b))
            continue;
        const QTextLayout* lines = b.layout();
        const QRectF rect = layout->blockBoundingRect(b);
        // A line's y is relative to its block's layout; origin moves it into document coordinates.
        const double origin = rect.top() - lines->boundingRect().top();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            keeps.push_back({origin + line.y(), origin + line.y() + line.height()});
        }
    }
    std::vector<PageSlice> pages;
    double y = 0;
    // At least one page is made even for an empty body. The half-unit tolerance stops a rounding
    // sliver from adding a blank last page.
    while (pages.empty() || y < total - 0.5) {
        PageSlice slice;
        slice.from = y;
        for (const TableBand& t : tables) {
            // The header repeats only on a page that starts after the header rows and before the
            // table's end, and only if the header takes less than half a page. Example: page
            // height 1000, table 200..3000 with its header ending at 260. The slice from 1000 gets
            // header 200..260 and 940 units of room. When several tables match, the last one
            // listed wins.
            if (t.headerBottom > t.top && y >= t.headerBottom - 0.5 && y < t.bottom - 0.5 &&
                t.headerBottom - t.top < height / 2) {
                slice.headerFrom = t.top;
                slice.headerTo = t.headerBottom;
            }
        }
        const double room = height - (slice.headerTo - slice.headerFrom);
        double end = y + room;
        if (end < total) {
            // Back up to the start of anything the break would cut that fits on a page of its own.
            double cut = end;
            for (const Keep& k : keeps)
                if (k.top < end && k.bottom > end + 0.5 && k.bottom - k.top <= room && k.top > y + 0.5)
                    cut = std::min(cut, k.top);
            end = cut;
        }
        slice.to = std::min(end, total);
        pages.push_back(slice);
        y = slice.to;
        // A hard stop on the number of pages.
        if (pages.size() > 100000)
            break;
    }
    return pages;
}

// paint and plainText call this before setHtml, so image names in the HTML find these resources.
void addImages(QTextDocument& doc, const Report& report) {
    for (auto it = report.images.cbegin(); it != report.images.cend(); ++it)
        doc.addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
}

// Ids above Qt's user ranges: the object type the handler is registered for, and the property that
// holds the drawing's name.
constexpr int kDrawingObject = QTextFormat::UserObject + 1;
constexpr int kDrawingName = QTextFormat::UserProperty + 1;

// Lays out and paints the report's drawings where the body shows them, in the document's own units
// (device pixels of the printer or PDF), as wide as the text.
class DrawingHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    DrawingHandler(const Report& report, QObject* parent) : QObject(parent), report_(report) {}

    // Width is the page width less twice the margin and two more units. Height comes from
    // heightFor in points, scaled back to device units. At 300 dpi the scale is about 4.17, so a
    // width of 2000 units is asked for as about 480 points. A missing drawing or no room gives a
    // zero size.
    QSizeF intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) override {
        const ReportDrawing* d = drawing(format);
        const qreal scale = unitsPerPoint(doc);
        const qreal width = doc->pageSize().width() - 2 * doc->documentMargin() - 2;
        if (!d || width <= 0)
            return {0, 0};
        return {width, d->heightFor(width / scale) * scale};
    }

    // The painter is scaled so the drawing paints in points, in a rect of the same size in points.
    // save and restore return the painter to the layout's state.
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int,
                    const QTextFormat& format) override {
        const ReportDrawing* d = drawing(format);
        if (!d)
            return;
        const qreal scale = unitsPerPoint(doc);
        painter->save();
        painter->translate(rect.topLeft());
        painter->scale(scale, scale);
        d->paint(*painter, QRectF(0, 0, rect.width() / scale, rect.height() / scale));
        painter->restore();
    }

private:
    const ReportDrawing* drawing(const QTextFormat& format) const {
        const auto it = report_.drawings.constFind(format.stringProperty(kDrawingName));
        return it == report_.drawings.constEnd() ? nullptr : &it.value();
    }

    // Device dpi over 72 points per inch. Without a device 96 dpi is assumed, giving 4/3.
    static qreal unitsPerPoint(QTextDocument* doc) {
        const QPaintDevice* device = doc->documentLayout()->paintDevice();
        return (device ? device->logicalDpiX() : 96) / 72.0;
    }

    const Report& report_;
};

// Puts the drawings in place of the images that name them.
void addDrawings(QTextDocument& doc, const Report& report) {
    if (report.drawings.isEmpty())
        return;
    // The handler is parented to the document, so it is deleted with it.
    doc.documentLayout()->registerHandler(kDrawingObject, new DrawingHandler(report, &doc));
    // Positions are gathered first and replaced afterwards, because inserting text while iterating
    // over fragments would change them. A fragment of several characters holds several images of
    // one name, and each is replaced on its own.
    QList<std::pair<int, QString>> places;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat() && report.drawings.contains(format.toImageFormat().name()))
                for (int i = 0; i < fragment.length(); ++i)
                    places.append({fragment.position() + i, format.toImageFormat().name()});
        }
    // Each image character becomes one object replacement character, so the positions gathered
    // earlier stay valid.
    for (const auto& [position, name] : places) {
        QTextCursor cursor(&doc);
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        QTextCharFormat object;
        object.setObjectType(kDrawingObject);
        object.setProperty(kDrawingName, name);
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), object);
    }
}

} // namespace

QString templatePath(const AppContext& ctx, const QString& baseName) {
    // E.g. "rpt_ssu_estimate" resolves to rpt_ssu_estimate.html through the context's resource
    // path.
    return ctx.resourcePath(baseName + QStringLiteral(".html"));
}

namespace {

// A template's text, checked; throws ReportError naming the file.
QString templateText(const QString& path, bool isPart) {
    // Missing, unreadable and invalid templates give separate messages. The text is read as UTF-8.
    QFile file(path);
    if (!file.exists())
        throw ReportError(
            QStringLiteral("The report template %1 is missing.").arg(QDir::toNativeSeparators(path)));
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("The report template %1 cannot be read: %2")
                              .arg(QDir::toNativeSeparators(path), file.errorString()));
    const QString text = QString::fromUtf8(file.readAll());
    const QString problem = templateProblem(text, isPart);
    if (!problem.isEmpty())
        throw ReportError(QStringLiteral("The report template %1 is not valid: %2.")
                              .arg(QDir::toNativeSeparators(path), problem));
    return text;
}

// The parts `text` includes ({{> name}}), each read from name.html beside the reports' templates.
std::map<std::string, std::string> partsOf(const AppContext& ctx, const QString& path, const QString& text) {
    // The pattern accepts only names that isPartName accepts. A part included more than once is
    // read once, and it is checked as a part, so it may not include another.
    static const QRegularExpression include(QStringLiteral("\\{\\{>\\s*([A-Za-z0-9_]+)\\s*\\}\\}"));
    std::map<std::string, std::string> parts;
    for (const QRegularExpressionMatch& m : include.globalMatch(text)) {
        const QString name = m.captured(1);
        if (parts.count(name.toStdString()))
            continue;
        try {
            parts.emplace(name.toStdString(), templateText(templatePath(ctx, name), true).toStdString());
        } catch (const ReportError& e) {
            // The part's own message is wrapped so that it also names the including template.
            throw ReportError(QStringLiteral("The report template %1 includes \"%2\": %3")
                                  .arg(QDir::toNativeSeparators(path), name, e.text()));
        }
    }
    return parts;
}

} // namespace

Report render(const AppContext& ctx, const QString& baseName, const QString& title, const QString& company,
              const QVariantMap& data) {
    const QString path = templatePath(ctx, baseName);
    const QString text = templateText(path, false);
    const std::map<std::string, std::string> parts = partsOf(ctx, path, text);
    // company and title are inserted after the caller's data, so they replace any keys of the same
    // names.
    QVariantMap context = data;
    context.insert(QStringLiteral("company"), company);
    context.insert(QStringLiteral("title"), title);
    // The printed date comes from ctx.today when it is set, otherwise from the system clock.
    Report report{title, company, ctx.today ? ctx.today() : QDate::currentDate(), {}};
    try {
        report.html = QString::fromStdString(mstch::render(text.toStdString(), toNode(context), parts));
    } catch (const std::exception& e) {
        // Any std::exception thrown by mstch becomes a ReportError naming the template file.
        throw ReportError(QStringLiteral("The report template %1 is not valid: %2")
                              .arg(QDir::toNativeSeparators(path), QString::fromUtf8(e.what())));
    }
    return report;
}

int paint(const Report& report, QPagedPaintDevice* device) {
    QPainter painter;
    if (!painter.begin(device))
        throw ReportError(
            QStringLiteral("The report \"%1\" cannot be printed on this device.").arg(report.title));
    // The furniture's inches convert through the vertical dpi. The body is the page less the
    // header above and the footer below, in device units.
    const double dpi = device->logicalDpiY();
    const QRectF page(0, 0, device->width(), device->height());
    const double header = kHeaderHeight * dpi;
    const double footer = kFooterHeight * dpi;
    const QRectF body(page.left(), page.top() + header, page.width(), page.height() - header - footer);

    QTextDocument doc;
    // The paint device is set before setHtml so the layout uses the device's metrics. Drawings are
    // added after setHtml, which creates the images they replace, and before paginate, since their
    // sizes change the layout.
    doc.documentLayout()->setPaintDevice(device);
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    addImages(doc, report);
    doc.setHtml(report.html);
    // With no document margin, the text width equals the body width that paginate is given.
    doc.setDocumentMargin(0);
    addDrawings(doc, report);
    const std::vector<PageSlice> slices = paginate(doc, body.width(), body.height());
    const int pages = int(slices.size());

    QFont headerFont(QStringLiteral("DejaVu Sans"), 9);
    QFont titleFont(QStringLiteral("DejaVu Sans"), 14, QFont::Bold);
    const QString printed =
        QStringLiteral("Printed: ") + QLocale().toString(report.printed, QLocale::ShortFormat);
    // 0.03 inch, the inset of the layout clip in drawBand.
    const double edge = dpi * 0.03;
    auto drawBand = [&](double from, double to, double atY) {
        painter.save();
        // Translates so that layout y = from lands at atY on the page; the painter clip then
        // limits painting to the band.
        painter.translate(body.left(), atY - from);
        QAbstractTextDocumentLayout::PaintContext context;
        const QRectF band(0, from, body.width(), to - from);
        painter.setClipRect(band);
        // What only touches the band's edges (the next page's first line) is not drawn here at all.
        context.clip = band.adjusted(0, edge, 0, -edge);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
    };
    for (int i = 0; i < pages; ++i) {
        // Every page after the first starts with newPage, since the device already holds a page
        // when painting begins.
        if (i > 0)
            device->newPage();
        painter.setPen(Qt::black);
        const QRectF top(page.left(), page.top(), page.width(), header * 0.8);
        painter.setFont(titleFont);
        painter.drawText(top, Qt::AlignHCenter | Qt::AlignBottom, report.title);
        painter.setFont(headerFont);
        painter.drawText(top, Qt::AlignLeft | Qt::AlignTop, report.company);
        painter.drawText(top, Qt::AlignRight | Qt::AlignTop, printed);
        painter.drawLine(QPointF(page.left(), top.bottom() + dpi * 0.05),
                         QPointF(page.right(), top.bottom() + dpi * 0.05));

        const PageSlice& slice = slices[size_t(i)];
        double y = body.top();
        // A repeated header is drawn at the body's top, with the slice below it; the slice's room
        // was already reduced by the header's height.
        if (slice.headerTo > slice.headerFrom) {
            drawBand(slice.headerFrom, slice.headerTo, y);
            y += slice.headerTo - slice.headerFrom;
        }
        drawBand(slice.from, slice.to, y);

        painter.setFont(headerFont);
        // The total is known before the first page is drawn, because paginate ran first.
        painter.drawText(QRectF(page.left(), page.bottom() - footer * 0.7, page.width(), footer * 0.7),
                         Qt::AlignHCenter | Qt::AlignVCenter,
                         QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages));
    }
    painter.end();
    return pages;
}

void writePdf(const Report& report, const QString& fileName) {
    // Refused before the pages are laid out, and the file is written whole or not at all.
    QString error = checkWritableTarget(fileName);
    if (!error.isEmpty())
        throw ReportError(error);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer is scoped so it is destroyed before the buffer is closed and read. At 300 dpi
        // on A4, with 15 mm side and 12 mm top and bottom margins, paint's device units are 1/300
        // inch.
        QPdfWriter writer(&buffer);
        writer.setTitle(report.title);
        writer.setCreator(QStringLiteral("Quorva"));
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter));
        paint(report, &writer);
    }
    buffer.close();
    // If paint throws, control never reaches this line, so the file is left untouched.
    error = writeWholeFile(fileName, buffer.data());
    if (!error.isEmpty())
        throw ReportError(error);
}

QString plainText(const Report& report) {
    // The document has no paint device and no drawings; only its text is returned.
    QTextDocument doc;
    addImages(doc, report);
    doc.setHtml(report.html);
    return doc.toPlainText();
}

} // namespace quorva::ReportEngine

#include "reportengine.moc"
