#pragma once

#include "core/appcontext.h"
#include "data/connection.h"

#include <QWidget>

class QDateEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace quorva {

// "Maintain Holidays": the organisation's non-working days, used by the schedule.
class holidays : public QWidget {
    Q_OBJECT

public:
    explicit holidays(AppContext& ctx, QWidget* parent = nullptr);

    // User operations, also reachable from tests.
    void fillList();
    void addHoliday();
    void selectRow(QTreeWidgetItem* item);
    void deleteHoliday();
    void importCalendar();
    void exportCalendar();
    // The steps after the file (and year) choice, also reachable from tests.
    void importCalendarFile(const QString& path, int fromYear, int toYear);
    void exportCalendarFile(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();

    AppContext& ctx_;
    Timeconnectionclass connection_;
    QDateEdit* dt_hols = nullptr;
    QPushButton* savematl = nullptr;
    QPushButton* matlcancel = nullptr;
    QPushButton* cmd_import = nullptr;
    QPushButton* cmd_export = nullptr;
    QTreeWidget* matlist1 = nullptr;
};

} // namespace quorva
