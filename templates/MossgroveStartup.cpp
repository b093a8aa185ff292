#include "MossgroveStartup.h"

#include "Splash.h"
#include "Templates.h"
#include "VX3_Constants.h"
#include "VXCommon.h"
#include "VX_dlg_About.h"
#include "VX_dlg_SelectComponentTemplate.h"
#include "db/DatabaseSession.h"
#include "ui/Application.h"
#include "ui/ErrorGuard.h"
#include "ui/MessageService.h"

#include <QCoreApplication>

MossgroveStartup::MossgroveStartup() = default;

MossgroveStartup::~MossgroveStartup()
{
    m_main.reset();
    m_splash.reset();
}

bool MossgroveStartup::run()
{
    Application::setTitle(VX3::MossgroveProductTitle);
    DatabaseSession::setNetFileDir(DefaultNetDir());

    m_splash = std::make_unique<TfrmSplash>(VX3::MossgroveProductTitle);
    m_splash->setAttribute(Qt::WA_DeleteOnClose, false); // owned here, freed explicitly
    m_splash->show();
    m_splash->repaint();
    QCoreApplication::processEvents();

    // Part templates come from spare-part templates through Quillmoor's own picker.
    TfrmTemplates::setSpareTemplatePicker(&ShowComponentTemplateSelection);
    try {
        m_main = std::make_unique<TfrmTemplates>();
    } catch (const std::exception& e) {
        const QString failure = ErrorGuard::messageOf(e);
        // The splash stays on top: it must be gone before the error can be seen.
        m_splash.reset();
        MessageService::instance().error(failure);
        return false;
    }
    m_main->show();
    m_about = new TfrmAbout(VX3::MossgroveProductTitle, m_main.get());
    m_about->hide();
    m_splash.reset();
    return true;
}
