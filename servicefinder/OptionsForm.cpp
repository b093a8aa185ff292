/*
 * A tool dialog with one check box per lookup switch, built from the Switches table, which also
 * drives reading and writing them. Each time the form is shown, it is centred and its boxes are
 * ticked from the stored switches through the TfrmOptions readers. OK writes every box as 1 or 0
 * to the settings, syncs them, calls OptionsChanged if one is set, and hides. Cancel only hides.
 * The boxes are found again by object name, so each Switch's box name is what ties its check box
 * to its value.
 */
#include "OptionsForm.h"

#include "settings/SettingsStore.h"
#include "ui/ErrorGuard.h"
#include "ui/ScreenPlacement.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The boxes in tab order, with the switch each shows and writes.
struct Switch
{
    // box is the check box's object name, caption its text, value the settings key written on OK,
    // and read the TfrmOptions accessor that gives the stored state.
    const char* box;
    const char* caption;
    const char* value;
    bool (*read)();
};

// Adding an entry here adds its box, its reading and its writing together; the entries' order is
// the boxes' top-to-bottom and tab order.
constexpr Switch Switches[] = {
    {"chkComputerLU", "Computer Lookup Fields", "Computer Lookups",
     &TfrmOptions::ComputerLookupsOn},
    {"chkPartLU", "Part Lookup Fields", "Part Lookups", &TfrmOptions::PartLookupsOn},
    {"chkProductLU", "Software Product Lookup Fields", "Product Lookups",
     &TfrmOptions::ProductLookupsOn},
    {"chkMediaLU", "Software Media Lookup Fields", "Media Lookups", &TfrmOptions::MediaLookupsOn},
    {"chkServiceLU", "Servicing Lookup Fields", "Service Lookups", &TfrmOptions::ServiceLookupsOn},
};

const char* const Explanation =
    "Lookup fields are the edit boxes you see in the detail windows for you inventory equipment "
    "when you either add a new inventory item or edit one. Lookup fields allow you to select a "
    "value for a field in your databases from a list of all previous values used for that "
    "field.\n\n"
    "However, lookup fields can place quite a bit of overhead on your machine, and so for larger "
    "inventories can make creating and editing equipment very frustrating. For sections of your "
    "inventory where you have more than 1000 records or so, you may wish to consider disabling "
    "lookup fields for improved performance.";

// Not auto-default, so a button that takes focus does not become the one Enter presses.
QPushButton* flatButton(const char* name, const char* caption)
{
    auto* button = new QPushButton(QString::fromLatin1(caption));
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TfrmOptionsForm::TfrmOptionsForm(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));

    auto* group = new QGroupBox(QStringLiteral("Lookup fields"));
    auto* groupLayout = new QVBoxLayout(group);
    auto* text = new QLabel(QString::fromLatin1(Explanation));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    groupLayout->addWidget(text);
    for (const Switch& s : Switches) {
        auto* check = new QCheckBox(QString::fromLatin1(s.caption));
        check->setObjectName(QString::fromLatin1(s.box));
        groupLayout->addWidget(check);
    }

    QPushButton* ok = flatButton("btnOK", "OK");
    QPushButton* cancel = flatButton("btnCancel", "Cancel");
    QPushButton* help = flatButton("btnHelp", "Help");
    connect(ok, &QPushButton::clicked, this, guarded([this] { btnOKClick(); }));
    connect(cancel, &QPushButton::clicked, this, guarded([this] { btnCancelClick(); }));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // Only the width is fixed; the fixed-size constraint takes the height from the wrapped
    // explanation and the boxes.
    setFixedWidth(420);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Returns null if no child has that name. Each name in Switches is given to a box in the
// constructor, so the lookups from those names find one.
QCheckBox* TfrmOptionsForm::box(const char* name) const
{
    return findChild<QCheckBox*>(QString::fromLatin1(name));
}

void TfrmOptionsForm::ShowWithCallback(std::function<void()> callback)
{
    OptionsChanged = std::move(callback);
    show();
}

// FormShow runs on every show, so a form reopened after Cancel shows the stored values again, not
// the ticks left from the last visit.
void TfrmOptionsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ScreenPlacement::centre(*this);
    FormShow();
}

void TfrmOptionsForm::FormShow()
{
    for (const Switch& s : Switches)
        box(s.box)->setChecked(s.read());
}

void TfrmOptionsForm::btnOKClick()
{
    {
        // The inner block ends the SettingsStore before the callback runs. sync comes first, so a
        // write failure throws before OptionsChanged or hide are reached.
        SettingsStore settings;
        for (const Switch& s : Switches)
            settings.writeInteger(QString::fromLatin1(s.value), box(s.box)->isChecked() ? 1 : 0);
        settings.sync();
    }
    if (OptionsChanged)
        OptionsChanged();
    hide();
}

void TfrmOptionsForm::btnCancelClick()
{
    hide();
}
