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
    const struct Command* command = nullptr; // its usage is what a wrong use prints
};

using CommandFn = int (*)(Invocation&);

// One form of a command: its synopsis as typed after "quorva-cli [--data-dir DIR]" and what it does.
// The synopsis is the one place an option is named: `help`, the manual page, the bash completion and
// the refusal of unknown options all read it. Literal words are lower case, placeholders upper case;
// an option followed by a placeholder ("--pdf FILE", "--phase \"PHASE=EFFORT\"", "--nature A|B")
// takes a value, any other option is a flag.
struct Usage {
    const char* synopsis;
    const char* description;
};

struct Command {
    const char* name;
    QList<Usage> forms;
    CommandFn run;
    bool needsGui = false; // renders text (a report): runs under a QGuiApplication on the offscreen platform
};

// The one table of commands, in the order the usage lists them.
const QList<Command>& commandTable();
const Command* findCommand(const QString& name);

// The whole usage text (`help`), and one command's (`COMMAND --help`).
QString usageText();
QString commandUsage(const Command& command);
// The manual page's command list (roff) and a bash completion script, both from the table.
QString manCommands();
QString bashCompletion();

// The options a command's synopses name, split by whether they take a value.
struct OptionNames {
    QStringList flags;
    QStringList valued;
    bool contains(const QString& option) const { return flags.contains(option) || valued.contains(option); }
};
OptionNames optionNames(const Command& command);
// The first argument that looks like an option the command does not name ("-" alone is standard
// output, not an option); empty when there is none.
QString unknownOption(const Command& command, const QStringList& args);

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

// The file name that means standard output ("--pdf -", "holidays export -").
inline bool isStandardOutput(const QString& path) {
    return path == QLatin1String("-");
}
// Writes bytes to standard output after what the command printed so far; false when it fails.
bool writeStandardOutput(Invocation& inv, const QByteArray& bytes);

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
