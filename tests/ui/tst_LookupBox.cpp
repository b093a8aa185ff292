#include "ModelWarnings.h"
#include "TestMain.h"
#include "ui/ErrorGuard.h"
#include "ui/LookupBox.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStandardItemModel>

namespace {
// The vendor list of the record dialogs, in organisation order: two vendors share a name.
const QList<QPair<int, QString>> Vendors = {
    {5, QStringLiteral("Acme Ltd")},
    {9, QStringLiteral("Acme Ltd")},
    {12, QStringLiteral("Bolt & Nut")},
    {20, QStringLiteral("Zephyr")},
};

const QString Connection = QStringLiteral("lookup");

// The same list as a plain item model or as a query, with the columns "ID" and
// "Organisation" in the order a "select *" gives them.
class VendorList
{
public:
    explicit VendorList(bool sql)
    {
        if (sql) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Connection);
            db.setDatabaseName(QStringLiteral(":memory:"));
            db.open();
            QSqlQuery q(db);
            q.exec(QStringLiteral("create table Vendors (ID integer primary key, Organisation "
                                  "text, Contact text)"));
            for (const auto& [id, name] : Vendors) {
                q.prepare(QStringLiteral("insert into Vendors (ID, Organisation) values (?, ?)"));
                q.addBindValue(id);
                q.addBindValue(name);
                q.exec();
            }
            auto* query = new QSqlQueryModel;
            requery(query);
            m_model.reset(query);
        } else {
            auto* items = new QStandardItemModel(0, 2);
            items->setHorizontalHeaderLabels(
                {QStringLiteral("ID"), QStringLiteral("Organisation")});
            for (const auto& [id, name] : Vendors)
                items->appendRow({new QStandardItem(QString::number(id)), new QStandardItem(name)});
            m_model.reset(items);
        }
    }
    ~VendorList()
    {
        m_model.reset();
        if (QSqlDatabase::contains(Connection)) {
            QSqlDatabase::database(Connection).close();
            QSqlDatabase::removeDatabase(Connection);
        }
    }

    QAbstractItemModel* model() const { return m_model.get(); }

    // Reads the list again, as a dialog does after a vendor was added.
    void reread()
    {
        if (auto* query = qobject_cast<QSqlQueryModel*>(m_model.get())) {
            requery(query);
        } else {
            auto* items = static_cast<QStandardItemModel*>(m_model.get());
            items->removeRows(0, items->rowCount());
            for (const auto& [id, name] : Vendors)
                items->appendRow({new QStandardItem(QString::number(id)), new QStandardItem(name)});
        }
    }

private:
    static void requery(QSqlQueryModel* query)
    {
        query->setQuery(QStringLiteral("select * from Vendors order by Organisation, ID"),
                        QSqlDatabase::database(Connection));
    }

    std::unique_ptr<QAbstractItemModel> m_model;
};

struct Fixture
{
    VendorList list;
    LookupBox box;

    explicit Fixture(bool sql, bool typing = false) : list(sql)
    {
        const QAbstractItemModel* model = list.model();
        box.setLookupModel(list.model(), LookupBox::columnNamed(model, QStringLiteral("id")),
                           LookupBox::columnNamed(model, QStringLiteral("Organisation")));
        box.setTypingAllowed(typing);
    }
};

void addModelColumn()
{
    QTest::addColumn<bool>("sql");
}
} // namespace

class tst_LookupBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { TestEnvironment::messages().clear(); }

    void showingAKey_data()
    {
        addModelColumn();
        QTest::addColumn<bool>("typing");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("shown");
        for (bool sql : {false, true}) {
            for (bool typing : {false, true}) {
                const QByteArray how =
                    QByteArray(sql ? "query" : "items") + (typing ? ", typing" : ", choose only");
                QTest::addRow("%s: a vendor", how.constData())
                    << sql << typing << 12 << "Bolt & Nut";
                QTest::addRow("%s: no vendor", how.constData()) << sql << typing << -1 << "";
                QTest::addRow("%s: unknown vendor", how.constData()) << sql << typing << 777 << "";
                QTest::addRow("%s: second of two same names", how.constData())
                    << sql << typing << 9 << "Acme Ltd";
            }
        }
    }

    void showingAKey()
    {
        QFETCH(bool, sql);
        QFETCH(bool, typing);
        QFETCH(int, id);
        QFETCH(QString, shown);
        Fixture f(sql, typing);
        QSignalSpy edited(&f.box, &LookupBox::idEdited);
        f.box.setId(id);
        QCOMPARE(f.box.currentText(), shown);
        QCOMPARE(f.box.isBlank(), shown.isEmpty());
        // What the box was given, even a key it cannot show, until the user changes it.
        QCOMPARE(f.box.id(), id);
        QVERIFY(edited.isEmpty());

        // Reading the list again keeps the box on the same key.
        f.list.reread();
        QCOMPARE(f.box.currentText(), shown);
        QCOMPARE(f.box.id(), id);
    }

    void choosingFromTheList_data()
    {
        addModelColumn();
        QTest::newRow("items") << false;
        QTest::newRow("query") << true;
    }

    void choosingFromTheList()
    {
        QFETCH(bool, sql);
        {
            Fixture f(sql);
            f.box.setId(777);
            QSignalSpy edited(&f.box, &LookupBox::idEdited);

            QTest::keyClick(&f.box, Qt::Key_Down);
            QCOMPARE(f.box.currentText(), QStringLiteral("Acme Ltd"));
            QCOMPARE(f.box.id(), 5);
            QTest::keyClick(&f.box, Qt::Key_Down);
            QCOMPARE(f.box.id(), 9);
            QCOMPARE(edited.size(), 2);

            // Delete blanks a choose-only box: no vendor.
            QTest::keyClick(&f.box, Qt::Key_Delete);
            QVERIFY(f.box.isBlank());
            QCOMPARE(f.box.id(), -1);
            QCOMPARE(edited.size(), 3);
        }
    }

    void blankBoxStaysBlankWhenTheListFills()
    {
        // A combo box picks the first row of a list that fills from empty; a blank vendor
        // box must not turn into the first vendor.
        QStandardItemModel model(0, 2);
        LookupBox box;
        box.setLookupModel(&model, 0, 1);
        box.setId(-1);
        model.appendRow({new QStandardItem(QStringLiteral("5")),
                         new QStandardItem(QStringLiteral("Acme Ltd"))});
        QVERIFY(box.isBlank());
        QCOMPARE(box.id(), -1);

        // And a key the list did not hold yet shows once its row arrives.
        box.setId(7);
        model.appendRow(
            {new QStandardItem(QStringLiteral("7")), new QStandardItem(QStringLiteral("Beta"))});
        QCOMPARE(box.currentText(), QStringLiteral("Beta"));
    }

    void typedText_data()
    {
        addModelColumn();
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("id"); // 0: refused
        for (bool sql : {false, true}) {
            const char* how = sql ? "query" : "items";
            QTest::addRow("%s: exact name", how) << sql << "Zephyr" << 20;
            QTest::addRow("%s: other letter case", how) << sql << "zEPHYR" << 20;
            QTest::addRow("%s: shared name takes the first", how) << sql << "acme ltd" << 5;
            QTest::addRow("%s: nothing typed", how) << sql << "" << -1;
            QTest::addRow("%s: names no vendor", how) << sql << "Nobody" << 0;
            QTest::addRow("%s: only the start of a name", how) << sql << "Zeph" << 0;
            QTest::addRow("%s: spaces only", how) << sql << "  " << 0;
        }
    }

    void typedText()
    {
        QFETCH(bool, sql);
        QFETCH(QString, typed);
        QFETCH(int, id);
        Fixture f(sql, true);
        f.box.setId(12);
        QSignalSpy edited(&f.box, &LookupBox::idEdited);
        f.box.lineEdit()->selectAll();
        QTest::keyClick(f.box.lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(f.box.lineEdit(), typed);
        QVERIFY(!edited.isEmpty());

        if (id != 0) {
            QCOMPARE(f.box.id(), id);
            QCOMPARE(f.box.isBlank(), id == -1);
            return;
        }
        // Refused with a message, never taken as no vendor; the text stays.
        QVERIFY(!ErrorGuard::run([&] { f.box.id(); }));
        QCOMPARE(TestEnvironment::messages().last(),
                 QStringLiteral("'%1' is not in the list").arg(typed));
        QCOMPARE(f.box.lineEdit()->text(), typed);
        QVERIFY(!f.box.isBlank());

        // Reading the list again does not throw the typed text away.
        f.list.reread();
        QCOMPARE(f.box.lineEdit()->text(), typed);
    }

    void typingModeKeepsChosenDuplicate()
    {
        Fixture f(false, true);
        f.box.setId(-1);
        QTest::keyClick(&f.box, Qt::Key_Down);
        QTest::keyClick(&f.box, Qt::Key_Down);
        QCOMPARE(f.box.lineEdit()->text(), QStringLiteral("Acme Ltd"));
        QCOMPARE(f.box.id(), 9);
        f.box.setNoMatchMessage(QStringLiteral("No vendor is called %1."));
        f.box.lineEdit()->setText(QStringLiteral("Acme"));
        Q_EMIT f.box.lineEdit()->textEdited(QStringLiteral("Acme"));
        QVERIFY(!ErrorGuard::run([&] { f.box.id(); }));
        QCOMPARE(TestEnvironment::messages().last(), QStringLiteral("No vendor is called Acme."));
    }

    void listIsNeverWritten()
    {
        Fixture f(false, true);
        QTest::keyClicks(f.box.lineEdit(), QStringLiteral("New Vendor"));
        QTest::keyClick(f.box.lineEdit(), Qt::Key_Return);
        QCOMPARE(f.list.model()->rowCount(), Vendors.size());
    }
    // Boxes that share a list which reads lazily (a query model, 255 rows a read) each show a
    // key far down it; when the list is read again, the box that finds its key reads on only
    // once the list's notice is over, so the other box's column of the list, told after it,
    // never hears of rows before the change that brought them.
    void sharedLazyListStaysConsistent()
    {
        const ModelWarnings warnings;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Connection);
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        q.exec(QStringLiteral("create table Vendors (ID integer primary key, Organisation text)"));
        db.transaction();
        for (int id = 1; id <= 700; ++id)
            q.exec(QStringLiteral("insert into Vendors values (%1, 'V%2')")
                       .arg(id)
                       .arg(id, 4, 10, QLatin1Char('0')));
        db.commit();
        {
            QSqlQueryModel list;
            const auto read = [&] {
                list.setQuery(QStringLiteral("select ID, Organisation from Vendors order by ID"),
                              db);
            };
            read();
            LookupBox far, near;
            far.setLookupModel(&list, 0, 1);
            near.setLookupModel(&list, 0, 1);
            far.setId(600);
            near.setId(3);
            read();
            QTRY_COMPARE(far.currentText(), QStringLiteral("V0600"));
            QCOMPARE(near.currentText(), QStringLiteral("V0003"));
            QCOMPARE(near.model()->rowCount(), list.rowCount());
            QCOMPARE(far.id(), 600);
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(Connection);
        QCOMPARE(warnings.text(), QString());
    }
};

CORVANTIS_TEST_MAIN(tst_LookupBox)
#include "tst_LookupBox.moc"
