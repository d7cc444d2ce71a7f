#pragma once

#include "core/appcontext.h"

#include <QDate>
#include <QImage>
#include <QMap>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <stdexcept>

class QPagedPaintDevice;
class QPainter;
class QTextDocument;

namespace quorva {

// A report could not be made: a missing or broken template, or an output that cannot be written.
// text() is the message for the user; it names the file.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// A chart the body shows by name (<img src="NAME">), drawn straight onto the page: vector drawing in a PDF,
// so its lines stay sharp and its labels stay text.
struct ReportDrawing {
    QSizeF sizeMm; // the size it takes on the page
    std::function<void(QPainter&, const QRectF&)> paint;
};

// A report ready to be painted: the body its template produced, and what every page's header shows.
struct Report {
    QString title;   // "Estimation Summary", printed in each page header
    QString company; // printed in each page header; may be empty
    QDate printed;   // the date printed in each page header
    QString html;    // the rendered body
    // Pictures the body shows by name (<img src="NAME">), such as a chart drawn for the report.
    QMap<QString, QImage> images;
    QMap<QString, ReportDrawing> drawings;
};

// The report engine. A report is a mustache HTML template `<baseName>.html` kept in the program folder,
// where a user may edit it. How a caller makes a report:
//
//     QVariantMap data{{"project", name}, {"rows", rowsAsListOfMaps}};
//     Report r = ReportEngine::render(ctx, "rpt_costing", "Cost Report", company, data);
//     ReportEngine::writePdf(r, "out.pdf");         // headless (needs a QGuiApplication)
//     viewer->setReport(r);                         // on screen: ReportViewer, with print and Export PDF
//
// `data` holds texts (format numbers before passing them), bools, nested QVariantMaps and QVariantLists
// of QVariantMaps (mustache sections). Values are HTML-escaped by {{name}}. Every page gets a header with
// the company, the title and the date printed, and a footer "Page n of m"; a table's <thead> rows repeat
// on every page and a row is never split across pages.
namespace ReportEngine {

// Where the template of `baseName` is read from: the program folder, else the installed one, else beside
// the executable (AppContext::resourcePath).
QString templatePath(const AppContext& ctx, const QString& baseName);

// Renders the template with `data`. Throws ReportError naming the file when it is missing, unreadable
// or not valid mustache.
Report render(const AppContext& ctx, const QString& baseName, const QString& title, const QString& company,
              const QVariantMap& data);

// Lays the report out on the pages of `device` (a QPrinter, a QPdfWriter) and paints every page.
// Returns the number of pages. Throws ReportError when the device cannot be painted on.
int paint(const Report& report, QPagedPaintDevice* device);

// Writes the report as a PDF file (A4). Throws ReportError when the file cannot be written; an existing
// file is replaced only once the new one is complete.
void writePdf(const Report& report, const QString& fileName);

// The body as plain text, the way it reads on the pages (for checks and the command line).
QString plainText(const Report& report);

} // namespace ReportEngine

} // namespace quorva
