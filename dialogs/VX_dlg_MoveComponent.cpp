/*
 * Moves a part to another machine. moveSpec builds a form with a required machine lookup and a
 * logging checkbox; the lookup leaves out the part's current machine, and its button adds a
 * machine through New Machine. On OK, store first loads the part library and resolves its install
 * function. It then logs removal and installation through the replaceable serviceLogger when the
 * box is ticked, and calls the install. If the install reports failure, the collected log keys go
 * to TakeBackServiceLogs, whose text is added to the thrown AppError.
 */
#include "VX_dlg_MoveComponent.h"

#include "RecordLibraryAbi.h"
#include "VX3_Constants.h"
#include "VX_Dlg_NewComputer.h"
#include "VX_dlg_NewService.h"
#include "core/AppError.h"
#include "loader/LoadedLibrary.h"

#include <QCheckBox>

namespace {

// File-wide state shared by every move dialog. setServiceLogger swaps it and never leaves it null.
TfrmMoveComponent::ServiceLogger serviceLogger = &LogServiceJob;

void addComputer(QWidget* parent)
{
    // Seeds the new machine with no vendor, no next-service date and today's purchase date. The
    // dialog's result is ignored.
    TComputer computer;
    computer.VendorID = VX3::NoID;
    computer.NextService = VX3::NoDate;
    computer.setPurchaseDate(QDate::currentDate());
    ShowNewComputerDialog(parent, computer);
}

// The machines a part can move to; the button beside the box adds one through New Machine.
const LookupDescriptor& destinationLookup()
{
    // A function-local static, so its address stays the same across calls; spec.excludedKeys is
    // keyed on that address.
    static const LookupDescriptor machines{
        QStringLiteral("Computers"), QStringLiteral("ID"), QStringLiteral("Name"),
        QStringLiteral("There is no machine '%1'. Choose a machine from the list")};
    return machines;
}

RecordDialogSpec moveSpec(int fromComputerId)
{
    RecordDialogSpec spec;
    spec.name = QStringLiteral("frmMoveComponent");
    spec.caption = QStringLiteral("Move component");
    spec.storageSection = QStringLiteral("VX_dlg_MoveComponent");
    spec.heading = QStringLiteral("Which machine is this component being moved to?");
    // Order matters: store reads the destination key at index 0 and the checkbox value at index 1.
    spec.fields = {
        FieldDescriptor{
            .control = QStringLiteral("leComputer"),
            .label = QString(),
            .kind = FieldKind::Lookup,
            .requiredMessage = QStringLiteral(
                "You must select a destination computer before you can move this component"),
            .lookup = &destinationLookup(),
            .button = QStringLiteral("btnNewComputer"),
            .buttonHint = QStringLiteral("Add a new computer of peripheral to databases"),
            .addRow = &addComputer},
        FieldDescriptor{.control = QStringLiteral("chkLogRemoval"),
                        .label = QStringLiteral(
                            "Automatically log service records detailing removal/installation?"),
                        .kind = FieldKind::Check}};
    spec.minimumWidth = 351;
    spec.titleBar = RecordDialogSpec::TitleBar::CaptionOnly;
    spec.helpContext = 120;
    spec.f1Context = 26;
    spec.recordName = QStringLiteral("part");
    spec.enterConfirms = false;
    // Keeps the machine the part already sits in out of the destination list.
    spec.excludedKeys.insert(&destinationLookup(), fromComputerId);
    return spec;
}

} // namespace

TfrmMoveComponent::TfrmMoveComponent(QWidget* parent, int partId, int fromComputerId)
    : RecordDialog(moveSpec(fromComputerId), Mode::New, parent), m_partId(partId),
      m_fromComputerId(fromComputerId)
{
    control<QCheckBox>(QStringLiteral("chkLogRemoval"))->setChecked(true);
    // Fixing the height at the size hint leaves only the width resizable.
    setFixedHeight(sizeHint().height());
}

TfrmMoveComponent::ServiceLogger TfrmMoveComponent::setServiceLogger(ServiceLogger logger)
{
    const ServiceLogger before = serviceLogger;
    // Null restores LogServiceJob, so logMove never calls through a null pointer. The previous
    // logger is returned so a caller can put it back.
    serviceLogger = logger ? logger : &LogServiceJob;
    return before;
}

void TfrmMoveComponent::store(const FieldValues& values)
{
    const int toComputerId = values.at(0).toInt();
    const bool logging = values.at(1).toBool();
    using namespace RecordAbi;
    // Found before anything is logged: a library that is missing leaves no log behind.
    const LoadedLibrary library{QString::fromLatin1(Pevrin::Library)};
    const auto installPart =
        library.function<decltype(&VX_Pevrin_InstallPart)>(Pevrin::InstallPart);
    const QList<int> logged = logging ? logMove(toComputerId) : QList<int>();
    // A non-null return is the library's failure text. The jobs logged for this move are taken
    // back, and the text TakeBackServiceLogs returns is appended to the message. A null return
    // means the move succeeded, and every log stays.
    if (const char* failure = installPart(toComputerId, m_partId))
        throw AppError(QString::fromUtf8(failure) + TakeBackServiceLogs(logged));
}

// Returns the keys of the jobs actually stored; negative keys, meaning nothing was stored, are
// skipped. If a logger call throws, the jobs already stored by this call are taken back before the
// error is rethrown with the added text.
QList<int> TfrmMoveComponent::logMove(int toComputerId)
{
    QList<int> keys;
    TServiceLog log;
    // One TServiceLog is reused for both jobs, changing only ComputerID and Details. The item is
    // the part, so SoftwareID is NoID.
    log.ItemID = m_partId;
    log.SoftwareID = VX3::NoID;
    const auto logOne = [&](int computerId, const char* details) {
        log.ComputerID = computerId;
        log.Details = QStringList{QLatin1String(details)};
        try {
            const int key = serviceLogger(this, log);
            if (key >= 0)
                keys << key;
        } catch (const AppError& e) {
            throw AppError(e.message() + TakeBackServiceLogs(keys));
        }
    };
    // A part with no machine to leave logs only its installation. Moving from NoID to machine 7
    // gives one job; moving from 3 to 7 gives two, removal first.
    if (m_fromComputerId != VX3::NoID)
        logOne(m_fromComputerId, "Removed component.");
    logOne(toComputerId, "Installed component.");
    return keys;
}

int ShowMoveComponentDialog(QWidget* appWindow, int partId, int fromComputerId)
{
    TfrmMoveComponent dialog(appWindow, partId, fromComputerId);
    return dialog.exec();
}
