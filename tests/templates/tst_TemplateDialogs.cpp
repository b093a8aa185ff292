/*
 * Dialog tests for the New and Edit template dialogs, for both machine templates and part
 * templates, run against a fresh test database for each test. Each test seeds vendors and
 * templates through the record library, queues a scripted answer for the next modal dialog with
 * onNextModal, and then calls the dialog's Show function, which blocks until that answer closes
 * it. Afterwards it checks the stored rows and any messages shown. The Kind table lets one
 * data-driven test cover both template kinds, so every shared behaviour is checked once per kind.
 */
#include "DialogInput.h"
#include "DialogTestSupport.h"
#include "RecordLibraries.h"
#include "TestMain.h"
#include "VX_Dlg_EditComputerTemplate.h"
#include "VX_Dlg_NewComputerTemplate.h"
#include "VX_dlg_EditPartTemplate.h"
#include "VX_dlg_NewPartTemplate.h"
#include "core/ProgramFolder.h"
#include "ui/LookupBox.h"
#include "ui/SuggestBox.h"

#include <QComboBox>

namespace {

// Picks the entry whose text equals the organisation in the named LookupBox, the way a user would.
// setCurrentIndex alone does not emit activated, so the signal is emitted by hand for whatever the
// box does on a user's choice. If the text is not listed, QVERIFY2 records the failure with the
// organisation as its message and returns from this helper only, so the calling test carries on.
void choose(QWidget* dialog, const QString& box, const QString& organisation)
{
    auto* lookup = dialog->findChild<LookupBox*>(box);
    const int row = lookup->findText(organisation);
    QVERIFY2(row >= 0, qPrintable(organisation));
    lookup->setCurrentIndex(row);
    Q_EMIT lookup->activated(row);
}

// Machine and part template dialogs behave alike in what these tests look at: each row names
// the dialogs of one kind.
struct Kind
{
    // Name of the table this kind is stored in; tests compare it with "DefaultComputers" to tell
    // the two kinds apart and put it into their SQL.
    const char* table;
    // Object names differ between the kinds' New dialogs ("rxleVendor" or "leVendor"), while both
    // Edit dialogs use "leVendor".
    const char* vendorBox; // of the New dialog
    std::function<int(QWidget*, TInventoryItem&)> showNew;
    std::function<void(QWidget*, int)> showEdit;
    // Makes an empty item of the kind's own type, so showNew's static_cast is given an object of
    // the right class.
    std::function<std::unique_ptr<TInventoryItem>()> fresh;
};

// Builds the row for machine templates. The New lambda casts back to TComputerTemplate, so its
// caller must pass an object made by fresh.
Kind machineTemplates()
{
    return {"DefaultComputers", "rxleVendor",
            [](QWidget* w, TInventoryItem& t) {
                return ShowNewComputerTemplateDialog(w, static_cast<TComputerTemplate&>(t));
            },
            &ShowEditComputerTemplateDialog, [] { return std::make_unique<TComputerTemplate>(); }};
}

// Builds the row for part templates. fresh sets ComputerID to -1, which the tests use for a spare
// part template that belongs to no machine template.
Kind partTemplates()
{
    return {"DefaultComponents", "leVendor",
            [](QWidget* w, TInventoryItem& t) {
                return ShowNewPartTemplateDialog(w, static_cast<TPartTemplate&>(t));
            },
            &ShowEditPartTemplateDialog,
            [] {
                auto t = std::make_unique<TPartTemplate>();
                t->ComputerID = -1;
                return t;
            }};
}

} // namespace

// Registers Kind with the meta-type system, which QTest::addColumn<Kind> and QFETCH(Kind, ...)
// need.
Q_DECLARE_METATYPE(Kind)

class tst_TemplateDialogs : public QObject
{
    Q_OBJECT

private:
    // Made anew in init and dropped in cleanup, so every test starts with empty tables.
    std::unique_ptr<TestDatabase> m_data;

    // Stores a vendor with only its organisation set and returns the key the library gave it.
    int vendor(const QString& organisation)
    {
        TVendor v;
        v.Organisation = organisation;
        return RecordLibraries::NewVendor(v);
    }

    // Stores a machine template with a fixed status and note; vendorId -1 leaves it without a
    // vendor.
    int computerTemplate(const QString& description, int vendorId)
    {
        TComputerTemplate t;
        t.Description = description;
        t.VendorID = vendorId;
        t.Status = QStringLiteral("OK");
        t.Notes = QStringList{QStringLiteral("old")};
        return RecordLibraries::NewComputerTemplate(t);
    }

    // Stores a part template under computerId (-1 for a spare) with a fixed make, which
    // newPartTemplateFromACopy later expects to see in the dialog.
    int partTemplate(const QString& description, int computerId, int vendorId)
    {
        TPartTemplate t;
        t.Description = description;
        t.ComputerID = computerId;
        t.VendorID = vendorId;
        t.Make = QStringLiteral("Seagate");
        return RecordLibraries::NewPartTemplate(t);
    }

    // Shared _data body: one row per template kind, so a test that uses it runs twice.
    void addKinds()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("machine template") << machineTemplates();
        QTest::newRow("part template") << partTemplates();
    }

private Q_SLOTS:
    // Messages are cleared before each test so the checks on messages().texts() see only what that
    // test caused.
    void init()
    {
        TestEnvironment::messages().clear();
        ProgramFolder::setPath(QStringLiteral(CORVANTIS_BIN_DIR));
        m_data = std::make_unique<TestDatabase>();
    }

    void cleanup() { m_data.reset(); }

    // Fills every field of a New machine template dialog and checks that each one lands in its
    // column. The vendor box must open blank because the object's VendorID is 0, and an existing
    // template's description must be offered as a suggestion. The Show function's result is
    // checked against QDialog::Rejected, and the stored row is compared with the entered values
    // and Bolt's key.
    void newMachineTemplateStoresEveryField()
    {
        vendor(QStringLiteral("Acme"));
        const int bolt = vendor(QStringLiteral("Bolt"));
        computerTemplate(QStringLiteral("Desk PC"), -1); // a suggestion for the box below
        TComputerTemplate t; // as the window makes it: vendor 0, which no vendor has
        onNextModal([](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Computer Template Details"));
            QVERIFY(d->findChild<LookupBox*>(QStringLiteral("rxleVendor"))->isBlank());
            QVERIFY(d->findChild<SuggestBox*>(QStringLiteral("ebDescription"))
                        ->suggestions()
                        .contains(QStringLiteral("Desk PC")));
            enter(d, QStringLiteral("ebDescription"), QStringLiteral("Laptop"));
            enter(d, QStringLiteral("ebLocation"), QStringLiteral("Head office"));
            enter(d, QStringLiteral("ebUser"), QStringLiteral("Sales"));
            choose(d, QStringLiteral("rxleVendor"), QStringLiteral("Bolt"));
            enter(d, QStringLiteral("ebMake"), QStringLiteral("Lenovo"));
            enter(d, QStringLiteral("ebModel"), QStringLiteral("T14"));
            enter(d, QStringLiteral("ebWarrantyDetails"), QStringLiteral("3 years"));
            enter(d, QStringLiteral("cboStatus"), QStringLiteral("Being built"));
            enter(d, QStringLiteral("memNotes"), QStringLiteral("one\ntwo"));
            click(d, "btnOK");
        });
        QCOMPARE(ShowNewComputerTemplateDialog(nullptr, t), int(QDialog::Rejected));
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        QCOMPARE(m_data->rows(QStringLiteral(
                     "SELECT \"Description\", \"Location\", \"Desk/User\", \"VendorID\", \"Make\", "
                     "\"Model\", "
                     "\"Warranty Details\", \"Notes\", \"Status\" FROM \"DefaultComputers\" "
                     "WHERE \"Description\" = 'Laptop'")),
                 QStringList{QStringLiteral("Description=Laptop|Location=Head office|"
                                            "Desk/User=Sales|VendorID=%1|Make=Lenovo|Model=T14|"
                                            "Warranty Details=3 years|Notes=one\ntwo|"
                                            "Status=Being built")
                                 .arg(bolt)});
    }

    // A blank vendor box stands for no vendor, whatever key the object came with; the
    // template's ComputerID is the caller's (spare or of a machine template).
    void newPartTemplateKeepsItsMachineTemplate_data()
    {
        // 0 is only a marker: the test body swaps it for the key of a machine template it makes.
        QTest::addColumn<int>("computerId"); // 0: a machine template made by the test
        QTest::newRow("spare") << -1;
        QTest::newRow("of a machine template") << 0;
    }

    // Only description and notes are entered, so the stored VendorID of -1 comes from the
    // untouched, blank vendor box.
    void newPartTemplateKeepsItsMachineTemplate()
    {
        QFETCH(int, computerId);
        if (computerId == 0)
            computerId = computerTemplate(QStringLiteral("Server"), -1);
        TPartTemplate t;
        t.ComputerID = computerId;
        onNextModal([](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Component Template Details"));
            enter(d, QStringLiteral("ebDescription"), QStringLiteral("Disk"));
            enter(d, QStringLiteral("memNotes"), QStringLiteral("spare"));
            click(d, "btnOK");
        });
        ShowNewPartTemplateDialog(nullptr, t);
        QCOMPARE(m_data->rows(QStringLiteral("SELECT \"ComputerID\", \"Description\", "
                                             "\"VendorID\", \"Notes\" FROM \"DefaultComponents\"")),
                 QStringList{QStringLiteral("ComputerID=%1|Description=Disk|VendorID=-1|"
                                            "Notes=spare")
                                 .arg(computerId)});
    }

    // A copy of a spare part template shows its texts and vendor; OK stores a new template
    // and leaves the spare one as it was.
    void newPartTemplateFromACopy()
    {
        // A spare Fan template with a vendor is copied and re-homed under a machine template. The
        // dialog must show the copied texts, and the whole spare row, read before and after, must
        // stay the same.
        const int acme = vendor(QStringLiteral("Acme"));
        const int machine = computerTemplate(QStringLiteral("Server"), -1);
        const int spare = partTemplate(QStringLiteral("Fan"), -1, acme);
        const QStringList before = m_data->rows(
            QStringLiteral("SELECT * FROM \"DefaultComponents\" WHERE \"ID\" = ?"), {spare});
        auto copy = RecordLibraries::PartTemplateWithID(spare);
        QVERIFY(copy);
        copy->ComputerID = machine;
        onNextModal([](QDialog* d) {
            QCOMPARE(textOf(d, QStringLiteral("ebDescription")), QStringLiteral("Fan"));
            QCOMPARE(textOf(d, QStringLiteral("ebMake")), QStringLiteral("Seagate"));
            QCOMPARE(textOf(d, QStringLiteral("leVendor")), QStringLiteral("Acme"));
            click(d, "btnOK");
        });
        ShowNewPartTemplateDialog(nullptr, *copy);
        QCOMPARE(
            m_data->rows(QStringLiteral("SELECT * FROM \"DefaultComponents\" WHERE \"ID\" = ?"),
                         {spare}),
            before);
        QCOMPARE(m_data->rows(QStringLiteral("SELECT \"Description\", \"VendorID\" FROM "
                                             "\"DefaultComponents\" WHERE \"ComputerID\" = ?"),
                              {machine}),
                 QStringList{QStringLiteral("Description=Fan|VendorID=%1").arg(acme)});
    }

    void editWritesTheRow_data() { addKinds(); }

    // Opens the Edit dialog of an existing template of each kind, renames it, blanks the vendor
    // and changes the notes. The test expects no message and exactly one row in the kind's table
    // holding the new values, with VendorID -1 for the blanked vendor.
    void editWritesTheRow()
    {
        QFETCH(Kind, kind);
        const int acme = vendor(QStringLiteral("Acme"));
        const bool machine = QLatin1String(kind.table) == QLatin1String("DefaultComputers");
        const int id = machine ? computerTemplate(QStringLiteral("Old"), acme)
                               : partTemplate(QStringLiteral("Old"), -1, acme);
        onNextModal([](QDialog* d) {
            QCOMPARE(textOf(d, QStringLiteral("ebDescription")), QStringLiteral("Old"));
            QCOMPARE(textOf(d, QStringLiteral("leVendor")), QStringLiteral("Acme"));
            enter(d, QStringLiteral("ebDescription"), QStringLiteral("New"));
            // Delete blanks the vendor box: no vendor.
            QTest::keyClick(d->findChild<LookupBox*>(QStringLiteral("leVendor")), Qt::Key_Delete);
            enter(d, QStringLiteral("memNotes"), QStringLiteral("changed"));
            click(d, "btnOK");
        });
        kind.showEdit(nullptr, id);
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        QCOMPARE(m_data->rows(
                     QStringLiteral("SELECT \"Description\", \"VendorID\", \"Notes\" FROM \"%1\"")
                         .arg(QLatin1String(kind.table))),
                 QStringList{QStringLiteral("Description=New|VendorID=-1|Notes=changed")});
    }

    // The Edit dialogs refuse an empty description with their own words and keep what was
    // typed; nothing is written.
    void editRefusesAnEmptyDescription_data() { addKinds(); }

    // stayedOpen is read inside the scripted answer, right after OK, while the dialog is still up;
    // after the Show call returns, the dialog can no longer be inspected. The test expects the
    // same refusal text for both kinds and the stored description still "Old".
    void editRefusesAnEmptyDescription()
    {
        QFETCH(Kind, kind);
        const bool machine = QLatin1String(kind.table) == QLatin1String("DefaultComputers");
        const int id = machine ? computerTemplate(QStringLiteral("Old"), -1)
                               : partTemplate(QStringLiteral("Old"), -1, -1);
        bool stayedOpen = false;
        onNextModal([&stayedOpen](QDialog* d) {
            enter(d, QStringLiteral("ebDescription"), QString());
            enter(d, QStringLiteral("ebModel"), QStringLiteral("typed"));
            click(d, "btnOK");
            stayedOpen = d->isVisible() && textOf(d, QStringLiteral("ebModel")) == "typed";
        });
        kind.showEdit(nullptr, id);
        QVERIFY(stayedOpen);
        QCOMPARE(TestEnvironment::messages().texts(),
                 QStringList{
                     QStringLiteral("You must enter a description for the component template.")});
        QCOMPARE(m_data
                     ->value(QStringLiteral("SELECT \"Description\" FROM \"%1\"")
                                 .arg(QLatin1String(kind.table)))
                     .toString(),
                 QStringLiteral("Old"));
    }

    // A template deleted by another user after the list showed it: the Edit dialog says so and
    // does not open (it would otherwise write a row past the library).
    void editOfATemplateGoneDoesNotOpen_data() { addKinds(); }

    // The row is deleted over another connection before the Edit dialog is asked for.
    void editOfATemplateGoneDoesNotOpen()
    {
        QFETCH(Kind, kind);
        const bool machine = QLatin1String(kind.table) == QLatin1String("DefaultComputers");
        const int id = machine ? computerTemplate(QStringLiteral("Old"), -1)
                               : partTemplate(QStringLiteral("Old"), -1, -1);
        m_data->otherUser(
            QStringLiteral("DELETE FROM \"%1\" WHERE \"ID\" = ?").arg(QLatin1String(kind.table)),
            {id});
        bool opened = false;
        // No dialog is expected, so the watcher that onNextModal returns is deleted by hand after
        // the call; QPointer turns to null if the timer is already gone, and deleting null does
        // nothing.
        QPointer<QTimer> poller = onNextModal([&opened](QDialog*) { opened = true; });
        kind.showEdit(nullptr, id);
        delete poller.data();
        QVERIFY(!opened);
        QCOMPARE(TestEnvironment::messages().texts(),
                 QStringList{QStringLiteral("This %1 no longer exists: another user may have "
                                            "deleted it.")
                                 .arg(machine ? "machine template" : "part template")});
        QCOMPARE(
            m_data
                ->value(
                    QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(kind.table)))
                .toInt(),
            0);
    }

    // Vendors added by another program while a dialog is open are listed when its vendor box
    // drops down, and the choice stands.
    void vendorBoxReadsItsListAsItDropsDown_data() { addKinds(); }

    // Vendor Zenith is added from inside the scripted answer, after the dialog has filled its
    // vendor box. Clicking the box drops its list down, which must then list Zenith. The popup is
    // closed before typing, and Zenith is then chosen and stored. The JOIN reads the organisation
    // of the one stored template's vendor.
    void vendorBoxReadsItsListAsItDropsDown()
    {
        QFETCH(Kind, kind);
        vendor(QStringLiteral("Acme"));
        auto item = kind.fresh();
        const QString box = QLatin1String(kind.vendorBox);
        // Captures this so the answer can call vendor() while the dialog is open.
        onNextModal([this, box](QDialog* d) {
            auto* lookup = d->findChild<LookupBox*>(box);
            QCOMPARE(lookup->findText(QStringLiteral("Zenith")), -1);
            vendor(QStringLiteral("Zenith"));
            QTest::mouseClick(lookup, Qt::LeftButton);
            QVERIFY(lookup->findText(QStringLiteral("Zenith")) >= 0);
            lookup->hidePopup();
            enter(d, QStringLiteral("ebDescription"), QStringLiteral("With Zenith"));
            choose(d, box, QStringLiteral("Zenith"));
            click(d, "btnOK");
        });
        kind.showNew(nullptr, *item);
        QCOMPARE(
            m_data
                ->value(QStringLiteral("SELECT \"Organisation\" FROM \"Vendors\" JOIN \"%1\" T "
                                       "ON T.\"VendorID\" = \"Vendors\".\"ID\"")
                            .arg(QLatin1String(kind.table)))
                .toString(),
            QStringLiteral("Zenith"));
    }
};

// The moc output is included below because this Q_OBJECT class is declared in a .cpp file.
CORVANTIS_TEST_MAIN(tst_TemplateDialogs)
#include "tst_TemplateDialogs.moc"
