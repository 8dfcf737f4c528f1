#pragma once

#include <memory>

#include <QRectF>
#include <QWidget>

#include "reportpreview/PreviewDocument.h"
#include "reports/ReportPreviews.h"

class FileDialog;
class MessageDialog;
class PrintDialog;

class QHBoxLayout;
class QLabel;
class QSpinBox;
class QComboBox;
class QLineEdit;
class PagePainter;

// The dialogs the preview window opens; not owned, they outlive the window.
struct PreviewDialogs
{
    MessageDialog& messages;
    FileDialog& files;
    PrintDialog& printing;
};

// The preview window: modeless, shows the pages as they are laid out with "Página N de M+" until
// the count is final; moves by page, goes to a page, zooms to the width, to the page or by
// percent (and by Ctrl++, Ctrl+-, Ctrl+0 and Ctrl with the wheel), finds text (Ctrl+F reaches the
// search box, Enter and F3 find the next match, highlighted and scrolled into view) and prints or
// exports the report: PDF, HTML and RTF as shown, XLSX and CSV from its records, each as the file
// outputs write it. When the document stops taking pages, a line above the page says why.
class ReportPreviewWindow final : public QWidget
{
    Q_OBJECT

public:
    enum class Zoom
    {
        FitWidth,
        FitPage,
        Percent
    };

    ReportPreviewWindow(std::shared_ptr<PreviewDocument> document, const PreviewDialogs& dialogs,
        QWidget* parent = nullptr);
    ~ReportPreviewWindow() override;

    int currentPage() const { return m_page; } // 1-based; 0 before the first page
    QString pageLabel() const;
    void goToPage(int page);
    void firstPage() { goToPage(1); }
    void previousPage() { goToPage(m_page - 1); }
    void nextPage() { goToPage(m_page + 1); }
    void lastPage() { goToPage(m_document->pageCount()); }
    void setZoom(Zoom zoom, int percent = 100);
    // The next percentage of the zoom list above or below the page's present size (Ctrl++ and
    // Ctrl+-, Ctrl and the wheel); Ctrl+0 fits the page.
    void zoomIn() { zoomBy(1); }
    void zoomOut() { zoomBy(-1); }
    // Finds `text` (ignoring case and accents, as the suite compares texts) from the item after
    // the current match on; answers whether found and shows that page with the match's letters
    // highlighted and in view. A long search shows its progress in the please-wait banner,
    // whose cancel button stops it (then not found).
    bool find(const QString& text);
    // The letters of the match shown, in hundredths of a millimetre on the current page.
    QRectF highlight() const { return m_highlight; }
    // Pixels per hundredth of a millimetre at the present zoom.
    double scale() const;

    bool exportTo(const QString& file, QString* error) const;

    // The file name typed in the export dialog with the extension of the format chosen there
    // ("PDF (*.pdf)") added when it does not end with it.
    static QString exportFileName(const QString& typed, const QString& chosenFilter);

    // Size and place within the available screen, centred over `caller` (the screen's centre
    // when there is none).
    void placeOver(const QWidget* caller);

private:
    class PageView;
    // The row of buttons and boxes above the page.
    QHBoxLayout* makeBar();
    // The window's keys, from any of its controls.
    void connectKeys();
    void refresh();
    void findNext();
    // Scrolls the page so that the highlighted match is in view.
    void showHighlight();
    void print();
    void exportAsked();
    void zoomBy(int steps);
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::shared_ptr<PreviewDocument> m_document;
    PreviewDialogs m_dialogs;
    PageView* m_view = nullptr;
    QLabel* m_label = nullptr;
    QLabel* m_notice = nullptr; // why the document stopped taking pages
    QSpinBox* m_goTo = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QLineEdit* m_search = nullptr;
    int m_page = 0;
    Zoom m_zoom = Zoom::FitWidth;
    int m_percent = 100;
    int m_wheel = 0; // wheel turns with Ctrl not yet a whole step
    int m_matchPage = 0;
    int m_matchItem = -1;
    bool m_searchStopped = false; // the last search was stopped by the operator
    QRectF m_highlight; // in 1/100 mm on the current page
};

// The preview windows of the program's prints, their dialogs the installed platform ones. src/app
// installs it as Service<ReportPreviews>.
class ReportPreviewWindows final : public ReportPreviews
{
public:
    std::shared_ptr<PageSink> open(const QString& title) override;
    PreviewSinks openWithRecords(const QString& title) override;
};
