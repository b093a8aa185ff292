/*
 * Tests the lookup options form against the settings store. Each check box in Boxes is paired by
 * position with the setting in Values, and stored() reads those settings back in that order. init
 * clears the settings before each test, so every test starts with nothing stored. The tests tick
 * and untick boxes, press OK or Cancel, and compare the stored list with what the boxes showed;
 * the ShowWithCallback cases also record what the callback saw when it ran.
 */
#include "AccessibilityAudit.h"
#include "OptionsForm.h"
#include "TestMain.h"
#include "settings/SettingsStore.h"

#include <QCheckBox>
#include <QPushButton>

namespace {
// Boxes[i] and Values[i] name the same switch, and stored() and every expected list in the tests
// follow this order.
const char* const Boxes[] = {"chkComputerLU", "chkPartLU", "chkProductLU", "chkMediaLU",
                             "chkServiceLU"};
const char* const Values[] = {"Computer Lookups", "Part Lookups", "Product Lookups",
                              "Media Lookups", "Service Lookups"};

QCheckBox* box(QWidget* form, const char* name)
{
    return form->findChild<QCheckBox*>(QString::fromLatin1(name));
}

void click(QWidget* form, const char* name)
{
    form->findChild<QPushButton*>(QString::fromLatin1(name))->click();
}

// Gives one entry per Values name, in order: the stored integer as decimal text, or "absent" when
// the setting was never written, so an unwritten value stays distinct from a stored 0.
QStringList stored()
{
    SettingsStore settings;
    QStringList values;
    for (const char* v : Values) {
        const QString name = QString::fromLatin1(v);
        values << (settings.valueExists(name) ? QString::number(settings.readInteger(name))
                                              : QStringLiteral("absent"));
    }
    return values;
}
} // namespace

class tst_LookupOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { TestEnvironment::clearSettings(); }

    // Nothing stored: every box ticked, and OK stores all five as 1, with no callback set.
    void okWithoutStoredValuesStoresAllOn()
    {
        TfrmOptionsForm form;
        form.show();
        for (const char* b : Boxes)
            QVERIFY2(box(&form, b)->isChecked(), b);
        // Opening the form wrote nothing: all five boxes show ticked while the settings are still
        // absent.
        QCOMPARE(stored(), QStringList(5, QStringLiteral("absent")));
        click(&form, "btnOK");
        QCOMPARE(stored(), QStringList(5, QStringLiteral("1")));
        QVERIFY(form.isHidden());
    }

    void everyControlHasAName()
    {
        TfrmOptionsForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QStringList unnamed = unnamedControls(&form);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    // Each box shows its own switch and writes it back; the callback runs after the write.
    void okWritesEachSwitchToItsValue()
    {
        {
            SettingsStore settings;
            // Part stored as 0 shows unticked, and Media stored as 7 shows ticked, so any non-zero
            // value reads as on and OK writes it back as 1.
            settings.writeInteger(QStringLiteral("Part Lookups"), 0);
            settings.writeInteger(QStringLiteral("Media Lookups"), 7);
        }
        TfrmOptionsForm form;
        QStringList seenByCallback;
        form.ShowWithCallback([&] { seenByCallback = stored(); });
        QVERIFY(form.isVisible());
        QVERIFY(!form.isModal());
        QVERIFY(!box(&form, "chkPartLU")->isChecked());
        QVERIFY(box(&form, "chkMediaLU")->isChecked());
        box(&form, "chkServiceLU")->setChecked(false);
        box(&form, "chkPartLU")->setChecked(true);
        click(&form, "btnOK");
        // Traced in order: Computer and Product were absent and shown ticked, Part was ticked by
        // hand, Media 7 becomes 1, and Service was unticked, giving 0.
        const QStringList expected = {"1", "1", "1", "1", "0"};
        QCOMPARE(stored(), expected);
        // The callback saw the final values, so it ran after OK wrote them.
        QCOMPARE(seenByCallback, expected);
        QVERIFY(!TfrmOptionsForm::ServiceLookupsOn());
        QVERIFY(TfrmOptionsForm::PartLookupsOn());
    }

    // Cancel writes nothing; showing again shows the stored values, not the abandoned ones.
    void cancelKeepsStoredValues()
    {
        {
            SettingsStore settings;
            settings.writeInteger(QStringLiteral("Computer Lookups"), 0);
        }
        TfrmOptionsForm form;
        bool called = false;
        form.ShowWithCallback([&] { called = true; });
        box(&form, "chkComputerLU")->setChecked(true);
        box(&form, "chkProductLU")->setChecked(false);
        click(&form, "btnCancel");
        QVERIFY(form.isHidden());
        QVERIFY(!called);
        // Only the value written before the form opened exists; the hand-ticked Computer box and
        // the unticked Product box were dropped.
        QCOMPARE(stored(), (QStringList{"0", "absent", "absent", "absent", "absent"}));
        // Showing again reloads the boxes from the settings, so Computer is unticked and Product
        // ticked once more.
        form.show();
        QVERIFY(!box(&form, "chkComputerLU")->isChecked());
        QVERIFY(box(&form, "chkProductLU")->isChecked());
    }
};

CORVANTIS_TEST_MAIN(tst_LookupOptions)
#include "tst_LookupOptions.moc"
