// What the user types into the record and template dialogs is what is stored, or it is refused
// with a message: every text box stops at its column's size counted in characters, a licence
// count outside its range stays as typed and is refused with the range named, and adding a
// vendor leaves the vendor chosen. Keys go to the real controls.
#include "DialogInput.h"
#include "DialogTestSupport.h"
#include "RecordLibraries.h"
#include "TableDefinitions.h"
#include "TestMain.h"
#include "VX_Dlg_EditComputer.h"
#include "VX_Dlg_EditComputerTemplate.h"
#include "VX_Dlg_EditMedia.h"
#include "VX_Dlg_EditProduct.h"
#include "VX_Dlg_EditVendor.h"
#include "VX_Dlg_NewComputer.h"
#include "VX_Dlg_NewComputerTemplate.h"
#include "VX_Dlg_NewMedia.h"
#include "VX_Dlg_NewProduct.h"
#include "VX_Dlg_NewVendor.h"
#include "VX_dlg_EditPart.h"
#include "VX_dlg_EditPartTemplate.h"
#include "VX_dlg_EditService.h"
#include "VX_dlg_NewPart.h"
#include "VX_dlg_NewPartTemplate.h"
#include "VX_dlg_NewService.h"
#include "ui/LookupBox.h"

#include <QAbstractSpinBox>

namespace {

const QString Smile = QStringLiteral("\U0001F600");

// Types text one key per character; a character beyond the basic plane comes as one key
// carrying both halves of its pair, as an input method sends it.
void typeKeys(QWidget* box, const QString& text)
{
    box->setFocus();
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString key = text.mid(i, units);
        if (units == 1)
            QTest::keyClicks(box, key);
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, key, Qt::NoModifier);
        i += units;
    }
}

// The line edit the user types into: the box itself, or an editable drop-down's.
QLineEdit* typingBox(QWidget* control)
{
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->isEditable() ? combo->lineEdit() : nullptr;
    return qobject_cast<QLineEdit*>(control);
}

// Record objects of the New dialogs below, as their callers make them.
template <class Record> Record& blank()
{
    static Record record;
    return record;
}

struct DialogCase
{
    const char* name;
    std::function<std::unique_ptr<RecordDialog>()> make;
    QStringList mustLimit; // boxes that took any length, or cut pairs, before
};

const QList<DialogCase>& dialogs()
{
    static const QList<DialogCase> cases = {
        {"New Machine",
         [] { return std::make_unique<TfrmNewComputer>(nullptr, blank<TComputer>()); },
         {"ebName", "ebMake", "ebModel", "ebWarrantyDetails"}},
        {"Edit Machine", [] { return std::make_unique<TfrmEditComputer>(); }, {"ebName"}},
        {"New Part",
         [] { return std::make_unique<TfrmNewPart>(nullptr, blank<TPart>()); },
         {"ebDescription", "ebSerialNumber", "ebMake", "ebModel", "ebWarrantyDetails"}},
        {"Edit Part",
         [] { return std::make_unique<TfrmEditPart>(); },
         {"ebDescription", "ebMake", "ebModel", "ebWarrantyDetails"}},
        {"New Media",
         [] { return std::make_unique<TfrmNewMedia>(1); },
         {"ebMedia", "ebSerialNumber"}},
        {"Edit Media",
         [] { return std::make_unique<TfrmEditMedia>(); },
         {"ebMedia", "ebSerialNumber"}},
        {"New Vendor", [] { return std::make_unique<TfrmNewVendor>(); }, {"ebOrganisation"}},
        {"Edit Vendor", [] { return std::make_unique<TfrmEditVendor>(); }, {"ebOrganisation"}},
        {"New Product", [] { return std::make_unique<TfrmNewProduct>(); }, {}},
        {"Edit Product", [] { return std::make_unique<TfrmEditProduct>(); }, {}},
        {"New Service Log",
         [] {
             TServiceLog& log = blank<TServiceLog>();
             log.ComputerID = log.ItemID = log.SoftwareID = -1;
             return std::make_unique<TfrmNewService>(nullptr, log);
         },
         {}},
        {"Edit Service Log", [] { return std::make_unique<TfrmEditService>(); }, {}},
        {"New Machine Template",
         [] {
             return std::make_unique<TfrmNewComputerTemplate>(nullptr, blank<TComputerTemplate>());
         },
         {"ebDescription", "cboStatus"}},
        {"Edit Machine Template",
         [] { return std::make_unique<TfrmEditComputerTemplate>(); },
         {"cboStatus"}},
        {"New Part Template",
         [] { return std::make_unique<TfrmNewPartTemplate>(nullptr, blank<TPartTemplate>()); },
         {"ebDescription"}},
        {"Edit Part Template",
         [] { return std::make_unique<TfrmEditPartTemplate>(); },
         {"ebDescription"}},
    };
    return cases;
}

} // namespace

class tst_TypedInput : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_data;
    int m_product = 0;
    int m_acme = 0;

    int vendor(const QString& organisation)
    {
        TVendor v;
        v.Organisation = organisation;
        return RecordLibraries::NewVendor(v);
    }

    int medium(int licences, int vendorId)
    {
        return insertRow(m_data->db(), QStringLiteral("SoftwareMedia"),
                         {{"ProductID", m_product},
                          {"Media", "CD"},
                          {"Licenses", licences},
                          {"VendorID", vendorId}});
    }

    // The vendor box with a "+" beside it; null when the dialog has none.
    static const FieldDescriptor* addVendorField(const RecordDialog& dialog)
    {
        for (const FieldDescriptor& field : dialog.spec().fields) {
            if (field.lookup == &VendorLookup() && field.addRow)
                return &field;
        }
        return nullptr;
    }

    static QAbstractSpinBox* licences(QWidget* dialog)
    {
        return dialog->findChild<QAbstractSpinBox*>(QStringLiteral("ebLicenses"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_data = std::make_unique<TestDatabase>();
        m_product = insertRow(m_data->db(), QStringLiteral("SoftwareProducts"),
                              {{"ProductName", "Office"}});
        m_acme = vendor(QStringLiteral("Acme"));
    }

    void init() { TestEnvironment::messages().clear(); }

    // Each text box of a text column takes as many characters as the column holds, however
    // many UTF-16 units they are, and no more: "a" and then pairs, one key each, so a limit
    // counted in units would cut the last pair in half.
    void textBoxesStopAtTheirFieldSize_data()
    {
        QTest::addColumn<int>("dialog");
        for (int i = 0; i < dialogs().size(); ++i)
            QTest::newRow(dialogs().at(i).name) << i;
    }

    void textBoxesStopAtTheirFieldSize()
    {
        QFETCH(int, dialog);
        const DialogCase& c = dialogs().at(dialog);
        const std::unique_ptr<RecordDialog> form = c.make();
        const TableDef& table = InventoryTable(form->spec().table);
        QStringList limited;
        for (const FieldDescriptor& field : form->spec().fields) {
            const FieldDef* def = table.field(field.column);
            QLineEdit* box = typingBox(form->control(field.control));
            if (!def || def->type != FieldType::Alpha || !box || box->isReadOnly())
                continue;
            box->clear();
            typeKeys(box, QStringLiteral("a") + Smile.repeated(def->size));
            QCOMPARE(box->text(), QStringLiteral("a") + Smile.repeated(def->size - 1));
            limited << field.control;
        }
        QVERIFY(!limited.isEmpty());
        for (const QString& name : c.mustLimit)
            QVERIFY2(limited.contains(name), qPrintable(name));
    }

    // A name of 50 characters in 100 UTF-16 units is stored whole.
    void fullLengthEmojiNameIsStored()
    {
        const int id = insertRow(m_data->db(), QStringLiteral("Computers"), {{"Name", "PC"}});
        TfrmEditComputer dialog;
        QVERIFY(dialog.locateRecord(id));
        auto* name = dialog.control<QLineEdit>(QStringLiteral("ebName"));
        name->clear();
        typeKeys(name, Smile.repeated(51));
        click(&dialog, "btnOK");
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        QCOMPARE(
            m_data->value("SELECT \"Name\" FROM \"Computers\" WHERE \"ID\" = ?", {id}).toString(),
            Smile.repeated(50));
    }

    // A count within 1 to 2147483647 is stored as typed; one outside stays in the box as
    // typed and OK refuses it, naming the field and its range, with nothing written.
    void licenceCounts_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("stored");
        for (const bool edit : {false, true}) {
            const char* dialog = edit ? "Edit Media: " : "New Media: ";
            for (const char* typed : {"0", "1", "2147483647", "2147483648"}) {
                const bool inRange = QByteArray(typed) != "0" && QByteArray(typed) != "2147483648";
                QTest::addRow("%s%s", dialog, typed)
                    << edit << QString::fromLatin1(typed) << inRange;
            }
        }
    }

    void licenceCounts()
    {
        QFETCH(bool, edit);
        QFETCH(QString, typed);
        QFETCH(bool, stored);
        m_data->db().execute("DELETE FROM \"SoftwareMedia\"", {}, "test");
        const int existing = edit ? medium(3, -1) : -1;
        std::unique_ptr<RecordDialog> dialog;
        if (edit) {
            dialog = std::make_unique<TfrmEditMedia>();
            QVERIFY(dialog->locateRecord(existing));
        } else {
            dialog = std::make_unique<TfrmNewMedia>(m_product);
            enter(dialog.get(), QStringLiteral("ebMedia"), QStringLiteral("CD"));
        }
        dialog->show();
        QAbstractSpinBox* box = licences(dialog.get());
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, typed);
        QCOMPARE(box->text(), typed);
        click(dialog.get(), "btnOK");
        const QStringList rows = m_data->rows("SELECT \"Licenses\" FROM \"SoftwareMedia\"");
        if (stored) {
            QCOMPARE(TestEnvironment::messages().texts(), QStringList());
            QCOMPARE(rows, QStringList{"Licenses=" + typed});
        } else {
            QCOMPARE(TestEnvironment::messages().texts(),
                     QStringList{"\"Licenses\" takes numbers from 1 to 2147483647; " + typed +
                                 " is beyond them."});
            QCOMPARE(rows, edit ? QStringList{"Licenses=3"} : QStringList());
            QCOMPARE(box->text(), typed);
        }
    }

    // Enter in the box confirms what it shows, never the last count that fitted.
    void enterInTheCountBoxRefusesZero()
    {
        m_data->db().execute("DELETE FROM \"SoftwareMedia\"", {}, "test");
        TfrmNewMedia dialog(m_product);
        enter(&dialog, QStringLiteral("ebMedia"), QStringLiteral("CD"));
        dialog.show();
        QAbstractSpinBox* box = licences(&dialog);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("0"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(TestEnvironment::messages().texts(),
                 QStringList{"\"Licenses\" takes numbers from 1 to 2147483647; 0 is beyond them."});
        QCOMPARE(box->text(), QStringLiteral("0"));
        QCOMPARE(m_data->value("SELECT count(*) FROM \"SoftwareMedia\"").toInt(), 0);
    }

    // Every vendor box with a "+" beside it keeps the vendor chosen when a vendor is added
    // through the button, and lists the new one: a box emptied behind the user's back stores
    // no vendor.
    void addingAVendorKeepsTheChosenVendor_data()
    {
        QTest::addColumn<int>("dialog");
        for (int i = 0; i < dialogs().size(); ++i) {
            if (addVendorField(*dialogs().at(i).make()))
                QTest::newRow(dialogs().at(i).name) << i;
        }
    }

    void addingAVendorKeepsTheChosenVendor()
    {
        QFETCH(int, dialog);
        m_data->db().execute("DELETE FROM \"Vendors\" WHERE \"ID\" <> ?", {m_acme}, "test");
        const std::unique_ptr<RecordDialog> form = dialogs().at(dialog).make();
        const FieldDescriptor* vendorField = addVendorField(*form);
        form->show();
        auto* box = form->control<LookupBox>(vendorField->control);
        box->setCurrentIndex(box->findText(QStringLiteral("Acme")));
        Q_EMIT box->activated(box->currentIndex());
        onNextModal([](QDialog* d) {
            enter(d, QStringLiteral("ebOrganisation"), QStringLiteral("Brand New Ltd"));
            click(d, "btnOK");
        });
        form->control<QAbstractButton>(vendorField->button)->click();
        QVERIFY(box->findText(QStringLiteral("Brand New Ltd")) >= 0);
        QCOMPARE(box->currentText(), QStringLiteral("Acme"));
        QCOMPARE(box->id(), m_acme);
    }

    // The add-vendor button adds a vendor to the list and leaves the chosen one chosen.
    void addingAVendorKeepsTheMediaVendor_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("New Media") << false;
        QTest::newRow("Edit Media") << true;
    }

    void addingAVendorKeepsTheMediaVendor()
    {
        QFETCH(bool, edit);
        m_data->db().execute("DELETE FROM \"SoftwareMedia\"", {}, "test");
        m_data->db().execute("DELETE FROM \"Vendors\" WHERE \"ID\" <> ?", {m_acme}, "test");
        std::unique_ptr<RecordDialog> dialog;
        if (edit) {
            dialog = std::make_unique<TfrmEditMedia>();
            QVERIFY(dialog->locateRecord(medium(2, m_acme)));
        } else {
            dialog = std::make_unique<TfrmNewMedia>(m_product);
            enter(dialog.get(), QStringLiteral("ebMedia"), QStringLiteral("CD"));
        }
        dialog->show();
        auto* box = dialog->control<LookupBox>(edit ? QStringLiteral("leVendor")
                                                    : QStringLiteral("cboVendor"));
        if (!edit) {
            box->setCurrentIndex(box->findText(QStringLiteral("Acme")));
            Q_EMIT box->activated(box->currentIndex());
        }
        onNextModal([](QDialog* d) {
            enter(d, QStringLiteral("ebOrganisation"), QStringLiteral("Brand New Ltd"));
            click(d, "btnOK");
        });
        click(dialog.get(), "btnNewVendor");
        QVERIFY(box->findText(QStringLiteral("Brand New Ltd")) >= 0);
        QCOMPARE(box->currentText(), QStringLiteral("Acme"));
        click(dialog.get(), "btnOK");
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        QCOMPARE(m_data->rows("SELECT \"VendorID\" FROM \"SoftwareMedia\""),
                 QStringList{QStringLiteral("VendorID=%1").arg(m_acme)});
    }
};

CORVANTIS_TEST_MAIN(tst_TypedInput)
#include "tst_TypedInput.moc"
