#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

// Keeps a window's placement and chosen properties of its components in a section (sub-key)
// of the settings key: restored each time the window is shown, saved each time it is hidden
// (closing or destroying a shown window hides it first, while its components still exist).
// Showing or hiding through minimising does neither.
//
// Properties are named "component.Property": the component's objectName (or the window's
// own) and a property, "Width" and "Height" for its size (a component in a splitter takes the
// splitter's share), otherwise the Qt property of that name with a small first letter
// ("chkPartialOK.Checked" is the check box's "checked"). A stored value that cannot be read
// or applied is skipped with a warning; the window opens as designed.
//
// Placement: "Left", "Top", "Width" and "Height" of the normal (not maximised) geometry and
// "State" (0 normal, 2 maximised; a minimised window comes back normal).
class FormStorage : public QObject
{
    Q_OBJECT

public:
    // The sub-key Mossgrove keeps its windows' sections under.
    static inline const QString MossgroveKey = QStringLiteral("Mossgrove");

    // Watches window, which owns the storage. section: the sub-key ("Main",
    // "VX_Dlg_NewVendor"; prefix MossgroveKey + '/' for Mossgrove's sections).
    FormStorage(QWidget* window, const QString& section, const QStringList& properties = {},
                bool placement = true);

    QString section() const { return m_section; }

    void restore();
    // Raises AppError when the settings file cannot be written.
    void save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* component(const QString& name) const;

    QPointer<QWidget> m_window;
    QString m_section;
    QStringList m_properties;
    bool m_placement;
};
