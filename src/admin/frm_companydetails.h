/*
 * Declares the company-details window, which holds the application context and a connection of its
 * own, and keeps pointers to the two edit fields and two buttons its constructor creates.
 */
#pragma once

#include "core/appcontext.h"
#include "data/connection.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QTextEdit;

namespace quorva {

// The company's name and address, printed on the reports.
class Frm_CompanyDetails : public QWidget {
    Q_OBJECT

public:
    explicit Frm_CompanyDetails(AppContext& ctx, QWidget* parent = nullptr);

    void save();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    AppContext& ctx_;
    Timeconnectionclass connection_;
    QLineEdit* txt_companyname;
    QTextEdit* RTB_Address;
    QPushButton* cmd_csave;
    QPushButton* cmd_ccancel;
};

} // namespace quorva
