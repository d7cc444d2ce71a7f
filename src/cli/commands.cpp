#include "commands.h"

#include "admin/projectstore.h"
#include "core/appcontext.h"
#include "core/numbers.h"
#include "data/connection.h"
#include "data/schema.h"
#include "data/sql.h"
#include "estimation/ssucalc.h"
#include "estimation/ssustore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QCoreApplication>

namespace quorva::cli {

namespace {

const char* const kUsage =
    "usage: quorva-cli [--data-dir DIR] COMMAND\n"
    "commands:\n"
    "  init                     create kvtmain.db and kvtreps.db with their tables and seed data\n"
    "  projects [--json]        list the project register, sorted by name\n"
    "  ssu NAME [--save] --json the SSU estimate of project NAME as its window shows it;\n"
    "                           --save then stores it as \"Save Project\" does\n";

// Messages go to stderr; questions are not asked headless, the safe answer is taken.
class StreamPrompter : public Prompter {
public:
    explicit StreamPrompter(QTextStream& err) : err_(err) {}
    void inform(const QString& text, const QString& title, Icon) override {
        // The connection holder has already written a failed open to stderr, with its reason.
        if (text == Timeconnectionclass::failedOpenMessage())
            return;
        err_ << title << ": " << text << Qt::endl;
    }
    Answer ask(const QString& text, const QString& title, Buttons, Icon) override {
        err_ << title << ": " << text << Qt::endl;
        return Answer::No;
    }

private:
    QTextStream& err_;
};

int initCommand(const QString& dir, const QStringList& args, QTextStream& out, QTextStream& err) {
    const bool missingOnly = args.contains(QStringLiteral("--missing-only"));
    const InitResult result = initDatabases(dir, missingOnly);
    if (!result.ok) {
        err << "quorva-cli init: " << result.message << Qt::endl;
        return 1;
    }
    for (const QString& path : result.created)
        out << "created " << path << Qt::endl;
    return 0;
}

QJsonValue jsonDate(const QDate& d) {
    return d.isValid() ? QJsonValue(d.toString(Qt::ISODate)) : QJsonValue();
}

int projectsCommand(AppContext& ctx, const QStringList& args, QTextStream& out, QTextStream& err) {
    Timeconnectionclass connection(ctx);
    if (!connection.openIfClosed())
        return 1;
    QList<ProjectHeader> projects;
    try {
        projects = ProjectStore::listByName(connection.cn());
    } catch (const DbError& e) {
        err << "quorva-cli projects: " << e.text() << Qt::endl;
        return 1;
    }
    if (args.contains(QStringLiteral("--json"))) {
        QJsonArray rows;
        for (const ProjectHeader& p : projects) {
            rows.append(QJsonObject{{QStringLiteral("id"), p.id},
                                    {QStringLiteral("name"), p.name},
                                    {QStringLiteral("type"), p.type},
                                    {QStringLiteral("leader"), p.incharge},
                                    {QStringLiteral("start"), jsonDate(p.start)},
                                    {QStringLiteral("end"), jsonDate(p.end)},
                                    {QStringLiteral("estimate"), numberOf(p.estimate)},
                                    {QStringLiteral("technique"), p.technique}});
        }
        out << QJsonDocument(rows).toJson(QJsonDocument::Indented);
        return 0;
    }
    for (const ProjectHeader& p : projects) {
        out << QStringList{p.id,
                           p.name,
                           p.type,
                           p.incharge,
                           p.start.toString(Qt::ISODate),
                           p.end.toString(Qt::ISODate),
                           generalText(numberOf(p.estimate)),
                           p.technique}
                   .join(QLatin1Char('\t'))
            << '\n';
    }
    return 0;
}

QJsonValue numberOrNull(const QString& text) {
    return isBlank(text) ? QJsonValue() : QJsonValue(leadingNumber(text));
}

int ssuCommand(AppContext& ctx, QStringList args, QTextStream& out, QTextStream& err) {
    const bool save = args.removeAll(QStringLiteral("--save")) > 0;
    args.removeAll(QStringLiteral("--json"));
    if (args.size() != 1) {
        err << "quorva-cli ssu: give exactly one project name\n" << kUsage;
        return 2;
    }
    const QString name = args.first();
    Timeconnectionclass connection(ctx);
    if (!connection.openIfClosed())
        return 1;
    try {
        const QSqlDatabase& db = connection.cn();
        if (!ProjectStore::findByName(db, name)) {
            err << "quorva-cli ssu: no project is named \"" << name << "\"" << Qt::endl;
            return 1;
        }
        std::pair<double, double> weights;
        const SsuSheet sheet =
            loadSheet(SsuStore::loadSummary(db, name), SsuStore::sizeElements(db, name), &weights);
        if (save)
            SsuStore::saveProject(db, name, sheet, SsuStore::figuresOf(sheet));

        QJsonArray phases;
        for (int i = 0; i < 4; ++i)
            phases.append(QJsonObject{{QStringLiteral("label"), sheet.labels[i]},
                                      {QStringLiteral("productivity"), sheet.productivities[i]},
                                      {QStringLiteral("effort"), numberOrNull(sheet.efforts[i])}});
        QJsonArray elements;
        int sno = 1;
        for (const SsuElement& e : SsuStore::listElements(db, name)) {
            const double normalized = listNormalized(e, weights.first, weights.second);
            elements.append(QJsonObject{{QStringLiteral("sno"), sno++},
                                        {QStringLiteral("module"), e.module},
                                        {QStringLiteral("name"), e.name},
                                        {QStringLiteral("nature"), e.nature},
                                        {QStringLiteral("nde"), numberOf(e.nde)},
                                        {QStringLiteral("ade"), numberOf(e.ade)},
                                        {QStringLiteral("cde"), numberOf(e.cde)},
                                        {QStringLiteral("normalized"), normalized},
                                        {QStringLiteral("ssu"), listSsu(e, normalized)}});
        }
        const QJsonObject result{
            {QStringLiteral("project"), name},
            {QStringLiteral("size"), leadingNumber(sheet.size)},
            {QStringLiteral("time_unit"), sheet.timeUnit},
            {QStringLiteral("weights"),
             QJsonObject{{QStringLiteral("ade"), weights.first}, {QStringLiteral("cde"), weights.second}}},
            {QStringLiteral("phases"), phases},
            {QStringLiteral("total_effort"), leadingNumber(sheet.total)},
            {QStringLiteral("per_fp"), leadingNumber(sheet.perFp)},
            {QStringLiteral("equivalent_fp"), numberOrNull(sheet.equivalentFp)},
            {QStringLiteral("elements"), elements}};
        out << QJsonDocument(result).toJson(QJsonDocument::Indented);
    } catch (const DbError& e) {
        err << "quorva-cli ssu: " << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace

int run(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QStringList args = arguments;
    QString dir;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--data-dir")) {
            if (i + 1 >= args.size()) {
                err << "quorva-cli: --data-dir needs a folder\n" << kUsage;
                return 2;
            }
            dir = args[i + 1];
            args.remove(i, 2);
            break;
        }
    }
    if (dir.isEmpty())
        dir = AppContext::resolveProgramDir({QString()}, QCoreApplication::applicationDirPath());
    if (args.isEmpty()) {
        err << kUsage;
        return 2;
    }
    const QString command = args.takeFirst();
    StreamPrompter prompter(err);
    AppContext ctx;
    ctx.programDir = dir;
    ctx.today = [] { return QDate::currentDate(); };
    ctx.prompter = &prompter;
    ctx.endProgram = [](int) {}; // a failed open is reported and the command returns non-zero

    if (command == QLatin1String("init"))
        return initCommand(dir, args, out, err);
    if (command == QLatin1String("ssu"))
        return ssuCommand(ctx, args, out, err);
    if (command == QLatin1String("projects"))
        return projectsCommand(ctx, args, out, err);
    err << "quorva-cli: unknown command " << command << "\n" << kUsage;
    return 2;
}

} // namespace quorva::cli
