/*
 * Checks the inventory record objects: their zero defaults, the conversion between day counts
 * (whole days from 30 December 1899, with -1.0 for no date) and optional dates, which objects free
 * which list entries, and how the typed lists index, accept and refuse entries. The Tracked
 * wrapper counts destructor calls through a shared counter, so a test can see exactly what a
 * destructor or DeleteWithEntries frees. Failures are read as the message text errorOf returns,
 * and each check compares that text.
 */
#include "InventoryObjects.h"
#include "TestHelpers.h"
#include "TestMain.h"
#include "core/AppError.h"

#include <cmath>
#include <limits>

namespace {

// Entries that report their own destruction, to see who frees what.
template <class Base> class Tracked : public Base
{
public:
    // The counter is held by pointer, so it must outlive every Tracked object that points at it;
    // each test keeps it as a local declared before the objects.
    explicit Tracked(int* destroyed) : m_destroyed(destroyed) {}
    ~Tracked() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

} // namespace

class tst_InventoryObjects : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A default object holds zeros and empty lists, not the -1.0 marker, so a fresh record reports
    // a real date rather than none.
    void freshObjectsAreAllZero()
    {
        const TComputer computer;
        QCOMPARE(computer.ID, 0);
        QCOMPARE(computer.VendorID, 0);
        QCOMPARE(computer.PurchaseDate, 0.0);
        QCOMPARE(computer.NextService, 0.0);
        QVERIFY(computer.Name.isEmpty() && computer.Status.isEmpty() && computer.Notes.isEmpty());
        QCOMPARE(computer.Parts.Count(), 0);
        QCOMPARE(computer.Installations.Count(), 0);
        QCOMPARE(computer.PartTemplates.Count(), 0);
        QCOMPARE(computer.InstallationTemplates.Count(), 0);
        QCOMPARE(computer.CustomValues.Count(), 0);
        // Zero is a date like any other: only -1.0 means none.
        QCOMPARE(computer.purchaseDate(), std::optional<QDate>(QDate(1899, 12, 30)));

        const TServiceLog log;
        QVERIFY(!log.Done);
        QCOMPARE(log.RepairDate, 0.0);
        QCOMPARE(log.ItemID, 0);
        QVERIFY(log.Details.isEmpty());

        const TVendor vendor;
        QVERIFY(vendor.PostalAddress.isEmpty() && vendor.PhysicalAddress.isEmpty());
        QCOMPARE(TSoftwareProduct().Media.Count(), 0);
        QCOMPARE(TSoftwareMedium().Licenses, 0);
    }

    // The back column is what DateToDouble returns for the converted date. The fraction is dropped
    // toward zero: 45351.75 gives 29 February 2024 and comes back as 45351.0, and -2.5 gives 28
    // December 1899, the same day as -2.0, not the day before.
    void dateConversions_data()
    {
        QTest::addColumn<double>("days");
        QTest::addColumn<QDate>("date"); // invalid: no date
        QTest::addColumn<double>("back");
        QTest::newRow("no date") << -1.0 << QDate() << -1.0;
        QTest::newRow("day zero") << 0.0 << QDate(1899, 12, 30) << 0.0;
        QTest::newRow("first of 2000") << 36526.0 << QDate(2000, 1, 1) << 36526.0;
        QTest::newRow("time of day ignored") << 45351.75 << QDate(2024, 2, 29) << 45351.0;
        QTest::newRow("before day zero") << -2.0 << QDate(1899, 12, 28) << -2.0;
        QTest::newRow("negative with time") << -2.5 << QDate(1899, 12, 28) << -2.0;
    }

    void dateConversions()
    {
        QFETCH(double, days);
        QFETCH(QDate, date);
        QFETCH(double, back);
        // Each row goes one way and back again, so both directions are held to the same day
        // numbering.
        const std::optional<QDate> converted = DoubleToDate(days);
        QCOMPARE(converted.has_value(), date.isValid());
        if (converted)
            QCOMPARE(*converted, date);
        QCOMPARE(DateToDouble(converted), back);

        // The setter must store the same number DateToDouble gives, including -1.0 for an invalid
        // date.
        TPart part;
        part.setPurchaseDate(converted);
        QCOMPARE(part.PurchaseDate, back);
    }

    // A missing optional and an invalid QDate both become -1.0. NaN, infinity and a value far past
    // any valid date raise an error rather than yielding a date.
    void dateConversionEdges()
    {
        QCOMPARE(DateToDouble(std::nullopt), -1.0);
        QCOMPARE(DateToDouble(QDate()), -1.0);
        TServiceLog log;
        log.setRepairDate(std::nullopt);
        QCOMPARE(log.RepairDate, -1.0);
        QVERIFY(!log.repairDate());
        for (double bad : {std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(), 1e300}) {
            QVERIFY(errorOf([bad] { DoubleToDate(bad); }).startsWith("Invalid date value"));
        }
    }

    // A machine's five lists hold references only. Destroying the machine frees the lists but none
    // of their entries, which the test frees itself; the custom value is untracked, so the
    // expected count is 4.
    void destroyingAMachineFreesItsListsButNotTheirEntries()
    {
        int destroyed = 0;
        auto* part = new Tracked<TPart>(&destroyed);
        auto* installation = new Tracked<TSoftwareInstallation>(&destroyed);
        auto* partTemplate = new Tracked<TPartTemplate>(&destroyed);
        auto* installationTemplate = new Tracked<TSoftwareInstallation>(&destroyed);
        auto* value = new TCustomValue;
        {
            auto computer = std::make_unique<TComputer>();
            computer->Parts.Add(part);
            computer->Installations.Add(installation);
            computer->PartTemplates.Add(partTemplate);
            computer->InstallationTemplates.Add(installationTemplate);
            computer->CustomValues.Add(value);
            computer->Notes << QStringLiteral("line");
        }
        QCOMPARE(destroyed, 0);
        // Still usable: a freed entry would show under the address sanitizer.
        part->SerialNumber = QStringLiteral("SN");
        installation->ProductID = 7;
        value->Value = QStringLiteral("kept");
        delete part;
        delete installation;
        delete partTemplate;
        delete installationTemplate;
        delete value;
        QCOMPARE(destroyed, 4);
    }

    // DeleteWithEntries frees the template and every entry in its lists: one template plus three
    // entries makes 4. A null pointer is accepted and does nothing.
    void deleteWithEntriesFreesTheTemplateEntries()
    {
        int destroyed = 0;
        auto* computerTemplate = new Tracked<TComputerTemplate>(&destroyed);
        computerTemplate->PartTemplates.Add(new Tracked<TPartTemplate>(&destroyed));
        computerTemplate->PartTemplates.Add(new Tracked<TPartTemplate>(&destroyed));
        computerTemplate->InstallationTemplates.Add(new Tracked<TSoftwareInstallation>(&destroyed));
        DeleteWithEntries(computerTemplate);
        QCOMPARE(destroyed, 4);
        DeleteWithEntries(nullptr);
    }

    // TParts derives from TPartTemplates, so Add through the base reference reaches the override.
    // Add returns the new index (0, 1, 2), and GetItem and operator[] return the very pointers
    // added.
    void getItemReturnsTheAddedReferencesInOrder()
    {
        TPart first, second, third;
        TParts parts;
        TPartTemplates& asTemplates = parts; // the inherited, virtual Add
        QCOMPARE(asTemplates.Add(&first), 0);
        QCOMPARE(asTemplates.Add(&second), 1);
        QCOMPARE(asTemplates.Add(&third), 2);
        QCOMPARE(parts.Count(), 3);
        QCOMPARE(parts.GetItem(0), &first);
        QCOMPARE(parts.GetItem(1), &second);
        QCOMPARE(parts[2], &third);

        TSoftwareInstallation a, b;
        TSoftwareInstallationTemplates installations;
        QCOMPARE(installations.Add(&a), 0);
        QCOMPARE(installations.Add(&b), 1);
        QCOMPARE(installations.GetItem(1), &b);
        // The entries live on the stack, so Clear only empties the list and must not free them.
        installations.Clear();
        QCOMPARE(installations.Count(), 0);
    }

    // Valid indices run from 0 to entries - 1; these rows sit just outside that range on each
    // side.
    void getItemOutOfRangeRaises_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("index");
        QTest::newRow("empty list") << 0 << 0;
        QTest::newRow("negative") << 2 << -1;
        QTest::newRow("one past the end") << 2 << 2;
    }

    void getItemOutOfRangeRaises()
    {
        QFETCH(int, entries);
        QFETCH(int, index);
        // The message names the requested index, e.g. index -1 gives "List index out of bounds
        // (-1)".
        const QString expected = QStringLiteral("List index out of bounds (%1)").arg(index);
        TPart part;
        TInventoryItem item;
        TSoftwareInstallation installation;
        TParts parts;
        TPartTemplates partTemplates;
        TInventoryItems items;
        TSoftwareInstallations installations;
        // The same entry is added repeatedly; the lists accept duplicates, so each count reaches
        // entries.
        for (int i = 0; i < entries; ++i) {
            parts.Add(&part);
            partTemplates.Add(&part);
            items.Add(&item);
            installations.Add(&installation);
        }
        QCOMPARE(errorOf([&] { parts.GetItem(index); }), expected);
        QCOMPARE(errorOf([&] { partTemplates.GetItem(index); }), expected);
        QCOMPARE(errorOf([&] { items.GetItem(index); }), expected);
        QCOMPARE(errorOf([&] { installations.GetItem(index); }), expected);
    }

    // A TParts list refuses an entry that is not a TPart, even through the base Add, and refuses
    // null; neither attempt leaves an entry behind.
    void listsRefuseWrongEntries()
    {
        TPartTemplate notAPart;
        TParts parts;
        TPartTemplates& asTemplates = parts;
        QVERIFY(!errorOf([&] { asTemplates.Add(&notAPart); }).isEmpty());
        QVERIFY(!errorOf([&] { parts.Add(nullptr); }).isEmpty());
        QCOMPARE(parts.Count(), 0);
    }
};

CORVANTIS_TEST_MAIN(tst_InventoryObjects)
#include "tst_InventoryObjects.moc"
