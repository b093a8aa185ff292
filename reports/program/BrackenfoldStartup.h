#pragma once

#include <memory>

class DatabaseUsers;
class TfrmAbout;
class TfrmSplash;

namespace Brackenfold {
class TfrmMain;
}

// Brackenfold's start-up, from the application title to the shown catalogue window. It owns
// what it creates and frees it in reverse order when destroyed; the program is registered as a
// user of the database directory for as long as the object lives.
class BrackenfoldStartup
{
public:
    BrackenfoldStartup();
    ~BrackenfoldStartup();

    // Sets the title "Corvantis Brackenfold" and the engine's network control directory, shows
    // the splash, registers as a database user, runs the start-up table check (which shows
    // nothing), creates the catalogue window and a hidden About box, shows the window and frees
    // the splash. A failure to create the window frees the splash first, shows the error and
    // returns false.
    bool run();

    Brackenfold::TfrmMain* mainWindow() const { return m_main.get(); }
    // Whether the program is registered as a user of the database directory.
    bool registered() const { return m_users != nullptr; }

private:
    void showSplash();
    void registerUser();

    std::unique_ptr<TfrmSplash> m_splash;
    std::unique_ptr<DatabaseUsers> m_users;
    std::unique_ptr<Brackenfold::TfrmMain> m_main;
    std::unique_ptr<TfrmAbout> m_about;
};
