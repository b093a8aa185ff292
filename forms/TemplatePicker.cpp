/*
 * Builds the template picker's window: a grid over the templates' table beside a preview column,
 * with Next, Cancel and Help below, all over a connection the picker opens for itself. Subclasses
 * add datasets through addTable() and preview rows through newForm(), addShown(), addFixed() and
 * addShownMemo(), then call open(), which opens the other datasets before the templates. Preview
 * controls refresh from their dataset's signals through follow(), so they track the grid's current
 * row with no further calls. Execute() resets the result, runs the dialog modally and returns the
 * key that next() or cancel() stored.
 */
#include "TemplatePicker.h"

#include "FittedGrid.h"
#include "InventoryDatabase.h"
#include "PageLayout.h"
#include "TableDefinitions.h"
#include "VXCommon.h"
#include "data/TableDataset.h"
#include "db/DatabaseConnection.h"
#include "ui/AccessibleName.h"
#include "ui/DateBox.h"
#include "ui/ErrorGuard.h"
#include "ui/FormStorage.h"
#include "ui/HelpService.h"
#include "ui/ScreenPlacement.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Shows what follow() gives for the current row whenever the row or its values change.
void follow(QWidget* owner, Dataset* dataset, const std::function<void()>& show)
{
    // Both signals redraw the control; with owner as the context, the connections end when the
    // control is deleted.
    QObject::connect(dataset, &Dataset::currentValuesChanged, owner, show);
    QObject::connect(dataset, &Dataset::derivedValuesChanged, owner, show);
    // The first call fills the control at once, before any signal arrives.
    show();
}

QString textOf(Dataset* dataset, const QString& field)
{
    // A closed or empty dataset has no current row to read, so the control shows an empty text
    // instead.
    return dataset->isActive() && !dataset->isEmpty() ? dataset->value(field).toString()
                                                      : QString();
}

} // namespace

TemplatePicker::TemplatePicker(const Spec& spec, QWidget* parent) : QDialog(parent), m_spec(spec)
{
    setObjectName(spec.name);
    setWindowTitle(spec.caption);
    // There are no minimise or maximise buttons; closing from the title bar leaves m_result at the
    // -1 that Execute() set.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // addTable() gives each dataset this connection, so m_db must be set before the templates'
    // dataset is made.
    m_db = InventoryDatabase::open(GetNetworkDirectory());
    m_templates = addTable(spec.table);

    m_grid = new FittedGrid(QStringLiteral("dxDBGrid1"), m_templates,
                            {{QStringLiteral("Description"), QStringLiteral("Description")}});
    connect(m_grid, &QAbstractItemView::doubleClicked, this, guarded([this] { next(); }));
    AccessibleName::set(m_grid, spec.caption);

    auto* right = new QWidget;
    m_preview = new QVBoxLayout(right);
    m_preview->setContentsMargins(6, 0, 0, 0);
    auto* heading = new QLabel(QStringLiteral("Preview"));
    heading->setObjectName(QStringLiteral("lblPreview"));
    QFont big = heading->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.5);
    heading->setFont(big);
    m_preview->addWidget(heading);

    QSplitter* split = PageLayout::splitter(Qt::Horizontal, {m_grid, right});
    split->setObjectName(QStringLiteral("Splitter1"));
    // The preview side takes any extra width when the window grows; the starting sizes give the
    // grid 180 of 540 pixels, a third.
    split->setStretchFactor(1, 1);
    split->setSizes({180, 360});

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const auto addButton = [&](const QString& name, const QString& caption) {
        auto* button = new QPushButton(caption);
        button->setObjectName(name);
        // With no auto-default button, Enter presses nothing by itself.
        button->setAutoDefault(false);
        buttons->addWidget(button);
        return button;
    };
    connect(addButton(QStringLiteral("btnNext"), QStringLiteral("Next")), &QPushButton::clicked,
            this, guarded([this] { next(); }));
    connect(addButton(spec.cancelButton, QStringLiteral("Cancel")), &QPushButton::clicked, this,
            guarded([this] { cancel(); }));
    connect(addButton(spec.helpButton, QStringLiteral("Help")), &QPushButton::clicked, this,
            guarded([this] { HelpService::instance().showContext(m_spec.helpContext); }));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->addWidget(split, 1);
    outer->addLayout(buttons);

    // A page of 0 or less sets no F1 context.
    if (spec.f1Context > 0)
        HelpService::setContext(this, spec.f1Context);
    HelpService::installF1(this);
    // The resize comes before centring, so the window is centred at its 600 by 440 starting size.
    resize(600, 440);
    ScreenPlacement::centre(*this, parent ? parent->screen() : nullptr);
    new FormStorage(this, spec.storageSection);
}

TemplatePicker::~TemplatePicker() = default;

TableDataset* TemplatePicker::addTable(const QString& table)
{
    auto dataset = std::make_unique<TableDataset>();
    dataset->setConnection(m_db.get());
    dataset->setTable(InventoryTable(table));
    m_datasets.push_back(std::move(dataset));
    // The cast back holds because the element just pushed was made as a TableDataset; the vector
    // keeps ownership and the caller gets a plain pointer.
    return static_cast<TableDataset*>(m_datasets.back().get());
}

QFormLayout* TemplatePicker::newForm()
{
    auto* form = new QFormLayout;
    form->setContentsMargins(0, 4, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

QLineEdit* TemplatePicker::addFixed(QFormLayout* form, const char* name, const char* label,
                                    const QString& text)
{
    auto* box = new QLineEdit(text);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    auto* caption = new QLabel(QLatin1String(label));
    caption->setObjectName(QStringLiteral("lbl") + box->objectName());
    caption->setBuddy(box);
    form->addRow(caption, box);
    return box;
}

QLineEdit* TemplatePicker::addShown(QFormLayout* form, const char* name, const char* label,
                                    Dataset* dataset, const QString& field)
{
    QLineEdit* box = addFixed(form, name, label, QString());
    follow(box, dataset, [box, dataset, field] {
        box->setText(textOf(dataset, field));
        // setText leaves the cursor at the end, so this moves it back to show the start of a long
        // value.
        box->setCursorPosition(0);
    });
    return box;
}

QPlainTextEdit* TemplatePicker::addShownMemo(QFormLayout* form, const char* name, const char* label,
                                             Dataset* dataset, const QString& field)
{
    auto* memo = new QPlainTextEdit;
    memo->setObjectName(QLatin1String(name));
    memo->setReadOnly(true);
    auto* caption = new QLabel(QLatin1String(label));
    caption->setObjectName(QStringLiteral("lbl") + memo->objectName());
    caption->setBuddy(memo);
    form->addRow(caption, memo);
    follow(memo, dataset, [memo, dataset, field] { memo->setPlainText(textOf(dataset, field)); });
    return memo;
}

void TemplatePicker::open()
{
    // Lookup sources and details first; the templates last, so the details follow their
    // first row.
    for (const auto& dataset : m_datasets) {
        // The templates are skipped here so they open after every other dataset, whatever place
        // addTable() gave them.
        if (dataset.get() != m_templates)
            dataset->open();
    }
    m_templates->open();
    // Fills the purchase-date box now rather than waiting for the window's first activation.
    showToday();
}

int TemplatePicker::Execute()
{
    // Reset before each run, so a close that goes through neither next() nor cancel() returns -1.
    m_result = -1;
    exec();
    return m_result;
}

void TemplatePicker::next()
{
    // An empty list gives -1 even though the dialog is accepted, so callers test the key, not
    // exec()'s code.
    m_result = m_templates->isEmpty() ? -1 : m_templates->value(QStringLiteral("ID")).toInt();
    done(QDialog::Accepted);
}

void TemplatePicker::cancel()
{
    m_result = -1;
    done(QDialog::Rejected);
}

void TemplatePicker::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Each activation refreshes the date, so a picker left open past midnight shows the new day
    // when the user comes back to it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        showToday();
}

void TemplatePicker::showToday()
{
    // Until a subclass sets a purchase-date box, nothing is shown.
    if (m_purchaseDate)
        m_purchaseDate->setText(QDate::currentDate().toString(DateBox::standardFormat()));
}
