#include "Main.h"

#include "VX3_Constants.h"
#include "VX_dlg_About.h"
#include "ui/ErrorGuard.h"

#include <QAction>
#include <QMenuBar>

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(VX3::ApplicationTitle);
    setMinimumSize(640, 480);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* about = help->addAction(QStringLiteral("&About"));
    about->setObjectName(QStringLiteral("actAbout"));
    connect(about, &QAction::triggered, this, guarded([this] { ShowAboutBox(this); }));
}
