/*
 * Enforces the character limit through a private validator type, recognised later by its type so
 * its limit can be read, replaced or lifted.
 */
#include "CharacterLimit.h"

#include "db/TextRule.h"

#include <QLineEdit>
#include <QValidator>

namespace {

constexpr int NoLimit = 32767; // QLineEdit's own default

class Validator : public QValidator
{
public:
    Validator(int characters, QObject* parent) : QValidator(parent), m_limit(characters) {}
    State validate(QString& input, int& pos) const override
    {
        Q_UNUSED(pos)
        return TextRule::characterCount(input) <= m_limit ? Acceptable : Invalid;
    }
    int limit() const { return m_limit; }

private:
    int m_limit;
};

} // namespace

void CharacterLimit::apply(QLineEdit* line, int characters)
{
    // Resetting maxLength on every call keeps a limit counted in UTF-16 units from also applying.
    line->setMaxLength(NoLimit);
    auto* current = dynamic_cast<const Validator*>(line->validator());
    if (characters <= 0) {
        if (current)
            line->setValidator(nullptr);
        return;
    }
    if (current && current->limit() == characters)
        return;
    // A validator of another kind is kept; ours is replaced, the old one deleted after the new is
    // set.
    if (current || !line->validator()) {
        const QValidator* old = line->validator();
        line->setValidator(new Validator(characters, line));
        delete old;
    }
}

int CharacterLimit::of(const QLineEdit* line)
{
    auto* current = dynamic_cast<const Validator*>(line->validator());
    return current ? current->limit() : 0;
}
