// The part dialogs, the part-template picker, a new part from a spare-part template and the
// Move part dialog, through the real record libraries.

#include "DialogInput.h"
#include "DialogTestSupport.h"
#include "RecordLibraries.h"
#include "TestMain.h"
#include "VX_Dlg_EditComputer.h"
#include "VX_dlg_EditPart.h"
#include "VX_dlg_MoveComponent.h"
#include "VX_dlg_NewPart.h"
#include "VX_dlg_SelectComponentTemplate.h"
#include "core/ProgramFolder.h"
#include "data/TableDataset.h"
#include "ui/DateBox.h"
#include "ui/LookupBox.h"

#include <QAbstractItemView>
#include <QCheckBox>

#include <functional>

namespace {

// Exercises the part dialogs against a fresh test database: New and Edit Part, the spare-part
// template picker, a part made from a template, and Move component with its service logging.
// File-scope helpers fill lookup boxes, format dates for date boxes, pick templates and answer New
// Service dialogs by polling. The class helpers create vendors, machines, parts and templates
// through RecordLibraries and read rows back as name=value text joined by '|'. init resets the
// message log and the logger's shared variables and installs logThroughLibrary as the Move
// dialog's logger. Every test therefore starts with logging that records each job and stores it,
// until a test changes that.
const QString Gone = QStringLiteral("This template no longer exists: another user may have "
                                    "deleted it.");

// A part with no machine and no vendor (-1) that was bought today; callers overwrite fields as
// needed.
std::unique_ptr<TPart> sparePart()
{
    auto part = std::make_unique<TPart>();
    part->ComputerID = -1;
    part->VendorID = -1;
    part->setPurchaseDate(QDate::currentDate());
    return part;
}

// Formats a date the way the named date box displays it, so typed and expected text match that box
// whatever the locale.
QString shown(QWidget* dialog, const char* box, const QDate& date)
{
    return date.toString(dialog->findChild<DateBox*>(QLatin1String(box))->displayFormat());
}

// Selects the entry showing that text and emits activated, as a user's pick would. A missing text
// fails the test with the text in the message; the QVERIFY2 returns only from this helper.
void choose(QWidget* dialog, const QString& box, const QString& text)
{
    auto* lookup = dialog->findChild<LookupBox*>(box);
    const int row = lookup->findText(text);
    QVERIFY2(row >= 0, qPrintable(text));
    lookup->setCurrentIndex(row);
    Q_EMIT lookup->activated(row);
}

// Picks the template with that key in the picker open now and presses "Next".
void pick(QDialog* picker, int templateId)
{
    auto* templates = static_cast<TemplatePicker*>(picker)->templates();
    QVERIFY(templates->locate(QStringLiteral("ID"), templateId));
    click(picker, "btnNext");
}

// The box's entries in display order, for checking what the Move dialog offers.
QStringList listed(QWidget* dialog, const char* box)
{
    auto* lookup = dialog->findChild<LookupBox*>(QLatin1String(box));
    QStringList names;
    for (int i = 0; i < lookup->count(); ++i)
        names << lookup->itemText(i);
    return names;
}

// The service jobs a move logged, as the stand-in logger saw them: the machine, the part, the
// product and the details of each.
QStringList loggedJobs;
int loggerAnswer = 0;               // 0: store the job; -1: the user cancelled
std::function<void()> afterEachLog; // runs once a job is stored, when set

// Installed as the Move dialog's logger in init. Each call records computer/item/software and then
// the details joined by '|'; for example, part 12 leaving machine 5 gives "5/12/-1 Removed
// component.". A negative loggerAnswer returns -1 before anything is stored. Otherwise the call
// fills in no vendor, today's date and no repair date, stores the job and returns its key.
int logThroughLibrary(QWidget*, TServiceLog& log)
{
    loggedJobs << QStringLiteral("%1/%2/%3 %4")
                      .arg(log.ComputerID)
                      .arg(log.ItemID)
                      .arg(log.SoftwareID)
                      .arg(log.Details.join(QLatin1Char('|')));
    if (loggerAnswer < 0)
        return -1;
    log.VendorID = -1;
    log.setServiceDate(QDate::currentDate());
    log.RepairDate = -1.0;
    const int key = RecordLibraries::NewServiceLog(log);
    // Runs after the store, so a test can change the database between the move's logs.
    if (afterEachLog)
        afterEachLog();
    return key;
}

// Runs the scripts in turn on each New Service dialog that opens, one dialog each; a
// dialog a script leaves open is cancelled.
QPointer<QTimer> onServiceDialogs(QList<std::function<void(QDialog*)>> scripts)
{
    // Polls every 10 ms for the active modal window. Only a visible New Service dialog counts, and
    // only one not handled on an earlier tick, because last remembers it.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // Shared pointers keep the scripts and the last dialog alive inside the lambda after this
    // function returns.
    auto remaining = std::make_shared<QList<std::function<void(QDialog*)>>>(std::move(scripts));
    auto last = std::make_shared<QPointer<QDialog>>();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, remaining, last] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog == last->data() || !dialog->isVisible() ||
            dialog->objectName() != QLatin1String("frmNewService"))
            return;
        *last = dialog;
        const auto script = remaining->takeFirst();
        // With no script left after this one, the timer stops and deletes itself later, so the
        // caller's QPointer becomes null.
        if (remaining->isEmpty()) {
            timer->stop();
            timer->deleteLater();
        }
        // One the script leaves open is cancelled, so a refusal never leaves the test waiting.
        QPointer<QDialog> guard(dialog);
        // The script may close or delete the dialog, so the guard is checked before it is
        // rejected.
        script(dialog);
        if (guard && guard->isVisible())
            guard->done(QDialog::Rejected);
    });
    timer->start();
    return timer;
}

} // namespace

class tst_PartDialogs : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_data;

    int vendor(const QString& organisation)
    {
        TVendor v;
        v.Organisation = organisation;
        return RecordLibraries::NewVendor(v);
    }

    // A machine with only a name; -1 marks no vendor, no next service and no purchase date.
    int machine(const QString& name)
    {
        TComputer c;
        c.Name = name;
        c.VendorID = -1;
        c.NextService = -1.0;
        c.PurchaseDate = -1.0;
        return RecordLibraries::NewComputer(c);
    }

    // By default a spare part with no purchase date, replacing sparePart's today with -1.
    int part(const QString& description, int computerId = -1, double purchased = -1.0)
    {
        auto p = sparePart();
        p->Description = description;
        p->ComputerID = computerId;
        p->PurchaseDate = purchased;
        return RecordLibraries::NewPart(*p);
    }

    // The make is built from the description, so "Disk" gives "Make of Disk". A machineTemplate
    // key other than -1 ties the template to a machine template, which keeps it out of the
    // spare-template picker.
    int spareTemplate(const QString& description, int vendorId = -1, int machineTemplate = -1)
    {
        TPartTemplate t;
        t.ComputerID = machineTemplate;
        t.Description = description;
        t.Make = QStringLiteral("Make of ") + description;
        t.Model = QStringLiteral("M-1");
        t.VendorID = vendorId;
        t.WarrantyDetails = QStringLiteral("2 years");
        t.Notes = QStringList{QStringLiteral("first"), QStringLiteral("second")};
        return RecordLibraries::NewPartTemplate(t);
    }

    // One name=value line per row, in key order; all columns unless told otherwise.
    QStringList parts(const QString& columns = QStringLiteral("*"))
    {
        return m_data->rows(
            QStringLiteral("SELECT %1 FROM \"Components\" ORDER BY \"ID\"").arg(columns));
    }

    // The Service rows in key order, with the fields logThroughLibrary records.
    QStringList jobs()
    {
        return m_data->rows(
            QStringLiteral("SELECT \"ComputerID\", \"ItemID\", \"SoftwareID\", \"Details\" FROM "
                           "\"Service\" ORDER BY \"ID\""));
    }

private Q_SLOTS:
    void init()
    {
        TestEnvironment::messages().clear();
        ProgramFolder::setPath(QStringLiteral(CORVANTIS_BIN_DIR));
        m_data = std::make_unique<TestDatabase>();
        loggedJobs.clear();
        loggerAnswer = 0;
        afterEachLog = nullptr;
        // Reinstalled before every test, because moveThroughTheServiceDialogs clears it to get the
        // real service dialogs.
        TfrmMoveComponent::setServiceLogger(&logThroughLibrary);
    }

    void cleanup() { m_data.reset(); }

    // New Part

    void newPartLandsAsARow_data()
    {
        QTest::addColumn<bool>("inMachine");
        QTest::addColumn<QDate>("purchased"); // invalid: the box is cleared
        QTest::newRow("spare, bought on a day") << false << QDate(2024, 2, 29);
        QTest::newRow("in a machine, no date") << true << QDate();
    }

    void newPartLandsAsARow()
    {
        QFETCH(bool, inMachine);
        QFETCH(QDate, purchased);
        const int acme = vendor(QStringLiteral("Acme"));
        const int computerId = inMachine ? machine(QStringLiteral("WS-1")) : -1;
        auto p = sparePart();
        p->ComputerID = computerId;
        onNextModal([&](QDialog* d) {
            // The date box starts at today, taken from sparePart.
            QCOMPARE(textOf(d, QStringLiteral("ebPurchaseDate")),
                     shown(d, "ebPurchaseDate", QDate::currentDate()));
            enter(d, QStringLiteral("ebDescription"), QStringLiteral("Disk"));
            enter(d, QStringLiteral("ebMake"), QStringLiteral("Seagate"));
            enter(d, QStringLiteral("ebModel"), QStringLiteral("ST1"));
            enter(d, QStringLiteral("ebSerialNumber"), QStringLiteral("Z9"));
            // An invalid date in the data row means the box is cleared with SpeedButton1 instead
            // of typed into.
            if (purchased.isValid())
                enter(d, QStringLiteral("ebPurchaseDate"), shown(d, "ebPurchaseDate", purchased));
            else
                click(d, "SpeedButton1");
            enter(d, QStringLiteral("ebWarrantyDetails"), QStringLiteral("1 year"));
            choose(d, QStringLiteral("leVendor"), QStringLiteral("Acme"));
            enter(d, QStringLiteral("memNotes"), QStringLiteral("a\nb"));
            click(d, "btnOK");
        });
        // The call gives Rejected even though OK stored the row, so the stored row is what shows
        // that the save worked.
        QCOMPARE(ShowNewPartDialog(nullptr, *p), int(QDialog::Rejected));
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        // An invalid date is stored as NULL and a valid one as ISO text, for example 2024-02-29.
        QCOMPARE(parts(QStringLiteral(
                     "\"ComputerID\", \"Description\", \"Make\", \"Model\", \"Serial Number\", "
                     "\"Purchase Date\", \"Warranty Details\", \"VendorID\", \"Notes\"")),
                 QStringList{QStringLiteral("ComputerID=%1|Description=Disk|Make=Seagate|"
                                            "Model=ST1|Serial Number=Z9|Purchase Date=%2|"
                                            "Warranty Details=1 year|VendorID=%3|Notes=a\nb")
                                 .arg(computerId)
                                 .arg(purchased.isValid() ? purchased.toString(Qt::ISODate)
                                                          : QStringLiteral("NULL"))
                                 .arg(acme)});
        // The passed part keeps its machine key and takes the dialog's date, -1 when the date was
        // cleared.
        QCOMPARE(p->ComputerID, computerId);
        QCOMPARE(p->PurchaseDate, purchased.isValid() ? DateToDouble(purchased) : -1.0);
    }

    void descriptionIsRequired_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("message");
        QTest::newRow("new") << false
                             << QStringLiteral("You must enter a description for the part");
        QTest::newRow("edit") << true
                              << QStringLiteral("You must enter a description for the component.");
    }

    void descriptionIsRequired()
    {
        QFETCH(bool, edit);
        QFETCH(QString, message);
        const QStringList before = parts();
        auto p = sparePart();
        std::unique_ptr<RecordDialog> dialog;
        if (edit) {
            const int id = part(QStringLiteral("Old"));
            auto editor = std::make_unique<TfrmEditPart>();
            QVERIFY(editor->locateRecord(id));
            dialog = std::move(editor);
        } else {
            dialog = std::make_unique<TfrmNewPart>(nullptr, *p);
        }
        QVERIFY(showActive(dialog.get()));
        // Snapshot taken after the dialog opens, so only writes made by the OK attempt could
        // differ.
        const QStringList stored = parts();
        enter(dialog.get(), QStringLiteral("ebDescription"), QString());
        enter(dialog.get(), QStringLiteral("ebSerialNumber"), QStringLiteral("typed"));
        // Return in a field triggers the dialog's default OK.
        QTest::keyClick(dialog->findChild<QWidget*>(QStringLiteral("ebSerialNumber")),
                        Qt::Key_Return);
        // New and Edit word the message differently; each data row gives its own.
        QCOMPARE(TestEnvironment::messages().texts(), QStringList{message});
        QVERIFY(dialog->isVisible());
        QCOMPARE(textOf(dialog.get(), QStringLiteral("ebSerialNumber")), QStringLiteral("typed"));
        QCOMPARE(parts(), stored);
        dialog->cancel();
    }

    // Edit Part

    void editPartDates_data()
    {
        QTest::addColumn<bool>("clear");
        QTest::addColumn<QString>("stored");
        QTest::newRow("no date proposes today")
            << false << QDate::currentDate().toString(Qt::ISODate);
        QTest::newRow("cleared stays empty") << true << QStringLiteral("NULL");
    }

    // part() stores no purchase date, so the edit form proposes today. Unless the date is cleared,
    // OK stores that date; once cleared, it stores NULL.
    void editPartDates()
    {
        QFETCH(bool, clear);
        QFETCH(QString, stored);
        const int computerId = machine(QStringLiteral("Host"));
        const int id = part(QStringLiteral("Card"), computerId);
        TfrmEditPart dialog;
        QVERIFY(dialog.locateRecord(id));
        QVERIFY(showActive(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Component Details"));
        QCOMPARE(textOf(&dialog, QStringLiteral("ebPurchaseDate")),
                 shown(&dialog, "ebPurchaseDate", QDate::currentDate()));
        // No vendor: a blank box that takes no typing.
        auto* vendorBox = dialog.findChild<LookupBox*>(QStringLiteral("leVendor"));
        QVERIFY(vendorBox->isBlank());
        QVERIFY(!vendorBox->isEditable() || vendorBox->lineEdit()->isReadOnly());
        if (clear)
            click(&dialog, "SpeedButton1");
        enter(&dialog, QStringLiteral("ebModel"), QStringLiteral("X2"));
        click(&dialog, "btnOK");
        // OK closed the dialog, so the row below is its saved state.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(
            parts(QStringLiteral("\"ComputerID\", \"Model\", \"Purchase Date\", \"VendorID\"")),
            QStringList{QStringLiteral("ComputerID=%1|Model=X2|Purchase Date=%2|VendorID=-1")
                            .arg(computerId)
                            .arg(stored)});
    }

    // A vendor key that names no vendor (another program wrote it) shows as a blank box, and
    // OK stores no vendor, as New does, rather than keeping a key the box does not show.
    void editStoresNoVendorForABlankBox_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("Edit Part") << "Components";
        QTest::newRow("Edit Machine") << "Computers";
    }

    void editStoresNoVendorForABlankBox()
    {
        QFETCH(QString, table);
        const bool isPart = table == QLatin1String("Components");
        const int id = isPart ? part(QStringLiteral("Card")) : machine(QStringLiteral("Host"));
        // Written through otherUser, behind the dialog's back, so the dialog reads it as a stored
        // value.
        m_data->otherUser(
            QStringLiteral("UPDATE \"%1\" SET \"VendorID\" = 77 WHERE \"ID\" = ?").arg(table),
            {id});
        std::unique_ptr<RecordDialog> dialog;
        if (isPart)
            dialog = std::make_unique<TfrmEditPart>();
        else
            dialog = std::make_unique<TfrmEditComputer>();
        QVERIFY(dialog->locateRecord(id));
        QVERIFY(showActive(dialog.get()));
        QVERIFY(dialog->findChild<LookupBox*>(QStringLiteral("leVendor"))->isBlank());
        enter(dialog.get(), QStringLiteral("ebModel"), QStringLiteral("X2"));
        click(dialog.get(), "btnOK");
        QVERIFY(!dialog->isVisible());
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        // Selects only this row by key, with a bound parameter.
        QCOMPARE(m_data->rows(
                     QStringLiteral("SELECT \"Model\", \"VendorID\" FROM \"%1\" WHERE \"ID\" = ?")
                         .arg(table),
                     {id}),
                 QStringList{QStringLiteral("Model=X2|VendorID=-1")});
    }

    void editOfADeletedPartDoesNotOpen()
    {
        const int id = part(QStringLiteral("Gone"));
        RecordLibraries::DeletePart(id);
        bool opened = false;
        // The watcher flags any modal window that opens; none may, since the part was deleted
        // before the call.
        QPointer<QTimer> watch = onNextModal([&](QDialog*) { opened = true; });
        ShowEditPartDialog(nullptr, id);
        delete watch.data();
        QVERIFY(!opened);
        QCOMPARE(TestEnvironment::messages().texts(),
                 QStringList{QStringLiteral(
                     "This part no longer exists: another user may have deleted it.")});
    }

    void windows_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("helpButton");
        QTest::addColumn<QString>("section");
        QTest::newRow("new") << false << QStringLiteral("Component Details") << 40
                             << QStringLiteral("VX_dlg_NewPart");
        QTest::newRow("edit") << true << QStringLiteral("Edit Component Details") << 220
                              << QStringLiteral("VX_dlg_EditPart");
    }

    void windows()
    {
        QFETCH(bool, edit);
        QFETCH(QString, caption);
        QFETCH(int, helpButton);
        QFETCH(QString, section);
        QList<int> help;
        // Records each help request. The help button asks for the number given for each dialog and
        // F1 in a field asks for 31, so New expects {40, 31}.
        HelpService::install(std::make_unique<RecordingHelp>(&help));
        auto p = sparePart();
        const int id = part(QStringLiteral("Shown"));
        std::unique_ptr<RecordDialog> dialog;
        if (edit) {
            auto editor = std::make_unique<TfrmEditPart>();
            QVERIFY(editor->locateRecord(id));
            dialog = std::move(editor);
        } else {
            dialog = std::make_unique<TfrmNewPart>(nullptr, *p);
        }
        QVERIFY(showActive(dialog.get()));
        QCOMPARE(dialog->windowTitle(), caption);
        QCOMPARE(dialog->findChild<QWidget*>(QStringLiteral("btnNewVendor"))->toolTip(),
                 QStringLiteral("Add a new vendor to databases"));
        QCOMPARE(dialog->findChild<QWidget*>(QStringLiteral("SpeedButton1"))->toolTip(),
                 QStringLiteral("Clear Purchase Date"));
        click(dialog.get(), "btnHelp");
        QWidget* make = dialog->findChild<QWidget*>(QStringLiteral("ebMake"));
        make->setFocus();
        QTest::keyClick(make, Qt::Key_F1);
        // Escape closes the dialog without saving; the one Components row is the part that part()
        // made.
        QTest::keyClick(make, Qt::Key_Escape);
        // Removed before the checks so later tests get no recording service.
        HelpService::install(nullptr);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(help, (QList<int>{helpButton, 31}));
        QCOMPARE(m_data->value(QStringLiteral("SELECT count(*) FROM \"Components\"")).toInt(), 1);
        QVERIFY(formStored(section));
    }

    // The part-template picker

    void pickerListsSpareTemplatesAndPreviewsThem()
    {
        const int acme = vendor(QStringLiteral("Acme"));
        TComputerTemplate machineTemplate;
        machineTemplate.Description = QStringLiteral("Desktop");
        machineTemplate.VendorID = -1;
        const int desktop = RecordLibraries::NewComputerTemplate(machineTemplate);
        // Tied to a machine template, so the grid lists only the two spare templates.
        spareTemplate(QStringLiteral("Fitted in a template"), -1, desktop);
        const int disk = spareTemplate(QStringLiteral("Disk"), acme);
        const int fan = spareTemplate(QStringLiteral("Fan"));

        TfrmComponentTemplateSelection picker;
        QVERIFY(showActive(&picker));
        QCOMPARE(picker.windowTitle(), QStringLiteral("Component template selection"));
        auto* grid = picker.findChild<QAbstractItemView*>(QStringLiteral("dxDBGrid1"));
        QCOMPARE(grid->model()->rowCount(), 2);
        const auto preview = [&](const char* box) { return textOf(&picker, QLatin1String(box)); };
        // Each preview shows today as the purchase date, in the standard date format.
        const QString today = QDate::currentDate().toString(DateBox::standardFormat());
        for (int id : {disk, fan}) {
            QVERIFY(picker.templates()->locate(QStringLiteral("ID"), id));
            const bool isDisk = id == disk;
            QCOMPARE(preview("PartDescription"),
                     isDisk ? QStringLiteral("Disk") : QStringLiteral("Fan"));
            QCOMPARE(preview("PartVendor"), isDisk ? QStringLiteral("Acme") : QString());
            QCOMPARE(preview("PartMake"),
                     isDisk ? QStringLiteral("Make of Disk") : QStringLiteral("Make of Fan"));
            QCOMPARE(preview("PartNotes"), QStringLiteral("first\nsecond"));
            QCOMPARE(preview("PartPurchaseDate"), today);
            // The serial box shows the same fixed text for every template.
            QCOMPARE(preview("PartSerialNumber"), QStringLiteral("SL12345"));
        }
        // A double-click acts as Next.
        const QModelIndex first = grid->model()->index(0, 0);
        grid->setCurrentIndex(first);
        Q_EMIT grid->doubleClicked(first);
        QVERIFY(!picker.isVisible());
        QCOMPARE(picker.result(), disk);
    }

    void pickerGivesNothing_data()
    {
        QTest::addColumn<bool>("withTemplate");
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << true << QStringLiteral("SpeedButton2");
        QTest::newRow("esc") << true << QStringLiteral("esc");
        QTest::newRow("title bar") << true << QStringLiteral("close");
        QTest::newRow("next on an empty list") << false << QStringLiteral("btnNext");
    }

    // Each data row closes the picker without a choice: the cancel button, Escape, the title-bar
    // close, or Next on an empty list. NewPartFromTemplate must then open nothing more, show no
    // message and store no part.
    void pickerGivesNothing()
    {
        QFETCH(bool, withTemplate);
        QFETCH(QString, how);
        if (withTemplate)
            spareTemplate(QStringLiteral("Disk"));
        int newPartDialogs = 0;
        QPointer<QTimer> watch;
        onNextModal([&](QDialog* picker) {
            if (how == QLatin1String("esc"))
                QTest::keyClick(picker, Qt::Key_Escape);
            else if (how == QLatin1String("close"))
                picker->close();
            else
                click(picker, how.toLatin1().constData());
            // Whatever opens next would be New Part.
            watch = onNextModal([&](QDialog*) { ++newPartDialogs; });
        });
        NewPartFromTemplate(-1);
        // Gives a queued New Part dialog time to open before the watcher is removed.
        QTest::qWait(50);
        delete watch.data();
        QCOMPARE(newPartDialogs, 0);
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        QCOMPARE(parts(), QStringList());
    }

    // A new part from a spare-part template

    void partFromTemplate_data()
    {
        QTest::addColumn<bool>("inMachine");
        QTest::newRow("spare part") << false;
        QTest::newRow("for a machine") << true;
    }

    void partFromTemplate()
    {
        QFETCH(bool, inMachine);
        const int acme = vendor(QStringLiteral("Acme"));
        // Keys apart, so a template key carried over would show.
        for (int i = 0; i < 5; ++i)
            RecordLibraries::DeletePart(part(QStringLiteral("spacer")));
        const int disk = spareTemplate(QStringLiteral("Disk"), acme);
        const int computerId = inMachine ? machine(QStringLiteral("Host")) : -1;
        onNextModal([&](QDialog* picker) {
            onNextModal([&](QDialog* d) {
                QCOMPARE(textOf(d, QStringLiteral("ebDescription")), QStringLiteral("Disk"));
                QCOMPARE(textOf(d, QStringLiteral("leVendor")), QStringLiteral("Acme"));
                // The serial number starts empty and the date at today; neither is copied from the
                // template.
                QCOMPARE(textOf(d, QStringLiteral("ebSerialNumber")), QString());
                QCOMPARE(textOf(d, QStringLiteral("ebPurchaseDate")),
                         shown(d, "ebPurchaseDate", QDate::currentDate()));
                click(d, "btnOK");
            });
            pick(picker, disk);
        });
        // -1 makes a spare part; a machine key fits the part into that machine.
        NewPartFromTemplate(computerId);
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        const QStringList rows = parts(QStringLiteral(
            "\"ID\", \"ComputerID\", \"Description\", \"Make\", \"Model\", \"VendorID\", "
            "\"Warranty Details\", \"Notes\", \"Serial Number\", "
            "\"Purchase Date\""));
        QCOMPARE(rows.size(), 1);
        // section from 1 drops the ID field so the rest compares whole; a serial number never
        // entered is stored as NULL.
        QCOMPARE(rows.first().section(QLatin1Char('|'), 1),
                 QStringLiteral("ComputerID=%1|Description=Disk|Make=Make of Disk|Model=M-1|"
                                "VendorID=%2|Warranty Details=2 years|Notes=first\nsecond|"
                                "Serial Number=NULL|Purchase Date=%3")
                     .arg(computerId)
                     .arg(acme)
                     .arg(QDate::currentDate().toString(Qt::ISODate)));
        // Field 0, the new row's key, must not equal the template's key.
        QVERIFY(rows.first().section(QLatin1Char('|'), 0, 0) != QStringLiteral("ID=%1").arg(disk));
    }

    void templateDeletedMeanwhileGivesAMessage()
    {
        const int disk = spareTemplate(QStringLiteral("Disk"));
        int newPartDialogs = 0;
        QPointer<QTimer> watch;
        onNextModal([&](QDialog* picker) {
            // Deleted while the picker is open, so Next finds the template gone.
            RecordLibraries::DeletePartTemplate(disk);
            watch = onNextModal([&](QDialog*) { ++newPartDialogs; });
            click(picker, "btnNext");
        });
        NewPartFromTemplate(-1);
        QTest::qWait(50);
        delete watch.data();
        QCOMPARE(newPartDialogs, 0);
        QCOMPARE(TestEnvironment::messages().texts(), QStringList{Gone});
        QCOMPARE(parts(), QStringList());
    }

    // Move part

    void moveLogsAndMoves_data()
    {
        QTest::addColumn<bool>("fromMachine");
        QTest::addColumn<bool>("logging");
        QTest::addColumn<int>("answer"); // the logger's: 0 stores, -1 cancels
        QTest::newRow("spare part, logged") << false << true << 0;
        QTest::newRow("fitted part, logged") << true << true << 0;
        QTest::newRow("fitted part, not logged") << true << false << 0;
        QTest::newRow("fitted part, logs cancelled") << true << true << -1;
    }

    // A fitted part with logging expects two jobs: removal from alpha, then installation in bravo.
    // A spare part has no removal. With answer -1 the logger is still called for each expected job
    // but stores none. In every case the part ends in bravo.
    void moveLogsAndMoves()
    {
        QFETCH(bool, fromMachine);
        QFETCH(bool, logging);
        QFETCH(int, answer);
        loggerAnswer = answer;
        const int alpha = machine(QStringLiteral("Alpha"));
        const int bravo = machine(QStringLiteral("Bravo"));
        const int from = fromMachine ? alpha : -1;
        const int id = part(QStringLiteral("Disk"), from);
        onNextModal([&](QDialog* d) {
            // Logging starts checked; a click unchecks it.
            QVERIFY(d->findChild<QCheckBox*>(QStringLiteral("chkLogRemoval"))->isChecked());
            if (!logging)
                click(d, "chkLogRemoval");
            choose(d, QStringLiteral("leComputer"), QStringLiteral("Bravo"));
            click(d, "btnOK");
        });
        ShowMoveComponentDialog(nullptr, id, from);
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        QCOMPARE(parts(QStringLiteral("\"ComputerID\"")),
                 QStringList{QStringLiteral("ComputerID=%1").arg(bravo)});
        QStringList expected;
        if (logging && fromMachine)
            expected << QStringLiteral("%1/%2/-1 Removed component.").arg(alpha).arg(id);
        if (logging)
            expected << QStringLiteral("%1/%2/-1 Installed component.").arg(bravo).arg(id);
        QCOMPARE(loggedJobs, expected);
        // The logger's calls and the stored Service rows differ only when it refuses.
        QCOMPARE(jobs().size(), answer < 0 ? 0 : expected.size());
    }

    // The real service dialogs: the removal from the machine the part leaves, then the
    // installation in the new one; cancelling the second still moves the part.
    void moveThroughTheServiceDialogs()
    {
        // With no logger installed, the move opens the real New Service dialogs.
        TfrmMoveComponent::setServiceLogger(nullptr);
        const int fixit = vendor(QStringLiteral("Fixit"));
        const int alpha = machine(QStringLiteral("Alpha"));
        const int bravo = machine(QStringLiteral("Bravo"));
        const int id = part(QStringLiteral("Disk"), alpha);
        QStringList seen;
        const auto see = [&seen](QDialog* d) {
            seen << textOf(d, QStringLiteral("ebComputer")) + QLatin1Char('/') +
                        textOf(d, QStringLiteral("ebItem")) + QLatin1Char('/') +
                        textOf(d, QStringLiteral("memDetails"));
        };
        // Registered before the move so it catches both service dialogs: the first is filled in
        // and confirmed, the second is cancelled.
        QPointer<QTimer> services =
            onServiceDialogs({[&](QDialog* d) {
                                  see(d);
                                  choose(d, QStringLiteral("leVendor"), QStringLiteral("Fixit"));
                                  enter(d, QStringLiteral("leTechnician"), QStringLiteral("Tom"));
                                  click(d, "btnOK");
                              },
                              [&](QDialog* d) {
                                  see(d);
                                  click(d, "btnCancel");
                              }});
        onNextModal([&](QDialog* d) {
            choose(d, QStringLiteral("leComputer"), QStringLiteral("Bravo"));
            click(d, "btnOK");
        });
        ShowMoveComponentDialog(nullptr, id, alpha);
        // Removes the poller if it is still there.
        delete services.data();
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        QCOMPARE(seen, (QStringList{QStringLiteral("Alpha/Disk/Removed component."),
                                    QStringLiteral("Bravo/Disk/Installed component.")}));
        // Only the confirmed removal is stored, with the technician typed in; the cancelled
        // installation log leaves no row, yet the part still moves to bravo.
        QCOMPARE(m_data->rows(QStringLiteral(
                     "SELECT \"ComputerID\", \"ItemID\", \"SoftwareID\", \"Technician\", "
                     "\"Details\" FROM \"Service\"")),
                 QStringList{QStringLiteral("ComputerID=%1|ItemID=%2|SoftwareID=-1|"
                                            "Technician=Tom|Details=Removed component.")
                                 .arg(alpha)
                                 .arg(id)});
        QCOMPARE(m_data->value(QStringLiteral("SELECT \"VendorID\" FROM \"Service\"")).toInt(),
                 fixit);
        QCOMPARE(parts(QStringLiteral("\"ComputerID\"")),
                 QStringList{QStringLiteral("ComputerID=%1").arg(bravo)});
    }

    void machineBoxOmitsTheSourceMachine_data()
    {
        QTest::addColumn<bool>("fromMachine");
        QTest::newRow("spare part") << false;
        QTest::newRow("fitted part") << true;
    }

    // The list is sorted by name without regard to case, so "bravo" sits between "Alpha" and
    // "Charlie". A fitted part's own machine is left out.
    void machineBoxOmitsTheSourceMachine()
    {
        QFETCH(bool, fromMachine);
        const int bravo = machine(QStringLiteral("bravo"));
        machine(QStringLiteral("Alpha"));
        machine(QStringLiteral("Charlie"));
        // The part is made inline and stays spare; only the dialog's source machine argument
        // changes between the rows.
        TfrmMoveComponent dialog(nullptr, part(QStringLiteral("Disk")), fromMachine ? bravo : -1);
        QCOMPARE(listed(&dialog, "leComputer"),
                 fromMachine ? (QStringList{QStringLiteral("Alpha"), QStringLiteral("Charlie")})
                             : (QStringList{QStringLiteral("Alpha"), QStringLiteral("bravo"),
                                            QStringLiteral("Charlie")}));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Move component"));
        // The dialog has no close button, so it must be left with its own buttons.
        QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QCOMPARE(dialog.minimumWidth(), 351);
        // A new machine is listed after the add button; the box is empty again.
        onNextModal([](QDialog* d) {
            enter(d, QStringLiteral("ebName"), QStringLiteral("Delta"));
            click(d, "btnOK");
        });
        // A machine added from here is stored with today's purchase date and listed, and the box
        // is left blank.
        click(&dialog, "btnNewComputer");
        QVERIFY(listed(&dialog, "leComputer").contains(QStringLiteral("Delta")));
        QVERIFY(dialog.findChild<LookupBox*>(QStringLiteral("leComputer"))->isBlank());
        QCOMPARE(m_data->value(QStringLiteral("SELECT \"Purchase Date\" FROM \"Computers\" WHERE "
                                              "\"Name\" = 'Delta'")),
                 QVariant(QDate::currentDate().toString(Qt::ISODate)));
    }

    void moveNeedsADestination()
    {
        const int id = part(QStringLiteral("Disk"));
        machine(QStringLiteral("Alpha"));
        TfrmMoveComponent dialog(nullptr, id, -1);
        QVERIFY(showActive(&dialog));
        // OK with a blank box shows the message, keeps the dialog open and logs nothing.
        click(&dialog, "btnOK");
        QCOMPARE(TestEnvironment::messages().texts(),
                 QStringList{QStringLiteral("You must select a destination computer before you "
                                            "can move this component")});
        QVERIFY(dialog.isVisible());
        QCOMPARE(loggedJobs, QStringList());
        // Enter alone does not confirm.
        choose(&dialog, QStringLiteral("leComputer"), QStringLiteral("Alpha"));
        // Return in the box leaves the dialog open and the part spare, even with a machine chosen.
        QTest::keyClick(dialog.findChild<QWidget*>(QStringLiteral("leComputer")), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QCOMPARE(parts(QStringLiteral("\"ComputerID\"")),
                 QStringList{QStringLiteral("ComputerID=-1")});
        dialog.cancel();
    }

    // Another user deletes the part: before OK, its first log is refused; after the logs
    // were written, the move fails and the logs go again. The dialog stays open.
    void failedMoveLeavesNoLogs_data()
    {
        QTest::addColumn<bool>("afterLogs");
        QTest::addColumn<int>("logged");
        QTest::newRow("deleted before OK") << false << 1;
        QTest::newRow("deleted after the logs") << true << 2;
    }

    // logged counts logger calls, not stored rows. When the part is deleted before OK, the single
    // removal call is recorded, giving 1. When it is deleted in afterEachLog after the second job
    // is stored, both calls happen, giving 2. In both cases jobs() is empty, so no stored log
    // survives the failed move.
    void failedMoveLeavesNoLogs()
    {
        QFETCH(bool, afterLogs);
        QFETCH(int, logged);
        const int alpha = machine(QStringLiteral("Alpha"));
        machine(QStringLiteral("Bravo"));
        const int id = part(QStringLiteral("Disk"), alpha);
        TfrmMoveComponent dialog(nullptr, id, alpha);
        QVERIFY(showActive(&dialog));
        choose(&dialog, QStringLiteral("leComputer"), QStringLiteral("Bravo"));
        const auto deletePart = [&] {
            m_data->otherUser(QStringLiteral("DELETE FROM \"Components\" WHERE \"ID\" = ?"), {id});
        };
        if (afterLogs)
            afterEachLog = [&] {
                if (loggedJobs.size() == 2)
                    deletePart();
            };
        else
            deletePart();
        click(&dialog, "btnOK");
        QCOMPARE(loggedJobs.size(), logged);
        QCOMPARE(jobs(), QStringList());
        QCOMPARE(TestEnvironment::messages().texts(),
                 QStringList{QStringLiteral(
                     "This part no longer exists: another user may have deleted it.")});
        // The failure leaves the dialog open, so it is cancelled by hand.
        QVERIFY(dialog.isVisible());
        dialog.cancel();
    }
};

CORVANTIS_TEST_MAIN(tst_PartDialogs)
#include "tst_PartDialogs.moc"
