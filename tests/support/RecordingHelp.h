#pragma once

#include "ui/HelpService.h"

#include <QList>

// A help service that records the contexts asked for in `shown` (not owned), in order.
class RecordingHelp : public HelpService
{
public:
    explicit RecordingHelp(QList<int>* shown) : m_shown(shown) {}
    void showContext(int context) override { m_shown->append(context); }

private:
    QList<int>* m_shown;
};
