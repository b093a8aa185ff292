/*
 * Checks that a screen reader finds a name for each control on the main window's pages and tabs,
 * in each record dialog and picker, and in the find window, and that chosen detail-panel controls
 * are named by their caption text. Most checks pass a shown window to unnamedControls and fail
 * with the joined list of what it reports, so the failure message lists the offenders. Dialogs
 * come from a data table of factory lambdas, each built inside a fresh fixture. The last test
 * builds a three-column model by hand to check a lookup box's accessible list and its key
 * handling.
 */
#include "AccessibilityAudit.h"
#include "Main.h"
#include "MainWindowFixture.h"
#include "Search.h"
#include "TestMain.h"
#include "VX_Dlg_EditComputer.h"
#include "VX_Dlg_EditInstallation.h"
#include "VX_Dlg_EditMedia.h"
#include "VX_Dlg_EditProduct.h"
#include "VX_Dlg_EditVendor.h"
#include "VX_Dlg_NewComputer.h"
#include "VX_Dlg_NewMedia.h"
#include "VX_Dlg_NewProduct.h"
#include "VX_Dlg_NewVendor.h"
#include "VX_dlg_EditPart.h"
#include "VX_dlg_EditService.h"
#include "VX_dlg_MoveComponent.h"
#include "VX_dlg_NewPart.h"
#include "VX_dlg_NewService.h"
#include "VX_dlg_SelectComponentTemplate.h"
#include "VX_dlg_SelectComputerTemplate.h"
#include "VX_dlg_SelectID.h"
#include "VX_dlg_ServicingComplete.h"
#include "ui/LookupBox.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabWidget>

#include <functional>
#include <memory>

namespace {

QString nameOf(QObject* object)
{
    // With no accessible interface the result is an empty string, so a comparison against an
    // expected name fails instead of dereferencing null.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// Every page of the main window and every tab on them, one after the other: what each shows.
QStringList unnamedOnEveryPage(TfrmMain* window)
{
    QStringList unnamed;
    // The window must have a stacked widget named pgMain; each of its pages is made current in
    // turn so the audit sees what that page shows.
    auto* pages = window->findChild<QStackedWidget*>(QStringLiteral("pgMain"));
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        const QList<QTabWidget*> tabSets = pages->currentWidget()->findChildren<QTabWidget*>();
        // A page without tab widgets is still audited once.
        if (tabSets.isEmpty())
            unnamed << unnamedControls(window);
        // A page's tab widgets are walked one after another, and each of their tabs is audited in
        // turn.
        for (QTabWidget* tabs : tabSets) {
            for (int tab = 0; tab < tabs->count(); ++tab) {
                tabs->setCurrentIndex(tab);
                unnamed << unnamedControls(window);
            }
        }
    }
    // A control seen on several pages or tabs is reported only once.
    unnamed.removeDuplicates();
    return unnamed;
}

using DialogMaker = std::function<QWidget*()>;

} // namespace
// Registers the factory type so it can serve as a QTest data column.
Q_DECLARE_METATYPE(DialogMaker)

class tst_AccessibleNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A screen reader names every control of the main window by its label, on every page.
    void mainWindowControlsHaveNames()
    {
        MainWindowFixture fixture;
        // One vendor row is inserted before the window opens.
        fixture.insert(QStringLiteral("Vendors"), {{QStringLiteral("Organisation"), "Asterion"}});
        fixture.open();
        fixture.window->show();
        // Names are read only after the window is exposed on screen.
        QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
        const QStringList unnamed = unnamedOnEveryPage(fixture.window.get());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    // The detail panels' boxes carry their captions, including those inside a wrapper
    // (a date box, the vendor box's typing line) and the one whose label has a button beside it.
    void mainWindowNamesAreTheLabels_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        // The control column holds an object name looked up with findChild; the name column holds
        // the accessible name that widget must report.
        QTest::newRow("date") << "tabComputerDetails.Purchase Date"
                              << "Date Purchased";
        QTest::newRow("vendor") << "tabComputerDetails.VendorID"
                                << "Vendor";
        QTest::newRow("e-mail") << "tabVendorDetails.E-mail"
                                << "E-mail";
        QTest::newRow("mail button") << "btnEmailVendor"
                                     << "Email vendor";
        QTest::newRow("side bar") << "dxSideBar1Inventory"
                                  << "Inventory";
    }
    void mainWindowNamesAreTheLabels()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        MainWindowFixture fixture;
        fixture.open();
        QWidget* widget = fixture.window->findChild<QWidget*>(control);
        QVERIFY(widget);
        QCOMPARE(nameOf(widget), name);
        // For an editable combo box, its inner line edit must report the same name as the combo.
        if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
            QCOMPARE(nameOf(combo->lineEdit()), name);
    }

    // Every record dialog and picker: no control without a name.
    void dialogControlsHaveNames_data()
    {
        QTest::addColumn<DialogMaker>("make");
        // Static, so these objects still exist when the lambdas run later in the test function;
        // the lambdas capture nothing and refer to them directly.
        static TComputer computer;
        static TPart part;
        static TServiceLog log;
        // The first argument becomes the data tag that names the row in the test output.
        const auto add = [](const char* name, DialogMaker make) { QTest::newRow(name) << make; };
        add("New Vendor", [] { return new TfrmNewVendor; });
        add("Edit Vendor", [] { return new TfrmEditVendor; });
        add("New Machine", [] { return new TfrmNewComputer(nullptr, computer); });
        add("Edit Machine", [] { return new TfrmEditComputer; });
        add("New Part", [] { return new TfrmNewPart(nullptr, part); });
        add("Edit Part", [] { return new TfrmEditPart; });
        add("Move Part", [] { return new TfrmMoveComponent(nullptr, 1, -1); });
        add("New Product", [] { return new TfrmNewProduct; });
        add("Edit Product", [] { return new TfrmEditProduct; });
        add("New Media", [] { return new TfrmNewMedia(1); });
        add("Edit Media", [] { return new TfrmEditMedia; });
        add("Edit Installation", [] { return new TfrmEditInstallation; });
        add("New Service", [] { return new TfrmNewService(nullptr, log); });
        add("Edit Service", [] { return new TfrmEditService; });
        add("Servicing Complete", [] { return new TfrmServiceComplete; });
        add("Item picker", [] {
            auto* picker = new TfrmItemIDSelection;
            // The picker is filled with machines before it is returned, so the audit runs on a
            // populated list.
            picker->fill(TfrmItemIDSelection::Kind::Machines);
            return picker;
        });
        add("Machine template", [] { return new TfrmComputerTemplateSelect; });
        add("Part template", [] { return new TfrmComponentTemplateSelection; });
    }
    void dialogControlsHaveNames()
    {
        QFETCH(DialogMaker, make);
        MainWindowFixture fixture;
        // A machine row is inserted before the dialog is built, and the fixture outlives the
        // dialog.
        fixture.insert(QStringLiteral("Computers"), {{QStringLiteral("Name"), "Alpha"}});
        // The unique_ptr deletes the dialog even when a check below returns early.
        const std::unique_ptr<QWidget> dialog(make());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const QStringList unnamed = unnamedControls(dialog.get());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    void findWindowControlsHaveNames()
    {
        MainWindowFixture fixture;
        fixture.open();
        // The find window is built on the fixture's module after open() and checked on its own.
        TfrmSearch search(fixture.module.get());
        search.show();
        QVERIFY(QTest::qWaitForWindowExposed(&search));
        const QStringList unnamed = unnamedControls(&search);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    // A lookup box's list reads as one item per row, by its shown text: the key column stays
    // out of it.
    void lookupListHasOneItemPerRow()
    {
        // Column 0 holds the key and column 1 the shown text; the third column is filler the list
        // must not read.
        QStandardItemModel rows(0, 3);
        rows.setHorizontalHeaderLabels({"ID", "Organisation", "Contact"});
        for (const auto& [key, name] : {std::pair{3, "Asterion Supplies"}, {7, "Brixon"}}) {
            rows.appendRow({new QStandardItem(QString::number(key)), new QStandardItem(name),
                            new QStandardItem(QStringLiteral("Tom"))});
        }
        LookupBox box;
        // Here 0 is passed as the key column and 1 as the shown column; the expected names below
        // are the column-1 texts.
        box.setLookupModel(&rows, 0, 1);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(box.view());
        QVERIFY(list);
        QStringList items;
        // Each accessible child must be one row, read by its name; a key or header child would
        // make the comparison fail.
        for (int i = 0; i < list->childCount(); ++i)
            items << list->child(i)->text(QAccessible::Name);
        QCOMPARE(items, QStringList({"Asterion Supplies", "Brixon"}));
        // The box goes on keeping keys, not rows of the narrowed list.
        box.setId(7);
        QCOMPARE(box.currentText(), QStringLiteral("Brixon"));
        QCOMPARE(box.id(), 7);
    }
};

CORVANTIS_TEST_MAIN(tst_AccessibleNames)
#include "tst_AccessibleNames.moc"
