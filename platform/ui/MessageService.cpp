/*
 * Keeps one process-wide message service, which instance() creates as a QtMessageService on first
 * use and install() swaps, returning the old one. After installing null, the next instance()
 * builds a fresh Qt service. In the Qt service, information() and error() share showPlain() and
 * differ only in icon, while question() shows no caption.
 */
#include "MessageService.h"

#include "Application.h"

#include <QApplication>
#include <QMessageBox>

namespace {
std::unique_ptr<MessageService>& installed()
{
    static std::unique_ptr<MessageService> service;
    return service;
}

void showPlain(const QString& text, QMessageBox::Icon icon)
{
    QMessageBox box(icon, Application::title(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
} // namespace

MessageService::~MessageService() = default;

MessageService& MessageService::instance()
{
    if (!installed())
        installed() = std::make_unique<QtMessageService>();
    return *installed();
}

std::unique_ptr<MessageService> MessageService::install(std::unique_ptr<MessageService> service)
{
    // The caller takes ownership of the replaced service, so a reference that instance() gave out
    // earlier stays valid only while the caller keeps it.
    std::unique_ptr<MessageService> previous = std::move(installed());
    installed() = std::move(service);
    return previous;
}

int QtMessageService::question(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok | QMessageBox::Cancel,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setEscapeButton(QMessageBox::Cancel);
    // Esc and the title-bar close both end the run as Cancel; only OK goes ahead.
    return box.exec() == QMessageBox::Ok ? Ok : Cancelled;
}

void QtMessageService::information(const QString& text)
{
    showPlain(text, QMessageBox::NoIcon);
}

void QtMessageService::error(const QString& text)
{
    showPlain(text, QMessageBox::Critical);
}
