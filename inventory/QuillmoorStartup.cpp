#include "QuillmoorStartup.h"

#include "Data.h"
#include "Main.h"
#include "Search.h"
#include "Splash.h"
#include "VX3_Constants.h"
#include "VXCommon.h"
#include "db/DatabaseConnection.h"
#include "db/DatabaseSession.h"
#include "ui/Application.h"
#include "ui/ErrorGuard.h"
#include "ui/MessageService.h"

#include <QCoreApplication>

QuillmoorStartup::QuillmoorStartup() = default;

QuillmoorStartup::~QuillmoorStartup()
{
    m_main.reset();
    m_data.reset();
    m_splash.reset();
}

// The data module first: the main window binds every view to its datasets.
void QuillmoorStartup::createForms()
{
    m_data = std::make_unique<TmodMain>();
    m_data->modMainCreate();
    m_main = std::make_unique<TfrmMain>(m_data.get());
    // Hidden until Find opens it; owned by the main window, which it stays in front of.
    auto* search = new TfrmSearch(m_data.get(), m_main.get());
    m_main->setSearchWindow(search);
    // Repair reopens the database: the search must let go of its query and connection first.
    QObject::connect(m_main.get(), &TfrmMain::repairClosingDatabases, search,
                     &TfrmSearch::closeSearch);
}

bool QuillmoorStartup::run()
{
    Application::setTitle(VX3::ApplicationTitle);
    DatabaseSession::setNetFileDir(DefaultNetDir());

    m_splash = std::make_unique<TfrmSplash>(VX3::QuillmoorProductTitle);
    m_splash->setAttribute(Qt::WA_DeleteOnClose, false); // owned here, freed explicitly
    m_splash->show();
    m_splash->repaint();
    QCoreApplication::processEvents();

    QString failure;
    try {
        createForms();
    } catch (const std::exception& e) {
        failure = ErrorGuard::messageOf(e);
    }
    if (!failure.isEmpty()) {
        // The splash stays on top: it must be gone before the error can be seen.
        m_splash.reset();
        m_main.reset();
        m_data.reset();
        MessageService::instance().error(failure);
        return false;
    }

    m_main->show();
    // The database's own line: it asks for Repair Databases, or says changes cannot be saved.
    if (const DatabaseConnection* db = m_data->connection())
        m_main->setStatusText(db->notice());
    m_splash.reset();
    return true;
}
