// Opening the inventory database in a directory: where it is created, and every refusal
// leaving the directory and the file as they were.
#include "InventoryDatabase.h"
#include "TableDefinitions.h"
#include "TestHelpers.h"
#include "TestMain.h"
#include "core/AppError.h"
#include "core/ProgramFolder.h"
#include "db/SchemaBuilder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QStringList entries(const QString& directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Changes a fresh inventory database with raw SQL, past every check of ours.
void alter(const QString& file, const QString& sql)
{
    const QString name = QStringLiteral("alter");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

class tst_InventoryDatabase : public QObject
{
    Q_OBJECT

    QString m_programFolder;

private Q_SLOTS:
    void init() { m_programFolder = ProgramFolder::path(); }
    void cleanup() { ProgramFolder::setPath(m_programFolder); }

    void programFolderWithoutDatabaseGetsTheEmptyTables()
    {
        QTemporaryDir folder;
        ProgramFolder::setPath(folder.path());
        {
            auto db = InventoryDatabase::open(folder.path() + QLatin1Char('/'));
            QCOMPARE(db->filePath(), folder.filePath(QStringLiteral("Corvantis.sqlite")));
            for (const TableDef& table : InventoryTables()) {
                QCOMPARE(db->selectValue(QStringLiteral("SELECT count(*) FROM %1")
                                             .arg(SchemaBuilder::quoted(table.name())),
                                         {}, {})
                             .toInt(),
                         0);
            }
            QCOMPARE(db->selectValue(QStringLiteral("PRAGMA journal_mode"), {}, {}).toString(),
                     QStringLiteral("wal"));
            db->execute(QStringLiteral("INSERT INTO \"Vendors\" (\"Organisation\") VALUES (?)"),
                        {QStringLiteral("Kept")}, {});
        }
        // Opened again, the same database: nothing is created over it.
        auto again = InventoryDatabase::open(folder.path());
        QCOMPARE(
            again->selectValue(QStringLiteral("SELECT \"Organisation\" FROM \"Vendors\""), {}, {})
                .toString(),
            QStringLiteral("Kept"));
        QVERIFY(!entries(folder.path()).join(QLatin1Char(' ')).contains(QLatin1String(".new")));
    }

    void otherDirectoryWithoutDatabaseIsAnError()
    {
        QTemporaryDir dir;
        const QString message = errorOf([&] { InventoryDatabase::open(dir.path()); });
        QVERIFY2(message.contains(dir.filePath(QStringLiteral("Corvantis.sqlite"))),
                 qPrintable(message));
        QCOMPARE(entries(dir.path()), QStringList());
    }

    void missingOrUnreadableDirectoryIsAnError_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << false << "does not exist";
        QTest::newRow("unreadable") << true << "cannot be read";
    }
    void missingOrUnreadableDirectoryIsAnError()
    {
        QFETCH(bool, exists);
        QFETCH(QString, message);
        if (exists && geteuid() == 0)
            QSKIP("root reads every directory");
        QTemporaryDir parent;
        const QString dir = parent.filePath(QStringLiteral("inventory"));
        if (exists) {
            QVERIFY(QDir().mkpath(dir));
            QVERIFY(QFile::setPermissions(dir, QFileDevice::WriteOwner));
        }
        // Even as the program folder, a directory that cannot be read gets nothing created.
        ProgramFolder::setPath(dir);
        const QString error = errorOf([&] { InventoryDatabase::open(dir); });
        QVERIFY2(error.contains(QLatin1Char('"') + dir + QLatin1Char('"')), qPrintable(error));
        QVERIFY2(error.contains(message), qPrintable(error));
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner);
        QCOMPARE(QFile::exists(dir), exists);
        if (exists)
            QCOMPARE(entries(dir), QStringList());
    }

    // A file that is not ours is refused and left byte for byte as it was.
    void foreignFileIsRefusedAndKept_data()
    {
        QTest::addColumn<QString>("alteration"); // SQL on a fresh inventory database
        QTest::addColumn<QByteArray>("content"); // or the file's whole content
        QTest::addColumn<QString>("message");
        QTest::newRow("text file")
            << "" << QByteArray("Name,Make\nPC1,Acme\n") << "is not an inventory database";
        QTest::newRow("empty file") << "" << QByteArray("") << "is missing";
        QTest::newRow("extra table") << "CREATE TABLE \"Other\" (x)" << QByteArray()
                                     << "the table \"Other\", which is not one of them";
        QTest::newRow("index dropped") << "DROP INDEX \"Computers.ComputerName\"" << QByteArray()
                                       << "the index \"Computers.ComputerName\" is missing";
        QTest::newRow("field added")
            << "ALTER TABLE \"Vendors\" ADD COLUMN \"Web\" TEXT" << QByteArray()
            << "the table \"Vendors\" differs from its definition";
        QTest::newRow("other version")
            << "PRAGMA user_version = 7" << QByteArray() << "its schema version is 7";
    }
    void foreignFileIsRefusedAndKept()
    {
        QFETCH(QString, alteration);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString file = InventoryDatabase::filePath(dir.path());
        if (alteration.isEmpty()) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        } else {
            InventoryDatabase::create(dir.path());
            alter(file, alteration);
        }
        const QByteArray before = fileHash(file);
        const QStringList listing = entries(dir.path());
        // The program folder too: an existing file is never replaced there either.
        ProgramFolder::setPath(dir.path());
        const QString error = errorOf([&] { InventoryDatabase::open(dir.path()); });
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY2(error.contains(file), qPrintable(error));
        QCOMPARE(fileHash(file), before);
        QCOMPARE(entries(dir.path()), listing);
    }

    void createRefusesAnExistingDatabase()
    {
        QTemporaryDir dir;
        InventoryDatabase::create(dir.path())
            ->execute(QStringLiteral("INSERT INTO \"Vendors\" (\"Organisation\") VALUES ('A')"), {},
                      {});
        const QByteArray before = fileHash(InventoryDatabase::filePath(dir.path()));
        const QString error = errorOf([&] { InventoryDatabase::create(dir.path()); });
        QVERIFY2(error.contains(QLatin1String("already holds a database")), qPrintable(error));
        QCOMPARE(fileHash(InventoryDatabase::filePath(dir.path())), before);
    }
};

CORVANTIS_TEST_MAIN(tst_InventoryDatabase)
#include "tst_InventoryDatabase.moc"
