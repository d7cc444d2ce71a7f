/*
 * Runs the `ssu` command: for a named project it either changes the element list (add, import,
 * remove) or loads the estimate sheet and prints it as JSON, saving it first with --save.
 * ssuCommand takes the element options and both flags out of the arguments, then hands a second
 * word of add, import or remove to changeElements. Both paths check usage before opening the
 * connection, refuse an unknown project, and report a DbError with exit code 1.
 */
#include "admin/projectstore.h"
#include "cliutil.h"
#include "core/numbers.h"
#include "data/connection.h"
#include "data/sql.h"
#include "estimation/ssucalc.h"
#include "estimation/ssuimport.h"
#include "estimation/ssustore.h"
#include "ssujson.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>

namespace quorva::cli {

namespace {

// The element options of "ssu NAME add".
const char* const kElementOptions[] = {"--module", "--element", "--nature", "--nde", "--ade", "--cde"};

// Every usage check for the action comes before the connection opens. add builds one element from
// the options; import and remove take exactly one argument, a CSV path or a 1-based element
// number. Returns 0 on success, 1 on a refusal, a missing project or a database error, and
// usageError's result otherwise.
int changeElements(Invocation& inv, const QString& name, const QString& action,
                   const QMap<QString, QString>& options) {
    const QString verb = QStringLiteral("ssu ") + action;
    QList<SsuElement> elements;
    int sno = 0;
    if (action == QLatin1String("add")) {
        // add takes everything from options, so any positional word left over is wrong usage.
        if (!inv.args.isEmpty())
            return usageError(inv, verb + QStringLiteral(": unexpected argument ") + inv.args.first());
        // Fields in order module, element, nature, nde, ade, cde; an absent option gives an empty
        // string.
        const SsuElement element{
            options.value(QStringLiteral("--module")), options.value(QStringLiteral("--element")),
            options.value(QStringLiteral("--nature")), options.value(QStringLiteral("--nde")),
            options.value(QStringLiteral("--ade")),    options.value(QStringLiteral("--cde"))};
        if (const std::optional<SsuRefusal> refusal = checkSsuElement(name, element)) {
            // A malformed count or nature is wrong usage, like every other malformed value.
            if (refusal->field == SsuField::Nde || refusal->field == SsuField::Ade ||
                refusal->field == SsuField::Cde || refusal->field == SsuField::Nature)
                return usageError(inv, verb + QStringLiteral(": ") + refusal->message);
            // Other refusals, such as a bad module or element name, fail with exit code 1 and no
            // usage text.
            inv.err << refusal->message << Qt::endl;
            return 1;
        }
        elements.append(element);
    } else if (!options.isEmpty()) {
        return usageError(inv,
                          QStringLiteral("%1: %2 belongs to \"ssu NAME add\"").arg(verb, options.firstKey()));
    } else if (inv.args.size() != 1) {
        return usageError(inv, verb + (action == QLatin1String("import")
                                           ? QStringLiteral(": give one CSV file")
                                           : QStringLiteral(": give one element number")));
    } else if (action == QLatin1String("remove")) {
        bool ok = false;
        // Text like "2x" leaves ok false, and "0" or a negative fails the lower bound; the upper
        // bound waits until the list is read.
        sno = inv.args.first().toInt(&ok);
        if (!ok || sno < 1)
            return usageError(inv,
                              verb + QStringLiteral(": SNO is the element's number in the list, from 1"));
    }

    Timeconnectionclass connection(inv.ctx);
    if (!connection.openIfClosed())
        return 1;
    try {
        const QSqlDatabase& db = connection.cn();
        if (!ProjectStore::findByName(db, name)) {
            inv.err << "quorva-cli " << verb << ": no project is named \"" << name << "\"" << Qt::endl;
            return 1;
        }
        if (action == QLatin1String("remove")) {
            const QList<SsuElement> list = SsuStore::listElements(db, name);
            // The number counts from 1 in listElements' order, so "remove 3" on a two-element list
            // is refused here and sno - 1 is always a valid index below.
            if (sno > list.size()) {
                inv.err << "quorva-cli " << verb << ": project \"" << name << "\" has no element number "
                        << sno << Qt::endl;
                return 1;
            }
            const SsuElement& e = list.at(sno - 1);
            // The element is deleted by module, name and nature, and remove returns without
            // reaching saveElements.
            SsuStore::deleteElement(db, name, e.module, e.name, e.nature);
            inv.out << "deleted " << e.module << " - " << e.name << " - " << e.nature << Qt::endl;
            return 0;
        }
        if (action == QLatin1String("import")) {
            const SsuCsv csv = readSsuCsv(inv.args.first(), name);
            if (!csv.ok) {
                inv.err << csv.message << Qt::endl;
                return 1;
            }
            // An unreadable CSV reports csv.message and saves nothing.
            elements = csv.elements;
        }
        SsuStore::saveElements(db, name, elements);
        if (action == QLatin1String("import"))
            inv.out << "saved " << elements.size() << " elements" << Qt::endl;
    } catch (const DbError& e) {
        inv.err << "quorva-cli " << verb << ": " << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}

// The headless load of the window from elements read once in the list's order, summed in the size's.
SsuSheet loadedSheet(const QSqlDatabase& db, const QString& name, const SsuStore::ListedElements& listed,
                     std::pair<double, double>* weights) {
    // loadSheet fills weights through the pointer, and the size total reads it straight after, so
    // weights must not be null.
    SsuSheet sheet = loadSheet(SsuStore::loadSummary(db, name), {}, weights);
    SsuSizeTotal size(weights->first, weights->second);
    // sizeOrder holds indices into listed.elements, so the sum follows that order, not the list's.
    for (const qsizetype i : listed.sizeOrder)
        size.add(listed.elements.at(i));
    sheet.size = generalText(size.value());
    effortStep(sheet);
    return sheet;
}

} // namespace

// Options and flags are removed from inv.args first, leaving NAME and perhaps an action. A flag or
// option that belongs to the other path is wrong usage. Without an action, the elements are read
// once, the sheet is built, saved with --save, and always printed as JSON.
int ssuCommand(Invocation& inv) {
    QMap<QString, QString> options;
    for (const char* option : kElementOptions) {
        bool missing = false;
        const std::optional<QString> value = takeOption(inv.args, QString::fromLatin1(option), &missing);
        if (missing)
            return usageError(inv, QStringLiteral("ssu: %1 lacks its value").arg(QLatin1String(option)));
        if (value)
            options.insert(QString::fromLatin1(option), *value);
    }
    const bool save = takeFlag(inv.args, QStringLiteral("--save"));
    const bool json = takeFlag(inv.args, QStringLiteral("--json"));
    const QStringList actions{QStringLiteral("add"), QStringLiteral("import"), QStringLiteral("remove")};
    // One word, or a second word outside the three actions, goes to the printing path, where more
    // than one word is wrong usage.
    if (inv.args.size() >= 2 && actions.contains(inv.args.at(1))) {
        if (save || json)
            return usageError(inv, QStringLiteral("ssu: --save and --json do not go with ") + inv.args.at(1));
        const QString name = inv.args.takeFirst();
        const QString action = inv.args.takeFirst();
        return changeElements(inv, name, action, options);
    }
    if (!options.isEmpty())
        return usageError(inv, QStringLiteral("ssu: %1 belongs to \"ssu NAME add\"").arg(options.firstKey()));
    if (inv.args.size() != 1)
        return usageError(inv, QStringLiteral("ssu: give exactly one project name"));
    const QString name = inv.args.first();
    Timeconnectionclass connection(inv.ctx);
    if (!connection.openIfClosed())
        return 1;
    try {
        const QSqlDatabase& db = connection.cn();
        if (!ProjectStore::findByName(db, name)) {
            inv.err << "quorva-cli ssu: no project is named \"" << name << "\"" << Qt::endl;
            return 1;
        }
        // Filled by loadedSheet; used for the head's weights and for each element's normalized
        // value.
        std::pair<double, double> weights;
        const SsuStore::ListedElements listed = SsuStore::listElementsBothOrders(db, name);
        const SsuSheet sheet = loadedSheet(db, name, listed, &weights);
        // Saving precedes printing, so a DbError while saving leaves the output empty.
        if (save)
            SsuStore::saveProject(db, name, sheet, SsuStore::figuresOf(sheet));

        QJsonArray phases;
        for (int i = 0; i < 4; ++i)
            phases.append(QJsonObject{{QStringLiteral("label"), sheet.labels[i]},
                                      {QStringLiteral("productivity"), numberOrNull(sheet.productivities[i])},
                                      {QStringLiteral("effort"), numberOrNull(sheet.efforts[i])}});
        // sheet.size is text made by generalText, so leadingNumber reads a number back out of it;
        // total and perFp pass through it likewise.
        const QJsonObject head{
            {QStringLiteral("project"), name},
            {QStringLiteral("size"), leadingNumber(sheet.size)},
            {QStringLiteral("time_unit"), sheet.timeUnit},
            {QStringLiteral("weights"),
             QJsonObject{{QStringLiteral("ade"), weights.first}, {QStringLiteral("cde"), weights.second}}},
            {QStringLiteral("phases"), phases},
            {QStringLiteral("total_effort"), leadingNumber(sheet.total)},
            {QStringLiteral("per_fp"), leadingNumber(sheet.perFp)},
            {QStringLiteral("equivalent_fp"), numberOrNull(sheet.equivalentFp)}};
        printSsuJson(inv.out, head, listed.elements, weights);
    } catch (const DbError& e) {
        inv.err << "quorva-cli ssu: " << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace quorva::cli
