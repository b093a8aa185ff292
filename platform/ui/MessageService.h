#pragma once

#include <QString>
#include <memory>

// Every message box of the system goes through the installed message service, so that tests
// can replace it with a scripted one and never block on a modal window.
//
// Texts are always shown as plain text, never interpreted as rich text.
class MessageService
{
public:
    // Results of question(): the box's OK and its cancel (Cancel button, Esc, or closing it).
    static constexpr int Ok = 1;
    static constexpr int Cancelled = 2;

    virtual ~MessageService();

    // OK/Cancel box owned by the active window: empty caption, no icon. Returns Ok or Cancelled.
    virtual int question(const QString& text) = 0;
    // Plain OK box captioned with the application title.
    virtual void information(const QString& text) = 0;
    // An error raised by a command: a plain OK box captioned with the application title.
    virtual void error(const QString& text) = 0;

    // The installed service; a Qt message-box service unless install() replaced it.
    static MessageService& instance();
    // Installs a service for the rest of the process (or until the next install) and returns
    // the one it replaces. Passing null restores the Qt message-box service.
    static std::unique_ptr<MessageService> install(std::unique_ptr<MessageService> service);
};

// The service that shows real QMessageBox windows.
class QtMessageService : public MessageService
{
public:
    int question(const QString& text) override;
    void information(const QString& text) override;
    void error(const QString& text) override;
};
