#pragma once

#include "core/appcontext.h"
#include "core/prompter.h"

#include <QDate>
#include <QJsonValue>
#include <QStringList>
#include <QTextStream>
#include <optional>

namespace quorva::cli {

// Everything a command gets: the program folder, the context built on it, its own arguments
// (the command word removed) and the two streams.
struct Invocation {
    QString dir;
    AppContext& ctx;
    QStringList args;
    QTextStream& out;
    QTextStream& err;
};

using CommandFn = int (*)(Invocation&);

struct Command {
    const char* name;
    const char* usage; // one or more lines for the usage text, already indented
    CommandFn run;
    bool needsGui = false; // renders text (a report): runs under a QGuiApplication on the offscreen platform
};

// The one table of commands, in the order the usage lists them.
const QList<Command>& commandTable();
QString usageText();

// Argument helpers: each removes what it takes from `args`.
bool takeFlag(QStringList& args, const QString& flag);
// The value after `option`; nullopt when absent. `missing` is set when the option has no value.
std::optional<QString> takeOption(QStringList& args, const QString& option, bool* missing = nullptr);
QStringList takeAllOptions(QStringList& args, const QString& option, bool* missing = nullptr);

// Wrong usage: the message and the usage text on stderr, exit code 2.
int usageError(Invocation& inv, const QString& message);

// JSON helpers shared by the commands.
QJsonValue jsonDate(const QDate& d);
QJsonValue numberOrNull(const QString& text);
void printJson(QTextStream& out, const QJsonValue& value);

// ISO date (yyyy-MM-dd) from the command line.
std::optional<QDate> parseIsoDate(const QString& text);

// Messages go to stderr; questions are not asked headless, the safe answer is taken unless the
// command scripts an answer.
class StreamPrompter : public Prompter {
public:
    explicit StreamPrompter(QTextStream& err) : err_(err) {}
    void inform(const QString& text, const QString& title, Icon, const QString& details = {}) override;
    Answer ask(const QString& text, const QString& title, Buttons, Icon) override;
    // The answer the next questions get (No when unset).
    std::optional<Answer> scripted;

private:
    QTextStream& err_;
};

} // namespace quorva::cli
