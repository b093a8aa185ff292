#pragma once

#include <QString>
#include <memory>

class TfrmMain;
class TfrmSplash;
class TmodMain;

// Quillmoor's start-up, from the application title to the shown main window. It owns the forms
// it creates and frees them in reverse order when destroyed.
class QuillmoorStartup
{
public:
    QuillmoorStartup();
    ~QuillmoorStartup();

    // Sets the title and the engine's network control directory, shows the splash, creates the
    // forms, shows the main window and frees the splash. A failure hides and frees the splash
    // first, then shows the error, frees what was created and returns false.
    bool run();

    TfrmMain* mainWindow() const { return m_main.get(); }
    TmodMain* dataModule() const { return m_data.get(); }

private:
    void createForms();

    std::unique_ptr<TfrmSplash> m_splash;
    std::unique_ptr<TmodMain> m_data;
    std::unique_ptr<TfrmMain> m_main;
};
