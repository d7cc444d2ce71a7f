#pragma once

#include "core/appcontext.h"
#include "data/connection.h"

#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace quorva {

// "Maintain Cost Items": the organisation's catalogue of cost items and their cost per unit.
class matls : public QWidget {
    Q_OBJECT

public:
    explicit matls(AppContext& ctx, QWidget* parent = nullptr);

    // User operations, also reachable from tests.
    void fill_cost_item_list();
    void saveItem();
    void editSelectedItem();
    void deleteItem();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    void clearEntry();

    AppContext& ctx_;
    Timeconnectionclass connection_;

    QGroupBox* Frame1 = nullptr;
    QLineEdit* cmb_matdesc = nullptr;
    QLineEdit* matrate = nullptr;
    QPushButton* savematl = nullptr;
    QPushButton* matlcancel = nullptr;
    QTreeWidget* matlist1 = nullptr;
};

} // namespace quorva
