#include "DataFixture.h"
#include "TestHelpers.h"
#include "TestMain.h"
#include "core/AppError.h"
#include "data/DatasetModel.h"
#include "data/FieldValue.h"
#include "data/QueryDataset.h"
#include "data/TableDataset.h"
#include "db/RowStatement.h"
#include "db/SchemaBuilder.h"
#include "db/StoredValue.h"

#include <QDate>
#include <QSet>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QVarLengthArray>
#include <memory>

namespace {
std::unique_ptr<TableDataset> table(DataFixture& fx, const TableDef& def,
                                    const QString& index = QString(), int blockSize = 64)
{
    auto ds = std::make_unique<TableDataset>();
    ds->setConnection(fx.db.get());
    ds->setTable(def);
    ds->setIndexName(index);
    ds->setBlockSize(blockSize);
    return ds;
}

std::unique_ptr<TableDataset> machines(DataFixture& fx, int blockSize = 64)
{
    return table(fx, DataFixture::computers(), QStringLiteral("ComputerName"), blockSize);
}

// The keys of the fixture's parts in the order of one full sorted read: by machine (NULL first,
// as SQLite sorts), or by key when `index` is empty.
QStringList partKeysInOrder(DataFixture& fx, const QString& index)
{
    const TableDef parts = DataFixture::components();
    const SqlEngine engine = fx.db->engine();
    QSqlQuery all(fx.other);
    all.exec(QStringLiteral("SELECT \"ID\" FROM \"Components\" ORDER BY %1")
                 .arg(index.isEmpty()
                          ? SchemaBuilder::orderByKey(parts)
                          : SchemaBuilder::orderBy(parts, QStringLiteral("ComputerID"), engine)));
    QStringList keys;
    while (all.next())
        keys << all.value(0).toString();
    return keys;
}

// Every row's field, reading to the end.
QStringList column(Dataset& ds, const QString& field)
{
    return columnValues(ds, field);
}

// What the post must refuse or accept is decided by the dataset, so compare messages exactly.
} // namespace

class tst_Dataset : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Keyset reads must give exactly the order of one full sorted read, whatever the block
    // size: ties broken by key, letter case ignored, blank values first.
    void readsInIndexOrderAcrossBlocks_data()
    {
        QTest::addColumn<int>("blockSize");
        QTest::newRow("one row a block") << 1;
        QTest::newRow("two rows") << 2;
        QTest::newRow("three rows") << 3;
        QTest::newRow("all in one") << 64;
    }
    void readsInIndexOrderAcrossBlocks()
    {
        QFETCH(int, blockSize);
        DataFixture fx;
        for (const char* name : {"beta", "Alpha", "alpha", "Gamma", "beta", "ALPHA", "delta"})
            fx.addComputer(QString::fromLatin1(name));
        // A table ordered on a field that may be empty (NULL sorts first).
        for (int computer : {3, 0, 2, 0, 1, 3})
            fx.addComponent(computer, QStringLiteral("part"));
        fx.exec(QStringLiteral("UPDATE Components SET ComputerID = NULL WHERE ComputerID = 0"));

        auto ds = machines(fx, blockSize);
        ds->open();
        QCOMPARE(column(*ds, QStringLiteral("ID")),
                 (QStringList{"2", "3", "6", "1", "5", "7", "4"}));

        auto parts = table(fx, DataFixture::components(), QStringLiteral("Computer"), blockSize);
        parts->open();
        QCOMPARE(column(*parts, QStringLiteral("ID")), (QStringList{"2", "4", "5", "3", "1", "6"}));
    }

    // A caller reading on block after block (fetchMore) has the rows after them read ahead:
    // the window still grows a block a call, in the order of one full sorted read across names
    // that differ only in case and blank values; another program's change meanwhile never
    // makes a row show twice or out of order, no row that stayed is lost, and a refresh shows
    // the table as it is.
    void readingOnBlockAfterBlock_data()
    {
        QTest::addColumn<int>("blockSize");
        QTest::addColumn<QString>("change"); // SQL run on the other connection after 6 calls
        const QString early = QStringLiteral("INSERT INTO Computers (Name) VALUES ('a')");
        const QString ahead = QStringLiteral("INSERT INTO Computers (Name) VALUES ('m09b')");
        const QString gone = QStringLiteral("DELETE FROM Computers WHERE Name = 'M11'");
        for (int blockSize : {1, 2, 3}) {
            QTest::addRow("nothing changes, %d a block", blockSize) << blockSize << QString();
            QTest::addRow("a row added before the window's end, %d", blockSize)
                << blockSize << early;
            QTest::addRow("a row added after it, %d", blockSize) << blockSize << ahead;
            QTest::addRow("a row removed after it, %d", blockSize) << blockSize << gone;
        }
    }
    void readingOnBlockAfterBlock()
    {
        QFETCH(int, blockSize);
        QFETCH(QString, change);
        DataFixture fx;
        for (int i = 0; i < 20; ++i)
            fx.addComputer(QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0')));
        for (int i : {3, 7, 11, 15})
            fx.addComputer(QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0')));
        for (int computer : {3, 0, 2, 0, 1, 3, 0, 5, 4, 0, 6, 2})
            fx.addComponent(computer, QStringLiteral("part"));
        fx.exec(QStringLiteral("UPDATE Components SET ComputerID = NULL WHERE ComputerID = 0"));
        const QStringList partsInOrder = partKeysInOrder(fx, QStringLiteral("Computer"));
        // Each machine's place in the order (its name as NOCASE compares it, then its key),
        // for the machines there before the change and after it.
        QHash<QString, QPair<QString, int>> places;
        const auto machinesNow = [&] {
            QSqlQuery all(fx.other);
            all.exec(QStringLiteral("SELECT \"ID\", \"Name\" FROM \"Computers\" ORDER BY %1")
                         .arg(SchemaBuilder::orderBy(DataFixture::computers(),
                                                     QStringLiteral("Name"), fx.db->engine())));
            QStringList keys;
            while (all.next()) {
                keys << all.value(0).toString();
                places.insert(keys.last(), {all.value(1).toString().toLower(), all.value(0).toInt()});
            }
            return keys;
        };
        const QStringList before = machinesNow();

        auto ds = machines(fx, blockSize);
        auto parts = table(fx, DataFixture::components(), QStringLiteral("Computer"), blockSize);
        ds->open();
        parts->open();
        for (int calls = 0;; ++calls) {
            if (calls == 6 && !change.isEmpty())
                fx.exec(change);
            const int count = ds->rowCount();
            if (!ds->fetchMore())
                break;
            QVERIFY(ds->rowCount() - count <= blockSize);
        }
        const QStringList after = machinesNow();
        QStringList read;
        for (int row = 0; row < ds->rowCount(); ++row)
            read << ds->valueAt(row, QStringLiteral("ID")).toString();
        QCOMPARE(QSet<QString>(read.begin(), read.end()).size(), read.size());
        for (int i = 1; i < read.size(); ++i)
            QVERIFY2(places.value(read.at(i - 1)) < places.value(read.at(i)), qPrintable(read.join(u',')));
        for (const QString& key : before) {
            if (after.contains(key))
                QVERIFY2(read.contains(key), qPrintable(key));
        }

        while (parts->fetchMore()) {
        }
        QStringList partsRead;
        for (int row = 0; row < parts->rowCount(); ++row)
            partsRead << parts->valueAt(row, QStringLiteral("ID")).toString();
        QCOMPARE(partsRead, partsInOrder);

        ds->refresh();
        QCOMPARE(column(*ds, QStringLiteral("ID")), after);
    }

    // A query ordered by name reads by key on either engine, whether its ORDER BY is written
    // as SQLite's or with the connection's own terms, in the order of the name index.
    void queryOrderedByNameReadsByKey_data()
    {
        QTest::addColumn<bool>("enginesTerms");
        QTest::newRow("as SQLite writes it") << false;
        QTest::newRow("the connection's terms") << true;
    }
    void queryOrderedByNameReadsByKey()
    {
        QFETCH(bool, enginesTerms);
        DataFixture fx;
        for (const char* name : {"beta", "Alpha", "alpha", "Gamma", "beta", "ALPHA", "delta"})
            fx.addComputer(QString::fromLatin1(name));
        QueryDataset query;
        query.setConnection(fx.db.get());
        query.setBlockSize(2);
        query.setTable(DataFixture::computers(), false);
        query.setSql(QStringLiteral("SELECT \"ID\", \"Name\" FROM \"Computers\" ORDER BY ") +
                     (enginesTerms ? SchemaBuilder::orderBy(DataFixture::computers(),
                                                            QStringLiteral("Name"), fx.db->engine())
                                   : QStringLiteral("\"Name\" COLLATE NOCASE, \"ID\"")));
        query.open();
        QVERIFY(query.readsByKey());
        query.last();
        QCOMPARE(query.value(QStringLiteral("ID")).toInt(), 4);
        query.first();
        QCOMPARE(column(query, QStringLiteral("ID")),
                 (QStringList{"2", "3", "6", "1", "5", "7", "4"}));
    }

    void opensOnFirstBlockOnly()
    {
        DataFixture fx;
        fx.addComputers(1000);
        auto ds = machines(fx, 50);
        ds->open();
        QCOMPARE(ds->rowCount(), 50);
        QVERIFY(!ds->allRowsRead());
        QCOMPARE(ds->value(QStringLiteral("Name")).toString(), QStringLiteral("M000001"));
        ds->last();
        QCOMPARE(ds->rowCount(), 1000);
        QVERIFY(ds->isLast());
        QCOMPARE(ds->value(QStringLiteral("Name")).toString(), QStringLiteral("M001000"));
    }

    // A window placed deep in the order (last row, a row found far down) reads the rows
    // before it backwards in exactly the order of one full sorted read.
    void deepWindowReadsBackInOrder_data()
    {
        QTest::addColumn<int>("blockSize");
        QTest::newRow("one row a block") << 1;
        QTest::newRow("three rows") << 3;
        QTest::newRow("sixteen rows") << 16;
    }
    void deepWindowReadsBackInOrder()
    {
        QFETCH(int, blockSize);
        DataFixture fx;
        fx.exec(QStringLiteral("BEGIN"));
        for (int i = 0; i < 300; ++i) {
            // Ties, and empty values (NULL sorts first), in the index field.
            fx.exec(QStringLiteral("INSERT INTO Components (ComputerID, Description) "
                                   "VALUES (?, 'part')"),
                    {i % 7 == 0 ? QVariant() : QVariant((i * 37) % 11)});
        }
        fx.exec(QStringLiteral("COMMIT"));
        const QStringList expected = partKeysInOrder(fx, QStringLiteral("Computer"));
        const auto allRows = [](Dataset& ds) {
            QStringList ids;
            for (int row = ds.rowCount() - 1; row >= 0; --row)
                ids.prepend(ds.valueAt(row, QStringLiteral("ID")).toString());
            return ids;
        };

        // A table by its index, and a query read by key in the same order.
        auto table_ = table(fx, DataFixture::components(), QStringLiteral("Computer"), blockSize);
        QueryDataset query;
        query.setConnection(fx.db.get());
        query.setBlockSize(blockSize);
        query.setTable(DataFixture::components(), false);
        query.setSql(
            DataFixture::sql(QStringLiteral("SELECT ID, ComputerID, Description FROM Components "
                                            "WHERE Description = :What ORDER BY ComputerID, ID")));
        query.setParameter(QStringLiteral(":What"), QStringLiteral("part"));
        for (Dataset* parts :
             {static_cast<Dataset*>(table_.get()), static_cast<Dataset*>(&query)}) {
            parts->open();
            parts->last();
            QCOMPARE(parts->rowCount(), 300);
            QCOMPARE(parts->currentRow(), 299);
            QCOMPARE(parts->value(QStringLiteral("ID")).toString(), expected.last());
            QCOMPARE(allRows(*parts), expected);

            parts->first();
            QVERIFY(parts->locate(QStringLiteral("ID"), expected.at(150).toInt()));
            QCOMPARE(parts->currentRow(), 150);
            parts->prior();
            QCOMPARE(parts->value(QStringLiteral("ID")).toString(), expected.at(149));
            parts->last();
            QCOMPARE(allRows(*parts), expected);
            parts->first();
            QCOMPARE(parts->value(QStringLiteral("ID")).toString(), expected.first());
        }
        QVERIFY(query.readsByKey());
    }

    // A row found far from the window takes its true place in the order, near the start, in
    // the middle and near the end, by an index with ties and empty values and by the key alone,
    // and keeps it when read again.
    void foundRowTakesItsPlace_data()
    {
        QTest::addColumn<QString>("index");
        QTest::addColumn<int>("blockSize");
        for (const char* index : {"Computer", ""}) {
            for (int blockSize : {1, 16}) {
                QTest::addRow("%s, %d a block", *index ? index : "key", blockSize)
                    << QString::fromLatin1(index) << blockSize;
            }
        }
    }
    void foundRowTakesItsPlace()
    {
        QFETCH(QString, index);
        QFETCH(int, blockSize);
        DataFixture fx;
        fx.exec(QStringLiteral("BEGIN"));
        for (int i = 0; i < 300; ++i)
            fx.exec(QStringLiteral("INSERT INTO Components (ComputerID, Description) "
                                   "VALUES (?, 'part')"),
                    {i % 7 == 0 ? QVariant() : QVariant((i * 37) % 11)});
        fx.exec(QStringLiteral("COMMIT"));
        const QStringList expected = partKeysInOrder(fx, index);
        auto parts = table(fx, DataFixture::components(), index, blockSize);
        parts->open();
        for (int row : {0, 3, 40, 41, 42, 150, 280, 296, 299, 2}) {
            QVERIFY(parts->locate(QStringLiteral("ID"), expected.at(row).toInt()));
            QCOMPARE(parts->currentRow(), row);
            parts->refresh();
            QCOMPARE(parts->currentRow(), row);
            QCOMPARE(parts->value(QStringLiteral("ID")).toString(), expected.at(row));
            parts->first();
        }
    }

    // Far down a large table, a re-read places the window afresh around the current row:
    // the row keeps its key and its true place, and the rows before it follow.
    void deepRefreshKeepsRowAndPlace()
    {
        DataFixture fx;
        fx.addComputers(1000);
        auto ds = machines(fx, 8);
        ds->open();
        ds->last();
        QCOMPARE(ds->value(QStringLiteral("Name")).toString(), QStringLiteral("M001000"));
        fx.exec(QStringLiteral("INSERT INTO Computers (Name) VALUES ('A1'), ('A2'), ('M000500x')"));
        fx.exec(QStringLiteral("DELETE FROM Computers WHERE Name = 'M000999'"));
        ds->refresh();
        QCOMPARE(ds->value(QStringLiteral("Name")).toString(), QStringLiteral("M001000"));
        QCOMPARE(ds->currentRow(), 1001);
        QCOMPARE(ds->rowCount(), 1002);
        QCOMPARE(ds->valueAt(0, QStringLiteral("Name")).toString(), QStringLiteral("A1"));
        QCOMPARE(ds->valueAt(502, QStringLiteral("Name")).toString(), QStringLiteral("M000500x"));
        QCOMPARE(ds->valueAt(1000, QStringLiteral("Name")).toString(), QStringLiteral("M000998"));
    }

    // Rows another program adds or removes before a deep window, between re-reads, do not
    // leave the rows out of place: the dataset notices when it reads them and reads again.
    void changedCountBeforeWindowIsMended_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("total");
        QTest::newRow("rows removed") << "DELETE FROM Computers WHERE ID <= 5" << 195;
        QTest::newRow("rows added") << "INSERT INTO Computers (Name) VALUES ('A1'), ('A2')" << 202;
    }
    void changedCountBeforeWindowIsMended()
    {
        QFETCH(QString, change);
        QFETCH(int, total);
        DataFixture fx;
        fx.addComputers(200);
        auto ds = machines(fx, 4);
        ds->open();
        ds->last();
        fx.exec(change);
        for (int row = ds->rowCount() - 1; row >= 0; --row)
            ds->valueAt(row, QStringLiteral("Name"));
        QTRY_COMPARE(ds->rowCount(), total);
        QCOMPARE(ds->value(QStringLiteral("Name")).toString(), QStringLiteral("M000200"));
        QStringList names;
        for (int row = 0; row < ds->rowCount(); ++row)
            names << ds->valueAt(row, QStringLiteral("Name")).toString();
        QStringList sorted = names;
        sorted.sort();
        QCOMPARE(names, sorted);
        QCOMPARE(names.removeDuplicates(), 0);
    }

    // The cursor keeps its row by key through a re-read, or takes the row that now holds its
    // place; another program's new row shows up.
    void refreshKeepsCurrentRow_data()
    {
        QTest::addColumn<QString>("change");   // run by the other connection
        QTest::addColumn<QString>("expected"); // name of the current row afterwards
        QTest::addColumn<int>("expectedRow");
        QTest::newRow("row added before") << "INSERT INTO Computers (Name) VALUES ('Aardvark')"
                                          << "Delta" << 4;
        QTest::newRow("current row deleted: the next takes its place")
            << "DELETE FROM Computers WHERE Name = 'Delta'"
            << "Echo" << 3;
        QTest::newRow("last row deleted: the one before")
            << "DELETE FROM Computers WHERE Name IN ('Delta', 'Echo')"
            << "Charlie" << 2;
        QTest::newRow("current row renamed: found at its new place")
            << "UPDATE Computers SET Name = 'Zulu' WHERE Name = 'Delta'"
            << "Zulu" << 4;
        QTest::newRow("other rows renamed past it")
            << "UPDATE Computers SET Name = 'Zz' || Name WHERE Name IN ('Alpha', 'Bravo')"
            << "Delta" << 1;
    }
    void refreshKeepsCurrentRow()
    {
        QFETCH(QString, change);
        QFETCH(QString, expected);
        QFETCH(int, expectedRow);
        DataFixture fx;
        for (const char* name : {"Echo", "Alpha", "Delta", "Charlie", "Bravo"})
            fx.addComputer(QString::fromLatin1(name));
        auto ds = machines(fx, 2);
        ds->open();
        QVERIFY(ds->locate(QStringLiteral("Name"), QStringLiteral("Delta")));
        QSignalSpy refreshed(ds.get(), &Dataset::afterRefresh);

        fx.exec(change);
        ds->refresh();

        QCOMPARE(ds->value(QStringLiteral("Name")).toString(), expected);
        QCOMPARE(ds->currentRow(), expectedRow);
        QCOMPARE(refreshed.count(), 1);
    }

    // Another program deletes the current row: this connection's change counter moves (the
    // idle refresh's cue, read without a query), and the next refresh shows the row gone with
    // the cursor on the row that took its place. Reading moves no counter.
    void rowDeletedElsewhereGoesAtTheNextTick()
    {
        DataFixture fx;
        for (const char* name : {"Alpha", "Beta", "Gamma"})
            fx.addComputer(QString::fromLatin1(name));
        auto ds = machines(fx);
        ds->open();
        ds->next();
        QCOMPARE(ds->value(QStringLiteral("Name")).toString(), QStringLiteral("Beta"));
        const int seen = fx.db->dataVersion();
        ds->refresh();
        QCOMPARE(fx.db->dataVersion(), seen);

        const auto theirs = fx.connect();
        theirs->execute(DataFixture::sql(QStringLiteral("DELETE FROM Computers WHERE Name = ?")),
                        {QStringLiteral("Beta")}, QStringLiteral("Deleting"));
        QTRY_VERIFY(fx.db->dataVersion() != seen);
        ds->refresh();
        QCOMPARE(ds->value(QStringLiteral("Name")).toString(), QStringLiteral("Gamma"));
        QCOMPARE(ds->currentRow(), 1);
        QCOMPARE(column(*ds, QStringLiteral("Name")), (QStringList{"Alpha", "Gamma"}));
    }

    void refreshShowsChangedValues()
    {
        DataFixture fx;
        const int id = fx.addComputer(QStringLiteral("Alpha"), {QStringLiteral("S1")});
        auto ds = machines(fx);
        ds->open();
        fx.exec(QStringLiteral("UPDATE Computers SET \"Serial Number\" = 'S2' WHERE ID = ?"), {id});
        QCOMPARE(ds->value(QStringLiteral("Serial Number")).toString(), QStringLiteral("S1"));
        ds->refresh();
        QCOMPARE(ds->value(QStringLiteral("Serial Number")).toString(), QStringLiteral("S2"));
    }

    // Only the field the user changed is written, so another program's change to another
    // field of the same row survives.
    void postWritesOnlyChangedFields()
    {
        DataFixture fx;
        const int id = fx.addComputer(QStringLiteral("Alpha"), {QStringLiteral("S1")});
        auto ds = machines(fx);
        ds->open();
        ds->edit();
        ds->setValue(QStringLiteral("Desk/User"), QStringLiteral("Reception"));
        fx.exec(QStringLiteral("UPDATE Computers SET \"Serial Number\" = 'S2' WHERE ID = ?"), {id});
        ds->post();

        QCOMPARE(ds->state(), Dataset::State::Browse);
        QCOMPARE(fx.value(QStringLiteral("SELECT \"Desk/User\" FROM Computers")).toString(),
                 QStringLiteral("Reception"));
        QCOMPARE(fx.value(QStringLiteral("SELECT \"Serial Number\" FROM Computers")).toString(),
                 QStringLiteral("S2"));
    }

    void optimisticConflictKeepsTheEdit_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("field changed") << "UPDATE Computers SET Name = 'Beta'";
        QTest::newRow("only its letter case changed") << "UPDATE Computers SET Name = 'ALPHA'";
        QTest::newRow("row deleted") << "DELETE FROM Computers";
    }
    void optimisticConflictKeepsTheEdit()
    {
        QFETCH(QString, change);
        DataFixture fx;
        fx.addComputer(QStringLiteral("Alpha"));
        auto ds = machines(fx);
        ds->open();
        ds->edit();
        ds->setValue(QStringLiteral("Name"), QStringLiteral("Mine"));
        fx.exec(change);
        const QByteArray before = fx.fileBytes();
        QSignalSpy posted(ds.get(), &Dataset::afterPost);

        const QString error = errorOf([&] { ds->post(); });

        QVERIFY2(error.contains(QLatin1String("another user has changed or deleted")),
                 qPrintable(error));
        QCOMPARE(ds->state(), Dataset::State::Edit);
        QCOMPARE(ds->value(QStringLiteral("Name")).toString(), QStringLiteral("Mine"));
        QCOMPARE(posted.count(), 0);
        QCOMPARE(fx.fileBytes(), before);
    }

    // Browsing, re-reading and an edit that changes nothing never write to the file.
    void untouchedRowsAreNeverWritten()
    {
        DataFixture fx;
        const int vendor = fx.addVendor(QStringLiteral("Acme"));
        for (int i = 0; i < 40; ++i)
            fx.addComputer(QStringLiteral("M%1").arg(i),
                           {QStringLiteral("S"), QString(), vendor, QStringLiteral("2020-02-29")});
        fx.addComponent(1, QStringLiteral("Disk"));
        const QByteArray before = fx.fileBytes();
        {
            auto vendors = table(fx, DataFixture::vendors(), QStringLiteral("Vendor"));
            auto ds = machines(fx, 8);
            ds->addLookupField({QStringLiteral("Vendor"), QStringLiteral("VendorID"), vendors.get(),
                                QStringLiteral("ID"), QStringLiteral("Organisation")});
            auto parts = table(fx, DataFixture::components(), QStringLiteral("Computer"));
            parts->setMasterLink(ds.get(), QStringLiteral("ID"));
            vendors->open();
            ds->open();
            parts->open();
            for (int i = 0; i < 20; ++i)
                ds->next();
            QCOMPARE(ds->value(QStringLiteral("Vendor")).toString(), QStringLiteral("Acme"));
            ds->last();
            ds->first();
            ds->refresh();
            ds->edit();
            ds->setValue(QStringLiteral("Purchase Date"), QDate(2020, 2, 29));
            ds->setValue(QStringLiteral("Name"), ds->value(QStringLiteral("Name")));
            ds->post();
            ds->close();
        }
        QCOMPARE(fx.fileBytes(), before);
    }

    void postRefusesValuesTheFieldCannotHold_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("required text emptied")
            << "Name" << QVariant(QString()) << "Field 'Name' must have a value.";
        QTest::newRow("too long") << "Desk/User" << QVariant(QString(21, QLatin1Char('x')))
                                  << "Field 'Desk/User' can hold at most 20 characters.";
        QTest::newRow("not a whole number")
            << "VendorID" << QVariant(QStringLiteral("12a"))
            << "'12a' is not a valid whole number for field 'VendorID'.";
        QTest::newRow("not a date") << "Purchase Date" << QVariant(QStringLiteral("31/02/2020"))
                                    << "'31/02/2020' is not a valid date for field 'Purchase "
                                       "Date'.";
        // Rounded, 3.7 would be stored as 4.
        QTest::newRow("a fraction for a whole number")
            << "VendorID" << QVariant(3.7)
            << "'3.7' is not a valid whole number for field 'VendorID'.";
        QTest::newRow("a date past the year 9999")
            << "Purchase Date" << QVariant(QDate(10000, 1, 1))
            << "Field 'Purchase Date': The date Sat Jan 1 10000 is outside the years 1 to 9999 "
               "and cannot be stored.";
        // 21 characters in 21 surrogate pairs: counted as characters, not UTF-16 units.
        QTest::newRow("too long in characters")
            << "Desk/User" << QVariant(QString::fromUtf8("\xF0\x9F\x98\x80").repeated(21))
            << "Field 'Desk/User' can hold at most 20 characters.";
        const QString broken = QStringLiteral("Field 'Notes' holds a character that cannot be "
                                              "stored (a broken character or a NUL). Remove it "
                                              "and try again.");
        QTest::newRow("a lone surrogate")
            << "Notes" << QVariant(QStringLiteral("X") + QChar(0xD800) + QStringLiteral("Y"))
            << broken;
        QTest::newRow("a NUL inside")
            << "Notes" << QVariant(QStringLiteral("X") + QChar(0) + "Y") << broken;
        // Decoded, they would be stored with replacement characters.
        QTest::newRow("bytes that are not UTF-8") << "Notes" << QVariant(QByteArray("Caf\xE9 \xFF"))
                                                  << "Field 'Notes' takes text, not bytes.";
        QTest::newRow("bytes in a short text field")
            << "Desk/User" << QVariant(QByteArray("\xC3\x28"))
            << "Field 'Desk/User' takes text, not bytes.";
    }
    void postRefusesValuesTheFieldCannotHold()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        DataFixture fx;
        fx.addComputer(QStringLiteral("Alpha"));
        auto ds = machines(fx);
        ds->open();
        const QByteArray before = fx.fileBytes();
        ds->edit();
        ds->setValue(QStringLiteral("Status"), QStringLiteral("OK"));
        ds->setValue(field, value);

        QCOMPARE(errorOf([&] { ds->post(); }), message);
        QCOMPARE(ds->state(), Dataset::State::Edit);
        QCOMPARE(fx.fileBytes(), before);
    }

    // A field's size counts characters: a name of 31 emoji (62 UTF-16 units) in a 50-character
    // field goes in and comes back whole, and editing another field of the row is not refused.
    void emojiNameRoundTrip()
    {
        DataFixture fx;
        const QString emoji = QString::fromUtf8("\xF0\x9F\x96\xA5").repeated(31);
        fx.addComputer(emoji);
        auto ds = machines(fx);
        ds->open();
        QCOMPARE(ds->value(QStringLiteral("Name")).toString(), emoji);
        ds->edit();
        ds->setValue(QStringLiteral("Notes"), QStringLiteral("Checked"));
        ds->post();

        const QString other = QString::fromUtf8("\xF0\x9F\x92\xBE").repeated(31);
        ds->edit();
        ds->setValue(QStringLiteral("Name"), other);
        ds->post();
        QCOMPARE(fx.value(QStringLiteral("SELECT Name FROM Computers")).toString(), other);
        ds->refresh();
        QCOMPARE(ds->value(QStringLiteral("Name")).toString(), other);
    }

    // Bytes that are not UTF-8, written by another program, read with U+FFFD in their place;
    // the row can still be corrected, and another user's change is still caught.
    void invalidUtf8CanBeCorrected()
    {
        if (DataFixture::onServer())
            QSKIP("The server refuses text that is not UTF-8: no program can store it there.");
        DataFixture fx;
        fx.addComputer(QStringLiteral("Alpha"));
        fx.exec(QStringLiteral("UPDATE Computers SET Name = CAST(x'41ff42' AS TEXT)"));
        auto ds = machines(fx);
        ds->open();
        QVERIFY(ds->value(QStringLiteral("Name")).toString().contains(QChar::ReplacementCharacter));
        ds->edit();
        ds->setValue(QStringLiteral("Name"), QStringLiteral("AB"));
        ds->post();
        QCOMPARE(fx.value(QStringLiteral("SELECT Name FROM Computers")).toString(),
                 QStringLiteral("AB"));

        fx.exec(QStringLiteral("UPDATE Computers SET Name = CAST(x'41ff42' AS TEXT)"));
        ds->refresh();
        ds->edit();
        ds->setValue(QStringLiteral("Name"), QStringLiteral("Mine"));
        fx.exec(QStringLiteral("UPDATE Computers SET Name = 'Theirs'"));
        QVERIFY(errorOf([&] { ds->post(); }).contains(QLatin1String("another user")));
        QCOMPARE(ds->state(), Dataset::State::Edit);
    }

    // Datasets read stored values by the store's one conversion: the same NULL rule for every
    // type (NULL is no value, a NULL flag included; a check box shows it unticked).
    void readsByTheStoresConversion_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("typed");
        const auto t = [](FieldType type) { return int(type); };
        QTest::newRow("NULL flag") << t(FieldType::Logical) << QVariant() << QVariant();
        QTest::newRow("set flag") << t(FieldType::Logical) << QVariant(1) << QVariant(true);
        QTest::newRow("NULL number") << t(FieldType::LongInteger) << QVariant() << QVariant();
        QTest::newRow("NULL text") << t(FieldType::Alpha) << QVariant() << QVariant();
        QTest::newRow("date") << t(FieldType::Date) << QVariant(QStringLiteral("2024-02-29"))
                              << QVariant(QDate(2024, 2, 29));
        QTest::newRow("not a date")
            << t(FieldType::Date) << QVariant(QStringLiteral("junk")) << QVariant();
    }
    void readsByTheStoresConversion()
    {
        QFETCH(int, type);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, typed);
        const QVariant read = FieldValue::fromStorage(FieldType(type), stored);
        QCOMPARE(read.isValid(), typed.isValid());
        if (typed.isValid())
            QCOMPARE(read, typed);
    }

    // Text, dates and numbers are read on a short path; it must give what the store's own
    // conversion gives, for what it writes and for what other programs may have left.
    void readsAsTheStoreDoes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("stored");
        const auto t = [](FieldType type) { return int(type); };
        const auto text = [](const char* s) { return QVariant(QString::fromLatin1(s)); };
        QTest::newRow("text") << t(FieldType::Alpha) << text("Lab 2");
        QTest::newRow("empty text") << t(FieldType::Memo) << text("");
        QTest::newRow("number as text") << t(FieldType::Alpha) << QVariant(qlonglong(7));
        QTest::newRow("date") << t(FieldType::Date) << text("1999-12-31");
        QTest::newRow("no such day") << t(FieldType::Date) << text("2023-02-29");
        QTest::newRow("month 13") << t(FieldType::Date) << text("2023-13-01");
        QTest::newRow("year 0") << t(FieldType::Date) << text("0000-01-01");
        QTest::newRow("slashes") << t(FieldType::Date) << text("2024/02/29");
        QTest::newRow("short") << t(FieldType::Date) << text("2024-2-29");
        QTest::newRow("time after") << t(FieldType::Date) << text("2024-02-29T10:00");
        QTest::newRow("sign") << t(FieldType::Date) << text("+024-02-29");
        QTest::newRow("empty date") << t(FieldType::Date) << text("");
        QTest::newRow("number") << t(FieldType::LongInteger) << QVariant(qlonglong(-12));
        QTest::newRow("key") << t(FieldType::Autoincrement) << QVariant(qlonglong(2147483647));
        QTest::newRow("too large") << t(FieldType::LongInteger) << QVariant(qlonglong(1) << 33);
        QTest::newRow("text in a number") << t(FieldType::LongInteger) << text("12");
        QTest::newRow("flag 0") << t(FieldType::Logical) << QVariant(qlonglong(0));
        QTest::newRow("flag 5") << t(FieldType::Logical) << QVariant(qlonglong(5));
        QTest::newRow("flag too large") << t(FieldType::Logical) << QVariant(qlonglong(1) << 32);
    }
    void readsAsTheStoreDoes()
    {
        QFETCH(int, type);
        QFETCH(QVariant, stored);
        const QVariant general = StoredValue::fromStored(stored, FieldType(type));
        const QVariant read = FieldValue::fromStorage(FieldType(type), stored);
        QCOMPARE(read.isValid(), !StoredValue::isBlank(general));
        if (read.isValid()) {
            QCOMPARE(read.typeId(), general.typeId());
            QCOMPARE(read, general);
        }
    }

    // Datasets keep the rows they read as SQLite gave them: each value must read back as the
    // statement reads it into a list (types, null or empty, bytes that are not UTF-8), and a
    // row made from those values must read back the same. So must a row read with its texts
    // sharing one allocation (a report's), and a text column read by the caller's own reader
    // gives what that reader makes of the text.
    // The server's statement gives the same values as SQLite's for the same expression.
    void storedRowsReadAsTheStatementDoes_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("onServer"); // empty: SQLite alone can hold it
        QTest::addColumn<QVariant>("expected");
        const QString replaced(QChar::ReplacementCharacter);
        QTest::newRow("integer") << "-9223372036854775807"
                                 << "-9223372036854775807"
                                 << QVariant(qlonglong(-9223372036854775807LL));
        QTest::newRow("real") << "2.5"
                              << "2.5::float8" << QVariant(2.5);
        QTest::newRow("decimal") << "2.5"
                                 << "2.5" << QVariant(2.5);
        QTest::newRow("whole sum")
            << "(SELECT sum(x) FROM (SELECT 2 AS x UNION ALL SELECT 3))"
            << "(SELECT sum(x::bigint) FROM (SELECT 2 AS x UNION ALL SELECT 3) AS s)"
            << QVariant(qlonglong(5));
        QTest::newRow("flag") << "1"
                              << "TRUE" << QVariant(qlonglong(1));
        QTest::newRow("text") << "'Lab 2'"
                              << "'Lab 2'" << QVariant(QStringLiteral("Lab 2"));
        QTest::newRow("empty text") << "''"
                                    << "''" << QVariant(QString(""));
        QTest::newRow("not UTF-8")
            << "CAST(x'41ff42' AS TEXT)"
            << "" << QVariant(QLatin1Char('A') + replaced + QLatin1Char('B'));
        QTest::newRow("cut-off sequence") << "CAST(x'41e282' AS TEXT)"
                                          << "" << QVariant(QLatin1Char('A') + replaced + replaced);
        QTest::newRow("long text") << "'Workstation 12, second floor'"
                                   << "'Workstation 12, second floor'"
                                   << QVariant(QStringLiteral("Workstation 12, second floor"));
        QTest::newRow("not ASCII near the end")
            << "'Workstation ' || CAST(x'c3a9' AS TEXT)"
            << "'Workstation ' || convert_from('\\xc3a9'::bytea, 'UTF8')"
            << QVariant(QStringLiteral("Workstation ") + QChar(0xe9));
        QTest::newRow("emoji") << "CAST(x'f09f96a5' AS TEXT)"
                               << "convert_from('\\xf09f96a5'::bytea, 'UTF8')"
                               << QVariant(QString::fromUtf8("\xF0\x9F\x96\xA5"));
        QTest::newRow("blob") << "x'00ff'"
                              << "'\\x00ff'::bytea" << QVariant(QByteArray("\x00\xff", 2));
        QTest::newRow("empty blob") << "x''"
                                    << "''::bytea" << QVariant(QByteArray());
        QTest::newRow("null") << "NULL"
                              << "NULL" << QVariant();
    }
    void storedRowsReadAsTheStatementDoes()
    {
        QFETCH(QString, expression);
        QFETCH(QString, onServer);
        QFETCH(QVariant, expected);
        if (DataFixture::onServer() && onServer.isEmpty())
            QSKIP("The server holds UTF-8 text only.");
        DataFixture fx;
        const QString what = QStringLiteral("Reading");
        RowStatement statement(*fx.db,
                               QStringLiteral("SELECT 7, %1, 'after'")
                                   .arg(DataFixture::onServer() ? onServer : expression),
                               what);
        QVariantList listed;
        QVERIFY(statement.next(listed, what));
        QCOMPARE(listed.at(1).typeId(), expected.typeId());
        QCOMPARE(listed.at(1), expected);
        QCOMPARE(listed.at(1).toByteArray().isNull(), expected.toByteArray().isNull());
        QVERIFY(!statement.next(listed, what));
        RowStatement::Row row;
        QVERIFY(row.isEmpty());
        QVERIFY(statement.next(row, what));
        QVERIFY(!row.isEmpty());
        const RowStatement::Row rebuilt = RowStatement::Row::fromValues(listed);
        for (const RowStatement::Row& r : {row, rebuilt}) {
            QCOMPARE(r.size(), 3);
            for (int c = 0; c < 3; ++c) {
                const QVariant value = r.value(c);
                QCOMPARE(value.typeId(), listed.at(c).typeId());
                QCOMPARE(value, listed.at(c));
                QCOMPARE(value.toString().isNull(), listed.at(c).toString().isNull());
                QCOMPARE(value.toByteArray().isNull(), listed.at(c).toByteArray().isNull());
            }
            QCOMPARE(r.values(), listed);
            QVERIFY(!r.value(3).isValid());
        }

        const auto compareShared = [&](const QVariantList& shared, const QVariantList& wanted) {
            QCOMPARE(shared.size(), wanted.size());
            for (int c = 0; c < wanted.size(); ++c) {
                QCOMPARE(shared.at(c).typeId(), wanted.at(c).typeId());
                QCOMPARE(shared.at(c), wanted.at(c));
                QCOMPARE(shared.at(c).toString().isNull(), wanted.at(c).toString().isNull());
                QCOMPARE(shared.at(c).toByteArray().isNull(), wanted.at(c).toByteArray().isNull());
            }
        };
        QVERIFY(!statement.next(row, what));
        QVariantList shared{QStringLiteral("left over")};
        QVERIFY(statement.next(shared, what, {}));
        compareShared(shared, listed);
        // Each text is whole on its own, and its last holder may change it.
        const QVariant value = shared.at(1);
        QString after = shared.at(2).toString();
        shared.clear();
        after.append(QStringLiteral(" all"));
        after.prepend(QLatin1Char('>'));
        QCOMPARE(after, QStringLiteral(">after all"));
        QCOMPARE(after.utf16()[after.size()], 0);
        QCOMPARE(value, listed.at(1));
        QVERIFY(!statement.next(shared, what, {}));

        const RowStatement::TextValue length = [](QStringView text) {
            return QVariant(QStringLiteral("%1 units").arg(text.size()));
        };
        QVERIFY(statement.next(shared, what, {nullptr, length}));
        QVariantList wanted = listed;
        if (listed.at(1).typeId() == QMetaType::QString)
            wanted[1] = QStringLiteral("%1 units").arg(listed.at(1).toString().size());
        compareShared(shared, wanted);
        QVERIFY(!statement.next(shared, what, {}));

        // Rows kept as their cells, on one thread, and made values on another, as a report
        // reads its body ahead: each row as next() reads it.
        RowStatement::CellRows cells;
        QVERIFY(statement.next(cells, what));
        QVERIFY(!statement.next(cells, what));
        QVERIFY(statement.next(cells, what));
        QCOMPARE(cells.rowCount(), 2);
        QCOMPARE(cells.columnCount(), 3);
        RowStatement::ValueWriter writer;
        QVarLengthArray<RowStatement::Row::Cell, 3> rowCells(3);
        qsizetype at = 0;
        for (int r = 0; r < 2; ++r) {
            at = cells.read(at, rowCells.data());
            QVariantList made{QStringLiteral("left over")};
            writer.write(made, rowCells.constData(), 3, {});
            compareShared(made, listed);
        }
    }

    // Texts read by a report's reader share room with the texts read beside them and after
    // them, and still each is the caller's own: whole once the statement has gone, and changed
    // without touching the others, in place once it is the last in its room.
    void sharedTextsAreTheCallersOwn()
    {
        DataFixture fx;
        const QString what = QStringLiteral("Reading");
        QString first;
        QString last;
        {
            RowStatement statement(*fx.db,
                                   QStringLiteral("SELECT 'Workstation 1', 'Lab 2' UNION ALL "
                                                  "SELECT 'Workstation 3', 'Lab 4'"),
                                   what);
            QVariantList row;
            QVERIFY(statement.next(row, what, {}));
            first = row.at(0).toString();
            QVERIFY(statement.next(row, what, {}));
            last = row.at(1).toString();
        }
        first.append(QStringLiteral(" (spare)"));
        QCOMPARE(first, QStringLiteral("Workstation 1 (spare)"));
        QCOMPARE(last, QStringLiteral("Lab 4"));
        last.append(QStringLiteral(" and 5"));
        QCOMPARE(last, QStringLiteral("Lab 4 and 5"));
        QCOMPARE(last.utf16()[last.size()], 0);
        QCOMPARE(first.utf16()[first.size()], 0);
    }

    // Text read from a dataset is the caller's own: changing it changes neither the dataset's
    // row nor other values read, and it stays whole after the dataset has gone.
    void valuesReadAreTheCallersOwn()
    {
        DataFixture fx;
        fx.addComputer(QStringLiteral("Workstation 1"));
        fx.addComputer(QStringLiteral("Workstation 2"));
        QString first;
        QString second;
        {
            auto ds = machines(fx);
            ds->open();
            first = ds->value(QStringLiteral("Name")).toString();
            QString changed = ds->valueAt(0, QStringLiteral("Name")).toString();
            changed[0] = QLatin1Char('X');
            changed.append(QStringLiteral(" (spare)"));
            QCOMPARE(changed, QStringLiteral("Xorkstation 1 (spare)"));
            QCOMPARE(ds->value(QStringLiteral("Name")).toString(), QStringLiteral("Workstation 1"));
            QCOMPARE(first, QStringLiteral("Workstation 1"));
            second = ds->valueAt(1, QStringLiteral("Name")).toString();
        }
        first.append(QStringLiteral(" (spare)"));
        QCOMPARE(first, QStringLiteral("Workstation 1 (spare)"));
        QCOMPARE(second, QStringLiteral("Workstation 2"));
        QCOMPARE(second.utf16()[second.size()], 0); // ends as every string does
        second.append(QStringLiteral(" (spare)")); // its last holder now
        second.prepend(QLatin1Char('>'));
        QCOMPARE(second, QStringLiteral(">Workstation 2 (spare)"));
        QCOMPARE(second.utf16()[second.size()], 0);
    }

    void movingAndRereadingPostFirst()
    {
        DataFixture fx;
        fx.addComputer(QStringLiteral("Alpha"));
        fx.addComputer(QStringLiteral("Beta"));
        auto ds = machines(fx);
        ds->open();

        ds->edit();
        ds->setValue(QStringLiteral("Status"), QStringLiteral("OK"));
        ds->next();
        QCOMPARE(ds->currentRow(), 1);
        QCOMPARE(fx.value(QStringLiteral("SELECT Status FROM Computers WHERE Name = 'Alpha'"))
                     .toString(),
                 QStringLiteral("OK"));

        ds->edit();
        ds->setValue(QStringLiteral("Name"), QString());
        QVERIFY(!errorOf([&] { ds->first(); }).isEmpty());
        QVERIFY(!errorOf([&] { ds->refresh(); }).isEmpty());
        QVERIFY(!errorOf([&] { ds->close(); }).isEmpty());
        QCOMPARE(ds->currentRow(), 1);
        QCOMPARE(ds->state(), Dataset::State::Edit);
        ds->cancel();
        QCOMPARE(ds->value(QStringLiteral("Name")).toString(), QStringLiteral("Beta"));
    }

    // Dates are ISO text, no date and empty text are NULL, and a logical field is 0/1.
    void storesDatesTextAndFlagsAsTheSchemaExpects()
    {
        DataFixture fx;
        fx.addComputer(QStringLiteral("Alpha"), {QStringLiteral("S"), QStringLiteral("Desk")});
        fx.addService(1, false);
        auto ds = machines(fx);
        ds->open();
        ds->edit();
        ds->setValue(QStringLiteral("Purchase Date"), QDate(2024, 3, 1));
        ds->setValue(QStringLiteral("Serial Number"), QString());
        ds->setValue(QStringLiteral("Desk/User"), QStringLiteral(""));
        ds->post();
        // Empty text would show as nothing between the bars.
        QCOMPARE(fx.value(QStringLiteral("SELECT \"Purchase Date\" || '|' || "
                                         "coalesce(\"Serial Number\", 'null') || '|' || "
                                         "coalesce(\"Desk/User\", 'null') FROM Computers"))
                     .toString(),
                 QStringLiteral("2024-03-01|null|null"));
        QCOMPARE(ds->value(QStringLiteral("Purchase Date")).toDate(), QDate(2024, 3, 1));

        ds->edit();
        ds->setValue(QStringLiteral("Purchase Date"), QDate());
        ds->post();
        QCOMPARE(
            fx.value(QStringLiteral("SELECT coalesce(\"Purchase Date\", 'null') FROM Computers"))
                .toString(),
            QStringLiteral("null"));
        QVERIFY(!ds->value(QStringLiteral("Purchase Date")).isValid());

        auto jobs = table(fx, DataFixture::service());
        jobs->open();
        QCOMPARE(jobs->value(QStringLiteral("Done")), QVariant(false));
        jobs->edit();
        jobs->setValue(QStringLiteral("Done"), true);
        jobs->post();
        QCOMPARE(fx.value(QStringLiteral("SELECT Done FROM Service")), QVariant(qlonglong(1)));
    }

    void lookupFields_data()
    {
        QTest::addColumn<QVariant>("vendorId");
        QTest::addColumn<QString>("expected");
        QTest::newRow("vendor") << QVariant(1) << "Acme";
        QTest::newRow("none (-1)") << QVariant(-1) << "";
        QTest::newRow("no such vendor") << QVariant(99) << "";
        QTest::newRow("empty") << QVariant() << "";
    }
    void lookupFields()
    {
        QFETCH(QVariant, vendorId);
        QFETCH(QString, expected);
        DataFixture fx;
        fx.addVendor(QStringLiteral("Acme"));
        fx.addComputer(QStringLiteral("Alpha"), {QString(), QString(), vendorId});
        auto vendors = table(fx, DataFixture::vendors(), QStringLiteral("Vendor"));
        auto ds = machines(fx);
        ds->addLookupField({QStringLiteral("VendorName"), QStringLiteral("VendorID"), vendors.get(),
                            QStringLiteral("ID"), QStringLiteral("Organisation")});
        vendors->open();
        ds->open();
        QCOMPARE(ds->value(QStringLiteral("VendorName")).toString(), expected);
    }

    // A lookup follows the key being edited, and a re-read of its source.
    void lookupFollowsKeyAndSource()
    {
        DataFixture fx;
        fx.addVendor(QStringLiteral("Acme"));
        fx.addVendor(QStringLiteral("Bolt"));
        fx.addComputer(QStringLiteral("Alpha"), {QString(), QString(), 1});
        auto vendors = table(fx, DataFixture::vendors(), QStringLiteral("Vendor"));
        auto ds = machines(fx);
        ds->addLookupField({QStringLiteral("VendorName"), QStringLiteral("VendorID"), vendors.get(),
                            QStringLiteral("ID"), QStringLiteral("Organisation")});
        ds->addCalculatedField(
            {QStringLiteral("Label"), FieldType::Alpha, 64, [](const FieldReader& read) {
                 return QVariant(read(QStringLiteral("Name")).toString() +
                                 read(QStringLiteral("VendorName")).toString());
             }});
        vendors->open();
        ds->open();
        QSignalSpy derived(ds.get(), &Dataset::derivedValuesChanged);
        QCOMPARE(ds->value(QStringLiteral("Label")).toString(), QStringLiteral("AlphaAcme"));

        ds->edit();
        ds->setValue(QStringLiteral("VendorID"), 2);
        QCOMPARE(ds->value(QStringLiteral("VendorName")).toString(), QStringLiteral("Bolt"));
        ds->cancel();

        fx.exec(QStringLiteral("UPDATE Vendors SET Organisation = 'Acme Ltd' WHERE ID = 1"));
        QCOMPARE(ds->value(QStringLiteral("VendorName")).toString(), QStringLiteral("Acme"));
        vendors->refresh();
        QVERIFY(derived.count() > 0);
        QCOMPARE(ds->value(QStringLiteral("Label")).toString(), QStringLiteral("AlphaAcme Ltd"));
    }

    void detailFollowsMaster()
    {
        DataFixture fx;
        const int a = fx.addComputer(QStringLiteral("Alpha"));
        const int b = fx.addComputer(QStringLiteral("Beta"));
        fx.addComputer(QStringLiteral("Charlie"));
        fx.addComponent(b, QStringLiteral("B1"));
        fx.addComponent(a, QStringLiteral("A1"));
        fx.addComponent(a, QStringLiteral("A2"));
        auto ds = machines(fx);
        auto parts = table(fx, DataFixture::components(), QStringLiteral("Computer"));
        parts->setMasterLink(ds.get(), QStringLiteral("ID"));
        parts->open(); // before its master: no rows yet
        QVERIFY(parts->isEmpty());
        ds->open();
        QCOMPARE(column(*parts, QStringLiteral("Description")), (QStringList{"A1", "A2"}));

        ds->next();
        QCOMPARE(column(*parts, QStringLiteral("Description")), QStringList{"B1"});
        ds->next();
        QVERIFY(parts->isEmpty());

        // Refreshing the master re-reads the detail, keeping its row.
        ds->first();
        parts->next();
        fx.addComponent(a, QStringLiteral("A0"));
        ds->refresh();
        QCOMPARE(parts->value(QStringLiteral("Description")).toString(), QStringLiteral("A2"));
        QCOMPARE(parts->rowCount(), 3);

        // The master does not move while the detail holds an edit it cannot post.
        parts->edit();
        parts->setValue(QStringLiteral("Description"), QString());
        QVERIFY(!errorOf([&] { ds->next(); }).isEmpty());
        QCOMPARE(ds->currentRow(), 0);
        parts->setValue(QStringLiteral("Description"), QStringLiteral("A2 fixed"));
        ds->next();
        QCOMPARE(fx.value(QStringLiteral("SELECT count(*) FROM Components WHERE Description = "
                                         "'A2 fixed'"))
                     .toInt(),
                 1);
        QCOMPARE(parts->value(QStringLiteral("Description")).toString(), QStringLiteral("B1"));

        ds->close();
        QVERIFY(parts->isEmpty());
    }

    void filterAndPlacement()
    {
        DataFixture fx;
        fx.addService(3, false, QStringLiteral("Ann"));
        fx.addService(1, true, QStringLiteral("Bob"));
        fx.addService(2, false, QStringLiteral("Cy"));
        auto jobs = table(fx, DataFixture::service(), QStringLiteral("Item"));
        jobs->setFilter({{QStringLiteral("Done"), FilterCondition::Op::Equal, false}});
        jobs->open();
        QCOMPARE(column(*jobs, QStringLiteral("Technician")), (QStringList{"Cy", "Ann"}));

        // A post that takes the row out of the filter leaves the cursor on its neighbour.
        jobs->first();
        jobs->edit();
        jobs->setValue(QStringLiteral("Done"), true);
        jobs->post();
        QCOMPARE(jobs->rowCount(), 1);
        QCOMPARE(jobs->value(QStringLiteral("Technician")).toString(), QStringLiteral("Ann"));

        // A post that moves the row in the order keeps the cursor on it.
        fx.addService(1, false, QStringLiteral("Di"));
        jobs->refresh();
        jobs->edit();
        jobs->setValue(QStringLiteral("ItemID"), 0);
        jobs->post();
        QCOMPARE(jobs->currentRow(), 0);
        QCOMPARE(jobs->value(QStringLiteral("Technician")).toString(), QStringLiteral("Ann"));
    }

    void eventsInOrder()
    {
        DataFixture fx;
        fx.addComputer(QStringLiteral("Alpha"));
        fx.addComputer(QStringLiteral("Beta"));
        auto ds = machines(fx);
        QStringList events;
        const auto record = [&](const char* name) {
            return [&events, name] { events << QString::fromLatin1(name); };
        };
        connect(ds.get(), &Dataset::beforeEdit, this, record("beforeEdit"));
        connect(ds.get(), &Dataset::afterPost, this, record("afterPost"));
        connect(ds.get(), &Dataset::afterCancel, this, record("afterCancel"));
        connect(ds.get(), &Dataset::afterScroll, this, record("afterScroll"));
        connect(ds.get(), &Dataset::afterRefresh, this, record("afterRefresh"));
        ds->open();
        ds->edit();
        ds->edit(); // already editing: no second event
        ds->setValue(QStringLiteral("Status"), QStringLiteral("OK"));
        ds->next();
        ds->edit();
        ds->cancel();
        ds->refresh();
        ds->post(); // nothing to post
        QCOMPARE(events, (QStringList{"afterScroll", "beforeEdit", "afterPost", "afterScroll",
                                      "beforeEdit", "afterCancel", "afterRefresh"}));
    }

    void refusesEditsItCannotWrite()
    {
        DataFixture fx;
        auto ds = machines(fx);
        ds->open();
        QVERIFY(!ds->canModify());
        QCOMPARE(errorOf([&] { ds->edit(); }), QStringLiteral("There is no row to edit."));
        fx.addComputer(QStringLiteral("Alpha"));
        ds->refresh();
        ds->edit();
        QVERIFY(!errorOf([&] { ds->setValue(QStringLiteral("ID"), 5); }).isEmpty());

        QueryDataset names;
        names.setConnection(fx.db.get());
        names.setSql(DataFixture::sql(QStringLiteral("SELECT Name FROM Computers")));
        names.open();
        QVERIFY(!names.canModify());
        QCOMPARE(errorOf([&] { names.edit(); }), QStringLiteral("This list cannot be edited."));
    }

    void queryBindsParametersAndWritesBack()
    {
        DataFixture fx;
        fx.addComputer(QStringLiteral("Beta"),
                       {QString(), QString(), -1, QStringLiteral("2024-01-01")});
        fx.addComputer(QStringLiteral("Alpha"),
                       {QString(), QString(), -1, QStringLiteral("2024-06-01")});
        fx.addComputer(QStringLiteral("Gamma"));
        fx.addComputer(QStringLiteral("O'Brien'); DROP TABLE Computers; --"),
                       {QString(), QString(), -1, QStringLiteral("2023-01-01")});
        QueryDataset due;
        due.setConnection(fx.db.get());
        due.setBlockSize(1);
        due.setTable(DataFixture::computers(), true);
        due.setSql(
            DataFixture::sql(QStringLiteral("SELECT ID, Name, \"Purchase Date\" FROM Computers "
                                            "WHERE \"Purchase Date\" < :Today ORDER BY Name")));
        due.setParameter(QStringLiteral(":Today"), QDate(2024, 6, 1));
        due.open();
        QCOMPARE(column(due, QStringLiteral("Name")),
                 (QStringList{"Beta", "O'Brien'); DROP TABLE Computers; --"}));
        QCOMPARE(due.valueAt(0, QStringLiteral("Purchase Date")).toDate(), QDate(2024, 1, 1));

        due.first();
        due.edit();
        due.setValue(QStringLiteral("Name"), QStringLiteral("Bravo"));
        due.post();
        QCOMPARE(
            fx.value(QStringLiteral("SELECT count(*) FROM Computers WHERE Name = 'Bravo'")).toInt(),
            1);

        due.setParameter(QStringLiteral(":Today"), QDate(2024, 6, 2));
        due.next();
        due.refresh();
        QCOMPARE(due.rowCount(), 3);
        QCOMPARE(due.value(QStringLiteral("Name")).toString(),
                 QStringLiteral("O'Brien'); DROP TABLE Computers; --"));
    }

    // Rows a grid reads on over a damaged page: an error shown to the user (once, after the
    // grid's call), never a list that silently ends early.
    void damagedPageIsAnErrorNotFewerRows()
    {
        if (DataFixture::onServer())
            QSKIP("Damaged pages are a database file's; the server reports its own damage.");
        DataFixture fx;
        fx.addComputers(3000);
        fx.exec(QStringLiteral("UPDATE Computers SET Notes = ?"), {QString(200, QLatin1Char('n'))});
        QVERIFY(damageTablePage(fx.db->filePath(), QStringLiteral("Computers")) > 0);
        auto ds = machines(fx, 50);
        ds->open();
        DatasetModel model(ds.get(), {{QStringLiteral("Name"), QStringLiteral("Machine")}});
        ScriptedMessageService& messages = TestEnvironment::messages();
        messages.clear();
        for (int i = 0; i < 100 && model.canFetchMore({}); ++i)
            model.fetchMore({});
        QVERIFY(model.rowCount() < 3000);
        QVERIFY(messages.shown().isEmpty()); // not inside the grid's call
        QTRY_COMPARE(messages.shown().size(), 1);
        QCOMPARE(messages.shown().first().kind, ScriptedMessageService::Kind::Error);
        QVERIFY2(messages.last().contains(QLatin1String("database disk image is malformed")),
                 qPrintable(messages.last()));
        QVERIFY2(messages.last().contains(QLatin1String("restore it from a backup")),
                 qPrintable(messages.last()));
    }

    // A row whose key was read but whose page is damaged (SQLite seeks past it without a word):
    // the table check's refusal, never a row taken for another user's delete and skipped.
    void damagedPageIsAnErrorNotAMissingRow()
    {
        if (DataFixture::onServer())
            QSKIP("Damaged pages are a database file's; the server reports its own damage.");
        DataFixture fx;
        fx.addComputers(3000);
        fx.exec(QStringLiteral("UPDATE Computers SET Notes = ?"), {QString(200, QLatin1Char('n'))});
        QVERIFY(damageTablePage(fx.db->filePath(), QStringLiteral("Computers")) > 0);
        auto ds = machines(fx, 50);
        ds->open();
        ds->last(); // the window jumps to the end: rows before it are read back by key
        QString error;
        for (int row = 1000; row < 2000 && error.isEmpty(); row += 50)
            error = errorOf([&] { ds->moveTo(row); });
        QVERIFY2(error.startsWith(QLatin1String("The table \"Computers\" has a damaged page (")),
                 qPrintable(error));
    }

    // A query the program is still going through keeps every row while datasets read and
    // re-read on the same connection; a statement left reading one row at a time behind the
    // connection's back makes the dataset's read fail, never cut its rows short.
    void readingQueryKeepsItsRowsWhileDatasetsRead()
    {
        DataFixture fx;
        for (int i = 0; i < 5; ++i)
            fx.addComputer(QStringLiteral("M%1").arg(i));
        auto ds = machines(fx);
        const QString names = DataFixture::sql(QStringLiteral("SELECT Name FROM Computers"));
        QSqlQuery plain = fx.db->select(names, {}, QStringLiteral("Reading"));
        QSqlQuery bound = fx.db->select(
            DataFixture::sql(QStringLiteral("SELECT Name FROM Computers WHERE ID > ?")), {0},
            QStringLiteral("Reading"));
        QVERIFY(plain.next());
        QVERIFY(bound.next());
        ds->open();
        ds->last();
        ds->refresh();
        QCOMPARE(ds->rowCount(), 5);
        int rows = 1;
        while (plain.next())
            ++rows;
        QCOMPARE(rows, 5);
        rows = 1;
        while (bound.next())
            ++rows;
        QCOMPARE(rows, 5);

        if (!DataFixture::onServer())
            return;
        QSqlQuery oneAtATime(fx.db->database());
        oneAtATime.setForwardOnly(true);
        QVERIFY(oneAtATime.exec(names));
        QVERIFY(oneAtATime.next());
        QVERIFY(errorOf([&] { ds->refresh(); }).contains(QLatin1String("still reading")));
        rows = 1;
        while (oneAtATime.next())
            ++rows;
        QCOMPARE(rows, 5);
    }

    void openFailsClearly()
    {
        DataFixture fx;
        TableDef missing = DataFixture::computers();
        missing.fileName = QStringLiteral("Machines.DB");
        auto ds = table(fx, missing);
        const QString error = errorOf([&] { ds->open(); });
        QVERIFY2(error.contains(DataFixture::onServer()
                                    ? QLatin1String("relation \"Machines\" does not exist")
                                    : QLatin1String("no such table")),
                 qPrintable(error));
        QVERIFY(!ds->isActive());

        auto badIndex = table(fx, DataFixture::computers(), QStringLiteral("Nope"));
        QCOMPARE(errorOf([&] { badIndex->open(); }),
                 QStringLiteral("The table Computers has no index 'Nope'."));
    }
};

CORVANTIS_TEST_MAIN(tst_Dataset)
#include "tst_Dataset.moc"
