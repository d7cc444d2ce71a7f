/*
 * Builds a report viewer: a toolbar of print, PDF export, zoom and page-navigation actions above a
 * QPrintPreviewWidget that paints the held Report through ReportEngine onto a printer it owns.
 * setReport stores the report, marks it loaded and asks the preview to repaint. The preview's
 * paintRequested and previewChanged signals then drive the painting and keep the page spin box and
 * total label in step. The toTop_ flag carries a new report's start at the top of page 1 across
 * later preview updates and the first show, until the viewer is on screen. A ReportError while
 * painting, printing or exporting reaches the user as a warning through the context's prompter.
 */
#include "reportviewer.h"

#include "ui_common/widgets.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsView>
#include <QLabel>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace quorva {

// The printer is made in the initializer so it exists before the preview that is built on it.
ReportViewer::ReportViewer(AppContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    // The same printer serves the preview and the print dialog, so settings changed in the dialog
    // stay for later prints and repaints.
    printer_->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                        QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter));

    toolBar_ = new QToolBar;
    toolBar_->setObjectName(QStringLiteral("reportToolBar"));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    preview_ = new QPrintPreviewWidget(printer_.get());
    preview_->setObjectName(QStringLiteral("reportPreview"));
    preview_->setZoomMode(QPrintPreviewWidget::FitToWidth);

    // The object name set here is how updatePageControls tells the zoom actions apart.
    // WidgetWithChildrenShortcut makes a key act only while focus is inside this viewer.
    auto add = [this](const char* name, const QString& text, QStyle::StandardPixmap icon, const QString& tip,
                      const QKeySequence& key, auto handler) {
        QAction* a = toolBar_->addAction(style()->standardIcon(icon), text);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(tip);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        connect(a, &QAction::triggered, this, handler);
        // Adding the action to the viewer itself lists it in actions(), which updatePageControls
        // walks to enable or disable every toolbar action.
        addAction(a);
        return a;
    };
    add("actPrint", tr("Print…"), QStyle::SP_DialogSaveButton, tr("Print the report"), QKeySequence::Print,
        [this] { print(); });
    add("actExportPdf", tr("Export PDF"), QStyle::SP_DriveFDIcon, tr("Save the report as a PDF file"),
        QKeySequence(Qt::CTRL | Qt::Key_E), [this] { exportPdfAsked(); });
    toolBar_->addSeparator();
    add("actZoomIn", tr("Zoom In"), QStyle::SP_ArrowUp, tr("Enlarge the pages"), QKeySequence::ZoomIn,
        [this] { preview_->zoomIn(); });
    add("actZoomOut", tr("Zoom Out"), QStyle::SP_ArrowDown, tr("Reduce the pages"), QKeySequence::ZoomOut,
        [this] { preview_->zoomOut(); });
    add("actFitWidth", tr("Fit Width"), QStyle::SP_TitleBarMaxButton, tr("Fit the page width to the window"),
        QKeySequence(), [this] { preview_->fitToWidth(); });
    add("actFitPage", tr("Whole Page"), QStyle::SP_TitleBarNormalButton, tr("Show a whole page"),
        QKeySequence(), [this] { preview_->fitInView(); });
    toolBar_->addSeparator();
    add("actFirstPage", tr("First"), QStyle::SP_MediaSkipBackward, tr("First page"),
        QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { preview_->setCurrentPage(1); });
    add("actPreviousPage", tr("Previous"), QStyle::SP_MediaSeekBackward, tr("Previous page"),
        QKeySequence(Qt::Key_PageUp), [this] { preview_->setCurrentPage(preview_->currentPage() - 1); });
    // Only the lower bound is fixed here; updatePageControls sets the upper bound from the page
    // count.
    pageBox_ = new QSpinBox;
    pageBox_->setObjectName(QStringLiteral("pageNumber"));
    pageBox_->setToolTip(tr("Page shown"));
    pageBox_->setMinimum(1);
    toolBar_->addWidget(pageBox_);
    pageTotal_ = new QLabel;
    pageTotal_->setObjectName(QStringLiteral("pageTotal"));
    toolBar_->addWidget(pageTotal_);
    add("actNextPage", tr("Next"), QStyle::SP_MediaSeekForward, tr("Next page"),
        QKeySequence(Qt::Key_PageDown), [this] { preview_->setCurrentPage(preview_->currentPage() + 1); });
    add("actLastPage", tr("Last"), QStyle::SP_MediaSkipForward, tr("Last page"),
        QKeySequence(Qt::CTRL | Qt::Key_End), [this] { preview_->setCurrentPage(preview_->pageCount()); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar_);
    // Stretch 1 gives the preview all the height the toolbar leaves.
    layout->addWidget(preview_, 1);

    connect(preview_, &QPrintPreviewWidget::paintRequested, this, &ReportViewer::paintRequested);
    // The page count is only known once the preview has laid out its pages, so the page controls
    // follow this signal.
    connect(preview_, &QPrintPreviewWidget::previewChanged, this, &ReportViewer::updatePageControls);
    // The preview centres the page it fits to the width; a new report starts at the top of page 1.
    connect(preview_, &QPrintPreviewWidget::previewChanged, this, [this] {
        if (toTop_)
            scrollToTop();
    });
    // setValue in updatePageControls also fires this signal; when the value already equals the
    // preview's page, nothing is set again, so the two never chase each other.
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int page) {
        if (page != preview_->currentPage())
            preview_->setCurrentPage(page);
    });
    // With nothing loaded this leaves the spin box at 1 and disabled, shows " of 0 " and disables
    // every action except the two zoom actions.
    updatePageControls();
}

// Members such as printer_ are destroyed before the QWidget base deletes its children, so without
// this explicit delete the preview would outlive the printer it paints on.
ReportViewer::~ReportViewer() {
    // The preview paints with the printer until it goes.
    delete preview_;
    // updatePageControls returns early on a null preview_.
    preview_ = nullptr;
}

// loaded_ must be set before updatePreview, or paintRequested would return without painting.
// toTop_ is set first as well, so the previewChanged handler also scrolls the new report to the
// top.
void ReportViewer::setReport(const Report& report) {
    report_ = report;
    loaded_ = true;
    printer_->setDocName(report.title);
    toTop_ = true;
    preview_->updatePreview();
    updatePageControls();
    // When the viewer is hidden, scrollToTop leaves toTop_ set, and showEvent scrolls again once
    // it is shown.
    scrollToTop();
}

// The scroll bars belong to the preview's internal QGraphicsView, found as a child. Without one,
// only the page is set.
void ReportViewer::scrollToTop() {
    preview_->setCurrentPage(1);
    if (auto* view = preview_->findChild<QGraphicsView*>()) {
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->minimum());
    }
    // Once the viewer is on screen and laid out, the user's scrolling is left alone.
    if (isVisible())
        QTimer::singleShot(0, this, [this] { toTop_ = false; });
}

// Deferred to the event loop so the scrolling runs after the show has been handled.
void ReportViewer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (toTop_)
        QTimer::singleShot(0, this, &ReportViewer::scrollToTop);
}

int ReportViewer::pageCount() const {
    return preview_->pageCount();
}

int ReportViewer::currentPage() const {
    return preview_->currentPage();
}

// Before any report is set, the preview gets no pages. A ReportError is shown with the report's
// title as caption; other exceptions are not caught here.
void ReportViewer::paintRequested(QPrinter* printer) {
    if (!loaded_)
        return;
    try {
        ReportEngine::paint(report_, printer);
    } catch (const ReportError& e) {
        ctx_.prompter->inform(e.text(), report_.title, Prompter::Icon::Warning);
    }
}

void ReportViewer::updatePageControls() {
    if (!preview_)
        return;
    // Example: a loaded report of 5 pages on page 3 gives a maximum of 5, value 3, an enabled box
    // and " of 5 ". With nothing loaded the box stays at 1, disabled, showing " of 0 ".
    const int pages = loaded_ ? preview_->pageCount() : 0;
    pageBox_->setMaximum(qMax(1, pages));
    pageBox_->setValue(qMax(1, preview_->currentPage()));
    pageBox_->setEnabled(pages > 1);
    pageTotal_->setText(tr(" of %1 ").arg(pages));
    // Zoom in and out stay enabled whatever is loaded; every other action follows loaded_.
    for (QAction* a : actions())
        if (a->objectName() != QLatin1String("actZoomIn") && a->objectName() != QLatin1String("actZoomOut"))
            a->setEnabled(loaded_);
}

// The PDF is written by ReportEngine from the stored report, not through the printer, so print
// dialog settings do not affect it. Only a written file updates the remembered folder, the status
// message and the exported signal.
bool ReportViewer::exportPdf(const QString& fileName) {
    try {
        ReportEngine::writePdf(report_, fileName);
    } catch (const ReportError& e) {
        ctx_.prompter->inform(e.text(), tr("Export PDF"), Prompter::Icon::Warning);
        return false;
    }
    rememberFolder(fileName);
    announce(this, tr("PDF written to %1").arg(QDir::toNativeSeparators(fileName)));
    emit exported(fileName);
    return true;
}

void ReportViewer::exportPdfAsked() {
    if (!loaded_)
        return;
    QString suggested = report_.title;
    // Every character outside letters, digits, space, underscore and hyphen becomes "_", e.g.
    // "Cost/Plan: A" becomes "Cost_Plan_ A", then ".pdf" is added.
    suggested.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9 _-]")), QStringLiteral("_"));
    const QString start = QDir(startFolder()).filePath(suggested + ".pdf");
    const QString file = QFileDialog::getSaveFileName(this, tr("Export PDF"), start, tr("PDF files (*.pdf)"));
    // A cancelled dialog returns an empty name and nothing is written.
    if (!file.isEmpty())
        exportPdf(file);
}

void ReportViewer::print() {
    if (!loaded_)
        return;
    // The dialog edits the shared printer; painting happens only after the user accepts.
    QPrintDialog dialog(printer_.get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        ReportEngine::paint(report_, printer_.get());
    } catch (const ReportError& e) {
        ctx_.prompter->inform(e.text(), tr("Print"), Prompter::Icon::Warning);
    }
}

} // namespace quorva
