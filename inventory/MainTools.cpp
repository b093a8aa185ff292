// TfrmMain's tools: export, the other programs, repair, help, About and Exit.
#include "Main.h"

#include "VX_dlg_About.h"

void TfrmMain::ExitCorvantis()
{
    close();
}

void TfrmMain::ShowAbout()
{
    ShowAboutBox(this);
}
