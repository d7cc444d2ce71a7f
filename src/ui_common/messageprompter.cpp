/*
 * Shows the application's prompts as modal QMessageBoxes parented to the active window. inform
 * shows a box with a single Ok button and puts any details in the informative text. ask maps the
 * prompter's button sets to standard buttons, picks a default button for some of them and turns
 * the button pressed back into a prompter Answer.
 */
#include "messageprompter.h"

#include <QApplication>
#include <QMessageBox>

namespace quorva {

namespace {

// None gives no icon, as does any value outside the listed cases.
QMessageBox::Icon toIcon(Prompter::Icon icon) {
    switch (icon) {
    case Prompter::Icon::Information:
        return QMessageBox::Information;
    case Prompter::Icon::Warning:
        return QMessageBox::Warning;
    case Prompter::Icon::Critical:
        return QMessageBox::Critical;
    case Prompter::Icon::Question:
        return QMessageBox::Question;
    case Prompter::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void MessageBoxPrompter::inform(const QString& text, const QString& title, Icon icon,
                                const QString& details) {
    QMessageBox box(toIcon(icon), title, text, QMessageBox::Ok, QApplication::activeWindow());
    if (!details.isEmpty())
        box.setInformativeText(details);
    box.exec();
}

Prompter::Answer MessageBoxPrompter::ask(const QString& text, const QString& title, Buttons buttons,
                                         Icon icon) {
    QMessageBox::StandardButtons standard;
    switch (buttons) {
    case Buttons::Ok:
        standard = QMessageBox::Ok;
        break;
    case Buttons::OkCancel:
        standard = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case Buttons::YesNo:
        standard = QMessageBox::Yes | QMessageBox::No;
        break;
    case Buttons::YesNoCancel:
        standard = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    // These are the same buttons as OkCancel; only the default set below differs.
    case Buttons::DeleteOkCancel:
        standard = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case Buttons::DeleteYesNo:
        standard = QMessageBox::Yes | QMessageBox::No;
        break;
    case Buttons::SaveDiscardCancel:
        standard = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
        break;
    }
    QMessageBox box(toIcon(icon), title, text, standard, QApplication::activeWindow());
    // Both delete sets default to the button that does not go ahead, Cancel or No, so pressing
    // Enter does not confirm a deletion. A save prompt defaults to Save.
    if (buttons == Buttons::DeleteOkCancel)
        box.setDefaultButton(QMessageBox::Cancel);
    else if (buttons == Buttons::DeleteYesNo)
        box.setDefaultButton(QMessageBox::No);
    else if (buttons == Buttons::SaveDiscardCancel)
        box.setDefaultButton(QMessageBox::Save);
    // Save counts as Yes and Discard as No, so callers of SaveDiscardCancel test the same answers
    // as YesNoCancel callers. Any other result, Ok included, gives Ok.
    switch (box.exec()) {
    case QMessageBox::Yes:
    case QMessageBox::Save:
        return Answer::Yes;
    case QMessageBox::No:
    case QMessageBox::Discard:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return Answer::Ok;
    }
}

} // namespace quorva
