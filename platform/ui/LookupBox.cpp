#include "LookupBox.h"

#include "PopupClickThrough.h"
#include "core/AppError.h"
#include "ui/ErrorGuard.h"

#include <QAbstractItemModel>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSortFilterProxyModel>

namespace {
// What the box lists: the shown column of the caller's rows, alone and in the same order. A
// list of several columns would read to a screen reader as an item per cell, the key among
// them.
class ShownColumn : public QSortFilterProxyModel
{
public:
    ShownColumn(QAbstractItemModel* rows, int column, QObject* parent)
        : QSortFilterProxyModel(parent), m_column(column)
    {
        setSourceModel(rows);
    }

protected:
    bool filterAcceptsRow(int, const QModelIndex&) const override { return true; }
    bool filterAcceptsColumn(int column, const QModelIndex&) const override
    {
        return column == m_column;
    }

private:
    int m_column;
};
} // namespace

LookupBox::LookupBox(QWidget* parent) : QComboBox(parent)
{
    // The list belongs to the caller: typed text never becomes a new row.
    setInsertPolicy(QComboBox::NoInsert);
    // Sized by a fixed number of characters, never by measuring every row of the list, which
    // would read all of them before the box is first shown.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    connect(this, &QComboBox::activated, this, [this](int row) { userChose(row); });
}

void LookupBox::setLookupModel(QAbstractItemModel* model, int keyColumn, int displayColumn,
                               int keyRole)
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    m_keyColumn = keyColumn;
    m_keyRole = keyRole;
    // Row for row the caller's list, so keys are read from it by the shown row's number. The
    // combo box deletes the list it had when that is its own child, as this one is.
    setModel(new ShownColumn(model, displayColumn, this));
    setModelColumn(0);
    // Connected after the combo box's own handlers, which may pick the first row of a
    // refilled list; the box goes back to what it stood for. Only among the rows already
    // read: reading on here would change the list inside its own change notice, which the
    // proxies and views connected after this box would hear out of order.
    const auto restore = [this] { showState(Reading::Deferred); };
    connect(model, &QAbstractItemModel::modelReset, this, restore);
    connect(model, &QAbstractItemModel::rowsInserted, this, restore);
    connect(model, &QAbstractItemModel::rowsRemoved, this, restore);
    connect(model, &QAbstractItemModel::layoutChanged, this, restore);
    connect(model, &QAbstractItemModel::dataChanged, this, restore);
    showState();
}

int LookupBox::columnNamed(const QAbstractItemModel* model, const QString& name)
{
    for (int column = 0; column < model->columnCount(); ++column) {
        if (model->headerData(column, Qt::Horizontal)
                .toString()
                .compare(name, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

void LookupBox::setTypingAllowed(bool allowed)
{
    if (allowed == isEditable())
        return;
    setEditable(allowed);
    if (!allowed)
        return;
    setInsertPolicy(QComboBox::NoInsert);
    completer()->setCompletionMode(QCompleter::PopupCompletion);
    completer()->setCaseSensitivity(Qt::CaseInsensitive);
    PopupClickThrough::install(completer());
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        m_source = Source::Typed;
        m_typed = text;
        Q_EMIT idEdited();
    });
    showState();
}

int LookupBox::keyAt(int row) const
{
    bool ok = false;
    const int key = m_model->index(row, m_keyColumn, QModelIndex()).data(m_keyRole).toInt(&ok);
    return ok ? key : -1;
}

int LookupBox::rowOfKey(int key, Reading reading) const
{
    if (!m_model || key == -1)
        return -1;
    for (int row = 0;; ++row) {
        if (row >= m_model->rowCount(QModelIndex())) {
            if (reading != Reading::Now || !m_model->canFetchMore(QModelIndex()))
                return -1;
            m_model->fetchMore(QModelIndex());
            if (row >= m_model->rowCount(QModelIndex()))
                return -1;
        }
        if (keyAt(row) == key)
            return row;
    }
}

int LookupBox::rowOfText(const QString& text) const
{
    while (m_model && m_model->canFetchMore(QModelIndex()))
        m_model->fetchMore(QModelIndex());
    const int exact = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    return exact >= 0 ? exact : findText(text, Qt::MatchFixedString);
}

void LookupBox::showState(Reading reading)
{
    const QSignalBlocker quiet(this);
    if (m_source == Source::Typed) {
        setCurrentIndex(-1);
        lineEdit()->setText(m_typed);
        return;
    }
    const int row = rowOfKey(m_id, reading);
    setCurrentIndex(row);
    // Not asked whether the list could read on: a list may answer no inside its own notice
    // (the grid model does) and yes once it is over.
    if (row < 0 && reading == Reading::Deferred && m_id != -1 && m_model)
        readOnLater();
}

// Once the list's notice is over, reads on as far as the key's row.
void LookupBox::readOnLater()
{
    if (m_readOnPending)
        return;
    m_readOnPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_readOnPending = false;
            ErrorGuard::runQuietly(QStringLiteral("Finding the lookup's row"),
                                   [this] { showState(Reading::Now); });
        },
        Qt::QueuedConnection);
}

void LookupBox::setId(int id)
{
    m_id = id;
    m_source = Source::Given;
    m_typed.clear();
    showState();
}

void LookupBox::userChose(int row)
{
    m_source = Source::Chosen;
    m_id = row < 0 ? -1 : keyAt(row);
    Q_EMIT idEdited();
}

int LookupBox::id() const
{
    if (m_source != Source::Typed)
        return m_id;
    const QString text = lineEdit()->text();
    if (text.isEmpty())
        return -1;
    // A row picked from the list and still shown keeps its own key, even when another row
    // shows the same text.
    if (currentIndex() >= 0 && itemText(currentIndex()) == text)
        return keyAt(currentIndex());
    const int row = rowOfText(text);
    if (row < 0)
        throw AppError(m_noMatchMessage.arg(text));
    return keyAt(row);
}

bool LookupBox::isBlank() const
{
    return isEditable() ? lineEdit()->text().isEmpty() : currentIndex() < 0;
}

void LookupBox::keyPressEvent(QKeyEvent* event)
{
    if (!isEditable() && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        setCurrentIndex(-1);
        userChose(-1);
        return;
    }
    QComboBox::keyPressEvent(event);
}
