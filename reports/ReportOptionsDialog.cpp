#include "ReportOptionsDialog.h"

#include "ui/DialogKeys.h"
#include "ui/ErrorGuard.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QVBoxLayout>

ReportOptionsDialog::ReportOptionsDialog(const QString& name, const QString& caption,
                                         bool closesAfterPrint)
    : QDialog(nullptr), m_closesAfterPrint(closesAfterPrint)
{
    setObjectName(name);
    setWindowTitle(caption);
    auto* outer = new QVBoxLayout(this);
    m_controls = new QVBoxLayout;
    outer->addLayout(m_controls);
    outer->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const auto add = [&](const QString& buttonName, const QString& text) {
        auto* button = new QPushButton(text);
        button->setObjectName(buttonName);
        button->setFlat(true);
        button->setAutoDefault(false);
        buttons->addWidget(button);
        return button;
    };
    QPushButton* btnPrint = add(QStringLiteral("btnPrint"), QStringLiteral("Print"));
    QPushButton* btnPreview = add(QStringLiteral("btnPreview"), QStringLiteral("Preview"));
    QPushButton* btnCancel = add(QStringLiteral("btnCancel"), QStringLiteral("Cancel"));
    outer->addLayout(buttons);
    connect(btnPrint, &QPushButton::clicked, this, guarded([this] { btnPrintClick(); }));
    connect(btnPreview, &QPushButton::clicked, this, guarded([this] { btnPreviewClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, guarded([this] { btnCancelClick(); }));
    DialogKeys::install(
        this, [] {}, [this] { btnCancelClick(); });
}

QComboBox* ReportOptionsDialog::addSortBox(const QStringList& columns)
{
    auto* box = new QComboBox;
    box->setObjectName(QStringLiteral("cboOrderField"));
    box->addItems(columns);
    auto* label = new QLabel(QStringLiteral("Sort by"));
    label->setBuddy(box);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(box, 1);
    m_controls->addLayout(row);
    return box;
}

void ReportOptionsDialog::fixSize(bool widthOnly)
{
    adjustSize();
    const QSize designed = size().expandedTo(QSize(360, 0));
    resize(designed);
    if (widthOnly) {
        setMinimumWidth(designed.width());
        setFixedHeight(designed.height());
    } else {
        setFixedSize(designed);
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void ReportOptionsDialog::btnPreviewClick()
{
    collectOptions();
    runReport(1);
}

void ReportOptionsDialog::btnPrintClick()
{
    collectOptions();
    // Closing is asked for before the report is made: a failed print closes the dialog too.
    const auto closing = qScopeGuard([this] {
        if (m_closesAfterPrint)
            reject();
    });
    runReport(0);
}

void ReportOptionsDialog::btnCancelClick()
{
    reject();
}
