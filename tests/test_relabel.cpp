/*
 * Checks relabel_form, which rewrites a window's captions, titles and tooltips from old-to-new
 * pairs in the kvt_labels table under a key tied to that window, and checks flatten_buttons. Each
 * case builds a fresh Fixture, inserts pairs, relabels SampleWindow or a real form, and reads one
 * text back. A match must be exact, access key and letter case included. An empty or null
 * replacement keeps the old text. Option buttons and check boxes are left alone, and no case may
 * put a message in the prompter.
 */
#include "admin/frm_companydetails.h"
#include "admin/mainform.h"
#include "support/testsupport.h"
#include "ui_common/relabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace quorva;
using quorva::test::Fixture;

namespace {

// A window with one control of each kind the relabelling knows about.
struct SampleWindow {
    // Every control below is parented through the layouts, so this widget owns them and the raw
    // pointers stay valid while the struct lives.
    QWidget window;
    QLabel* label;
    QPushButton* button;
    QGroupBox* frame;
    QLineEdit* edit;
    // A tooltip is set on this edit but not on edit, so the empty-old-label row can be told apart
    // from an ordinary tooltip match.
    QLineEdit* tippedEdit;
    QComboBox* combo;
    QTreeWidget* list;
    QTabWidget* tabs;
    QRadioButton* option;
    QCheckBox* check;
    QDateEdit* date;

    // The name defaults to MainForm, the window the key "admin" applies to in these tests.
    // twoWindowsWithOneCaptionTakeOneReplacement passes Frm_CompanyDetails for the key "setup".
    explicit SampleWindow(const QString& name = QStringLiteral("MainForm")) {
        window.setObjectName(name);
        window.setWindowTitle(QStringLiteral("Administration Screen"));
        auto* layout = new QVBoxLayout(&window);
        // The trailing blank belongs to the caption, and the frame row's old label carries the
        // same blank.
        frame = new QGroupBox(QStringLiteral("Add New Project "));
        layout->addWidget(frame);
        auto* inner = new QVBoxLayout(frame);
        inner->addWidget(label = new QLabel(QStringLiteral("Project &Name")));
        inner->addWidget(button = new QPushButton(QStringLiteral("&Save")));
        inner->addWidget(edit = new QLineEdit);
        inner->addWidget(tippedEdit = new QLineEdit);
        tippedEdit->setToolTip(QStringLiteral("Project Id"));
        inner->addWidget(combo = new QComboBox);
        combo->setEditable(true);
        combo->setToolTip(QStringLiteral("Project Type"));
        inner->addWidget(list = new QTreeWidget);
        list->setToolTip(QStringLiteral("Existing Projects"));
        layout->addWidget(tabs = new QTabWidget);
        // The second tab is not the current one, so the "tab1" row shows that every tab's text is
        // looked up.
        tabs->addTab(new QWidget, QStringLiteral("Projects"));
        tabs->addTab(new QWidget, QStringLiteral("Lock"));
        layout->addWidget(option = new QRadioButton(QStringLiteral("Option")));
        layout->addWidget(check = new QCheckBox(QStringLiteral("Check")));
        layout->addWidget(date = new QDateEdit);
    }
};

} // namespace

class TestRelabel : public QObject {
    Q_OBJECT

private slots:
    // Each row gives one kvt_labels pair, the SampleWindow control to read, and the text expected
    // after relabelling under "admin". The new label is a QVariant so that a null value can be
    // inserted.
    void replacesByKindOfControl_data() {
        QTest::addColumn<QString>("oldLabel");
        QTest::addColumn<QVariant>("newLabel");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("expected");
        QTest::newRow("label caption") << "Project &Name" << QVariant("Title") << "label"
                                       << "Title";
        QTest::newRow("button caption") << "&Save" << QVariant("&Store") << "button"
                                        << "&Store";
        QTest::newRow("frame caption") << "Add New Project " << QVariant("New") << "frame"
                                       << "New";
        QTest::newRow("text box tooltip") << "Project Id" << QVariant("Code") << "tippedEdit"
                                          << "Code";
        QTest::newRow("combo tooltip") << "Project Type" << QVariant("Kind") << "combo"
                                       << "Kind";
        QTest::newRow("list view tooltip") << "Existing Projects" << QVariant("All") << "list"
                                           << "All";
        QTest::newRow("second tab") << "Lock" << QVariant("Locks") << "tab1"
                                    << "Locks";
        QTest::newRow("window title") << "Administration Screen" << QVariant("Admin") << "window"
                                      << "Admin";
        // An old label that differs from the caption only in the access key or in letter case
        // leaves the caption as designed.
        QTest::newRow("access key matters") << "Save" << QVariant("Store") << "button"
                                            << "&Save";
        QTest::newRow("letter case matters") << "&save" << QVariant("Store") << "button"
                                             << "&Save";
        QTest::newRow("option button untouched") << "Option" << QVariant("X") << "option"
                                                 << "Option";
        QTest::newRow("check box untouched") << "Check" << QVariant("X") << "check"
                                             << "Check";
        QTest::newRow("empty new label keeps") << "&Save" << QVariant("") << "button"
                                               << "&Save";
        QTest::newRow("null new label keeps") << "&Save" << QVariant() << "button"
                                              << "&Save";
        // An empty old label matches an empty tooltip, so edit, which has none, takes the new
        // text.
        QTest::newRow("empty old label fills empty tooltips") << "" << QVariant("Hint") << "edit"
                                                              << "Hint";
        QTest::newRow("odd text taken literally") << "&Save" << QVariant("It's \"A & B\"") << "button"
                                                  << "It's \"A & B\"";
        QTest::newRow("long text") << "&Save" << QVariant(QString(255, QLatin1Char('w'))) << "button"
                                   << QString(255, QLatin1Char('w'));
    }
    void replacesByKindOfControl() {
        QFETCH(QString, oldLabel);
        QFETCH(QVariant, newLabel);
        QFETCH(QString, control);
        QFETCH(QString, expected);
        Fixture f;
        f.exec(QStringLiteral("insert into kvt_labels values (?, ?)"), {oldLabel, newLabel});
        SampleWindow w;
        relabel_form(f.ctx, &w.window, QStringLiteral("admin"));
        // Maps each control name used in the rows to a reader of the text that row checks. Every
        // row must name a key here.
        const QHash<QString, std::function<QString()>> read{
            {"label", [&] { return w.label->text(); }},
            {"button", [&] { return w.button->text(); }},
            {"frame", [&] { return w.frame->title(); }},
            {"edit", [&] { return w.edit->toolTip(); }},
            {"tippedEdit", [&] { return w.tippedEdit->toolTip(); }},
            {"combo", [&] { return w.combo->toolTip(); }},
            {"list", [&] { return w.list->toolTip(); }},
            {"tab1", [&] { return w.tabs->tabText(1); }},
            {"window", [&] { return w.window.windowTitle(); }},
            {"option", [&] { return w.option->text(); }},
            {"check", [&] { return w.check->text(); }},
        };
        QCOMPARE(read.value(control)(), expected);
        // No row, not even the literal quotes and ampersand or the 255-character text, may raise a
        // message.
        QVERIFY(f.prompter.messages.isEmpty());
    }

    // With no pairs nothing changes. Once a pair exists, it applies only under the key for this
    // window. An unknown key, the same key in another letter case, and another window's key all
    // leave the caption alone.
    void emptyTableAndForeignKeysChangeNothing() {
        Fixture f;
        SampleWindow plain;
        relabel_form(f.ctx, &plain.window, QStringLiteral("admin"));
        QCOMPARE(plain.button->text(), QStringLiteral("&Save"));
        QCOMPARE(plain.edit->toolTip(), QString());

        f.exec(QStringLiteral("insert into kvt_labels values (?, ?)"),
               {QStringLiteral("&Save"), QStringLiteral("X")});
        SampleWindow other;
        relabel_form(f.ctx, &other.window, QStringLiteral("no such key"));
        relabel_form(f.ctx, &other.window, QStringLiteral("Admin")); // keys compare with letter case
        relabel_form(f.ctx, &other.window, QStringLiteral("setup")); // a key that names another window
        QCOMPARE(other.button->text(), QStringLiteral("&Save"));
    }

    // One pair serves two windows that share a caption, each relabelled under its own key.
    void twoWindowsWithOneCaptionTakeOneReplacement() {
        Fixture f;
        f.exec(QStringLiteral("insert into kvt_labels values (?, ?)"),
               {QStringLiteral("Administration Screen"), QStringLiteral("Admin")});
        SampleWindow a;
        SampleWindow b(QStringLiteral("Frm_CompanyDetails"));
        relabel_form(f.ctx, &a.window, QStringLiteral("admin"));
        relabel_form(f.ctx, &b.window, QStringLiteral("setup"));
        QCOMPARE(a.window.windowTitle(), QStringLiteral("Admin"));
        QCOMPARE(b.window.windowTitle(), QStringLiteral("Admin"));
    }

    // Rows are written for the designed captions: an access key or tooltip added for the user
    // changes neither which row applies nor the empty-label rule.
    void designedTextsDecideTheRow() {
        // No relabel_form call appears here: constructing MainForm and Frm_CompanyDetails is
        // enough for their texts to be replaced.
        Fixture f;
        const QString insert = QStringLiteral("insert into kvt_labels values (?, ?)");
        f.exec(insert, {QStringLiteral("Project Type"), QStringLiteral("Kind")});
        f.exec(insert, {QStringLiteral("CompanyName"), QStringLiteral("Firm")});
        f.exec(insert, {QStringLiteral(""), QStringLiteral("Ask the office")});
        MainForm admin(f.ctx);
        QCOMPARE(admin.findChild<QLabel*>(QStringLiteral("lblProjectType"))->text(), QStringLiteral("Kind"));
        // The edit takes the text of the pair whose old label is empty.
        QCOMPARE(admin.findChild<QLineEdit*>(QStringLiteral("txtprjname"))->toolTip(),
                 QStringLiteral("Ask the office"));
        Frm_CompanyDetails company(f.ctx);
        QCOMPARE(company.findChild<QLabel*>(QStringLiteral("lblCompanyName"))->text(),
                 QStringLiteral("Firm"));
    }

    void flatButtonsGetAThinBorder() {
        SampleWindow w;
        // No labels table is involved. The check only looks for a one-pixel border in the button's
        // style sheet.
        flatten_buttons(&w.window);
        QVERIFY(w.button->styleSheet().contains(QStringLiteral("border: 1px")));
    }
};

QTEST_MAIN(TestRelabel)
#include "test_relabel.moc"
