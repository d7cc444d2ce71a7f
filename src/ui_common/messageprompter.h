#pragma once

#include "core/prompter.h"

#include <QPointer>
#include <QWidget>

namespace quorva {

// The application's prompter: real message boxes over the active window.
class MessageBoxPrompter : public Prompter {
public:
    void inform(const QString& text, const QString& title, Icon icon, const QString& details = {}) override;
    Answer ask(const QString& text, const QString& title, Buttons buttons, Icon icon) override;
};

} // namespace quorva
