/*
 * Drives the new-product and edit-product dialogs against a fresh test database, with the program
 * folder set to the build's binary folder. Tests create products through RecordLibraries, then
 * open a dialog in one of two ways. One is its Show function, with onNextModal scripting the modal
 * from inside. The other is open, which shows it modelessly. Input is typed into named controls
 * and buttons or keys are pressed. The tests then check stored rows, shown messages, offered
 * suggestions, window flags and help requests. init clears settings and messages and builds a new
 * database, and cleanup drops it, so no test sees another's rows.
 */
#include "DialogInput.h"
#include "DialogTestSupport.h"
#include "RecordLibraries.h"
#include "TestMain.h"
#include "VX_Dlg_EditProduct.h"
#include "VX_Dlg_NewProduct.h"
#include "core/ProgramFolder.h"
#include "ui/SuggestBox.h"

namespace {
// Ends in a space so a WHERE clause can be appended; as the expected strings show, rows renders
// each row as Column=value pairs joined by |.
const QString ProductColumns = QStringLiteral("SELECT \"ProductName\", \"Publisher\", \"Version\", "
                                              "\"Platform\", \"Notes\" FROM \"SoftwareProducts\" ");
} // namespace

class tst_ProductDialogs : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_data;

    // Stores a product with platform Linux and one note line through the library, bypassing any
    // dialog, and returns NewProduct's result, which the tests use as the row id.
    int product(const QString& name, const QString& publisher = QString())
    {
        TSoftwareProduct p;
        p.ProductName = name;
        p.Publisher = publisher;
        p.Platform = QStringLiteral("Linux");
        p.Notes = QStringList{QStringLiteral("site licence")};
        return RecordLibraries::NewProduct(p);
    }

    // In edit mode the record is located before showing; if that fails, nullptr is returned and
    // the unique_ptr deletes the dialog. A dialog that never becomes active only warns, so the
    // test's own checks report the failure.
    std::unique_ptr<RecordDialog> open(bool edit, int editId = -1)
    {
        std::unique_ptr<RecordDialog> dialog;
        if (edit) {
            auto* e = new TfrmEditProduct;
            dialog.reset(e);
            if (!e->locateRecord(editId))
                return nullptr;
        } else {
            dialog = std::make_unique<TfrmNewProduct>();
        }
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
    }

    void cleanup() { m_data.reset(); }

    void newProductThroughItsEntryLandsAsARow()
    {
        // The modal is filled and confirmed from inside; the Show function still returns Rejected,
        // so success is judged by the stored row. The trailing newline typed into the notes is not
        // stored.
        onNextModal([](QDialog* d) {
            enter(d, QStringLiteral("ebProduct"), QStringLiteral("Office"));
            enter(d, QStringLiteral("ebPublisher"), QStringLiteral("Quire"));
            enter(d, QStringLiteral("ebVersion"), QStringLiteral("7.1"));
            enter(d, QStringLiteral("ebPlatforms"), QStringLiteral("Linux"));
            enter(d, QStringLiteral("memNotes"), QStringLiteral("20 seats\nrenew in May\n"));
            click(d, "btnOK");
        });
        QCOMPARE(ShowNewProductDialog(nullptr), int(QDialog::Rejected));
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        QCOMPARE(m_data->rows(ProductColumns),
                 QStringList{QStringLiteral("ProductName=Office|Publisher=Quire|Version=7.1|"
                                            "Platform=Linux|Notes=20 seats\nrenew in May")});
        QCOMPARE(m_data->value(QStringLiteral("SELECT count(*) FROM \"SoftwareMedia\"")).toInt(),
                 0);
    }

    void editShowsTheRowAndStoresTheChanges()
    {
        const int id = product(QStringLiteral("Office"), QStringLiteral("Quire"));
        auto dialog = open(true, id);
        QCOMPARE(textOf(dialog.get(), QStringLiteral("ebProduct")), QStringLiteral("Office"));
        QCOMPARE(textOf(dialog.get(), QStringLiteral("ebPlatforms")), QStringLiteral("Linux"));
        QCOMPARE(textOf(dialog.get(), QStringLiteral("memNotes")), QStringLiteral("site licence"));
        enter(dialog.get(), QStringLiteral("ebPublisher"), QString());
        enter(dialog.get(), QStringLiteral("ebVersion"), QStringLiteral("8"));
        // Another connection rewrites Notes after the dialog loaded them. Saving keeps their Notes
        // while writing the cleared Publisher as NULL and Version as 8, so fields the user left
        // alone are not written back.
        m_data->otherUser(QStringLiteral("UPDATE \"SoftwareProducts\" SET \"Notes\" = 'theirs'"),
                          {});
        click(dialog.get(), "btnOK");
        QVERIFY(!dialog->isVisible());
        QCOMPARE(m_data->rows(ProductColumns + QStringLiteral("WHERE \"ProductID\" = ?"), {id}),
                 QStringList{QStringLiteral(
                     "ProductName=Office|Publisher=NULL|Version=8|Platform=Linux|Notes=theirs")});
    }

    // An empty name, and texts longer than their columns hold, are refused with a message;
    // the dialog keeps what was typed and nothing is written.
    void badInputIsRefused_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // the whole message, or a part of it
        QTest::newRow("new, empty name") << false << "ebProduct"
                                         << ""
                                         << "You must enter a value for Product";
        QTest::newRow("edit, empty name")
            << true << "ebProduct"
            << ""
            << "You must enter a product name for the software product.";
        // 65, 17 and 33 characters are one more than the 64, 16 and 32 the messages name.
        QTest::newRow("new, long name")
            << false << "ebProduct" << QString(65, QLatin1Char('n')) << "at most 64 characters";
        QTest::newRow("edit, long version")
            << true << "ebVersion" << QString(17, QLatin1Char('9')) << "at most 16 characters";
        QTest::newRow("new, long platform")
            << false << "ebPlatforms" << QString(33, QLatin1Char('p')) << "at most 32 characters";
    }

    void badInputIsRefused()
    {
        QFETCH(bool, edit);
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // New mode never looks up an id, so -1 only fills the argument.
        const int id = edit ? product(QStringLiteral("Office")) : -1;
        const QStringList before = m_data->rows(ProductColumns);
        auto dialog = open(edit, id);
        // Name and notes are filled first so that the row's control holds the only fault; in the
        // empty-name rows the same control is then overwritten with "".
        enter(dialog.get(), QStringLiteral("ebProduct"), QStringLiteral("Paint"));
        enter(dialog.get(), QStringLiteral("memNotes"), QStringLiteral("Kept"));
        enter(dialog.get(), control, text);
        click(dialog.get(), "btnOK");
        // Exactly one message is shown; contains lets a row give only part of it.
        QCOMPARE(TestEnvironment::messages().texts().size(), 1);
        QVERIFY2(TestEnvironment::messages().last().contains(message),
                 qPrintable(TestEnvironment::messages().last()));
        QVERIFY(dialog->isVisible());
        QCOMPARE(textOf(dialog.get(), control), text);
        QCOMPARE(textOf(dialog.get(), QStringLiteral("memNotes")), QStringLiteral("Kept"));
        QCOMPARE(m_data->rows(ProductColumns), before);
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
        const int id = edit ? product(QStringLiteral("Office")) : -1;
        const QStringList before = m_data->rows(ProductColumns);
        auto dialog = open(edit, id);
        // The typed change must be dropped by Cancel, leaving every row as before.
        enter(dialog.get(), QStringLiteral("ebProduct"), QStringLiteral("Changed"));
        click(dialog.get(), "btnCancel");
        QVERIFY(!dialog->isVisible());
        QCOMPARE(m_data->rows(ProductColumns), before);
    }

    void editOfADeletedProductDoesNotOpen()
    {
        const int id = product(QStringLiteral("Office"));
        RecordLibraries::DeleteProduct(id);
        bool opened = false;
        // Any modal appearing during the call would set opened; the watch is deleted afterwards so
        // it cannot fire in a later test.
        QPointer<QTimer> watch = onNextModal([&](QDialog*) { opened = true; });
        ShowEditProductDialog(nullptr, id);
        delete watch.data();
        QVERIFY(!opened);
        QCOMPARE(TestEnvironment::messages().texts(),
                 QStringList{QStringLiteral(
                     "This software product no longer exists: another user may have deleted it.")});
    }

    // Publishers and platforms stored before are offered, a new one as soon as it is stored;
    // with "Product Lookups" off nothing is offered.
    void suggestions_data()
    {
        QTest::addColumn<bool>("lookupsOn");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void suggestions()
    {
        QFETCH(bool, lookupsOn);
        product(QStringLiteral("Office"), QStringLiteral("Quire"));
        SettingsStore settings;
        // Written and synced before any dialog opens, so each dialog sees the new value.
        settings.writeInteger(QStringLiteral("Product Lookups"), lookupsOn ? 1 : 0);
        settings.sync();
        {
            // The inner scope destroys the first dialog after it stores Paint by Atelier and
            // before the loop opens more.
            auto dialog = open(false);
            enter(dialog.get(), QStringLiteral("ebProduct"), QStringLiteral("Paint"));
            enter(dialog.get(), QStringLiteral("ebPublisher"), QStringLiteral("Atelier"));
            click(dialog.get(), "btnOK");
        }
        for (const bool edit : {false, true}) {
            // Edit mode opens id 1, expected to be Office, the first product stored in this fresh
            // database.
            auto dialog = open(edit, 1);
            const auto offered = [&](const char* name) {
                return dialog->findChild<SuggestBox*>(QLatin1String(name))->suggestions();
            };
            // Atelier, stored by the dialog just closed, is offered with Quire in alphabetical
            // order, not the order they were stored.
            QCOMPARE(offered("ebPublisher"),
                     lookupsOn ? (QStringList{"Atelier", "Quire"}) : QStringList());
            QCOMPARE(offered("ebPlatforms"), lookupsOn ? QStringList{"Linux"} : QStringList());
        }
    }

    void keys_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("outcome"); // "line", "ok" or "cancel"
        QTest::newRow("Enter in notes") << "memNotes" << int(Qt::Key_Return) << "line";
        QTest::newRow("Enter in version") << "ebVersion" << int(Qt::Key_Return) << "ok";
        QTest::newRow("Esc in publisher") << "ebPublisher" << int(Qt::Key_Escape) << "cancel";
    }

    void keys()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(QString, outcome);
        auto dialog = open(false);
        enter(dialog.get(), QStringLiteral("ebProduct"), QStringLiteral("Office"));
        QWidget* target = dialog->findChild<QWidget*>(control);
        target->setFocus();
        // Giving the memo text with the cursor at the end makes Enter append a line break, so
        // first becomes first\n.
        if (auto* memo = qobject_cast<QPlainTextEdit*>(target)) {
            memo->setPlainText(QStringLiteral("first"));
            memo->moveCursor(QTextCursor::End);
        }
        QTest::keyClick(target, Qt::Key(key));
        // Only Enter in notes keeps the dialog open; Enter in version saves one row and Esc saves
        // none.
        QCOMPARE(dialog->isVisible(), outcome == QLatin1String("line"));
        QCOMPARE(m_data->value(QStringLiteral("SELECT count(*) FROM \"SoftwareProducts\"")).toInt(),
                 outcome == QLatin1String("ok") ? 1 : 0);
        if (outcome == QLatin1String("line"))
            QCOMPARE(textOf(dialog.get(), control), QStringLiteral("first\n"));
    }

    void windows_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("helpButton");
        QTest::addColumn<QString>("section");
        // helpButton is the id the Help button must pass to the help service; section is the
        // settings section the closed form is stored under.
        QTest::newRow("new") << false << QStringLiteral("Product Details") << 70
                             << QStringLiteral("VX_Dlg_NewProduct");
        QTest::newRow("edit") << true << QStringLiteral("Edit Product Details") << 240
                              << QStringLiteral("VX_Dlg_EditProduct");
    }

    void windows()
    {
        QFETCH(bool, edit);
        QFETCH(QString, caption);
        QFETCH(int, helpButton);
        QFETCH(QString, section);
        QList<int> help;
        // RecordingHelp appends each requested id to help; it is removed again before the dialog
        // closes.
        HelpService::install(std::make_unique<RecordingHelp>(&help));
        auto dialog = open(edit, edit ? product(QStringLiteral("Office")) : -1);
        QCOMPARE(dialog->windowTitle(), caption);
        QVERIFY(dialog->windowFlags().testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(dialog->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        QCOMPARE(focused->objectName(), QStringLiteral("ebProduct"));
        click(dialog.get(), "btnHelp");
        // No F1 topic of their own: F1 asks for none.
        QTest::keyClick(focused, Qt::Key_F1);
        // Only the button's id is recorded, which shows F1 requested nothing.
        QCOMPARE(help, QList<int>{helpButton});
        HelpService::install(nullptr);
        dialog->close();
        // Closing must store the form under its section; the settings file path is printed if it
        // did not.
        QVERIFY2(formStored(section), qPrintable(TestEnvironment::settingsFile()));
    }
};

CORVANTIS_TEST_MAIN(tst_ProductDialogs)
#include "tst_ProductDialogs.moc"
