/*
 * Saves and restores a window's placement and named component properties in one settings section,
 * driven by the window's show and hide events, which an event filter catches. restore() reads
 * placement first, then each "component.Property" entry, each step guarded so a bad value skips
 * only itself with a warning. save() writes the same keys back and syncs. Component sizes inside a
 * splitter go through the splitter's shares, set on a later event-loop pass because the splitter
 * has no sizes yet when the window is shown.
 */
#include "FormStorage.h"

#include "ErrorGuard.h"
#include "ScreenPlacement.h"
#include "core/AppError.h"
#include "settings/SettingsStore.h"

#include <QEvent>
#include <QMetaProperty>
#include <QSplitter>
#include <QTimer>
#include <QWidget>

namespace {
// The value "State" holds for a maximised window; any other stored value restores a normal window.
constexpr int StateMaximised = 2;

// Turns a stored property name into Qt's form: "Checked" becomes "checked".
QString qtPropertyName(const QString& name)
{
    return name.left(1).toLower() + name.mid(1);
}

// Gives the widget its stored share of its splitter, taking the difference from a neighbour.
// Run once the window is laid out: before that the splitter has no sizes to share.
void setSplitterShare(QSplitter* splitter, QWidget* widget, int size)
{
    QList<int> sizes = splitter->sizes();
    const int index = splitter->indexOf(widget);
    // The share is taken from the next widget, or from the previous one for the last widget; a
    // widget alone in its splitter is left as it is. Example: sizes [300, 200] and a stored 350
    // for index 0 give [350, 150].
    const int neighbour = index + 1 < sizes.size() ? index + 1 : index - 1;
    if (neighbour < 0)
        return;
    const int available = sizes[index] + sizes[neighbour];
    // Clamped so neither widget goes below zero: a stored 600 with 500 available gives [500, 0].
    size = std::clamp(size, 0, available);
    sizes[neighbour] = available - size;
    sizes[index] = size;
    splitter->setSizes(sizes);
}

void applySize(QWidget* widget, bool width, int size)
{
    if (auto* splitter = qobject_cast<QSplitter*>(widget->parentWidget())) {
        // Only the size along the splitter's axis is shared (a width in a horizontal splitter, a
        // height in a vertical one); the other size falls through to a plain resize.
        if ((splitter->orientation() == Qt::Horizontal) == width) {
            // The QPointer lets the queued call skip a widget deleted meanwhile, and the splitter
            // as context object drops the call if the splitter itself goes first.
            QPointer<QWidget> target = widget;
            QTimer::singleShot(0, splitter, [splitter, target, size] {
                if (target)
                    setSplitterShare(splitter, target, size);
            });
            return;
        }
    }
    if (width)
        widget->resize(size, widget->height());
    else
        widget->resize(widget->width(), size);
}
} // namespace

FormStorage::FormStorage(QWidget* window, const QString& section, const QStringList& properties,
                         bool placement)
    : QObject(window), m_window(window), m_section(section), m_properties(properties),
      m_placement(placement)
{
    window->installEventFilter(this);
}

QWidget* FormStorage::component(const QString& name) const
{
    // The window's own objectName is matched first, then any descendant with that name.
    if (m_window->objectName() == name)
        return m_window;
    return m_window->findChild<QWidget*>(name);
}

void FormStorage::restore()
{
    const SettingsStore store(m_section);
    const QString context = QStringLiteral("Form storage %1:").arg(m_section);
    // Placement is restored only when a "Width" was saved; Left, Top and Height are then read as
    // well.
    if (m_placement && store.valueExists(QStringLiteral("Width"))) {
        ErrorGuard::runQuietly(context, [&] {
            const QRect placed(store.readInteger(QStringLiteral("Left")),
                               store.readInteger(QStringLiteral("Top")),
                               store.readInteger(QStringLiteral("Width")),
                               store.readInteger(QStringLiteral("Height")));
            // A rectangle with zero or negative width or height keeps the designed geometry, but
            // the stored state is still applied below.
            if (placed.isValid()) {
                m_window->setGeometry(placed);
                // Stored on a larger screen, or one no longer there.
                ScreenPlacement::keepInside(*m_window);
            }
            const bool maximised = store.valueExists(QStringLiteral("State")) &&
                                   store.readInteger(QStringLiteral("State")) == StateMaximised;
            m_window->setWindowState(maximised ? Qt::WindowMaximized : Qt::WindowNoState);
        });
    }
    for (const QString& entry : m_properties) {
        if (!store.valueExists(entry))
            continue;
        ErrorGuard::runQuietly(context, [&] {
            // "chkPartialOK.Checked" splits into component "chkPartialOK" and property "Checked";
            // the property part keeps everything after the first dot.
            const QString name = entry.section(QLatin1Char('.'), 0, 0);
            const QString property = entry.section(QLatin1Char('.'), 1);
            QWidget* widget = component(name);
            if (!widget)
                throw AppError(QStringLiteral("no component '%1'").arg(name));
            if (property == QLatin1String("Width") || property == QLatin1String("Height")) {
                applySize(widget, property == QLatin1String("Width"), store.readInteger(entry));
                return;
            }
            // An unknown name gives index -1 and so an invalid QMetaProperty; its value is read in
            // the string branch and the check below then throws.
            const QByteArray qtName = qtPropertyName(property).toLatin1();
            const QMetaProperty meta = widget->metaObject()->property(
                widget->metaObject()->indexOfProperty(qtName.constData()));
            QVariant value;
            // The stored value is read in the property's type: bool and int properties as such,
            // any other type as a string.
            switch (meta.typeId()) {
            case QMetaType::Bool:
                value = store.readBool(entry);
                break;
            case QMetaType::Int:
                value = store.readInteger(entry);
                break;
            default:
                value = store.readString(entry);
            }
            if (!meta.isValid() || !meta.write(widget, value))
                throw AppError(QStringLiteral("cannot set '%1'").arg(entry));
        });
    }
}

void FormStorage::save()
{
    SettingsStore store(m_section);
    if (m_placement) {
        // The normal geometry is the unmaximised rectangle, so a maximised window saves the size
        // it returns to; when it is not valid, the current geometry is saved instead.
        const QRect normal = m_window->normalGeometry().isValid() ? m_window->normalGeometry()
                                                                  : m_window->geometry();
        store.writeInteger(QStringLiteral("Left"), normal.x());
        store.writeInteger(QStringLiteral("Top"), normal.y());
        store.writeInteger(QStringLiteral("Width"), normal.width());
        store.writeInteger(QStringLiteral("Height"), normal.height());
        // A minimised window saves 0, so it comes back normal.
        store.writeInteger(QStringLiteral("State"), m_window->isMaximized() ? StateMaximised : 0);
    }
    for (const QString& entry : m_properties) {
        const QString name = entry.section(QLatin1Char('.'), 0, 0);
        const QString property = entry.section(QLatin1Char('.'), 1);
        const QWidget* widget = component(name);
        // A missing component is skipped without a word here, while restore() warns about it.
        if (!widget)
            continue;
        if (property == QLatin1String("Width") || property == QLatin1String("Height")) {
            store.writeInteger(entry, property == QLatin1String("Width") ? widget->width()
                                                                         : widget->height());
            continue;
        }
        const QVariant value = widget->property(qtPropertyName(property).toLatin1().constData());
        // A property the widget lacks gives an invalid QVariant and nothing is written for that
        // entry.
        if (value.typeId() == QMetaType::Bool)
            store.writeBool(entry, value.toBool());
        else if (value.typeId() == QMetaType::Int)
            store.writeInteger(entry, value.toInt());
        else if (value.isValid())
            store.writeString(entry, value.toString());
    }
    store.sync();
}

bool FormStorage::eventFilter(QObject* watched, QEvent* event)
{
    // Spontaneous show and hide events come from the window system, as in minimising and
    // restoring, so only those the application causes restore or save.
    if (watched == m_window && !event->spontaneous()) {
        // Settings trouble must never stop a window from opening or closing.
        if (event->type() == QEvent::Show)
            ErrorGuard::runQuietly(QStringLiteral("Form storage:"), [this] { restore(); });
        else if (event->type() == QEvent::Hide)
            ErrorGuard::runQuietly(QStringLiteral("Form storage:"), [this] { save(); });
    }
    // The event is never consumed: the window still shows and hides as usual.
    return QObject::eventFilter(watched, event);
}
