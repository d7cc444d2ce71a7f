/*
 * Holds the helpers that every command shares. The take functions consume what they match from the
 * argument list, so only positional arguments are left afterwards. usageError prints the message
 * with the matching usage and returns 2. The JSON helpers turn dates and number text into values,
 * or null when there is nothing. StreamPrompter sends messages and questions to stderr and answers
 * without asking anyone.
 */
#include "cliutil.h"

#include "data/connection.h"

#include "core/numbers.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quorva::cli {

bool takeFlag(QStringList& args, const QString& flag) {
    // Every copy of the flag is removed, so giving it twice counts the same as once.
    return args.removeAll(flag) > 0;
}

// Only the first occurrence is taken, and its value is whatever the next argument is. For example,
// ["--to", "--from", "x"] gives "--from" for --to.
std::optional<QString> takeOption(QStringList& args, const QString& option, bool* missing) {
    const qsizetype i = args.indexOf(option);
    if (i < 0)
        return std::nullopt;
    // When the option is the last argument, it is still removed and `missing` is set, so callers
    // can report a usage error.
    if (i + 1 >= args.size()) {
        if (missing)
            *missing = true;
        args.removeAt(i);
        return std::nullopt;
    }
    const QString value = args.at(i + 1);
    args.remove(i, 2);
    return value;
}

QStringList takeAllOptions(QStringList& args, const QString& option, bool* missing) {
    QStringList values;
    // Each pass removes at least the option itself, so the loop ends. For example, ["--add",
    // "a=1", "--add", "b=2"] gives ["a=1", "b=2"].
    while (args.contains(option)) {
        bool lacking = false;
        const std::optional<QString> v = takeOption(args, option, &lacking);
        if (lacking && missing)
            *missing = true;
        if (v)
            values << *v;
    }
    return values;
}

int usageError(Invocation& inv, const QString& message) {
    // Prints the usage of the command being run when it is known, and the whole usage text
    // otherwise.
    inv.err << "quorva-cli: " << message << '\n' << (inv.command ? commandUsage(*inv.command) : usageText());
    inv.err.flush();
    return 2;
}

bool writeStandardOutput(Invocation& inv, const QByteArray& bytes) {
    // Flushes the text stream first, so anything printed earlier comes out before the raw bytes.
    inv.out.flush();
    QFile standardOutput;
    if (!standardOutput.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // Succeeds only when every byte was written and the flush also worked.
    return standardOutput.write(bytes) == bytes.size() && standardOutput.flush();
}

QJsonValue jsonDate(const QDate& d) {
    return d.isValid() ? QJsonValue(d.toString(Qt::ISODate)) : QJsonValue();
}

QJsonValue numberOrNull(const QString& text) {
    // Blank text gives JSON null; anything else gives the number that leadingNumber reads from it.
    return isBlank(text) ? QJsonValue() : QJsonValue(leadingNumber(text));
}

void printJson(QTextStream& out, const QJsonValue& value) {
    // Any value that is not an array is printed through toObject, which in Qt gives an empty
    // object for values that are not objects.
    if (value.isArray())
        out << QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented);
    else
        out << QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented);
}

std::optional<QDate> parseIsoDate(const QString& text) {
    const QDate d = QDate::fromString(text, Qt::ISODate);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

void StreamPrompter::inform(const QString& text, const QString& title, Icon, const QString& details) {
    // The connection holder has already written a failed open to stderr, with its reason.
    if (text == Timeconnectionclass::failedOpenMessage())
        return;
    err_ << title << ": " << text << Qt::endl;
    if (!details.isEmpty())
        err_ << details << Qt::endl;
}

Prompter::Answer StreamPrompter::ask(const QString& text, const QString& title, Buttons, Icon) {
    err_ << title << ": " << text << Qt::endl;
    // The question is shown on stderr, and the scripted answer is used, or No when none is set.
    return scripted.value_or(Answer::No);
}

} // namespace quorva::cli
