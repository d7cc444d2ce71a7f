#pragma once

#include <QString>

namespace quorva {

// Every message the program shows goes through this seam, so windows can be driven by tests
// that record the messages and answer the questions.
class Prompter {
public:
    enum class Icon { None, Information, Warning, Critical, Question };
    // The Delete… forms ask before destroying something: their default answer is the safe one (Cancel, No).
    // SaveDiscardCancel answers Yes for Save and No for Discard; Save is its default.
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, DeleteOkCancel, DeleteYesNo, SaveDiscardCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~Prompter() = default;
    // `details` is shown under the message in smaller type (where a file is, what to do next).
    virtual void inform(const QString& text, const QString& title, Icon icon,
                        const QString& details = {}) = 0;
    virtual Answer ask(const QString& text, const QString& title, Buttons buttons, Icon icon) = 0;
};

inline const QString& programTitle() {
    static const QString title = QStringLiteral("Quorva");
    return title;
}

// A database error reaches the user with the database's own text.
inline void reportDatabaseError(Prompter* prompter, const QString& text) {
    if (prompter)
        prompter->inform(text, programTitle(), Prompter::Icon::Critical);
}

} // namespace quorva
