/*
 * Shows a report in Qt's print preview and offers paging, searching, printing, saving and loading
 * around it. The report paints itself on request, so preview, printer and PDF share one paint
 * routine. m_report and m_printer are the shared state: when the report is replaced,
 * reloadReport() must run to repaint the pages and rebuild the index. Page numbers count from 1,
 * list rows and arrays from 0. Paging by toolbar, index, search hit, key or wheel goes through
 * goToPage(), which keeps the number in range.
 */
#include "colleagues/TFPreview.h"

#include "base/Error.h"
#include "base/FileDialogFolder.h"
#include "base/Prompter.h"

#include <QFile>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace qvn {

namespace {
// The order fixes the filter numbers: filter n is entry n - 1 here and in Extensions, so the two
// must stay aligned.
const QStringList FilterTexts = {QStringLiteral("QuickReport-Datei (*.qrp)"),
                                 QStringLiteral("PDF-Datei (*.pdf)"),
                                 QStringLiteral("HTML-Datei (*.htm)")};
const char* const Extensions[] = {".qrp", ".pdf", ".htm"};
constexpr int PdfFilter = 2;

// A typed extension of one of the formats names it; else the filter the user picked holds.
int filterFor(const QString& fileName, const QString& pickedFilter) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // Extensions knows only ".htm", so the longer spelling needs its own test.
    if (suffix == QLatin1String("html"))
        return 3;
    for (int i = 0; i < 3; ++i) {
        if (QLatin1Char('.') + suffix == QLatin1String(Extensions[i]))
            return i + 1;
    }
    // "a.PDF" has already returned 2 above. "a" with the HTML filter picked has index 2 and gives
    // 3; a filter text not in the list gives -1 and falls back to PDF.
    const int picked = int(FilterTexts.indexOf(pickedFilter));
    return picked < 0 ? PdfFilter : picked + 1;
}

void writeFile(const QString& fileName, const QByteArray& data) {
    QFile file(fileName);
    // Opening for writing empties an existing file. A write that takes fewer bytes than given
    // counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        throw Error(QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2")
                        .arg(fileName, file.errorString()));
}
} // namespace

TFPreview::TFPreview(TRFAlarmLog report, QWidget* parent)
    : QDialog(parent)
    , m_report(std::move(report))
    , m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("FPreview"));
    setWindowTitle(QStringLiteral("Reportvoranzeige"));
    m_printer->setPageSize(QPageSize(QPageSize::A4));
    Preview = new QPrintPreviewWidget(m_printer.get(), this);
    Preview->setObjectName(QStringLiteral("Preview"));
    // Runs at each preview update and reads m_report at that moment, so a newly loaded report
    // needs no new connection.
    connect(Preview, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) { m_report.paint(*printer); });
    connect(Preview, &QPrintPreviewWidget::previewChanged, this, &TFPreview::updateStatus);

    PCIndex = new QTabWidget(this);
    IndexGrid = new QListWidget;
    IndexGrid->setObjectName(QStringLiteral("IndexGrid"));
    SearchResult = new QListWidget;
    SearchResult->setObjectName(QStringLiteral("SearchResult"));
    PCIndex->addTab(IndexGrid, QStringLiteral("Index"));
    PCIndex->addTab(SearchResult, QStringLiteral("Such - Ergebnis"));
    PCIndex->setFixedWidth(130);
    connect(IndexGrid, &QListWidget::currentRowChanged, this, [this](int row) {
        // Clearing the list reports row -1, which must not turn into a page change.
        if (row >= 0)
            goToPage(row + 1);
    });
    connect(SearchResult, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // The "no match" entry carries no page number; its data reads as 0, and activating it does
        // nothing.
        if (const int page = item->data(Qt::UserRole).toInt(); page > 0)
            goToPage(page);
    });

    StatusPage = new QLabel(this);
    StatusPage->setObjectName(QStringLiteral("StatusPage"));
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("ToolBar"));
    auto* body = new QHBoxLayout;
    body->addWidget(PCIndex);
    body->addWidget(Preview, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(toolbar);
    layout->addLayout(body, 1);
    layout->addWidget(StatusPage);

    const auto add = [this, toolbar](const char* name, const QString& text, auto&& slot) {
        QAction* a = toolbar->addAction(text);
        a->setObjectName(QLatin1String(name));
        // The slot is copied into the connection, because the lambda passed to add() ends with
        // that call. Errors thrown by load() or writeFile() pass through guarded() here.
        connect(a, &QAction::triggered, this, [slot] { guarded(slot); });
        return a;
    };
    ActFit = add("ActFit", QStringLiteral("Auf Breite anpassen"), [this] {
        // Fits the whole page into the view, while ActFitWidth fits only its width. Zooming moves
        // the visible part, so each zoom action scrolls back to the page's top.
        Preview->fitInView();
        showPageTop();
    });
    ActZoom100 = add("ActZoom100", QStringLiteral("100% Größe"), [this] {
        Preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
        Preview->setZoomFactor(1.0);
        showPageTop();
    });
    ActFitWidth = add("ActFitWidth", QStringLiteral("Auf Breite zoomen"), [this] {
        Preview->fitToWidth();
        showPageTop();
    });
    toolbar->addSeparator();
    ActFirst = add("ActFirst", QStringLiteral("Erste Seite"), [this] { goToPage(1); });
    ActPrevious =
        add("ActPrevious", QStringLiteral("Vorige Seite"), [this] { goToPage(currentPage() - 1); });
    ActNext =
        add("ActNext", QStringLiteral("Nächste Seite"), [this] { goToPage(currentPage() + 1); });
    ActLast = add("ActLast", QStringLiteral("Letzte Seite"), [this] { goToPage(pageCount()); });
    ActGotoPage = add("ActGotoPage", QStringLiteral("Gehe zu Seite..."), [this] { askPage(); });
    toolbar->addSeparator();
    ActPrinterSetup = add("ActPrinterSetup", QStringLiteral("Druckereinrichtung"), [this] {
        QPrintDialog dialog(m_printer.get(), this);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        // The dialog changes the printer that the preview paints on, so accepted settings show
        // only after a repaint.
        if (dialog.exec() == QDialog::Accepted)
            Preview->updatePreview();
    });
    ActPrint = add("ActPrint", QStringLiteral("Drucken"), [this] {
        QPrintDialog dialog(m_printer.get(), this);
        if (dialog.exec() == QDialog::Accepted)
            m_report.paint(*m_printer);
    });
    ActSave = add("ActSave", QStringLiteral("Speichern"), [this] { save(); });
    ActLoad = add("ActLoad", QStringLiteral("Bericht laden"), [this] { load(); });
    ActSearch = add("ActSearch", QStringLiteral("Suchen in Index..."), [this] {
        if (auto text = prompter().inputText(QStringLiteral("Suchen in Index..."),
                                             QStringLiteral("Suchbegriff:"), {}))
            search(*text);
    });
    ActClose = add("ActClose", QStringLiteral("&Schliessen"), [this] { accept(); });
    // Every button in sight: the print and save buttons would otherwise hide behind the
    // toolbar's overflow.
    resize(std::max(toolbar->sizeHint().width() + 24, 900), 700);
    reloadReport();
    // Comes after reloadReport(), because showPageTop() needs the pages to be laid out already.
    ActZoom100->trigger();
}

// Defined here, where QPrinter is a complete type; the header only declares it, and unique_ptr
// cannot delete an incomplete type.
TFPreview::~TFPreview() = default;

void TFPreview::reloadReport() {
    // Must come first: it paints the report anew, and the page count used below results from that.
    Preview->updatePreview();
    IndexGrid->clear();
    for (int page = 1; page <= pageCount(); ++page)
        IndexGrid->addItem(QStringLiteral("Seite %1").arg(page));
    // A report without pages leaves nothing to print, save or search; loading and closing stay
    // available.
    const bool complete = pageCount() > 0;
    for (QAction* a : {ActPrint, ActPrinterSetup, ActSave, ActSearch})
        a->setEnabled(complete);
    updateStatus();
}

int TFPreview::pageCount() const {
    return Preview->pageCount();
}
int TFPreview::currentPage() const {
    return Preview->currentPage();
}

void TFPreview::goToPage(int page) {
    // Also protects the clamp below, whose upper bound must not be less than its lower bound of 1.
    if (pageCount() == 0)
        return;
    // With 5 pages, 0 becomes 1 and 6 becomes 5, so callers may pass the current page plus or
    // minus one unchecked.
    Preview->setCurrentPage(std::clamp(page, 1, pageCount()));
    showPageTop();
    updateStatus();
}

// The preview centres a page taller than its view, which shows the empty middle of a report
// page; the reader starts at the page's top.
void TFPreview::showPageTop() {
    // The widget offers no access to its scroll position, so its inner view is looked up among its
    // children.
    auto* view = Preview->findChild<QGraphicsView*>();
    if (!view || !view->scene())
        return;
    QList<QRectF> pages;
    for (const QGraphicsItem* item : view->scene()->items())
        if (!item->parentItem())
            pages << item->sceneBoundingRect();
    // The scene lists its items by stacking, not by page number; sorted by top edge, page 3 is
    // entry 2.
    std::sort(pages.begin(), pages.end(),
              [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); });
    const int index = currentPage() - 1;
    if (index < 0 || index >= pages.size())
        return;
    // Asks for a single point at the page's corner, with 12 pixels of margin above it; asking for
    // the whole page could leave its middle in view.
    view->ensureVisible(QRectF(pages[index].topLeft(), QSizeF(1, 1)), 0, 12);
}

void TFPreview::updateStatus() {
    StatusPage->setText(QStringLiteral("Seite %1 von %2").arg(currentPage()).arg(pageCount()));
}

void TFPreview::askPage() {
    const auto text = prompter().inputText(
        QStringLiteral("Auswahl einer Seite zwischen 1 und %1").arg(pageCount()),
        QStringLiteral("Gehe zu Seite >>"), QString::number(currentPage()));
    if (!text)
        return;
    const int page = text->toInt();
    // Text that is no number reads as 0. With 5 pages, both "abc" and "9" lead to page 1, whereas
    // goToPage() alone would turn 9 into 5.
    goToPage(page < 1 || page > pageCount() ? 1 : page);
}

QString TFPreview::saveAs(const QString& chosen, int filter) {
    QString fileName = chosen;
    // Looks at the last path part only, so a dot in a folder name does not count: "a.b/report"
    // with filter 2 becomes "a.b/report.pdf". The filter must be 1 to 3, as it indexes the array.
    if (!QFileInfo(fileName).fileName().contains(QLatin1Char('.')))
        fileName += QLatin1String(Extensions[filter - 1]);
    if (filter == 1) {
        writeFile(fileName, m_report.save());
    } else if (filter == 2) {
        QPdfWriter pdf(fileName);
        pdf.setTitle(QStringLiteral("Protokoll Alarme"));
        pdf.setCreator(QStringLiteral("Quorvin"));
        m_report.paint(pdf);
    } else {
        writeFile(fileName, m_report.toHtml().toUtf8());
    }
    return fileName;
}

void TFPreview::save() {
    // Preselects PDF; the dialog may replace the text with the filter the user picked.
    QString filter = FilterTexts[PdfFilter - 1];
    const auto chosen =
        prompter().pickSaveFile(QStringLiteral("Speichern"), filedialogfolder::start(),
                                FilterTexts.join(QStringLiteral(";;")), &filter);
    if (!chosen)
        return;
    filedialogfolder::chosen(*chosen);
    // A typed extension outranks the picked filter: "x.htm" is written as HTML even with the PDF
    // filter selected.
    saveAs(*chosen, filterFor(*chosen, filter));
}

void TFPreview::load() {
    const auto chosen =
        prompter().pickOpenFile(QStringLiteral("Bericht laden"), filedialogfolder::start(),
                                QStringLiteral("QuickReport-Datei (*.qrp)"));
    if (!chosen)
        return;
    filedialogfolder::chosen(*chosen);
    QFile file(*chosen);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2")
                        .arg(*chosen, file.errorString()));
    // Assigned only once the file has been read and parsed; if either step throws, the report
    // shown so far stays.
    m_report = TRFAlarmLog::load(file.readAll());
    reloadReport();
}

void TFPreview::search(const QString& text) {
    SearchResult->clear();
    PCIndex->setCurrentWidget(SearchResult);
    const QList<QStringList> pages = m_report.pageTexts();
    for (int p = 0; p < pages.size(); ++p) {
        // A page is listed once however often it matches. Each text is tested by itself, so a
        // phrase split over two texts is not found.
        const bool hit = std::any_of(pages[p].cbegin(), pages[p].cend(), [&](const QString& t) {
            return t.contains(text, Qt::CaseInsensitive);
        });
        if (hit) {
            auto* item = new QListWidgetItem(QStringLiteral("Seite %1").arg(p + 1));
            item->setData(Qt::UserRole, p + 1);
            SearchResult->addItem(item);
        }
    }
    if (SearchResult->count() == 0)
        SearchResult->addItem(QStringLiteral("Keine Übereinstimmung gefunden!"));
}

void TFPreview::keyPressEvent(QKeyEvent* event) {
    // With Ctrl, the page keys jump to the first or last page instead of moving by one.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageUp:
        return goToPage(ctrl ? 1 : currentPage() - 1);
    case Qt::Key_PageDown:
        return goToPage(ctrl ? pageCount() : currentPage() + 1);
    case Qt::Key_Home:
        return goToPage(1);
    case Qt::Key_End:
        return goToPage(pageCount());
    default:
        // Passing other keys on keeps the dialog's own handling, such as Escape to close.
        QDialog::keyPressEvent(event);
    }
}

void TFPreview::wheelEvent(QWheelEvent* event) {
    // A negative delta, the wheel turned towards the user, goes one page forward. The size of the
    // delta does not matter: each event moves one page.
    goToPage(currentPage() + (event->angleDelta().y() < 0 ? 1 : -1));
}

} // namespace qvn
