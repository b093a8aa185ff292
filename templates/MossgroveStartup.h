#pragma once

#include <QPointer>
#include <memory>

#include "VX_dlg_About.h"

class TfrmSplash;
class TfrmTemplates;

// Mossgrove's start-up, from the application title to the shown template window. It owns the
// forms it creates and frees them in reverse order when destroyed.
class MossgroveStartup
{
public:
    MossgroveStartup();
    ~MossgroveStartup();

    // Sets the title and the engine's network control directory, shows the splash, creates the
    // template window (which opens the data) and the About box, shows the window and frees the
    // splash. A failure hides and frees the splash first, then shows the error, frees what was
    // created and returns false.
    bool run();

    TfrmTemplates* mainWindow() const { return m_main.get(); }
    TfrmAbout* aboutBox() const { return m_about.data(); }

private:
    std::unique_ptr<TfrmSplash> m_splash;
    std::unique_ptr<TfrmTemplates> m_main;
    QPointer<TfrmAbout> m_about; // hidden, owned by the window
};
