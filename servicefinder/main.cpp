/*
 * Builds the application and enters its event loop only when the startup succeeds.
 */
#include "FennickelStartup.h"
#include "ui/Application.h"

int main(int argc, char** argv)
{
    Application app(argc, argv);
    FennickelStartup startup;
    if (!startup.run())
        return 1;
    return Application::exec();
}
