#pragma once

#include "ReportDocument.h"

#include <QDialog>
#include <QImage>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;

// The modal preview: one page at a time, painted when it is shown, while the rest of the report
// is laid out in short steps between the window's events. The status line counts the pages
// laid out so far; its Cancel stops the layout and keeps the pages there are. A failure while
// laying out is shown as a message and stops the layout as Cancel does; the status line says
// it stopped on an error.
//
// "Print" sends the report to the installed report output's print (the print dialog), and
// "Save as PDF..." writes it to the file the output's choosePdfFile names; both lay out the
// rest first (a report whose layout was stopped keeps the pages it has, their page count
// left open). Printing or saving a report stopped by an error first says it is incomplete.
class ReportPreviewDialog : public QDialog
{
    Q_OBJECT

public:
    // The document is shared with the caller, who keeps it alive while the dialog runs.
    explicit ReportPreviewDialog(const ReportDocument& document, QWidget* parent = nullptr);
    ~ReportPreviewDialog() override;

    int currentPage() const { return m_page; } // from 0
    void showPage(int index);
    // Lays out one more step; false when there is nothing left to lay out.
    bool layOutStep();
    void print();
    void saveAsPdf();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateStatus();
    void render();
    // Tells the user that a run stopped by an error is incomplete, before it is printed or saved.
    void warnIfCutShort();

    ReportDocument m_document;
    int m_page = 0;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_view = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_countLabel = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_busy = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer* m_timer = nullptr;
};
