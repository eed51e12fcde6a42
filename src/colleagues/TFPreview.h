#pragma once

#include "colleagues/TRFAlarmLog.h"

#include <QDialog>
#include <memory>

class QAction;
class QLabel;
class QListWidget;
class QPrintPreviewWidget;
class QPrinter;
class QTabWidget;

namespace qvn {

// "Reportvoranzeige": the pages of a report with zoom, paging, a page index, search, printing,
// and saving as the report's own file, PDF or HTML.
class TFPreview : public QDialog {
    Q_OBJECT
public:
    explicit TFPreview(TRFAlarmLog report, QWidget* parent = nullptr);
    ~TFPreview() override;

    QPrintPreviewWidget* Preview;
    QTabWidget* PCIndex;
    QListWidget* IndexGrid;
    QListWidget* SearchResult;
    QLabel* StatusPage;
    QAction* ActFit;
    QAction* ActZoom100;
    QAction* ActFitWidth;
    QAction* ActFirst;
    QAction* ActPrevious;
    QAction* ActNext;
    QAction* ActLast;
    QAction* ActGotoPage;
    QAction* ActPrinterSetup;
    QAction* ActPrint;
    QAction* ActSave;
    QAction* ActLoad;
    QAction* ActSearch;
    QAction* ActClose;

    int pageCount() const;
    int currentPage() const;
    void goToPage(int page);
    // Saves with the filter's format: 1 own file (".qrp"), 2 PDF, 3 HTML; a name without "."
    // gets the filter's extension. Returns the file written.
    QString saveAs(const QString& fileName, int filter);
    void search(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void buildToolbar();
    void reloadReport();
    void updateStatus();
    void showPageTop();
    void askPage();
    void save();
    void load();

    TRFAlarmLog m_report;
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace qvn
