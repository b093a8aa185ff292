/*
 * Records each message with its kind, then hands it to the optional hook; questions take their
 * answers from the scripted queue, front first.
 */
#include "ScriptedMessageService.h"

void ScriptedMessageService::record(Kind kind, const QString& text)
{
    m_shown.append({kind, text});
    if (m_onShow)
        m_onShow(m_shown.last());
}

int ScriptedMessageService::question(const QString& text)
{
    record(Kind::Question, text);
    // Once the script is used up, every further question gets Ok.
    return m_answers.isEmpty() ? Ok : m_answers.takeFirst();
}

void ScriptedMessageService::information(const QString& text)
{
    record(Kind::Information, text);
}

void ScriptedMessageService::error(const QString& text)
{
    record(Kind::Error, text);
}

QStringList ScriptedMessageService::texts() const
{
    QStringList result;
    for (const Shown& s : m_shown)
        result << s.text;
    return result;
}

void ScriptedMessageService::clear()
{
    // Resets the answers and the hook as well.
    m_shown.clear();
    m_answers.clear();
    m_onShow = nullptr;
}
