/*
 * Soak-tests two windows against an inventory that another connection keeps changing. initTestCase
 * fills a temporary directory with a generated inventory, and init points the settings at it. Each
 * test then builds an OutsideWriter on the same directory. For each of Rounds rounds, the writer
 * commits a batch of inserts, updates and deletes; the test ticks the window's refresh by hand,
 * switches pages and scrolls every visible list. ModelTesters check the models throughout, and
 * each test passes only when ModelWarnings and the environment's messages both stay empty.
 */
#include "Data.h"
#include "DialogInput.h"
#include "DialogTestSupport.h"
#include "InventoryDatabase.h"
#include "Main.h"
#include "ModelWarnings.h"
#include "TemplateInstallsPane.h"
#include "Templates.h"
#include "TestDatabaseServer.h"
#include "TestHelpers.h"
#include "TestMain.h"
#include "core/ProgramFolder.h"
#include "data/DatasetModel.h"
#include "db/DatabaseConnection.h"
#include "db/WriteTransaction.h"
#include "settings/SettingsStore.h"
#include "ui/LookupBox.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QListWidget>
#include <QProcess>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace {

// Another program at work on the same inventory: each round adds vendors all through their
// order, and adds, changes and deletes rows of every table.
class OutsideWriter
{
public:
    // Opens its own connection, apart from the windows'. The ids read here are the smallest keys
    // of existing rows, so the generated inventory must already hold computers, products,
    // templates and vendors; on an empty table min() gives null, which toInt turns into 0.
    explicit OutsideWriter(const QString& directory) : m_db(InventoryDatabase::open(directory))
    {
        // m_computer anchors the rows that need a computer: components, installs, service and
        // custom values.
        m_computer = first(QStringLiteral("Computers"), QStringLiteral("ID"));
        m_product = first(QStringLiteral("SoftwareProducts"), QStringLiteral("ProductID"));
        m_template = first(QStringLiteral("DefaultComputers"), QStringLiteral("ID"));
        m_vendor = first(QStringLiteral("Vendors"), QStringLiteral("ID"));
    }

    // One transaction, as a program's command writes: a commit per row would spend the
    // suite's time waiting for the disk.
    void round(int n)
    {
        WriteTransaction transaction(*m_db);
        // The round number padded to three digits, e.g. round 7 gives "007", so names written in
        // different rounds sort in round order.
        const QString tag = QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
        // Four vendors per round, spread through the organisation order by their prefixes, e.g.
        // round 3 adds "003", "0003", "M003" and "Zz003". They go straight into m_added, not
        // through add(), and are trimmed at the end of the round.
        for (const char* prefix : {"", "0", "M", "Zz"})
            m_added[QStringLiteral("Vendors")]
                << insert(QStringLiteral("Vendors"),
                          {{QStringLiteral("Organisation"), QLatin1String(prefix) + tag}});
        add(QStringLiteral("Computers"), {{QStringLiteral("Name"), QStringLiteral("Soak ") + tag},
                                          {QStringLiteral("VendorID"), m_vendor}});
        // Odd rounds write ComputerID -1 and even rounds write the first computer, so the
        // component alternates between the two.
        add(QStringLiteral("Components"),
            {{QStringLiteral("Description"), QStringLiteral("Soak part ") + tag},
             {QStringLiteral("ComputerID"), n % 2 ? -1 : m_computer}});
        add(QStringLiteral("SoftwareProducts"),
            {{QStringLiteral("ProductName"), QStringLiteral("Soak product ") + tag}});
        // Licenses takes the round number, so each round's media row differs from the one before.
        add(QStringLiteral("SoftwareMedia"), {{QStringLiteral("ProductID"), m_product},
                                              {QStringLiteral("Media"), QStringLiteral("DVD")},
                                              {QStringLiteral("Licenses"), n}});
        add(QStringLiteral("InstalledSoftware"),
            {{QStringLiteral("ComputerID"), m_computer}, {QStringLiteral("ProductID"), m_product}});
        add(QStringLiteral("Service"), {{QStringLiteral("ComputerID"), m_computer},
                                        {QStringLiteral("ItemID"), -1},
                                        {QStringLiteral("SoftwareID"), -1},
                                        {QStringLiteral("VendorID"), m_vendor},
                                        {QStringLiteral("Technician"), tag},
                                        {QStringLiteral("Done"), false}});
        add(QStringLiteral("DefaultComputers"),
            {{QStringLiteral("Description"), QStringLiteral("Soak template ") + tag}});
        add(QStringLiteral("DefaultComponents"),
            {{QStringLiteral("Description"), QStringLiteral("Soak default ") + tag},
             {QStringLiteral("ComputerID"), m_template}});
        add(QStringLiteral("DefaultInstalledSoftware"),
            {{QStringLiteral("ComputerID"), m_template}, {QStringLiteral("ProductID"), m_product}});
        add(QStringLiteral("CustomValues"),
            {{QStringLiteral("CustomFieldID"), 1},
             {QStringLiteral("RecordID"), m_computer},
             {QStringLiteral("Value"), tag},
             {QStringLiteral("FieldType"), QStringLiteral("Computers")}});
        // A vendor far down the list moves to its top and back; vendors of earlier rounds go.
        m_db->execute(
            QStringLiteral("UPDATE \"Vendors\" SET \"Organisation\" = ? WHERE \"ID\" = ?"),
            {(n % 2 ? QStringLiteral("0 moved ") : QStringLiteral("Zz moved ")) + tag,
             m_vendor + 1000},
            QStringLiteral("soak"));
        // Keeps only the eight newest vendors this writer added. Four arrive per round, so from
        // the third round on each round deletes the four oldest: round 2 reaches 12 and drops back
        // to 8.
        QStringList& vendors = m_added[QStringLiteral("Vendors")];
        while (vendors.size() > 8)
            remove(QStringLiteral("Vendors"), QStringLiteral("ID"), vendors.takeFirst());
        // The round's writes are committed here, after the vendor list has been trimmed.
        transaction.commit();
    }

private:
    // Smallest value of the key column. arg puts the key into %1 and the table into %2, both
    // inside quoted identifiers.
    int first(const QString& table, const QString& key)
    {
        return m_db
            ->selectValue(QStringLiteral("SELECT min(\"%1\") FROM \"%2\"").arg(key, table), {},
                          QStringLiteral("soak"))
            .toInt();
    }

    // The new row's key as text, so it fits m_added's string lists; remove() turns it back with
    // toInt.
    QString insert(const QString& table, const QVariantMap& values)
    {
        return QString::number(insertRow(*m_db, table, values));
    }

    // Adds a row, changes the one added before it and deletes the one before that.
    void add(const QString& table, const QVariantMap& values)
    {
        // ProductID for tables whose names start with SoftwareProducts, MediaID for SoftwareMedia,
        // and ID for every other table, including InstalledSoftware and DefaultInstalledSoftware.
        const QString key = table.startsWith(QLatin1String("SoftwareProducts"))
                                ? QStringLiteral("ProductID")
                            : table == QLatin1String("SoftwareMedia") ? QStringLiteral("MediaID")
                                                                      : QStringLiteral("ID");
        QStringList& added = m_added[table];
        added << insert(table, values);
        if (added.size() >= 2) {
            // QVariantMap keeps its keys sorted, so this is the alphabetically first column, not
            // the first one written: for Components it is "ComputerID". Setting a column to itself
            // leaves the value unchanged but still updates the row added just before this one.
            const QString field = values.firstKey();
            m_db->execute(QStringLiteral("UPDATE \"%1\" SET \"%2\" = \"%2\" WHERE \"%3\" = ?")
                              .arg(table, field, key),
                          {added.at(added.size() - 2)}, QStringLiteral("soak"));
        }
        // With three keys listed, the oldest row is deleted. Each table therefore keeps at most
        // two of this writer's rows: from its third add on, each call adds one row, updates one
        // and deletes one.
        if (added.size() >= 3)
            remove(table, key, added.takeFirst());
    }

    void remove(const QString& table, const QString& key, const QString& id)
    {
        m_db->execute(QStringLiteral("DELETE FROM \"%1\" WHERE \"%2\" = ?").arg(table, key),
                      {id.toInt()}, QStringLiteral("soak"));
    }

    std::unique_ptr<DatabaseConnection> m_db;
    // Keys of the rows this writer added and has not yet deleted, per table, oldest first.
    QHash<QString, QStringList> m_added;
    // Stay -1 only until the constructor reads the smallest keys.
    int m_computer = -1;
    int m_product = -1;
    int m_template = -1;
    int m_vendor = -1;
};

// Qt's model tester on each list model of ours under the given objects (the grids' and lists'
// dataset models, and each lookup box's column of its list), reporting through Qt Test. Qt's
// own models are left alone: the tester reads on inside their notices, which they never do.
class ModelTesters
{
public:
    // Attaches a tester to each matching model among root's descendants at the time of the call;
    // models created later are not watched.
    void watch(const QObject* root)
    {
        for (QAbstractItemModel* model : root->findChildren<QAbstractItemModel*>()) {
            // A DatasetModel is taken anywhere; a QSortFilterProxyModel is taken only when its
            // parent is a LookupBox.
            if (qobject_cast<DatasetModel*>(model) ||
                (qobject_cast<QSortFilterProxyModel*>(model) &&
                 qobject_cast<LookupBox*>(model->parent())))
                m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
                    model, QAbstractItemModelTester::FailureReportingMode::QtTest));
        }
    }

private:
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
};

// Reads every list as a user scrolling it to its end would, a block at a time.
void scrollEveryList(QWidget* window)
{
    // Only visible views are scrolled; lists on hidden pages wait until a later round shows them.
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        if (view->isVisible())
            view->scrollToBottom();
    }
    // Runs the events the scrolls queued before the caller goes on to the next round's writes.
    QCoreApplication::processEvents();
}

constexpr int Rounds = 16;

} // namespace

class tst_Soak : public QObject
{
    Q_OBJECT

private:
    // Holds the generated inventory for every test of this class; it is removed when the object is
    // destroyed.
    QTemporaryDir m_dir;

private Q_SLOTS:
    // A small inventory, but with vendors in many blocks of a list.
    void initTestCase()
    {
        ProgramFolder::setPath(QStringLiteral(CORVANTIS_BIN_DIR));
        TestDatabaseServer::prepareDirectory(m_dir.path());
        QProcess generate;
        // The generator's error output is forwarded into the test log.
        generate.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        generate.start(QStringLiteral(INVENTORY_GENERATOR),
                       {m_dir.path(), "--machines", "50", "--parts", "100", "--products", "300",
                        "--media", "300", "--installations", "300", "--services", "100",
                        "--vendors", "1200", "--templates", "5"});
        // Waits up to 60 seconds. A timeout or a nonzero exit code fails the setup.
        QVERIFY(generate.waitForFinished(60000));
        QCOMPARE(generate.exitCode(), 0);
    }

    void init()
    {
        TestEnvironment::clearSettings();
        TestEnvironment::messages().clear();
        SettingsStore settings;
        // Runs before each test: the settings are cleared first, then the directory is set again,
        // with a trailing slash, so every test opens the same generated inventory.
        settings.writeString(QStringLiteral("Network Directory"), m_dir.path() + QLatin1Char('/'));
        settings.sync();
    }

    void quillmoorUnderOutsideWrites()
    {
        // Created before everything else, so it also records warnings given while the window is
        // destroyed at the end of the inner block, ahead of the check below.
        const ModelWarnings warnings;
        OutsideWriter other(m_dir.path());
        TmodMain module;
        module.modMainCreate();
        // With the timer stopped, the views re-read only where the loop calls RefreshTimerTimer,
        // once per round, after that round's commit.
        module.RefreshTimer->stop(); // ticked below, between the writes
        {
            TfrmMain window(&module);
            window.resize(800, 600);
            window.show();
            // Declared after the window, so the testers are destroyed before the window's models.
            ModelTesters testers;
            testers.watch(&window);
            // The module's own models are watched as well as the window's.
            testers.watch(&module);
            for (int round = 0; round < Rounds; ++round) {
                other.round(round);
                module.RefreshTimerTimer();
                QCoreApplication::processEvents();
                // Page changes come on even rounds: round 0 shows page 0, round 2 page 1, up to
                // round 14 with page 7, each taken modulo PageCount.
                if (round % 2 == 0)
                    window.dxSideBar1ItemClick((round / 2) % TfrmMain::PageCount);
                scrollEveryList(&window);
            }
        }
        // No model warning may have been recorded and no message may have reached the test
        // environment during the test.
        QCOMPARE(warnings.text(), QString());
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
    }

    // Besides the ticks, installs of every product on a template, each a re-read of lists.
    void mossgroveUnderOutsideWrites()
    {
        const ModelWarnings warnings;
        OutsideWriter other(m_dir.path());
        {
            TfrmTemplates window;
            // As in the main window's test, refreshes come only from the loop's OnRefreshTimer
            // calls.
            window.RefreshTimer->stop(); // ticked below, between the writes
            window.resize(800, 600);
            window.show();
            ModelTesters testers;
            testers.watch(&window);
            for (int round = 0; round < Rounds; ++round) {
                other.round(round);
                window.OnRefreshTimer();
                QCoreApplication::processEvents();
                // Rounds with round % 4 of 0, 1 or 2 show page 0; rounds 3, 7, 11 and 15 show page
                // 1.
                window.pages()->setCurrentIndex(round % 4 < 3 ? 0 : 1);
                // The computer details cycle through indexes 0, 1 and 2.
                window.computerDetails()->setCurrentIndex(round % 3);
                // Out of 16 rounds, only rounds 2 and 10 run the install dialog.
                if (round % 8 == 2) {
                    auto* installs = window.findChild<TfrmTemplateInstalls*>();
                    QVERIFY(installs);
                    // The handler is set before the trigger below, which opens the dialog. It
                    // selects every entry of lstItems, then presses btnAdd and btnOK.
                    onNextModal([](QDialog* d) {
                        auto* items = d->findChild<QListWidget*>(QStringLiteral("lstItems"));
                        QVERIFY(items);
                        items->selectAll();
                        click(d, "btnAdd");
                        click(d, "btnOK");
                    });
                    installs->command(QStringLiteral("dxBarButtonNew"))->trigger();
                }
                scrollEveryList(&window);
            }
        }
        QCOMPARE(warnings.text(), QString());
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
    }
};

CORVANTIS_TEST_MAIN(tst_Soak)
#include "tst_Soak.moc"
