#pragma once

#include <memory>

class TfrmOptionsForm;
class TfrmRummage;

// Fennickel's start-up: the engine's network control directory, then the search window and the
// hidden options form. No splash, no About box, no data module. It owns the forms and frees
// them in reverse order when destroyed.
class FennickelStartup
{
public:
    FennickelStartup();
    ~FennickelStartup();

    // Creates the forms and shows the window. A failure (the database missing, unreadable or
    // not registrable) is shown as an error, what was created is freed, and it returns false.
    bool run();

    TfrmRummage* mainWindow() const { return m_main.get(); }
    TfrmOptionsForm* options() const { return m_options.get(); }

private:
    std::unique_ptr<TfrmRummage> m_main;
    std::unique_ptr<TfrmOptionsForm> m_options;
};
