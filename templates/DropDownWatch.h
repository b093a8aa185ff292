#pragma once

#include <QObject>
#include <functional>

class QComboBox;

// Runs an action just before a combo box's list drops down (a click on the box, F4 or
// Alt+Up/Down), so the list can be read again first: vendors added meanwhile by other users or
// programs are then listed. The watch is a child of the box; the action runs inside the error
// guard, and the list drops down whether it succeeds or not.
class DropDownWatch : public QObject
{
    Q_OBJECT

public:
    static DropDownWatch* install(QComboBox* box, std::function<void()> beforeDropDown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DropDownWatch(QComboBox* box, std::function<void()> beforeDropDown);

    std::function<void()> m_beforeDropDown;
};
