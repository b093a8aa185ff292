/*
 * Keeps one process-wide pointer to the live environment, set by the constructor and cleared by
 * the destructor, which the static accessors dereference; so instance() and messages() hold only
 * while an environment exists, and messages() only after install().
 */
#include "TestEnvironment.h"

#include "core/ProgramFolder.h"

#include <QFile>
#include <QSettings>

namespace {
TestEnvironment* current = nullptr;
}

TestEnvironment::TestEnvironment()
{
    // Because of this variable, settings in IniFormat under UserScope land inside the temporary
    // folder.
    qputenv("XDG_CONFIG_HOME", m_configHome.path().toLocal8Bit());
    current = this;
}

TestEnvironment::~TestEnvironment()
{
    MessageService::install(nullptr);
    current = nullptr;
}

void TestEnvironment::install()
{
    ProgramFolder::setPath(QStringLiteral(CORVANTIS_BIN_DIR));
    auto service = std::make_unique<ScriptedMessageService>();
    m_messages = service.get();
    MessageService::install(std::move(service));
}

TestEnvironment& TestEnvironment::instance()
{
    return *current;
}

ScriptedMessageService& TestEnvironment::messages()
{
    return *current->m_messages;
}

void TestEnvironment::clearSettings()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantrel"),
                       QStringLiteral("Corvantis Lite"));
    settings.clear();
    settings.sync();
    QFile::remove(settings.fileName());
}

QString TestEnvironment::settingsFile()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantrel"),
                     QStringLiteral("Corvantis Lite"))
        .fileName();
}
