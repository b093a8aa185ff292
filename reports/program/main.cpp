/*
 * Runs Brackenfold's start-up; if it fails, exits with 1, otherwise enters the event loop.
 */
#include "BrackenfoldStartup.h"
#include "ui/Application.h"

int main(int argc, char** argv)
{
    Application app(argc, argv);
    BrackenfoldStartup startup;
    if (!startup.run())
        return 1;
    return Application::exec();
}
