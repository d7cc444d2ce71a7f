#include "reportengine.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextObjectInterface>
#include <QUrl>
#include <mstch/mstch.hpp>
#include <vector>

namespace quorva::ReportEngine {

namespace {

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
QString templateProblem(const QString& text) {
    QStringList open;
    qsizetype pos = 0;
    while ((pos = text.indexOf(QLatin1String("{{"), pos)) >= 0) {
        const bool triple = text.mid(pos, 3) == QLatin1String("{{{");
        const QString closer = triple ? QStringLiteral("}}}") : QStringLiteral("}}");
        const qsizetype end = text.indexOf(closer, pos + closer.size());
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
        }
    }
    if (!open.isEmpty())
        return QStringLiteral("the section \"%1\" is never closed").arg(open.last());
    return {};
}

// Page furniture, in inches.
constexpr double kHeaderHeight = 0.75;
constexpr double kFooterHeight = 0.45;

void addImages(QTextDocument& doc, const Report& report) {
    for (auto it = report.images.cbegin(); it != report.images.cend(); ++it)
        doc.addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
}

constexpr int kDrawingObject = QTextFormat::UserObject + 1;
constexpr int kDrawingName = QTextFormat::UserProperty + 1;

// Lays out and paints the report's drawings where the body names them.
class DrawingHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    explicit DrawingHandler(const Report& report, QObject* parent) : QObject(parent), report_(report) {}

    QSizeF intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) override {
        const auto it = report_.drawings.constFind(format.stringProperty(kDrawingName));
        if (it == report_.drawings.cend())
            return {};
        const QPaintDevice* device = doc->documentLayout()->paintDevice();
        const double dpi = device ? device->logicalDpiX() : 96.0;
        return it->sizeMm * (dpi / 25.4);
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                    const QTextFormat& format) override {
        const auto it = report_.drawings.constFind(format.stringProperty(kDrawingName));
        if (it != report_.drawings.cend() && it->paint)
            it->paint(*painter, rect);
    }

private:
    const Report& report_;
};

// Turns each <img> that names a drawing into an object the handler paints.
void attachDrawings(QTextDocument& doc, const Report& report) {
    if (report.drawings.isEmpty())
        return;
    doc.documentLayout()->registerHandler(kDrawingObject, new DrawingHandler(report, &doc));
    struct Place {
        int position;
        int length;
        QString name;
    };
    std::vector<Place> places; // found first: changing a format while walking would split the fragments
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat() && report.drawings.contains(format.toImageFormat().name()))
                places.push_back({fragment.position(), fragment.length(), format.toImageFormat().name()});
        }
    }
    for (const Place& place : places) {
        QTextCharFormat object;
        object.setObjectType(kDrawingObject);
        object.setProperty(kDrawingName, place.name);
        QTextCursor cursor(&doc);
        cursor.setPosition(place.position);
        cursor.setPosition(place.position + place.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(object);
    }
}

} // namespace

QString templatePath(const AppContext& ctx, const QString& baseName) {
    return ctx.resourcePath(baseName + QStringLiteral(".html"));
}

Report render(const AppContext& ctx, const QString& baseName, const QString& title, const QString& company,
              const QVariantMap& data) {
    const QString path = templatePath(ctx, baseName);
    QFile file(path);
    if (!file.exists())
        throw ReportError(
            QStringLiteral("The report template %1 is missing.").arg(QDir::toNativeSeparators(path)));
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("The report template %1 cannot be read: %2")
                              .arg(QDir::toNativeSeparators(path), file.errorString()));
    const QString text = QString::fromUtf8(file.readAll());
    const QString problem = templateProblem(text);
    if (!problem.isEmpty())
        throw ReportError(QStringLiteral("The report template %1 is not valid: %2.")
                              .arg(QDir::toNativeSeparators(path), problem));
    QVariantMap context = data;
    context.insert(QStringLiteral("company"), company);
    context.insert(QStringLiteral("title"), title);
    Report report{title, company, ctx.today ? ctx.today() : QDate::currentDate(), {}, {}, {}};
    try {
        report.html = QString::fromStdString(mstch::render(text.toStdString(), toNode(context)));
    } catch (const std::exception& e) {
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
    const double dpi = device->logicalDpiY();
    const QRectF page(0, 0, device->width(), device->height());
    const double header = kHeaderHeight * dpi;
    const double footer = kFooterHeight * dpi;
    const QRectF body(page.left(), page.top() + header, page.width(), page.height() - header - footer);

    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(device);
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    addImages(doc, report);
    doc.setHtml(report.html);
    attachDrawings(doc, report);
    doc.setDocumentMargin(0);
    doc.setPageSize(body.size());
    const int pages = doc.pageCount();

    QFont headerFont(QStringLiteral("DejaVu Sans"), 9);
    QFont titleFont(QStringLiteral("DejaVu Sans"), 14, QFont::Bold);
    const QString printed =
        QStringLiteral("Printed: ") + QLocale().toString(report.printed, QLocale::ShortFormat);
    for (int i = 0; i < pages; ++i) {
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

        painter.save();
        painter.translate(body.left(), body.top() - i * body.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, i * body.height(), body.width(), body.height());
        painter.setClipRect(context.clip);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();

        painter.setFont(headerFont);
        painter.drawText(QRectF(page.left(), page.bottom() - footer * 0.7, page.width(), footer * 0.7),
                         Qt::AlignHCenter | Qt::AlignVCenter,
                         QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages));
    }
    painter.end();
    return pages;
}

void writePdf(const Report& report, const QString& fileName) {
    const QString shown = QDir::toNativeSeparators(fileName);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(
            QStringLiteral("The PDF file %1 cannot be written: %2").arg(shown, file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setTitle(report.title);
        writer.setCreator(QStringLiteral("Quorva"));
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter));
        paint(report, &writer);
    }
    if (!file.commit())
        throw ReportError(
            QStringLiteral("The PDF file %1 cannot be written: %2").arg(shown, file.errorString()));
}

QString plainText(const Report& report) {
    QTextDocument doc;
    addImages(doc, report);
    doc.setHtml(report.html);
    return doc.toPlainText();
}

} // namespace quorva::ReportEngine

#include "reportengine.moc"
