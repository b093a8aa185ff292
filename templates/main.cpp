/*
 * Starts the application, runs the startup steps, and enters the event loop, returning 1 when
 * startup fails.
 */
#include "MossgroveStartup.h"
#include "ui/Application.h"

int main(int argc, char** argv)
{
    Application app(argc, argv);
    MossgroveStartup startup;
    if (!startup.run())
        return 1;
    return Application::exec();
}
