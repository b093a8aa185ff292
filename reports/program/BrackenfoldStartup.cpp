#include "BrackenfoldStartup.h"

#include "CatalogueMain.h"
#include "Splash.h"
#include "UpgradeDB.h"
#include "VX3_Constants.h"
#include "VXCommon.h"
#include "VX_dlg_About.h"
#include "db/DatabaseSession.h"
#include "db/DatabaseUsers.h"
#include "ui/Application.h"
#include "ui/ErrorGuard.h"
#include "ui/MessageService.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QWindow>

namespace {
const QString Title = QStringLiteral("Corvantis Brackenfold");
const QString ProgramName = QStringLiteral("Brackenfold");
constexpr qint64 SplashWaitMs = 1000;
} // namespace

BrackenfoldStartup::BrackenfoldStartup() = default;

BrackenfoldStartup::~BrackenfoldStartup()
{
    m_about.reset();
    m_main.reset();
    m_users.reset();
    m_splash.reset();
}

// Registered before the check, so a Quillmoor about to repair sees that someone works on the
// database. A directory that cannot take the registration (read-only, missing) does not stop
// the program: the reports then say what is wrong with the directory.
void BrackenfoldStartup::registerUser()
{
    try {
        m_users = std::make_unique<DatabaseUsers>(GetNetworkDirectory(), ProgramName);
    } catch (const std::exception& e) {
        qInfo().noquote() << "Not registered as a database user:" << e.what();
    }
}

// The table check keeps the event loop waiting for seconds on a large database: the splash
// must be on the screen and painted before it starts, which takes a few rounds of events once
// a window manager places it.
void BrackenfoldStartup::showSplash()
{
    m_splash->show();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < SplashWaitMs &&
           !(m_splash->windowHandle() && m_splash->windowHandle()->isExposed()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    m_splash->repaint();
    QCoreApplication::processEvents();
}

bool BrackenfoldStartup::run()
{
    Application::setTitle(Title);
    DatabaseSession::setNetFileDir(DefaultNetDir());

    m_splash = std::make_unique<TfrmSplash>(VX3::BrackenfoldProductTitle);
    m_splash->setAttribute(Qt::WA_DeleteOnClose, false); // owned here, freed explicitly
    showSplash();

    registerUser();
    UpgradeDatabase();

    QString failure;
    try {
        m_main = std::make_unique<Brackenfold::TfrmMain>();
        // Made at start-up and kept hidden; the About command shows a box of its own.
        m_about = std::make_unique<TfrmAbout>(VX3::BrackenfoldProductTitle);
        m_about->setAttribute(Qt::WA_DeleteOnClose, false);
    } catch (const std::exception& e) {
        failure = ErrorGuard::messageOf(e);
    }
    if (!failure.isEmpty()) {
        // The splash stays on top: it must be gone before the error can be seen.
        m_splash.reset();
        m_about.reset();
        m_main.reset();
        MessageService::instance().error(failure);
        return false;
    }
    m_main->show();
    m_splash.reset();
    return true;
}
