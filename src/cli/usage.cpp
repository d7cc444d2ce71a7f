/*
 * Turns the command table into text: the full usage message, one command's usage, a roff list of
 * commands and a bash completion script, and works out from the synopses which options take a
 * value. Each synopsis is split on spaces; coreOf strips its decoration, isOption and
 * isPlaceholder classify the core, and takesValue decides whether an option consumes the next
 * word. filled and formText lay plain text out at fixed columns, while roffSynopsis and roffText
 * escape for roff.
 */
#include "cliutil.h"

#include <QMap>
#include <QRegularExpression>

namespace quorva::cli {

namespace {

// Descriptions start here; a one-line synopsis of at most 25 characters, indent included, shares
// its line with the description, keeping at least two spaces between them.
constexpr int kDescriptionColumn = 27;
constexpr int kLineWidth = 100;

// A synopsis word without the brackets, quotes and ellipsis around it.
QString coreOf(QString token) {
    // The ellipsis goes first so the bracket outside it can be stripped: "[FILE...]" becomes
    // "[FILE]", then "FILE".
    token.remove(QStringLiteral("..."));
    while (!token.isEmpty() && (token.front() == QLatin1Char('[') || token.front() == QLatin1Char('"')))
        token.remove(0, 1);
    while (!token.isEmpty() && (token.back() == QLatin1Char(']') || token.back() == QLatin1Char('"')))
        token.chop(1);
    return token;
}

bool isOption(const QString& core) {
    // A lone "-" is not counted as an option.
    return core.startsWith(QLatin1Char('-')) && core.size() > 1;
}

// Upper-case cores are placeholders; a word opened by a quote, or by a bracket and a quote, counts
// whatever its case.
bool isPlaceholder(const QString& token) {
    const QString core = coreOf(token);
    return !core.isEmpty() && (core.front().isUpper() || token.startsWith(QLatin1Char('"')) ||
                               token.startsWith(QStringLiteral("[\"")));
}

// Whether the option at `i` takes the next word as its value.
bool takesValue(const QStringList& tokens, qsizetype i) {
    QString raw = tokens.at(i);
    raw.remove(QStringLiteral("..."));
    // An option that closes its own bracket, as in "[--save]", has no value, nor does the last
    // word. In "[--pdf FILE]", "[--pdf" is open and "FILE]" is a placeholder, so it takes a value.
    if (raw.endsWith(QLatin1Char(']')) || i + 1 >= tokens.size())
        return false;
    const QString next = tokens.at(i + 1);
    // A next word opening a new optional group is not this option's value, unless it opens with a
    // bracket and a quote.
    if (next.startsWith(QLatin1Char('[')) && !next.startsWith(QStringLiteral("[\"")))
        return false;
    return isPlaceholder(next);
}

QStringList tokensOf(const Usage& form) {
    return QString::fromUtf8(form.synopsis).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Words filled into lines no wider than kLineWidth, the first line going on from `column`, the others
// indented by `indent`.
QString filled(const QStringList& words, int column, int indent) {
    // column tracks the current line's width. A word that would pass kLineWidth with its space
    // starts a new line at indent: at column 95 a 6-letter word gives 95 + 1 + 6 = 102, so it
    // wraps. The first word on a line is placed even if too wide.
    QString text;
    bool first = true;
    for (const QString& w : words) {
        if (!first && column + 1 + w.size() > kLineWidth) {
            text += QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
            column = indent;
            first = true;
        }
        if (!first) {
            text += QLatin1Char(' ');
            ++column;
        }
        text += w;
        column += w.size();
        first = false;
    }
    return text;
}

QString formText(const Usage& form) {
    QString text = QStringLiteral("  ") +
                   filled(QString::fromUtf8(form.synopsis).split(QLatin1Char(' '), Qt::SkipEmptyParts), 2, 6);
    const QStringList words = QString::fromUtf8(form.description).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Width of the last line; with no newline lastIndexOf gives -1 and this is the whole length.
    const qsizetype lastLine = text.size() - text.lastIndexOf(QLatin1Char('\n')) - 1;
    // A short one-line synopsis is padded to the description column; a long or wrapped one puts
    // the description on the next line, indented to that column.
    if (!text.contains(QLatin1Char('\n')) && lastLine < kDescriptionColumn - 1)
        text = text.leftJustified(kDescriptionColumn);
    else
        text += QLatin1Char('\n') + QString(kDescriptionColumn, QLatin1Char(' '));
    text += filled(words, kDescriptionColumn, kDescriptionColumn);
    return text + QLatin1Char('\n');
}

QString roffEscape(QString text) {
    // Backslashes are escaped before hyphens, so the backslash of each added \- is not turned into
    // \e.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    text.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    return text;
}

// A synopsis in roff: literal words and options bold, placeholders italic, punctuation roman.
QString roffSynopsis(const Usage& form) {
    QStringList out;
    const QStringList tokens = tokensOf(form);
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString& token = tokens.at(i);
        const QString core = coreOf(token);
        // before and after are the brackets, quotes and ellipsis coreOf stripped; they stay in
        // roman.
        const qsizetype at = token.indexOf(core);
        const QString before = token.left(at);
        const QString after = token.mid(at + core.size());
        // Choices ("Associated|Input|Output") are literal words; other upper-case words are placeholders.
        const bool choices = core.contains(QLatin1Char('|'));
        const bool italic = !isOption(core) && !choices && isPlaceholder(token);
        const QString font = italic ? QStringLiteral("\\fI") : QStringLiteral("\\fB");
        QStringList parts;
        // Each alternative of a choice gets its own font change, so the bars between them stay
        // roman.
        for (const QString& part : core.split(QLatin1Char('|')))
            parts << font + roffEscape(part) + QStringLiteral("\\fR");
        out << roffEscape(before) + parts.join(QLatin1Char('|')) + roffEscape(after);
    }
    return out.join(QLatin1Char(' '));
}

// Descriptions name options ("--save"); in roff those are minus signs. Other hyphens stay hyphens.
QString roffText(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    // Matches "--" after the line start, whitespace, an open parenthesis or a quote, followed by a
    // lower-case name; only those hyphens become \-, so "use --save-as" gives "use \-\-save\-as".
    static const QRegularExpression option(QStringLiteral("(^|[\\s(\"])--([a-z][a-z-]*)"));
    QString result;
    qsizetype last = 0;
    for (auto it = option.globalMatch(escaped); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        result += escaped.mid(last, m.capturedStart() - last) + m.captured(1) + QStringLiteral("\\-\\-") +
                  QString(m.captured(2)).replace(QLatin1Char('-'), QStringLiteral("\\-"));
        last = m.capturedEnd();
    }
    result += escaped.mid(last);
    // roff reads a line starting with . or ' as a request, so \& goes in front.
    if (result.startsWith(QLatin1Char('.')) || result.startsWith(QLatin1Char('\'')))
        result.prepend(QStringLiteral("\\&"));
    return result;
}

// The completion of an option's value, from the placeholders the synopses give it.
QString valueCompletion(const QStringList& placeholders) {
    // A DIR placeholder completes folders, before any FILE placeholder completes files, before a
    // choice list offers its words; none of these gives an empty string, so the value gets no
    // completion.
    for (const QString& p : placeholders)
        if (p == QLatin1String("DIR"))
            return QStringLiteral("compgen -d -- \"$cur\"");
    for (const QString& p : placeholders)
        if (p.startsWith(QLatin1String("FILE")))
            return QStringLiteral("compgen -f -- \"$cur\"");
    for (const QString& p : placeholders)
        if (p.contains(QLatin1Char('|')))
            return QStringLiteral("compgen -W \"%1\" -- \"$cur\"")
                .arg(QString(p).replace(QLatin1Char('|'), QLatin1Char(' ')));
    return {};
}

} // namespace

// Exact-name linear search; nullptr when no command matches.
const Command* findCommand(const QString& name) {
    for (const Command& c : commandTable())
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

QString usageText() {
    QString text = QStringLiteral("usage: quorva-cli [--data-dir DIR] COMMAND [ARGUMENTS]\n"
                                  "       quorva-cli --version\n"
                                  "commands:\n");
    for (const Command& c : commandTable())
        for (const Usage& form : c.forms)
            text += formText(form);
    text += QStringLiteral("\"quorva-cli COMMAND --help\" shows the usage of one command.\n"
                           "Exit codes: 0 success, 1 failure, 2 wrong usage.\n");
    return text;
}

QString commandUsage(const Command& command) {
    QString text =
        QStringLiteral("usage: quorva-cli [--data-dir DIR] %1 ...\n").arg(QLatin1String(command.name));
    for (const Usage& form : command.forms)
        text += formText(form);
    return text;
}

// Classified per occurrence: an option valued in one form and a flag in another lands in both
// lists. --help and -h are always flags.
OptionNames optionNames(const Command& command) {
    OptionNames names;
    for (const Usage& form : command.forms) {
        const QStringList tokens = tokensOf(form);
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            const QString core = coreOf(tokens.at(i));
            if (!isOption(core))
                continue;
            QStringList& list = takesValue(tokens, i) ? names.valued : names.flags;
            if (!list.contains(core))
                list << core;
        }
    }
    names.flags << QStringLiteral("--help") << QStringLiteral("-h");
    return names;
}

// Returns the first argument that looks like an option but is in neither list, or an empty string
// when all are known; "-" alone passes.
QString unknownOption(const Command& command, const QStringList& args) {
    const OptionNames names = optionNames(command);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (names.valued.contains(a)) {
            ++i; // its value may itself start with "-" ("--pdf -")
            continue;
        }
        if (a.startsWith(QLatin1Char('-')) && a != QLatin1String("-") && !names.flags.contains(a))
            return a;
    }
    return {};
}

// Each form becomes a .TP paragraph, its synopsis the tag line and its description the body.
QString manCommands() {
    QString text;
    for (const Command& c : commandTable())
        for (const Usage& form : c.forms)
            text += QStringLiteral(".TP\n") + roffSynopsis(form) + QLatin1Char('\n') +
                    roffText(QString::fromUtf8(form.description)) + QLatin1Char('\n');
    return text;
}

QString bashCompletion() {
    QStringList commandNames;
    QString perCommand;
    QMap<QString, QStringList> placeholders; // option → the placeholders of its value
    // --data-dir is global, not in the command table, so its placeholder is seeded here.
    placeholders[QStringLiteral("--data-dir")] << QStringLiteral("DIR");
    for (const Command& c : commandTable()) {
        commandNames << QString::fromLatin1(c.name);
        QStringList words;
        for (const Usage& form : c.forms) {
            const QStringList tokens = tokensOf(form);
            // The first token is skipped; completion words come from the rest.
            for (qsizetype i = 1; i < tokens.size(); ++i) {
                const QString core = coreOf(tokens.at(i));
                if (isOption(core)) {
                    if (takesValue(tokens, i)) {
                        // Placeholders gather per option across all commands, and the value's
                        // token is skipped so it is not offered as a word.
                        placeholders[core] << coreOf(tokens.at(i + 1));
                        ++i;
                    }
                } else if (isPlaceholder(tokens.at(i)) || core.contains(QLatin1Char('|'))) {
                    continue;
                }
                if (!words.contains(core) && !core.isEmpty())
                    words << core;
            }
        }
        perCommand += QStringLiteral("        %1) words=\"%2\" ;;\n")
                          .arg(QString::fromLatin1(c.name),
                               (words + QStringList{QStringLiteral("--help")}).join(QLatin1Char(' ')));
    }
    QString values;
    // One case arm per valued option; an arm with no completion returns with no replies, leaving
    // completion to bash's default through -o default.
    for (auto it = placeholders.cbegin(); it != placeholders.cend(); ++it) {
        const QString completion = valueCompletion(it.value());
        values +=
            completion.isEmpty()
                ? QStringLiteral("        %1) return ;;\n").arg(it.key())
                : QStringLiteral("        %1) COMPREPLY=($(%2)); return ;;\n").arg(it.key(), completion);
    }
    // The script finds the command as the first word not starting with "-", skipping the value of
    // --data-dir. With no command yet it offers the global options and command names; an unknown
    // command gets no words.
    return QStringLiteral(
               "# bash completion for quorva-cli, made from its command table by \"quorva-cli help "
               "--bash-completion\"\n"
               "_quorva_cli()\n"
               "{\n"
               "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} cmd= words i\n"
               "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
               "        case ${COMP_WORDS[i]} in\n"
               "        --data-dir) ((i++)) ;;\n"
               "        -*) ;;\n"
               "        *) cmd=${COMP_WORDS[i]}; break ;;\n"
               "        esac\n"
               "    done\n"
               "    case $prev in\n") +
           values +
           QStringLiteral("    esac\n"
                          "    case $cmd in\n"
                          "        '') words=\"--data-dir --version --help %1\" ;;\n")
               .arg(commandNames.join(QLatin1Char(' '))) +
           perCommand +
           QStringLiteral("        *) return ;;\n"
                          "    esac\n"
                          "    COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
                          "}\n"
                          "complete -o default -F _quorva_cli quorva-cli\n");
}

} // namespace quorva::cli
