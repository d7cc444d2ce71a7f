#pragma once

#include "core/appcontext.h"
#include "data/connection.h"

#include <QWidget>

class QComboBox;
class QPushButton;
class QTreeWidget;

namespace quorva {

// "Audit Trail": who changed which row and when, newest first, filtered by login and table.
// Read-only; for administrators on a team server.
class frm_audit : public QWidget {
    Q_OBJECT

public:
    explicit frm_audit(AppContext& ctx, QWidget* parent = nullptr);

    // Reads the filters' choices anew and lists the rows that pass the current ones.
    void refresh();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    void fillFilters();
    void fillList();

    AppContext& ctx_;
    Timeconnectionclass main_;
    AccessClass reports_;

    QComboBox* cmb_user = nullptr;
    QComboBox* cmb_table = nullptr;
    QPushButton* cmd_refresh = nullptr;
    QPushButton* cmd_close = nullptr;
    QTreeWidget* lst_audit = nullptr;
};

} // namespace quorva
