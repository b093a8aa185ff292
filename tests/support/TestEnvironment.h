#pragma once

#include "ScriptedMessageService.h"

#include <QString>
#include <QTemporaryDir>

// The surroundings every test process runs in: a private settings folder (XDG_CONFIG_HOME),
// the build's program folder, and a scripted message service. Created by CORVANTIS_TEST_MAIN
// before the application object, because QSettings fixes its folder on first use.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    // Installs the scripted message service; call once the application object exists.
    void install();

    static TestEnvironment& instance();
    static ScriptedMessageService& messages();

    // Removes every per-user setting.
    static void clearSettings();
    // The settings file, for tests that look at what was written.
    static QString settingsFile();

private:
    QTemporaryDir m_configHome;
    ScriptedMessageService* m_messages = nullptr;
};
