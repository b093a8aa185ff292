// Stands for Quillmoor on another machine: opens the database its own settings name (its
// XDG_CONFIG_HOME) as Quillmoor does, selects the machine named by its argument on the machines
// page and deletes it with the window's Delete command, answering the question OK. Says
// "deleted" and ends; anything else it was told is written to its error output.
#include "Data.h"
#include "Main.h"
#include "ScriptedMessageService.h"
#include "core/ProgramFolder.h"
#include "data/TableDataset.h"
#include "ui/Application.h"
#include "ui/ErrorGuard.h"

#include <QAction>
#include <QTimer>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    Application app(argc, argv);
    if (argc != 2)
        return 2;
    // The record libraries are in the build's program folder, not beside this helper.
    ProgramFolder::setPath(QStringLiteral(CORVANTIS_BIN_DIR));
    auto service = std::make_unique<ScriptedMessageService>();
    ScriptedMessageService* messages = service.get();
    MessageService::install(std::move(service));
    const QString name = QString::fromLocal8Bit(argv[1]);
    bool deleted = false;
    ErrorGuard::run([&] {
        TmodMain module;
        module.modMainCreate();
        module.RefreshTimer->stop();
        TfrmMain window(&module);
        if (!module.tblComputers->locate(QStringLiteral("Name"), name))
            return;
        window.command(QStringLiteral("dxBarButtonDelete"))->trigger();
        deleted = !module.tblComputers->locate(QStringLiteral("Name"), name);
    });
    for (const QString& text : messages->texts())
        std::fprintf(stderr, "%s\n", qPrintable(text));
    if (!deleted)
        return 1;
    std::printf("deleted\n");
    return 0;
}
