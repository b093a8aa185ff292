/*
 * Runs the inventory generator, whose path comes from GENERATOR, as a child process, and checks
 * how it treats its count options. generate starts it on a target directory plus options, waits
 * for it, and gathers the exit code and both output streams into a Run. The data-driven test feeds
 * option sets it must refuse and expects a non-zero status, the offending option named, the usage
 * text, and nothing written to the target. The second test passes small counts and expects
 * success, a summary line and the database file.
 */
#include "TestMain.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

// The inventory generator run as a program: counts it cannot take are refused before anything
// is made.
class tst_Generator : public QObject
{
    Q_OBJECT

private:
    // Result of one generator run; the defaults, -1 and empty output, stay in place when the run
    // did not end normally.
    struct Run
    {
        int exitCode = -1;
        QString output;
    };

    static Run generate(const QString& directory, const QStringList& options)
    {
        QProcess process;
        process.start(QStringLiteral(GENERATOR), QStringList{directory} + options);
        Run run;
        // Waits at most 60 seconds; a timeout or a crash returns the default Run, so the output
        // checks that follow fail.
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return run;
        run.exitCode = process.exitCode();
        // Joins stderr and stdout, so a reason or usage text is found whichever stream the
        // generator writes it to.
        run.output = QString::fromLocal8Bit(process.readAllStandardError() +
                                            process.readAllStandardOutput());
        return run;
    }

private Q_SLOTS:
    void refusesCountsItCannotTake_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("named");
        QTest::newRow("negative") << QStringList{"--machines", "-5"} << "--machines";
        QTest::newRow("letters") << QStringList{"--machines", "abc"} << "--machines";
        QTest::newRow("number then letters") << QStringList{"--parts", "12x"} << "--parts";
        QTest::newRow("beyond an int") << QStringList{"--services", "99999999999"} << "--services";
        // Uses the --option=value form with nothing after the equals sign.
        QTest::newRow("empty") << QStringList{"--vendors="} << "--vendors";
        QTest::newRow("fraction") << QStringList{"--media", "2.5"} << "--media";
        QTest::newRow("seed of letters") << QStringList{"--seed", "abc"} << "--seed";
        // Keys are drawn from these: none of them would have been quietly made one.
        QTest::newRow("no machines") << QStringList{"--machines", "0"} << "--machines";
        QTest::newRow("no vendors") << QStringList{"--vendors", "0"} << "--vendors";
        // The first option is valid, so only the later, bad one may be named in the output.
        QTest::newRow("second of two bad")
            << QStringList{"--machines", "3", "--templates", "-1"} << "--templates";
    }

    // A non-zero status, the reason and the usage, and no database made.
    void refusesCountsItCannotTake()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, named);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // A subfolder of the temporary folder, so the last check can see that nothing was put
        // there.
        const QString directory = folder.filePath(QStringLiteral("inventory"));
        const Run run = generate(directory, options);
        QCOMPARE_NE(run.exitCode, 0);
        QVERIFY2(run.output.contains(named), qPrintable(run.output));
        QVERIFY2(run.output.contains(QLatin1String("Usage:")), qPrintable(run.output));
        QVERIFY(QDir(directory).isEmpty());
    }

    // Small counts, zero among them, still make an inventory.
    void takesSmallCounts()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const Run run = generate(folder.path(),
                                 {"--machines", "3", "--parts",         "4", "--products",      "2",
                                  "--media",    "1", "--installations", "0", "--services",      "2",
                                  "--vendors",  "2", "--templates",     "1", "--custom-fields", "0",
                                  "--seed",     "7"});
        // A plain boolean check, so the generator's output can be printed as the failure message.
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        QVERIFY2(run.output.contains(QLatin1String("Generated 3 machines, 4 parts")),
                 qPrintable(run.output));
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("Corvantis.sqlite"))));
    }
};

CORVANTIS_TEST_MAIN(tst_Generator)
#include "tst_Generator.moc"
