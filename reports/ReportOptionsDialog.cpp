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
#include <QShowEvent>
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
    m_buttonRow = new QHBoxLayout;
    m_buttonRow->addStretch();
    const auto add = [&](const QString& buttonName, const QString& text) {
        auto* button = new QPushButton(text);
        button->setObjectName(buttonName);
        button->setFlat(true);
        button->setAutoDefault(false);
        m_buttonRow->addWidget(button);
        return button;
    };
    QPushButton* btnPrint = add(QStringLiteral("btnPrint"), QStringLiteral("Print"));
    QPushButton* btnPreview = add(QStringLiteral("btnPreview"), QStringLiteral("Preview"));
    QPushButton* btnCancel = add(QStringLiteral("btnCancel"), QStringLiteral("Cancel"));
    m_buttons = {btnPrint, btnPreview, btnCancel};
    outer->addLayout(m_buttonRow);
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
    // The buttons were made before the subclass's controls, so Tab would reach them first. Made
    // children again, they go to the end of the tab order, after the controls.
    for (QWidget* button : std::as_const(m_buttons)) {
        button->setParent(nullptr);
        m_buttonRow->addWidget(button);
    }
    // Not adjustSize(): a window whose layout can stretch gets at least 100 pixels of height
    // there, which leaves empty room under a single row.
    const QSize designed = sizeHint().expandedTo(QSize(360, 0));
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

void ReportOptionsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous() || m_focusedOnce)
        return;
    m_focusedOnce = true;
    // What the user presses first goes to the first control, never to Print.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && !w->focusProxy() && (w->focusPolicy() & Qt::TabFocus) &&
            w->isVisibleTo(this) && w->isEnabled() && !m_buttons.contains(w)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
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
