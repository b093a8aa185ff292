#include "ReportPreviewDialog.h"

#include "ReportOutput.h"
#include "ReportPainter.h"
#include "ReportPdf.h"
#include "ui/AccessibleName.h"
#include "ui/ErrorGuard.h"
#include "ui/MessageService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Layout time per step: short enough to keep the window answering.
constexpr int StepMilliseconds = 40;

QToolButton* navigationButton(const QString& name, const QString& text, const QString& spoken,
                              QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    // "|<" and the like mean nothing read aloud.
    AccessibleName::set(button, spoken);
    return button;
}
} // namespace

ReportPreviewDialog::ReportPreviewDialog(const ReportDocument& document, QWidget* parent)
    : QDialog(parent), m_document(document)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(document.title);
    setModal(true);

    auto* first = navigationButton(QStringLiteral("btnFirst"), QStringLiteral("|<"),
                                   QStringLiteral("First page"), this);
    auto* prior = navigationButton(QStringLiteral("btnPrior"), QStringLiteral("<"),
                                   QStringLiteral("Previous page"), this);
    auto* next = navigationButton(QStringLiteral("btnNext"), QStringLiteral(">"),
                                  QStringLiteral("Next page"), this);
    auto* last = navigationButton(QStringLiteral("btnLast"), QStringLiteral(">|"),
                                  QStringLiteral("Last page"), this);
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("sePage"));
    m_pageBox->setMinimum(1);
    AccessibleName::set(m_pageBox, QStringLiteral("Page"));
    m_pageBox->setFocus();
    m_countLabel = new QLabel(this);
    auto* print = new QPushButton(QStringLiteral("Print"), this);
    print->setObjectName(QStringLiteral("btnPrint"));
    auto* save = new QPushButton(QStringLiteral("Save as PDF..."), this);
    save->setObjectName(QStringLiteral("btnSavePdf"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    auto* bar = new QHBoxLayout;
    for (QWidget* widget :
         std::initializer_list<QWidget*>{first, prior, m_pageBox, m_countLabel, next, last})
        bar->addWidget(widget);
    bar->addStretch();
    // No button answers Enter unless it has the focus: a report is never printed by an Enter
    // meant for the page box or typed as the window opens.
    for (QPushButton* button : {print, save, close}) {
        button->setAutoDefault(false);
        bar->addWidget(button);
    }

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // A page fitted to the width is taller than the view: the scroll bar is always there, so
    // the page's width is known before it is painted and never needs a sideways scroll bar.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_view = new QLabel;
    m_scroll->setWidget(m_view);
    AccessibleName::set(m_scroll, document.title);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("labStatus"));
    m_busy = new QProgressBar(this);
    m_busy->setRange(0, 0);
    m_busy->setMaximumWidth(160);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancelLayout"));
    auto* status = new QHBoxLayout;
    status->addWidget(m_status, 1);
    status->addWidget(m_busy);
    status->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);
    layout->addLayout(status);

    connect(first, &QToolButton::clicked, this, guarded([this] { showPage(0); }));
    connect(prior, &QToolButton::clicked, this, guarded([this] { showPage(m_page - 1); }));
    connect(next, &QToolButton::clicked, this, guarded([this] { showPage(m_page + 1); }));
    // While the layout runs, the last page is the last one laid out so far.
    connect(last, &QToolButton::clicked, this,
            guarded([this] { showPage(m_document.pagesReady() - 1); }));
    connect(m_pageBox, &QSpinBox::editingFinished, this,
            guarded([this] { showPage(m_pageBox->value() - 1); }));
    connect(print, &QPushButton::clicked, this, guarded([this] { this->print(); }));
    connect(save, &QPushButton::clicked, this, guarded([this] { saveAsPdf(); }));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_document.cancel();
        updateStatus();
    });

    m_timer = new QTimer(this);
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (!ErrorGuard::run([this] { layOutStep(); }))
            m_document.cancel();
        if (m_document.isComplete())
            m_timer->stop();
        updateStatus();
    });
    if (!m_document.isComplete())
        m_timer->start();
    updateStatus();
    render();
}

bool ReportPreviewDialog::layOutStep()
{
    const bool wasComplete = m_document.isComplete();
    const bool more = m_document.layOutMore(StepMilliseconds);
    // The page count on the page shown becomes known with the last page.
    if (!wasComplete && m_document.isComplete())
        render();
    return more;
}

namespace {
QString pagesText(int count)
{
    return count == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(count);
}
} // namespace

// A copy of a report that an error cut short must never pass for the whole report: the page
// footers alone leave the count open, which a reader of paper easily misses.
void ReportPreviewDialog::warnIfCutShort()
{
    if (m_document.isComplete() && m_document.hasFailed())
        MessageService::instance().information(
            QStringLiteral("This report stopped on an error after %1: what is printed or saved "
                           "is incomplete.")
                .arg(pagesText(m_document.pagesReady())));
}

void ReportPreviewDialog::print()
{
    warnIfCutShort();
    ReportOutput::instance().print(m_document);
    // The page shown reads its page count once the last page is laid out.
    updateStatus();
    render();
}

void ReportPreviewDialog::saveAsPdf()
{
    const QString file = ReportOutput::instance().choosePdfFile(m_document);
    if (file.isEmpty())
        return;
    const bool laidOut = ReportOutput::layOutRest(m_document);
    updateStatus();
    render();
    if (!laidOut)
        return;
    warnIfCutShort();
    ReportPdf::write(m_document, file);
}

// The page box loses its focus while the children go, after the document: it must show no page
// then.
ReportPreviewDialog::~ReportPreviewDialog()
{
    m_pageBox->disconnect(this);
}

void ReportPreviewDialog::showPage(int index)
{
    if (index >= m_document.pagesReady() && !m_document.isComplete())
        m_document.page(index); // lays out as far as that page, or throws past the last
    m_page = std::clamp(index, 0, std::max(0, m_document.pagesReady() - 1));
    updateStatus();
    render();
    m_scroll->verticalScrollBar()->setValue(0); // a new page is read from its top
}

void ReportPreviewDialog::updateStatus()
{
    const int ready = m_document.pagesReady();
    const bool complete = m_document.isComplete();
    m_pageBox->setMaximum(std::max(1, complete ? ready : ready + 1));
    m_pageBox->setValue(m_page + 1);
    m_countLabel->setText(complete ? QStringLiteral("of %1").arg(ready)
                                   : QStringLiteral("of %1\u2026").arg(ready));
    m_busy->setVisible(!complete);
    m_cancel->setVisible(!complete);
    if (!complete)
        m_status->setText(QStringLiteral("Laying out page %1\u2026").arg(ready + 1));
    else if (m_document.hasFailed())
        m_status->setText(QStringLiteral("Stopped after %1 on an error.").arg(pagesText(ready)));
    else if (m_document.isCancelled())
        m_status->setText(QStringLiteral("Stopped after %1.").arg(pagesText(ready)));
    else
        m_status->setText(QStringLiteral("%1.").arg(pagesText(ready)));
}

// Paints the page shown into an image as wide as the window allows.
void ReportPreviewDialog::render()
{
    if (m_document.pagesReady() == 0) {
        m_view->clear();
        return;
    }
    // The viewport's width less a margin, so no sideways scroll bar is needed.
    const double widthPixels = std::max(200, m_scroll->viewport()->width() - 6);
    const double dotsPerMm = widthPixels / m_document.paper.width();
    QImage image(int(widthPixels), int(m_document.paper.height() * dotsPerMm),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        ReportPainter::paintPage(painter, image, m_document.page(m_page));
    }
    m_view->setPixmap(QPixmap::fromImage(image));
    m_view->resize(image.size());
}

void ReportPreviewDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The scroll area takes its new size only once the layout has run.
    QTimer::singleShot(0, this, guarded([this] { render(); }));
}
