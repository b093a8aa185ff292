/*
 * Collects a new service job through a RecordDialog built from ServiceFields and newServiceSpec,
 * then inserts it through RecordLibraries. The constructor shows the caller's keys as names, plus
 * the caller's details. store copies the entered values back into that log, calls the library, and
 * keeps the new key in m_key for LogServiceJob. TakeBackServiceLogs deletes such jobs again, one
 * key at a time.
 */
#include "VX_dlg_NewService.h"

#include "Options.h"
#include "RecordLibraries.h"
#include "VX_Dlg_NewVendor.h"
#include "core/AppError.h"

#include <QApplication>

QList<FieldDescriptor> ServiceFields()
{
    using K = FieldKind;
    // The two read-only boxes name no column or member; they only show what ShowServiceItems puts
    // in them. The repair date is tied to chkDone through shownBy, and the vendor button adds a
    // row through AddVendor.
    return {
        {.control = QStringLiteral("ebComputer"),
         .label = QStringLiteral("Computer/Peripheral"),
         .options = ReadOnly},
        {.control = QStringLiteral("ebItem"), .label = QStringLiteral("Item"), .options = ReadOnly},
        {.control = QStringLiteral("ebServiceDate"),
         .label = QStringLiteral("Service Date"),
         .kind = K::Date,
         .column = QStringLiteral("Service Date"),
         .member = member<TServiceLog>(&TServiceLog::ServiceDate),
         .options = DefaultToday},
        {.control = QStringLiteral("leVendor"),
         .label = QStringLiteral("Service Vendor"),
         .kind = K::Lookup,
         .column = QStringLiteral("VendorID"),
         .member = member<TServiceLog>(&TServiceLog::VendorID),
         .requiredMessage = QStringLiteral(
             "You must enter a Service Vendor. If you have not defined any vendors then you can "
             "do so by clicking the \"New Vendor\" button next to the service vendor drop down "
             "box."),
         .lookup = &VendorLookup(),
         .button = QStringLiteral("SpeedButton2"),
         .buttonHint = QStringLiteral("Add a new vendor to databases"),
         .addRow = &AddVendor},
        {.control = QStringLiteral("leTechnician"),
         .label = QStringLiteral("Technician"),
         .kind = K::Suggest,
         .column = QStringLiteral("Technician"),
         .member = member<TServiceLog>(&TServiceLog::Technician)},
        {.control = QStringLiteral("chkDone"),
         .label = QStringLiteral("Completed"),
         .kind = K::Check,
         .column = QStringLiteral("Done"),
         .member = member<TServiceLog>(&TServiceLog::Done)},
        {.control = QStringLiteral("ebRepairDate"),
         .label = QStringLiteral("Repair Date"),
         .kind = K::Date,
         .column = QStringLiteral("Repair Date"),
         .member = member<TServiceLog>(&TServiceLog::RepairDate),
         .options = DefaultToday,
         .shownBy = QStringLiteral("chkDone"),
         .labelName = QStringLiteral("labRepairDate")},
        {.control = QStringLiteral("memDetails"),
         .label = QStringLiteral("Details"),
         .kind = K::Memo,
         .column = QStringLiteral("Details"),
         .member = member<TServiceLog>(&TServiceLog::Details)},
    };
}

void ShowServiceItems(RecordDialog& dialog, int computerId, int itemId, int softwareId)
{
    const QString computer = dialog.shownText(MachineLookup(), computerId);
    // shownText leaves the text empty for a key of -1 or one that names no row. For example,
    // itemId 5 and softwareId 3, both found, end with the product's name in the item box.
    QString item = dialog.shownText(PartLookup(), itemId);
    // A job names a part or a product; should it name both, the product is what shows.
    if (const QString product = dialog.shownText(ProductLookup(), softwareId); !product.isEmpty())
        item = product;
    dialog.showValue(QStringLiteral("ebComputer"), computer);
    dialog.showValue(QStringLiteral("ebItem"), item);
}

namespace {
RecordDialogSpec newServiceSpec()
{
    RecordDialogSpec spec;
    spec.name = QStringLiteral("frmNewService");
    spec.caption = QStringLiteral("Service Log");
    spec.storageSection = QStringLiteral("VX_dlg_NewService");
    spec.fields = ServiceFields();
    spec.stretchControl = QStringLiteral("memDetails");
    spec.minVertRange = 210;
    spec.titleBar = RecordDialogSpec::TitleBar::CaptionOnly;
    spec.helpContext = 60;
    spec.f1Context = 42;
    spec.table = QStringLiteral("Service");
    spec.recordName = QStringLiteral("service log");
    spec.lookupsOn = &TfrmOptions::ServiceLookupsOn;
    return spec;
}
} // namespace

TfrmNewService::TfrmNewService(QWidget* parent, TServiceLog& log)
    : RecordDialog(newServiceSpec(), Mode::New, parent), m_log(log)
{
    // The keys are only shown as names; the dialog has no control that changes them.
    ShowServiceItems(*this, m_log.ComputerID, m_log.ItemID, m_log.SoftwareID);
    // Of the rest of the log only the details show: a new job starts today, undone.
    showValue(QStringLiteral("ebServiceDate"), QDate());
    showValue(QStringLiteral("ebRepairDate"), QDate());
    // Details is a list of lines, so joining with '\n' fills the memo one entry per line: {"Fan
    // noisy", "Dust"} shows as two lines.
    showValue(QStringLiteral("memDetails"), m_log.Details.join(QLatin1Char('\n')));
}

void TfrmNewService::store(const FieldValues& values)
{
    // storeInto receives the copy-and-insert step as a callback, and m_key is assigned only when
    // NewServiceLog returns, so it changes only when the insert succeeds.
    storeInto(m_log, values, [this] { m_key = RecordLibraries::NewServiceLog(m_log); });
}

int ShowNewServiceDialog(QWidget* appWindow, TServiceLog& log)
{
    TfrmNewService dialog(appWindow, log);
    return dialog.exec();
}

// The result of exec is dropped because what matters is whether store ran, which storedKey tells:
// 42 after an insert that returned 42, -1 when nothing was stored.
int LogServiceJob(QWidget* appWindow, TServiceLog& log)
{
    TfrmNewService dialog(appWindow, log);
    dialog.exec();
    return dialog.storedKey();
}

QString TakeBackServiceLogs(const QList<int>& keys)
{
    QString failures;
    // Each key is tried even after a failure; only AppError is caught, and any other exception
    // leaves the loop. Keys {7, 9} with 9 failing give one line beginning "\nThe service log 9
    // could not be removed:", and the leading newline lets it be appended to another message.
    for (int key : keys) {
        try {
            RecordLibraries::DeleteServiceLog(key);
        } catch (const AppError& e) {
            failures += QStringLiteral("\nThe service log %1 could not be removed: %2")
                            .arg(key)
                            .arg(e.message());
        }
    }
    return failures;
}

void NewServiceLog(int computerId, int itemId, int softwareId, QWidget* appWindow)
{
    TServiceLog log;
    log.ComputerID = computerId;
    log.ItemID = itemId;
    log.SoftwareID = softwareId;
    // activeWindow may itself be null when no window of the application is active; the dialog then
    // has no parent.
    ShowNewServiceDialog(appWindow ? appWindow : QApplication::activeWindow(), log);
}
