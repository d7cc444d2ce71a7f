#pragma once

#include "core/appcontext.h"
#include "data/connection.h"
#include "estimation/estimatechoice.h"

#include <QWidget>

class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace quorva {

// The door to an estimate: lists the projects, opens the chosen one's estimate or hands over to copying.
class Frm_estimationdialog : public QWidget {
    Q_OBJECT

public:
    Frm_estimationdialog(AppContext& ctx, EstimateChoice& choice, QWidget* parent = nullptr);

    void ok();

signals:
    // The chooser has closed; the shell opens the window asked for.
    void openSsuEstimate();
    void openCopyEstimate();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    AppContext& ctx_;
    EstimateChoice& choice_;
    Timeconnectionclass connection_;
    QGroupBox* Frame1;
    QRadioButton* newopt;
    QRadioButton* exopt;
    QGroupBox* Frame2;
    QListWidget* List1;
    QPushButton* cmdok;
    QPushButton* cmdcancel;
};

} // namespace quorva
