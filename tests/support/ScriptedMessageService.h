#pragma once

#include "ui/MessageService.h"

#include <QList>
#include <QString>
#include <functional>

// A message service for tests: records every message and answers questions from a script
// (OK when the script is empty), so no test blocks on a modal box.
class ScriptedMessageService : public MessageService
{
public:
    enum class Kind
    {
        Question,
        Information,
        Error
    };
    struct Shown
    {
        Kind kind;
        QString text;
    };

    int question(const QString& text) override;
    void information(const QString& text) override;
    void error(const QString& text) override;

    // Answers for the next questions, in order.
    void answer(std::initializer_list<int> answers) { m_answers.append(answers); }
    // Called whenever a message is shown, before it is answered.
    void setOnShow(std::function<void(const Shown&)> hook) { m_onShow = std::move(hook); }

    const QList<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    QString last() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    void clear();

private:
    void record(Kind kind, const QString& text);

    QList<Shown> m_shown;
    QList<int> m_answers;
    std::function<void(const Shown&)> m_onShow;
};
