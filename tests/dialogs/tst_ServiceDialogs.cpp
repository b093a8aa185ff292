/*
 * Tests the New Service Log and Edit Service Log dialogs directly against a TestDatabase. init
 * fills it with one machine, a spare and a fitted part, one product and two vendors that share an
 * organisation name. Each test opens a dialog through open(): New works on m_log, a job for the
 * machine, and Edit locates a row written by job(). Controls are driven by object name and nested
 * modal dialogs are answered through onNextModal. Results are checked against Service rows, which
 * m_data->rows formats as Column=value lists, and against the messages recorded by
 * TestEnvironment.
 */
#include "DialogInput.h"
#include "DialogTestSupport.h"
#include "RecordLibraries.h"
#include "TestMain.h"
#include "VX_dlg_EditService.h"
#include "VX_dlg_NewService.h"
#include "core/ProgramFolder.h"
#include "ui/DateBox.h"
#include "ui/LookupBox.h"
#include "ui/SuggestBox.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QLabel>
#include <QPlainTextEdit>

namespace {
// The trailing space lets a WHERE clause be appended, as jobRow does. The column order here sets
// the order of the Column=value pairs in every compared row.
const QString LogColumns =
    QStringLiteral("SELECT \"ComputerID\", \"ItemID\", \"SoftwareID\", \"Service Date\", \"Repair "
                   "Date\", \"VendorID\", "
                   "\"Technician\", \"Details\", \"Done\" FROM \"Service\" ");
// This text is compared whole, so any change in its wording fails vendorIsRequired.
const QString VendorMessage = QStringLiteral(
    "You must enter a Service Vendor. If you have not defined any vendors then you can do so by "
    "clicking the \"New Vendor\" button next to the service vendor drop down box.");

// Returns the date in ISO form, matching how dates come back from m_data->rows, for example
// 2024-05-06.
QString today()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

// Chooses the row of the vendor box as a user does.
void chooseVendor(QWidget* dialog, int row)
{
    // activated is emitted by hand after the row is set, so anything that listens for a user's
    // pick hears one.
    auto* box = dialog->findChild<LookupBox*>(QStringLiteral("leVendor"));
    box->setCurrentIndex(row);
    Q_EMIT box->activated(row);
}

void tick(QWidget* dialog, bool on)
{
    // Setting the check state is enough to show or hide the repair date, as completedAndDates
    // checks after each tick.
    dialog->findChild<QCheckBox*>(QStringLiteral("chkDone"))->setChecked(on);
}

// Whether the repair date and its label show (in a dialog that is showing).
bool repairDateShows(QWidget* dialog)
{
    QWidget* box = dialog->findChild<QWidget*>(QStringLiteral("ebRepairDate"));
    QWidget* label = dialog->findChild<QLabel*>(QStringLiteral("labRepairDate"));
    // A box and label that disagree stop the whole run through qFatal, instead of failing only one
    // test.
    if (box->isVisible() != label->isVisible())
        qFatal("The repair date and its label disagree");
    return box->isVisible();
}

QString shownDate(QWidget* dialog, const char* box, const QDate& date)
{
    // Formats a date the way the named DateBox displays it, so the comparisons hold whatever
    // display format is set.
    return date.toString(dialog->findChild<DateBox*>(QLatin1String(box))->displayFormat());
}
} // namespace

class tst_ServiceDialogs : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_data;

    // A small inventory: a machine, a spare part, a part fitted in the machine, a product and
    // two vendors of one organisation.
    int m_machine = -1, m_spare = -1, m_fitted = -1, m_product = -1;
    int m_firstAcme = -1, m_secondAcme = -1;
    // The log of New Service Log: a job for the machine, as the machines page makes it.
    std::unique_ptr<TServiceLog> m_log;

    // Creates a vendor through the library and returns its key. The contact may be empty, as
    // vendorIsRequired passes QString().
    int vendor(const QString& organisation, const QString& contact)
    {
        TVendor v;
        v.Organisation = organisation;
        v.Contact = contact;
        return RecordLibraries::NewVendor(v);
    }

    // Creates a part with no vendor and no purchase date. computerId -1 makes it a spare part, and
    // a machine's key makes it fitted in that machine.
    int part(const QString& description, int computerId)
    {
        TPart p;
        p.Description = description;
        p.ComputerID = computerId;
        p.VendorID = -1;
        p.PurchaseDate = -1.0;
        return RecordLibraries::NewPart(p);
    }

    // Both vendors are created with the same organisation name, so only the key tells them apart.
    // Row 1 of the vendor box is the second vendor, as newJobStoresWhatIsShown checks.
    void fill()
    {
        TComputer c;
        c.Name = QStringLiteral("Alpha");
        c.VendorID = -1;
        c.NextService = -1.0;
        c.PurchaseDate = -1.0;
        m_machine = RecordLibraries::NewComputer(c);
        m_spare = part(QStringLiteral("Spare disk"), -1);
        m_fitted = part(QStringLiteral("Fitted card"), m_machine);
        TSoftwareProduct p;
        p.ProductName = QStringLiteral("Office");
        m_product = RecordLibraries::NewProduct(p);
        m_firstAcme = vendor(QStringLiteral("Acme"), QStringLiteral("First"));
        m_secondAcme = vendor(QStringLiteral("Acme"), QStringLiteral("Second"));
    }

    // A job as another program stores it.
    int job(const QVariantMap& values)
    {
        // These are the defaults for an open job on the machine with the first vendor.
        // row.insert(values) then overrides any of them; for example, job({{"Done", 1}}) stores a
        // done job.
        QVariantMap row{{"ComputerID", m_machine}, {"ItemID", -1},        {"SoftwareID", -1},
                        {"VendorID", m_firstAcme}, {"Technician", "Tom"}, {"Done", 0}};
        row.insert(values);
        // The row is written straight to the table, bypassing RecordLibraries. Returns the new
        // key.
        return insertRow(m_data->db(), QStringLiteral("Service"), row);
    }

    int jobCount()
    {
        return m_data->value(QStringLiteral("SELECT count(*) FROM \"Service\"")).toInt();
    }

    QStringList jobRow(int id)
    {
        // Reads one job in LogColumns order. An empty list means no row has that key.
        return m_data->rows(LogColumns + QStringLiteral("WHERE \"ID\" = ?"), {id});
    }

    // A dialog shown for a test: New over m_log, or Edit on the job with key editId.
    std::unique_ptr<RecordDialog> open(bool edit, int editId = -1)
    {
        std::unique_ptr<RecordDialog> dialog;
        if (!edit) {
            dialog = std::make_unique<TfrmNewService>(nullptr, *m_log);
        } else {
            // The raw pointer is handed to dialog at once, so the dialog is freed even on the
            // early return below.
            auto* edit = new TfrmEditService;
            dialog.reset(edit);
            // For a key that is not found, the function returns nullptr, which the caller then
            // dereferences.
            if (!edit->locateRecord(editId))
                return nullptr;
        }
        // A dialog that does not become active only causes a warning, and later checks show the
        // effect.
        if (!showActive(dialog.get()))
            qWarning("The dialog did not become active");
        return dialog;
    }

private Q_SLOTS:
    void init()
    {
        TestEnvironment::clearSettings();
        TestEnvironment::messages().clear();
        ProgramFolder::setPath(QStringLiteral(CORVANTIS_BIN_DIR));
        m_data = std::make_unique<TestDatabase>();
        fill();
        // m_log is built after fill() because it needs m_machine. Its other fields keep
        // TServiceLog's defaults, and the tests expect VendorID among them to be 0.
        m_log = std::make_unique<TServiceLog>();
        m_log->ComputerID = m_machine;
        m_log->ItemID = m_log->SoftwareID = -1;
    }

    void cleanup()
    {
        // m_log is released before the database, the reverse of the order in init.
        m_log.reset();
        m_data.reset();
    }

    // What a job concerns travels as the caller's three keys and shows as names.
    void newJobCarriesItsItems_data()
    {
        // The value of what selects a key triple in the test. The expected texts show three
        // things: a spare part leaves the machine box blank, a product goes in the item box, and
        // when both ItemID and SoftwareID are set the product is the item shown.
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("computer"); // shown
        QTest::addColumn<QString>("item");
        QTest::newRow("machine") << "machine"
                                 << "Alpha"
                                 << "";
        QTest::newRow("spare part") << "spare"
                                    << ""
                                    << "Spare disk";
        QTest::newRow("fitted part") << "fitted"
                                     << "Alpha"
                                     << "Fitted card";
        QTest::newRow("product") << "product"
                                 << ""
                                 << "Office";
        QTest::newRow("installation") << "installation"
                                      << "Alpha"
                                      << "Office";
        QTest::newRow("part and product") << "both"
                                          << ""
                                          << "Office";
        QTest::newRow("keys of deleted rows") << "gone"
                                              << ""
                                              << "";
    }

    void newJobCarriesItsItems()
    {
        QFETCH(QString, what);
        QFETCH(QString, computer);
        QFETCH(QString, item);
        // The "gone" triple uses keys that no row has, for example 900 for the machine.
        const QHash<QString, QList<int>> keys = {
            {"machine", {m_machine, -1, -1}},
            {"spare", {-1, m_spare, -1}},
            {"fitted", {m_machine, m_fitted, -1}},
            {"product", {-1, -1, m_product}},
            {"installation", {m_machine, -1, m_product}},
            {"both", {-1, m_spare, m_product}},
            {"gone", {900, 901, 902}},
        };
        const QList<int> triple = keys.value(what);
        QString shownComputer, shownItem;
        // NewServiceLog runs its dialog modally and returns only after the dialog closes, so the
        // handler reads the boxes and clicks OK from inside it.
        onNextModal([&](QDialog* d) {
            shownComputer = textOf(d, QStringLiteral("ebComputer"));
            shownItem = textOf(d, QStringLiteral("ebItem"));
            chooseVendor(d, 0);
            click(d, "btnOK");
        });
        NewServiceLog(triple[0], triple[1], triple[2]);
        QCOMPARE(shownComputer, computer);
        QCOMPARE(shownItem, item);
        if (what == QLatin1String("gone")) {
            // A job for rows that are gone would show nowhere: refused, nothing stored.
            QCOMPARE(TestEnvironment::messages().texts(),
                     QStringList{QStringLiteral(
                         "This machine no longer exists: another user may have deleted it.")});
            QCOMPARE(jobCount(), 0);
            return;
        }
        // For every existing triple there is no message and exactly one row, with the keys stored
        // as given and -1 kept for unused ones.
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        QCOMPARE(m_data->rows(QStringLiteral(
                     "SELECT \"ComputerID\", \"ItemID\", \"SoftwareID\" FROM \"Service\"")),
                 QStringList{QStringLiteral("ComputerID=%1|ItemID=%2|SoftwareID=%3")
                                 .arg(triple[0])
                                 .arg(triple[1])
                                 .arg(triple[2])});
    }

    // A new job starts today, undone, with no vendor or technician, whatever the log holds;
    // only its details show. Two vendors of one organisation stay apart: the row chosen is
    // the vendor stored.
    void newJobStoresWhatIsShown()
    {
        // Each value set here differs from what a new job should show, so each check below proves
        // the dialog ignored it.
        m_log->Technician = QStringLiteral("Stale");
        m_log->VendorID = m_firstAcme;
        m_log->Done = true;
        m_log->setServiceDate(QDate(2001, 1, 1));
        m_log->Details = QStringList{QStringLiteral("Fan noisy"), QStringLiteral("Check PSU")};
        auto dialog = open(false);
        QCOMPARE(textOf(dialog.get(), QStringLiteral("ebServiceDate")),
                 shownDate(dialog.get(), "ebServiceDate", QDate::currentDate()));
        QVERIFY(dialog->findChild<LookupBox*>(QStringLiteral("leVendor"))->isBlank());
        QCOMPARE(textOf(dialog.get(), QStringLiteral("leTechnician")), QString());
        QVERIFY(!dialog->findChild<QCheckBox*>(QStringLiteral("chkDone"))->isChecked());
        QVERIFY(!repairDateShows(dialog.get()));
        // The lines of Details are joined with newlines in the memo.
        QCOMPARE(textOf(dialog.get(), QStringLiteral("memDetails")),
                 QStringLiteral("Fan noisy\nCheck PSU"));

        chooseVendor(dialog.get(), 1);
        enter(dialog.get(), QStringLiteral("leTechnician"), QStringLiteral("Ann"));
        click(dialog.get(), "btnOK");
        // The dialog is hidden only after a successful store, as the refusal tests show, where the
        // dialog stays visible.
        QVERIFY(!dialog->isVisible());
        // Repair Date stays NULL because Completed was never ticked, and the service date shown as
        // today is what is stored.
        QCOMPARE(m_data->rows(LogColumns),
                 QStringList{QStringLiteral("ComputerID=%1|ItemID=-1|SoftwareID=-1|"
                                            "Service Date=%2|Repair Date=NULL|VendorID=%3|"
                                            "Technician=Ann|Details=Fan noisy\nCheck PSU|Done=0")
                                 .arg(m_machine)
                                 .arg(today())
                                 .arg(m_secondAcme)});
        // The log now holds what was stored; its keys are the caller's.
        QCOMPARE(m_log->VendorID, m_secondAcme);
        QCOMPARE(m_log->ComputerID, m_machine);
    }

    // "Completed" shows the repair date; unticked, no repair date is stored, whatever the
    // hidden box holds. Blank boxes store no date (a job done without one is kept so).
    void completedAndDates_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("serviceDate"); // typed; "" clears the box
        QTest::addColumn<QString>("repairDate");  // typed; "" clears the box
        QTest::addColumn<QString>("stored");      // Service Date, Repair Date, Done
        // The test types dates in DateBox::standardFormat, and they are read back from the table
        // in ISO form.
        const QString d1 = QDate(2024, 5, 6).toString(DateBox::standardFormat());
        const QString d2 = QDate(2024, 5, 9).toString(DateBox::standardFormat());
        // A repair date is typed in every row, but it is stored only where done is true.
        QTest::newRow("new, open")
            << false << false << d1 << d2 << "Service Date=2024-05-06|Repair Date=NULL|Done=0";
        QTest::newRow("new, done")
            << false << true << d1 << d2 << "Service Date=2024-05-06|Repair Date=2024-05-09|Done=1";
        // Clearing both boxes stores NULL dates, even for a done job, instead of falling back to a
        // default.
        QTest::newRow("new, blank dates") << false << true << ""
                                          << ""
                                          << "Service Date=NULL|Repair Date=NULL|Done=1";
        QTest::newRow("edit, open")
            << true << false << d1 << d2 << "Service Date=2024-05-06|Repair Date=NULL|Done=0";
        QTest::newRow("edit, done")
            << true << true << d1 << d2 << "Service Date=2024-05-06|Repair Date=2024-05-09|Done=1";
        QTest::newRow("edit, blank dates") << true << true << ""
                                           << ""
                                           << "Service Date=NULL|Repair Date=NULL|Done=1";
    }

    void completedAndDates()
    {
        QFETCH(bool, edit);
        QFETCH(bool, done);
        QFETCH(QString, serviceDate);
        QFETCH(QString, repairDate);
        QFETCH(QString, stored);
        // The edited job starts done with both dates set, so an open or blank result can only come
        // from the dialog.
        const int id =
            edit ? job({{"Service Date", "2020-01-01"}, {"Repair Date", "2020-02-02"}, {"Done", 1}})
                 : -1;
        auto dialog = open(edit, id);
        chooseVendor(dialog.get(), 0);
        // The box is ticked first so the repair date can be typed into. Then it is set to the
        // row's done value.
        tick(dialog.get(), true);
        QVERIFY(repairDateShows(dialog.get()));
        enter(dialog.get(), QStringLiteral("ebServiceDate"), serviceDate);
        enter(dialog.get(), QStringLiteral("ebRepairDate"), repairDate);
        // Unticking hides the repair date but keeps its text, and that text must then not be
        // stored.
        tick(dialog.get(), done);
        QCOMPARE(repairDateShows(dialog.get()), done);
        click(dialog.get(), "btnOK");
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(m_data->rows(QStringLiteral(
                     "SELECT \"Service Date\", \"Repair Date\", \"Done\" FROM \"Service\"")),
                 QStringList{stored});
    }

    // The vendor is required: its exact message, the dialog stays with what was typed, and
    // nothing is written. A job whose vendor was deleted shows a blank box and asks too.
    void vendorIsRequired_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("new") << false;
        QTest::newRow("edit, vendor deleted") << true;
    }

    void vendorIsRequired()
    {
        QFETCH(bool, edit);
        int id = -1;
        if (edit) {
            // This vendor is made only to be deleted, so the job's vendor key is left pointing at
            // nothing.
            const int gone = vendor(QStringLiteral("Gone Ltd"), QString());
            id = job({{"VendorID", gone}});
            RecordLibraries::DeleteVendor(gone);
            // The library sets a deleted vendor's references to none.
            QCOMPARE(m_data->value(QStringLiteral("SELECT \"VendorID\" FROM \"Service\"")).toInt(),
                     -1);
        }
        // A snapshot of every row, compared at the end to prove nothing was written.
        const QStringList before = m_data->rows(LogColumns);
        auto dialog = open(edit, id);
        // The vendor box is blank in both modes: New never fills it, and Edit has no vendor to
        // show.
        QVERIFY(dialog->findChild<LookupBox*>(QStringLiteral("leVendor"))->isBlank());
        enter(dialog.get(), QStringLiteral("leTechnician"), QStringLiteral("Typed"));
        click(dialog.get(), "btnOK");
        QCOMPARE(TestEnvironment::messages().texts(), QStringList{VendorMessage});
        // After the message the dialog stays open, and the typed technician is still there.
        QVERIFY(dialog->isVisible());
        QCOMPARE(textOf(dialog.get(), QStringLiteral("leTechnician")), QStringLiteral("Typed"));
        QCOMPARE(m_data->rows(LogColumns), before);
    }

    // Text the store cannot hold and text that is no date are refused with a message; the
    // dialog stays with what was typed and nothing is written.
    void badInputIsRefused_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // part of the refusal
        // 51 characters, one more than the 50 that the refusal names.
        const QString longName(51, QLatin1Char('x'));
        // Each case is added for both modes, which gives six rows.
        for (const bool edit : {false, true}) {
            const char* mode = edit ? "edit" : "new";
            QTest::newRow(qPrintable(QStringLiteral("%1, technician too long").arg(mode)))
                << edit << "leTechnician" << longName << "at most 50 characters";
            QTest::newRow(qPrintable(QStringLiteral("%1, service date").arg(mode)))
                << edit << "ebServiceDate"
                << "13/45/2024"
                << "Service Date: '13/45/2024'";
            QTest::newRow(qPrintable(QStringLiteral("%1, repair date").arg(mode)))
                << edit << "ebRepairDate"
                << "99/99/2024"
                << "Repair Date: '99/99/2024'";
        }
    }

    void badInputIsRefused()
    {
        QFETCH(bool, edit);
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(QString, message);
        const int id = edit ? job({}) : -1;
        const QStringList before = m_data->rows(LogColumns);
        auto dialog = open(edit, id);
        // A vendor, a ticked box and some details are set first, so the only fault left is the bad
        // control. Ticking also makes the repair date box usable.
        chooseVendor(dialog.get(), 1);
        tick(dialog.get(), true);
        enter(dialog.get(), QStringLiteral("memDetails"), QStringLiteral("Kept"));
        enter(dialog.get(), control, text);
        click(dialog.get(), "btnOK");
        // Exactly one message appears for the single bad control.
        QCOMPARE(TestEnvironment::messages().texts().size(), 1);
        QVERIFY2(TestEnvironment::messages().last().contains(message),
                 qPrintable(TestEnvironment::messages().last()));
        QVERIFY(dialog->isVisible());
        QCOMPARE(textOf(dialog.get(), control), text);
        QCOMPARE(textOf(dialog.get(), QStringLiteral("memDetails")), QStringLiteral("Kept"));
        QCOMPARE(m_data->rows(LogColumns), before);
        if (!edit)
            QCOMPARE(m_log->VendorID, 0); // the log is as it was
    }

    // Edit shows the row, the machine and what the job concerns, and stores its changes.
    void editShowsTheJobAndStoresChanges()
    {
        // A software job with the second vendor, a service date, two lines of details and no
        // repair date.
        const int id = job({{"SoftwareID", m_product},
                            {"VendorID", m_secondAcme},
                            {"Service Date", "2024-03-04"},
                            {"Details", "line one\nline two"}});
        auto dialog = open(true, id);
        QCOMPARE(textOf(dialog.get(), QStringLiteral("ebComputer")), QStringLiteral("Alpha"));
        QCOMPARE(textOf(dialog.get(), QStringLiteral("ebItem")), QStringLiteral("Office"));
        QCOMPARE(textOf(dialog.get(), QStringLiteral("ebServiceDate")),
                 shownDate(dialog.get(), "ebServiceDate", QDate(2024, 3, 4)));
        auto* vendorBox = dialog->findChild<LookupBox*>(QStringLiteral("leVendor"));
        // The box holds the stored key and not just the text, because both vendors show the same
        // organisation name.
        QCOMPARE(vendorBox->id(), m_secondAcme);
        QCOMPARE(vendorBox->currentText(), QStringLiteral("Acme"));
        QCOMPARE(textOf(dialog.get(), QStringLiteral("leTechnician")), QStringLiteral("Tom"));
        QCOMPARE(textOf(dialog.get(), QStringLiteral("memDetails")),
                 QStringLiteral("line one\nline two"));
        QVERIFY(!repairDateShows(dialog.get()));
        // An open job without a repair date offers today once "Completed" is ticked.
        tick(dialog.get(), true);
        QCOMPARE(textOf(dialog.get(), QStringLiteral("ebRepairDate")),
                 shownDate(dialog.get(), "ebRepairDate", QDate::currentDate()));
        enter(dialog.get(), QStringLiteral("leTechnician"), QStringLiteral("Ann"));
        click(dialog.get(), "btnOK");
        QVERIFY(!dialog->isVisible());
        // Ticking Completed stores Done=1 with today's repair date, and the unchanged columns are
        // stored as they were read.
        QCOMPARE(jobRow(id),
                 QStringList{
                     QStringLiteral("ComputerID=%1|ItemID=-1|SoftwareID=%2|Service Date=2024-03-04|"
                                    "Repair Date=%3|VendorID=%4|Technician=Ann|"
                                    "Details=line one\nline two|Done=1")
                         .arg(m_machine)
                         .arg(m_product)
                         .arg(today())
                         .arg(m_secondAcme)});
    }

    // Another program writes the row while the dialog is open: columns the dialog did not
    // change keep the other's values (its keys among them); the same column changed by both
    // is refused with the dialog kept open.
    void editAgainstAnotherUser_data()
    {
        // In "other columns", the dialog's technician change is merged with the other user's
        // ItemID and Details. In "same column", the other user's technician is kept and the dialog
        // refuses. In "deleted", no row is left.
        QTest::addColumn<QString>("otherSql");
        QTest::addColumn<QString>("message"); // start of the refusal; empty: stored
        QTest::addColumn<QString>("row");     // ItemID, Technician, Details afterwards
        QTest::newRow("other columns")
            << "UPDATE \"Service\" SET \"ItemID\" = 77, \"Details\" = 'theirs'"
            << ""
            << "ItemID=77|Technician=Ann|Details=theirs";
        QTest::newRow("same column")
            << "UPDATE \"Service\" SET \"Technician\" = 'Zed'"
            << "Your changes were not saved: another user has changed or deleted"
            << "ItemID=-1|Technician=Zed|Details=NULL";
        QTest::newRow("deleted") << "DELETE FROM \"Service\""
                                 << "Your changes were not saved: another user has changed or "
                                    "deleted"
                                 << "";
    }

    void editAgainstAnotherUser()
    {
        QFETCH(QString, otherSql);
        QFETCH(QString, message);
        QFETCH(QString, row);
        const int id = job({{"Service Date", "2024-03-04"}});
        auto dialog = open(true, id);
        // The other user writes after the dialog has read the row and before OK is clicked.
        m_data->otherUser(otherSql, {});
        enter(dialog.get(), QStringLiteral("leTechnician"), QStringLiteral("Ann"));
        click(dialog.get(), "btnOK");
        // After OK the dialog is still visible exactly when a refusal is expected.
        QCOMPARE(dialog->isVisible(), !message.isEmpty());
        if (!message.isEmpty()) {
            QVERIFY2(TestEnvironment::messages().last().startsWith(message),
                     qPrintable(TestEnvironment::messages().last()));
            QCOMPARE(textOf(dialog.get(), QStringLiteral("leTechnician")), QStringLiteral("Ann"));
        }
        QCOMPARE(m_data->rows(QStringLiteral("SELECT \"ItemID\", \"Technician\", \"Details\" FROM "
                                             "\"Service\" WHERE \"ID\" = ?"),
                              {id}),
                 row.isEmpty() ? QStringList() : QStringList{row});
        // The deleted case leaves no row at all, so it expects an empty row list and a count of 0.
        QCOMPARE(jobCount(), row.isEmpty() ? 0 : 1);
    }

    void editOfADeletedJobDoesNotOpen()
    {
        const int id = job({});
        // The row is gone before the dialog is asked for.
        m_data->otherUser(QStringLiteral("DELETE FROM \"Service\" WHERE \"ID\" = ?"), {id});
        bool opened = false;
        QPointer<QTimer> watch = onNextModal([&](QDialog*) { opened = true; });
        // For a missing row, a message is shown instead of a dialog, as the checks below expect.
        ShowEditServiceDialog(nullptr, id);
        // Deleting the timer ends the watch, so it cannot answer a later dialog.
        delete watch.data();
        QVERIFY(!opened);
        QCOMPARE(TestEnvironment::messages().texts(),
                 QStringList{QStringLiteral(
                     "This service log no longer exists: another user may have deleted it.")});
        QCOMPARE(jobCount(), 0);
    }

    void cancelStoresNothing_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("new") << false;
        QTest::newRow("edit") << true;
    }

    void cancelStoresNothing()
    {
        QFETCH(bool, edit);
        const int id = edit ? job({}) : -1;
        const QStringList before = m_data->rows(LogColumns);
        auto dialog = open(edit, id);
        // The vendor, Completed and Details are all changed before Cancel, yet the rows and
        // m_log's vendor stay as they were.
        chooseVendor(dialog.get(), 1);
        tick(dialog.get(), true);
        enter(dialog.get(), QStringLiteral("memDetails"), QStringLiteral("Changed"));
        click(dialog.get(), "btnCancel");
        QVERIFY(!dialog->isVisible());
        QCOMPARE(m_data->rows(LogColumns), before);
        QCOMPARE(m_log->VendorID, 0);
    }

    // The add-vendor button: the new vendor is in the list and the vendor chosen stays chosen.
    void addVendor_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("new") << false;
        QTest::newRow("edit") << true;
    }

    void addVendor()
    {
        QFETCH(bool, edit);
        // In edit mode a default job is made inline, and its key is used only by open.
        auto dialog = open(edit, edit ? job({}) : -1);
        auto* box = dialog->findChild<LookupBox*>(QStringLiteral("leVendor"));
        chooseVendor(dialog.get(), 1);
        // The handler answers the new-vendor dialog that SpeedButton2 opens, filling in only the
        // organisation.
        onNextModal([](QDialog* d) {
            enter(d, QStringLiteral("ebOrganisation"), QStringLiteral("Zenith Repairs"));
            click(d, "btnOK");
        });
        dialog->findChild<QAbstractButton*>(QStringLiteral("SpeedButton2"))->click();
        // The two existing vendors plus the new one, with the new one last in the list.
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->itemText(2), QStringLiteral("Zenith Repairs"));
        // The earlier choice survives the list being filled again.
        QCOMPARE(box->id(), m_secondAcme);
    }

    // A click on Details while the technicians are suggested closes the list and puts the
    // user in Details: what is typed next is the job's details, not more of the technician.
    void clickOnDetailsWhileTechniciansAreSuggested()
    {
        // A stored technician that starts with the typed text, so the suggestion list opens.
        job({{"Technician", "Newcomer"}});
        auto dialog = open(false);
        auto* technician = dialog->findChild<SuggestBox*>(QStringLiteral("leTechnician"));
        auto* details = dialog->findChild<QPlainTextEdit*>(QStringLiteral("memDetails"));
        technician->setFocus();
        QTest::keyClicks(technician, QStringLiteral("New"));
        QAbstractItemView* list = technician->suggestionList()->popup();
        QVERIFY(list->isVisible());
        // A point at the centre of Details that the list does not cover. This is checked so that
        // the press really lands outside the list.
        const QPoint at = details->mapToGlobal(details->rect().center());
        QVERIFY(!list->geometry().contains(at));
        // The press goes to the open popup and the release goes to the Details viewport, as a real
        // click outside the list would send them.
        QTest::mousePress(list, Qt::LeftButton, {}, list->mapFromGlobal(at));
        QTest::mouseRelease(details->viewport(), Qt::LeftButton, {},
                            details->viewport()->mapFromGlobal(at));
        // Posted events are delivered, so closing the list and moving the focus take effect before
        // the checks.
        QCoreApplication::sendPostedEvents();
        QVERIFY(!list->isVisible());
        // The text goes to whatever widget now has focus, and the stored row proves that this was
        // Details.
        QTest::keyClicks(dialog->focusWidget(), QStringLiteral("Screen flickers"));
        chooseVendor(dialog.get(), 0);
        click(dialog.get(), "btnOK");
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        // The job made at the start is excluded. The new row's technician is only the three
        // letters typed before the click.
        QCOMPARE(m_data->rows(QStringLiteral("SELECT \"Technician\", \"Details\" FROM \"Service\" "
                                             "WHERE \"Technician\" <> 'Newcomer'")),
                 QStringList{QStringLiteral("Technician=New|Details=Screen flickers")});
    }

    void keys_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("outcome"); // "line", "ok" or "cancel"
        // The outcomes are: "line" means the dialog stays open with a new line added, "ok" stores
        // one job, and "cancel" closes without storing.
        QTest::newRow("Enter in details")
            << QStringLiteral("memDetails") << int(Qt::Key_Return) << QStringLiteral("line");
        QTest::newRow("Enter in technician")
            << QStringLiteral("leTechnician") << int(Qt::Key_Return) << QStringLiteral("ok");
        QTest::newRow("Enter on Completed")
            << QStringLiteral("chkDone") << int(Qt::Key_Enter) << QStringLiteral("ok");
        QTest::newRow("Esc in service date")
            << QStringLiteral("ebServiceDate") << int(Qt::Key_Escape) << QStringLiteral("cancel");
    }

    void keys()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(QString, outcome);
        auto dialog = open(false);
        chooseVendor(dialog.get(), 0);
        QWidget* target = dialog->findChild<QWidget*>(control);
        target->setFocus();
        // The memo gets text with the cursor at its end, so Return adds a newline after it.
        if (auto* memo = qobject_cast<QPlainTextEdit*>(target)) {
            memo->setPlainText(QStringLiteral("first"));
            memo->moveCursor(QTextCursor::End);
        }
        QTest::keyClick(target, Qt::Key(key));
        // Only a new line in Details keeps the dialog open. OK stores one job and Cancel stores
        // none.
        QCOMPARE(dialog->isVisible(), outcome == QLatin1String("line"));
        QCOMPARE(jobCount(), outcome == QLatin1String("ok") ? 1 : 0);
        if (outcome == QLatin1String("line"))
            QCOMPARE(textOf(dialog.get(), control), QStringLiteral("first\n"));
    }

    // The technician box offers the names stored before, unless "Service Lookups" is off;
    // typed text is stored either way.
    void technicianSuggestions_data()
    {
        QTest::addColumn<bool>("lookupsOn");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void technicianSuggestions()
    {
        QFETCH(bool, lookupsOn);
        // A repeated name and a different one show that suggestions come sorted and once each.
        job({{"Technician", "Tom"}});
        job({{"Technician", "Ann"}});
        job({{"Technician", "Tom"}});
        SettingsStore settings;
        settings.writeInteger(QStringLiteral("Service Lookups"), lookupsOn ? 1 : 0);
        // Synced so the dialogs opened below read the value just written.
        settings.sync();
        for (const bool edit : {false, true}) {
            // Edit opens the job with key 1, which the test takes to be the first job made above.
            auto dialog = open(edit, 1);
            auto* box = dialog->findChild<SuggestBox*>(QStringLiteral("leTechnician"));
            QCOMPARE(box->suggestions(), lookupsOn ? (QStringList{"Ann", "Tom"}) : QStringList());
        }
        auto dialog = open(false);
        chooseVendor(dialog.get(), 0);
        // Typed text is stored whether suggestions are on or off, and the row with the highest key
        // holds it.
        enter(dialog.get(), QStringLiteral("leTechnician"), QStringLiteral("Newcomer"));
        click(dialog.get(), "btnOK");
        QCOMPARE(m_data
                     ->value(QStringLiteral(
                         "SELECT \"Technician\" FROM \"Service\" ORDER BY \"ID\" DESC"))
                     .toString(),
                 QStringLiteral("Newcomer"));
    }

    // Captions, title bars, help, form storage, and the first input taking what is typed.
    void windows_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("helpButton");
        QTest::addColumn<QString>("section");
        QTest::newRow("new") << false << QStringLiteral("Service Log") << 60
                             << QStringLiteral("VX_dlg_NewService");
        QTest::newRow("edit") << true << QStringLiteral("Edit Service Log") << 230
                              << QStringLiteral("VX_dlg_EditService");
    }

    void windows()
    {
        QFETCH(bool, edit);
        QFETCH(QString, caption);
        QFETCH(int, helpButton);
        QFETCH(QString, section);
        QList<int> help;
        // Installs a help service that records the numbers it is asked for. It is removed again
        // before Cancel.
        HelpService::install(std::make_unique<RecordingHelp>(&help));
        auto dialog = open(edit, edit ? job({}) : -1);
        QCOMPARE(dialog->windowTitle(), caption);
        // No system menu and no close button, so the dialog is closed only through its own
        // buttons.
        QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        // The machine and item boxes are skipped: typing goes into the service date.
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        QCOMPARE(focused->objectName(), QStringLiteral("ebServiceDate"));
        // ebComputer takes no tab focus, so Tab never stops there.
        QVERIFY(!(dialog->findChild<QWidget*>(QStringLiteral("ebComputer"))->focusPolicy() &
                  Qt::TabFocus));
        click(dialog.get(), "btnHelp");
        QTest::keyClick(focused, Qt::Key_F1);
        // The Help button's number comes first, then the one that F1 asks for on the focused
        // service date.
        QCOMPARE(help, (QList<int>{helpButton, 42}));
        HelpService::install(nullptr);
        click(dialog.get(), "btnCancel");
        // Even after Cancel, the form's settings are stored under its section. On failure, the
        // settings file path is printed.
        QVERIFY2(formStored(section), qPrintable(TestEnvironment::settingsFile()));
    }
};

CORVANTIS_TEST_MAIN(tst_ServiceDialogs)
#include "tst_ServiceDialogs.moc"
