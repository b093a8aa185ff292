// The main window's part and template commands: New Part, Choose Template on the machines and
// spare-parts pages, Install and the double-click on the spare parts, against a database of
// their own through the real record libraries.

#include "Data.h"
#include "DialogInput.h"
#include "DialogTestSupport.h"
#include "Main.h"
#include "RecordLibraries.h"
#include "TemplatePicker.h"
#include "TestMain.h"
#include "core/ProgramFolder.h"
#include "data/QueryDataset.h"
#include "data/TableDataset.h"
#include "ui/DateBox.h"
#include "ui/LookupBox.h"

#include <QAbstractItemView>
#include <QAction>
#include <QTabWidget>

namespace {

// Drives the main window's part and template commands end to end. Each test builds its data
// through RecordLibraries, opens the main module and window on one page, and fires a command by
// its object name, while onNextModal scripts answer each dialog the command opens in turn. The
// checks then read the database directly and the module's datasets. They cover a machine made from
// a template, a template deleted while its picker is open, and the spare-parts page's New,
// double-click edit and Install. Set-up and teardown order matters: the window is built on the
// module, so cleanup resets the window first.
const QString Gone = QStringLiteral("This template no longer exists: another user may have "
                                    "deleted it.");

// Moves the picker's template dataset to the row with that key (the test fails if there is none)
// and presses Next. A failing QVERIFY returns only from this helper, though the test is still
// recorded as failed.
void pick(QDialog* picker, int templateId)
{
    auto* templates = static_cast<TemplatePicker*>(picker)->templates();
    QVERIFY(templates->locate(QStringLiteral("ID"), templateId));
    click(picker, "btnNext");
}

} // namespace

class tst_PartCommands : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_data;
    std::unique_ptr<TmodMain> m_module;
    // Built with the module's address, so cleanup resets it before the module.
    std::unique_ptr<TfrmMain> m_window;

    // Builds the module and window afresh for each test. The refresh timer is stopped so it cannot
    // fire between a command and the checks. The side-bar click handler is called directly to
    // switch to the wanted page.
    void openWindow(TfrmMain::Page page)
    {
        m_module = std::make_unique<TmodMain>();
        m_module->modMainCreate();
        m_module->RefreshTimer->stop();
        m_window = std::make_unique<TfrmMain>(m_module.get());
        m_window->dxSideBar1ItemClick(page);
    }

    // Fires the window's action with that object name, as a toolbar click would.
    void trigger(const char* command) { m_window->command(QLatin1String(command))->trigger(); }

    // Stores a product with only a name and returns its new key.
    int product(const QString& name)
    {
        TSoftwareProduct p;
        p.ProductName = name;
        return RecordLibraries::NewProduct(p);
    }

    // A machine template with two part templates and three default products, keys spaced
    // apart from the rows a new machine gets.
    int machineTemplate(const QList<int>& products)
    {
        TComputerTemplate t;
        t.Description = QStringLiteral("Office PC");
        t.Location = QStringLiteral("Floor 2");
        t.DeskUser = QStringLiteral("Desk 9");
        t.Make = QStringLiteral("Dell");
        t.Model = QStringLiteral("7010");
        t.Status = QStringLiteral("Needs Checking");
        t.VendorID = -1;
        t.WarrantyDetails = QStringLiteral("3 years");
        t.Notes = QStringList{QStringLiteral("standard build")};
        TPartTemplate disk;
        disk.Description = QStringLiteral("Disk");
        disk.Make = QStringLiteral("WD");
        disk.VendorID = -1;
        // Copied from the disk template, so RAM shares its make and no-vendor key and differs only
        // in its description.
        TPartTemplate ram = disk;
        ram.Description = QStringLiteral("RAM");
        t.PartTemplates.Add(&disk);
        t.PartTemplates.Add(&ram);
        // The installations are owned here and only their addresses go into the template, so they
        // must outlive every NewComputerTemplate call below.
        std::vector<std::unique_ptr<TSoftwareInstallation>> installs;
        for (int p : products) {
            installs.push_back(std::make_unique<TSoftwareInstallation>());
            installs.back()->ProductID = p;
            t.InstallationTemplates.Add(installs.back().get());
        }
        // Each create-and-delete pair uses up keys, leaving seven unused ones before the template
        // that is kept.
        for (int i = 0; i < 7; ++i)
            RecordLibraries::DeleteComputerTemplate(RecordLibraries::NewComputerTemplate(t));
        return RecordLibraries::NewComputerTemplate(t);
    }

private Q_SLOTS:
    void init()
    {
        TestEnvironment::messages().clear();
        // The build's binary folder, so the commands load the record libraries.
        ProgramFolder::setPath(QStringLiteral(CORVANTIS_BIN_DIR));
        m_data = std::make_unique<TestDatabase>();
    }

    void cleanup()
    {
        m_window.reset();
        m_module.reset();
        m_data.reset();
    }

    void machineFromTemplate()
    {
        const QList<int> products = {product(QStringLiteral("Word")),
                                     product(QStringLiteral("Zip")),
                                     product(QStringLiteral("Mail"))};
        const int office = machineTemplate(products);
        openWindow(TfrmMain::Machines);
        // The details tabs are moved to index 2 first, so the later check for index 0 shows that
        // the command switched them back.
        m_window->computerDetails()->setCurrentIndex(2);
        // The picker's script registers the next dialog's script before it presses Next, so that
        // script is already waiting when New Computer opens.
        onNextModal([&](QDialog* picker) {
            QCOMPARE(picker->windowTitle(), QStringLiteral("Computer template selection"));
            QCOMPARE(textOf(picker, QStringLiteral("PartSerialNumber")), QStringLiteral("SL12345"));
            // Two part templates and three installations, as machineTemplate built them.
            QCOMPARE(picker->findChild<QAbstractItemView*>(QStringLiteral("grdPart"))
                         ->model()
                         ->rowCount(),
                     2);
            QCOMPARE(picker->findChild<QAbstractItemView*>(QStringLiteral("grdSoftware"))
                         ->model()
                         ->rowCount(),
                     3);
            onNextModal([](QDialog* d) {
                // The form takes the template's texts but no name. The next-service box, with
                // spaces and slashes stripped, is empty, meaning no date.
                QCOMPARE(textOf(d, QStringLiteral("ebName")), QString());
                QCOMPARE(textOf(d, QStringLiteral("ebDescription")), QStringLiteral("Office PC"));
                QCOMPARE(textOf(d, QStringLiteral("ebLocation")), QStringLiteral("Floor 2"));
                QCOMPARE(textOf(d, QStringLiteral("cboStatus")), QStringLiteral("Needs Checking"));
                QCOMPARE(textOf(d, QStringLiteral("deNextService")).trimmed().remove('/'),
                         QString());
                enter(d, QStringLiteral("ebName"), QStringLiteral("PC-100"));
                // Typed in the box's own display format so the text parses whatever the locale;
                // the database stores it as 2024-05-06.
                enter(d, QStringLiteral("deDatePurchased"),
                      QDate(2024, 5, 6)
                          .toString(d->findChild<DateBox*>(QStringLiteral("deDatePurchased"))
                                        ->displayFormat()));
                click(d, "btnOK");
            });
            pick(picker, office);
        });
        trigger("dxBarButtonChooseTemplate");
        // No message at all, so the libraries loaded and nothing reported an error.
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        QCOMPARE(m_window->computerDetails()->currentIndex(), 0);

        const int pc =
            m_data
                ->value(QStringLiteral("SELECT \"ID\" FROM \"Computers\" WHERE \"Name\" = "
                                       "'PC-100'"))
                .toInt();
        // A key distinct from the template's shows that a fresh machine row was made.
        QVERIFY(pc > 0 && pc != office);
        // Exactly one Computers row, holding the template's texts; the single note line is the
        // whole Notes value.
        QCOMPARE(m_data->rows(QStringLiteral("SELECT \"Description\", \"Location\", \"Desk/User\", "
                                             "\"Make\", \"Status\", \"Notes\" FROM \"Computers\"")),
                 QStringList{QStringLiteral("Description=Office PC|Location=Floor 2|Desk/User="
                                            "Desk 9|Make=Dell|Status=Needs Checking|Notes="
                                            "standard build")});
        // Every part and installation points at the new machine, in the templates' order,
        // and none carries a key of the template's.
        QCOMPARE(m_data->rows(
                     QStringLiteral("SELECT \"ComputerID\", \"Description\" FROM \"Components\" "
                                    "ORDER BY \"ID\"")),
                 (QStringList{QStringLiteral("ComputerID=%1|Description=Disk").arg(pc),
                              QStringLiteral("ComputerID=%1|Description=RAM").arg(pc)}));
        QCOMPARE(
            m_data->rows(QStringLiteral("SELECT \"ComputerID\", \"ProductID\" FROM "
                                        "\"InstalledSoftware\" ORDER BY \"ID\"")),
            (QStringList{QStringLiteral("ComputerID=%1|ProductID=%2").arg(pc).arg(products[0]),
                         QStringLiteral("ComputerID=%1|ProductID=%2").arg(pc).arg(products[1]),
                         QStringLiteral("ComputerID=%1|ProductID=%2").arg(pc).arg(products[2])}));
        // Counts DefaultComponents rows whose key also appears in Components.
        const QString templateKeys =
            QStringLiteral("SELECT count(*) FROM \"DefaultComponents\" WHERE \"ID\" IN (SELECT "
                           "\"ID\" FROM \"Components\")");
        QCOMPARE(m_data->value(templateKeys).toInt(), 0);
        // DISTINCT gives one value: every part takes the date typed into the machine dialog.
        QCOMPARE(
            m_data->rows(QStringLiteral("SELECT DISTINCT \"Purchase Date\" FROM \"Components\"")),
            QStringList{QStringLiteral("Purchase Date=2024-05-06")});
        // The machines list was re-read.
        QVERIFY(m_module->tblComputers->locate(QStringLiteral("Name"), QStringLiteral("PC-100")));
    }

    // The template is deleted inside the picker's script, before Next, as another user might do.
    // The second watcher counts any dialog that opens after the picker, and none may open.
    void templateGoneMeanwhile()
    {
        const int office = machineTemplate({});
        openWindow(TfrmMain::Machines);
        int dialogs = 0;
        QPointer<QTimer> watch;
        onNextModal([&](QDialog* picker) {
            RecordLibraries::DeleteComputerTemplate(office);
            watch = onNextModal([&](QDialog*) { ++dialogs; });
            click(picker, "btnNext");
        });
        trigger("dxBarButtonChooseTemplate");
        // Gives a queued dialog time to appear before the watcher goes. The QPointer is null if
        // the timer already deleted itself, and deleting null does nothing.
        QTest::qWait(50);
        delete watch.data();
        QCOMPARE(dialogs, 0);
        QCOMPARE(TestEnvironment::messages().texts(), QStringList{Gone});
        // No machine was stored from the missing template.
        QCOMPARE(m_data->value(QStringLiteral("SELECT count(*) FROM \"Computers\"")).toInt(), 0);
    }

    // The spare-parts page: New Part makes a spare part bought today; the list shows it.
    void sparePartsPageCommands()
    {
        TComputer host;
        host.Name = QStringLiteral("Host");
        host.VendorID = -1;
        const int hostId = RecordLibraries::NewComputer(host);
        openWindow(TfrmMain::SpareParts);
        // All three part commands must be visible on this page.
        for (const char* command : {"dxBarButtonChooseTemplate", "btnMovePart", "btnNewPart"})
            QVERIFY(m_window->command(QLatin1String(command))->isVisible());

        onNextModal([](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Component Details"));
            enter(d, QStringLiteral("ebDescription"), QStringLiteral("Spare disk"));
            click(d, "btnOK");
        });
        // Here the New command opens the part form; the row it stores has ComputerID -1, no
        // machine, and today's date.
        trigger("dxBarButtonNew");
        QCOMPARE(m_data->rows(QStringLiteral("SELECT \"ComputerID\", \"Purchase Date\" FROM "
                                             "\"Components\"")),
                 QStringList{QStringLiteral("ComputerID=-1|Purchase Date=%1")
                                 .arg(QDate::currentDate().toString(Qt::ISODate))});
        // The spare-parts query was re-read and lists the new part.
        QCOMPARE(m_module->qryParts->rowCount(), 1);

        // A double-click edits the current spare part.
        onNextModal([](QDialog* d) {
            QCOMPARE(textOf(d, QStringLiteral("ebDescription")), QStringLiteral("Spare disk"));
            enter(d, QStringLiteral("ebModel"), QStringLiteral("Edited"));
            click(d, "btnOK");
        });
        auto* grid = m_window->findChild<QAbstractItemView*>(QStringLiteral("grdPart"));
        // Row 0 is the only spare part, so the edit opens on it.
        Q_EMIT grid->doubleClicked(grid->model()->index(0, 0));
        QCOMPARE(m_data->value(QStringLiteral("SELECT \"Model\" FROM \"Components\"")),
                 QVariant(QStringLiteral("Edited")));

        // Install puts it into a machine; the spare parts list no longer shows it.
        onNextModal([](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Move component"));
            // The log box starts checked, so this click unchecks it and the move opens no service
            // dialog.
            click(d, "chkLogRemoval");
            auto* box = d->findChild<LookupBox*>(QStringLiteral("leComputer"));
            box->setCurrentIndex(box->findText(QStringLiteral("Host")));
            // Emitted by hand after setting the index, as a user's pick would emit it.
            Q_EMIT box->activated(box->currentIndex());
            click(d, "btnOK");
        });
        trigger("btnMovePart");
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        // Install leaves the details tabs on index 1.
        QCOMPARE(m_window->computerDetails()->currentIndex(), 1);
        QCOMPARE(m_data->value(QStringLiteral("SELECT \"ComputerID\" FROM \"Components\"")).toInt(),
                 hostId);
        // The part now belongs to a machine, so the re-read spare list is empty.
        QCOMPARE(m_module->qryParts->rowCount(), 0);
    }
};

CORVANTIS_TEST_MAIN(tst_PartCommands)
#include "tst_PartCommands.moc"
