#include "FennickelStartup.h"

#include "OptionsForm.h"
#include "Rummage.h"
#include "VXCommon.h"
#include "db/DatabaseSession.h"
#include "ui/ErrorGuard.h"
#include "ui/MessageService.h"

FennickelStartup::FennickelStartup() = default;

FennickelStartup::~FennickelStartup()
{
    m_options.reset();
    m_main.reset();
}

bool FennickelStartup::run()
{
    // No application title: message boxes carry the platform's default caption.
    DatabaseSession::setNetFileDir(DefaultNetDir());
    QString failure;
    try {
        m_main = std::make_unique<TfrmRummage>();
        m_options = std::make_unique<TfrmOptionsForm>();
    } catch (const std::exception& e) {
        failure = ErrorGuard::messageOf(e);
    }
    if (!failure.isEmpty()) {
        // A window without its tables could show nothing: the program ends.
        m_options.reset();
        m_main.reset();
        MessageService::instance().error(failure);
        return false;
    }
    m_main->show();
    return true;
}
