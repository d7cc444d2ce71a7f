#pragma once

#include "admin/projectstore.h"
#include "core/appcontext.h"
#include "data/connection.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace quorva {

// The administration window: the project register on its only visible tab.
class MainForm : public QWidget {
    Q_OBJECT

public:
    enum class FrameState { NewProject, ExistingProject };

    explicit MainForm(AppContext& ctx, QWidget* parent = nullptr);

    FrameState frameState() const { return state_; }
    // The tooltip a project type code gives its field; empty for an unknown code.
    static QString typeTooltip(const QString& code);

    // User operations, also reachable from tests.
    void chooseProjectId(int index);
    void chooseProjectType(int index);
    void clickRow(QTreeWidgetItem* item);
    void save();
    // "Delete": asks, then removes the project in the Project Id field and everything tied to it.
    void deleteProject();
    void refreshProjects();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    void fillIdList();
    void clearIdField();
    void fillProjectList();
    // Shows only the rows whose id, name or type contain the search text.
    void filterProjects();
    void updateDeleteButton();
    void fillHiddenLists();
    void enterNewState();
    void enterExistingState(const QString& id);
    void setEditable(bool editable);
    bool checkLength(QWidget* field, const QString& text, ProjectField which);
    void selectIn(QComboBox* combo, const QString& value);
    void fail(const QString& text, const QString& title, QWidget* focus);

    AppContext& ctx_;
    Timeconnectionclass connection_;
    FrameState state_ = FrameState::NewProject;

    QTabWidget* SSTab1 = nullptr;
    QTreeWidget* lstprj = nullptr;
    QGroupBox* Frame3 = nullptr;
    QComboBox* txtprjid = nullptr;
    QLineEdit* txtprjname = nullptr;
    QComboBox* cmbprjtype = nullptr;
    QComboBox* cmb_tech = nullptr;
    QDateEdit* DTPicker6 = nullptr;
    QDateEdit* DTPicker7 = nullptr;
    QLineEdit* txtest = nullptr;
    QPushButton* cmdprjsave = nullptr;
    QPushButton* cmd_prjdelete = nullptr;
    QLineEdit* txt_search = nullptr;
    QComboBox* cmbprjin = nullptr;
    QComboBox* cmb_PM = nullptr;
    QComboBox* cmb_GL = nullptr;
};

} // namespace quorva
