#pragma once

#include "core/appcontext.h"
#include "reports/reportengine.h"

#include <QWidget>
#include <memory>

class QAction;
class QLabel;
class QPrinter;
class QPrintPreviewWidget;
class QSpinBox;
class QToolBar;

namespace quorva {

// Shows one report as its printed pages: zoom, fit width, page navigation, print and "Export PDF".
// Every window that shows a report embeds one and hands it a rendered Report:
//
//     viewer->setReport(EstimationReports::summaryReport(ctx, db, company));
//
// A failure to print or export reaches the user through the context's prompter.
class ReportViewer : public QWidget {
    Q_OBJECT

public:
    explicit ReportViewer(AppContext& ctx, QWidget* parent = nullptr);
    ~ReportViewer() override;

    void setReport(const Report& report);
    bool hasReport() const { return loaded_; }
    const Report& report() const { return report_; }
    int pageCount() const;
    int currentPage() const;
    QPrintPreviewWidget* preview() const { return preview_; }

    // Writes the shown report to `fileName`; false (after telling the user why) when it cannot.
    bool exportPdf(const QString& fileName);
    // Asks for a file name, then exports.
    void exportPdfAsked();
    void print();

    // Shows the top of page 1, as a newly set report opens.
    void scrollToTop();

signals:
    void exported(const QString& fileName);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void paintRequested(QPrinter* printer);
    void updatePageControls();

    AppContext& ctx_;
    Report report_;
    bool loaded_ = false;
    bool toTop_ = false; // a new report not yet shown at the top of page 1
    std::unique_ptr<QPrinter> printer_;
    QToolBar* toolBar_ = nullptr;
    QPrintPreviewWidget* preview_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageTotal_ = nullptr;
};

} // namespace quorva
