#pragma once

#include "core/appcontext.h"
#include "data/connection.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace quorva {

// Gives a registered project that has no estimate yet the estimate of another project of its technique.
class Frm_AddNew_Project : public QWidget {
    Q_OBJECT

public:
    explicit Frm_AddNew_Project(AppContext& ctx, QWidget* parent = nullptr);

    // User operations, also reachable from tests.
    void save();
    // What becoming the active window does: maximise, show the tab, rebuild the candidate list.
    void activate();
    void fillCandidates();
    void chooseNewProject();
    void chooseExistingProject();

    // The existing project's id as "Save" took it.
    QString ext_prjid;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    void fillExisting();
    void clearExisting();

    AppContext& ctx_;
    Timeconnectionclass connection_;
    bool watchingFrame_ = false;

    QTabWidget* SSTab_New = nullptr;
    QGroupBox* fraNew = nullptr;
    QComboBox* txt_new_prjname = nullptr;
    QLineEdit* txt_new_prjid = nullptr;
    QLineEdit* cmb_ext_tech = nullptr;
    QDateEdit* DTPicker5 = nullptr;
    QDateEdit* DTPicker6 = nullptr;
    QComboBox* cmb_cprjin = nullptr;
    QComboBox* cmb_cPM = nullptr;
    QComboBox* cmb_cGL = nullptr;
    QGroupBox* fraExisting = nullptr;
    QComboBox* cmb_ext_prjname = nullptr;
    QLineEdit* Txt_ext_prjid = nullptr;
    QLineEdit* cmb_ext_prjtype = nullptr;
    QDateEdit* DTPicker3 = nullptr;
    QDateEdit* DTPicker4 = nullptr;
    QPushButton* cmd_ext_ok = nullptr;
    QPushButton* cmd_ext_cancel = nullptr;
};

} // namespace quorva
