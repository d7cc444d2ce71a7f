#include "commands.h"

#include "core/appcontext.h"
#include "data/schema.h"

#include <QCoreApplication>

namespace quorva::cli {

namespace {

const char* const kUsage =
    "usage: quorva-cli [--data-dir DIR] COMMAND\n"
    "commands:\n"
    "  init                     create kvtmain.db and kvtreps.db with their tables and seed data\n";

// Messages go to stderr; questions are not asked headless, the safe answer is taken.
class StreamPrompter : public Prompter {
public:
    explicit StreamPrompter(QTextStream& err) : err_(err) {}
    void inform(const QString& text, const QString& title, Icon) override {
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
    ctx.endProgram = [](int) {};

    if (command == QLatin1String("init"))
        return initCommand(dir, args, out, err);
    err << "quorva-cli: unknown command " << command << "\n" << kUsage;
    return 2;
}

} // namespace quorva::cli
