/*
 * Ties one editor to one field of a dataset. The constructor subscribes to the dataset's row,
 * state and value signals and shows the value once. Each redisplay sets read-only, length limit
 * and value through the adapter. A user change reads the editor, then starts an edit and sets the
 * field under the error guard, with m_applying keeping the signals those calls raise from
 * redisplaying.
 */
#include "FieldLink.h"

#include "Dataset.h"
#include "core/AppError.h"
#include "ui/ErrorGuard.h"

#include <QWidget>

// The QObject base is built before m_adapter takes the adapter, so adapter->widget() is still
// valid here; the link then dies with its editor.
FieldLink::FieldLink(std::unique_ptr<EditorAdapter> adapter, Dataset* dataset,
                     const QString& fieldName)
    : QObject(adapter->widget()), m_adapter(std::move(adapter)), m_dataset(dataset),
      m_fieldName(fieldName)
{
    m_adapter->onUserChange(this, [this] { onUserChange(); });
    connect(dataset, &Dataset::currentValuesChanged, this, &FieldLink::showValue);
    connect(dataset, &Dataset::stateChanged, this, &FieldLink::showValue);
    connect(dataset, &Dataset::fieldValueChanged, this, &FieldLink::onFieldValueChanged);
    connect(dataset, &Dataset::derivedValuesChanged, this, [this] {
        // Only lookup and calculated fields depend on other fields, so plain data fields ignore
        // this signal.
        if (showsDerivedValue())
            showValue();
    });
    showValue();
}

FieldLink* FieldLink::bind(QWidget* editor, Dataset* dataset, const QString& fieldName)
{
    std::unique_ptr<EditorAdapter> adapter = EditorAdapter::forWidget(editor);
    if (!adapter)
        throw AppError(QStringLiteral("No field link for an editor of type %1.")
                           .arg(QString::fromLatin1(editor->metaObject()->className())));
    return new FieldLink(std::move(adapter), dataset, fieldName);
}

bool FieldLink::showsDerivedValue() const
{
    const DatasetField* f = m_dataset ? m_dataset->field(m_fieldName) : nullptr;
    return f && f->kind != DatasetField::Kind::Data;
}

void FieldLink::onFieldValueChanged(const QString& fieldName)
{
    // A lookup or calculated value may follow any field of the row.
    if (fieldName == m_fieldName || showsDerivedValue())
        showValue();
}

void FieldLink::showValue()
{
    if (m_applying)
        return;
    // A destroyed dataset (null QPointer) or an unknown field leaves the editor blank and
    // read-only; !f short-circuits before canModify().
    const DatasetField* f = m_dataset ? m_dataset->field(m_fieldName) : nullptr;
    m_adapter->setReadOnly(!f || f->readOnly || !m_dataset->canModify());
    m_adapter->setMaxLength(f ? f->size : 0);
    m_adapter->setValue(f ? m_dataset->value(m_fieldName) : QVariant());
}

void FieldLink::undo()
{
    // Outside edit state nothing is pending, so only the redisplay runs.
    if (m_dataset && m_dataset->state() == Dataset::State::Edit)
        m_dataset->revert(m_fieldName);
    showValue();
}

void FieldLink::onUserChange()
{
    if (!m_dataset)
        return;
    // The editor already shows what the user typed; showing the row again while the edit
    // starts would overwrite it.
    const QVariant typed = m_adapter->value();
    m_applying = true;
    const bool accepted = ErrorGuard::run([&] {
        m_dataset->edit();
        m_dataset->setValue(m_fieldName, typed);
    });
    // Cleared before the redisplay, which would otherwise return early and leave the refused text
    // showing.
    m_applying = false;
    if (!accepted)
        showValue();
}
