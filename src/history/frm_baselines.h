#pragma once

#include "core/appcontext.h"
#include "data/connection.h"
#include "history/baseline.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QPushButton;
class QTreeWidget;

namespace quorva {

// "Baselines": a project's frozen estimates, a new one taken on request, and any two versions (the
// live estimate among them as "Current") compared side by side.
class frm_baselines : public QWidget {
    Q_OBJECT

public:
    explicit frm_baselines(AppContext& ctx, QWidget* parent = nullptr);

    // User operations, also reachable from tests.
    void chooseProject(const QString& name);
    QString projectName() const;
    void setBaseline();
    void deleteSelected();
    void compare();
    void printComparison();
    QWidget* reportWindow() const { return reportWindow_; }
    std::optional<BaselineComparison> lastComparison() const { return last_; }

    // Asks for the new baseline's label; nothing when the user cancels. A dialog by default; tests
    // answer it themselves.
    std::function<std::optional<QString>(QWidget* parent)> askLabel;

signals:
    // A baseline of the project was taken or deleted, so other windows showing its list refill it.
    void baselinesChanged(const QString& project);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    void fillProjects();
    void fillBaselines(const QString& select = {});
    void showComparison(const BaselineComparison& c);
    bool projectChosen();

    AppContext& ctx_;
    Timeconnectionclass connection_;
    QString projectId_;
    std::optional<BaselineComparison> last_;

    QComboBox* cmb_project = nullptr;
    QTreeWidget* lvw_baselines = nullptr;
    QPushButton* cmd_set_baseline = nullptr;
    QPushButton* cmd_delete_baseline = nullptr;
    QComboBox* cmb_side_a = nullptr;
    QComboBox* cmb_side_b = nullptr;
    QPushButton* cmd_compare = nullptr;
    QPushButton* cmd_print_compare = nullptr;
    QTreeWidget* lvw_compare = nullptr;
    QPointer<QWidget> reportWindow_;
};

} // namespace quorva
