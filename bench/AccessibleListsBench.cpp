// Times long lists with a screen reader's accessibility bridge on against the same with it off,
// on a generated inventory (build/bench/corvantis_generate: 100,000 machines by default):
// 1. The item picker over every machine: opened and shown, Add all, OK (the picker closed and
//    freed, its result taken), as Brackenfold's "Machine Details" runs it.
// 2. The Move dialog over every machine: opened and shown, then its accessibility tree read as a
//    screen reader's review reads it (every object's name, role and state, through the
//    interfaces the bridge serves them from), the machine box's list included.
// Each side runs in a child process of its own: one with the bridge on (QT_ACCESSIBILITY=1,
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1), one with it off. Goal: every step with the bridge on
// within twice its time with it off, and none over a second.
//
//   xvfb-run -a dbus-run-session -- build/bench/AccessibleListsBench <inventory directory>
//
// The bridge needs a display and a session bus (which starts the accessibility bus of
// at-spi2-core). --only on|off runs one side in this process and prints its times.
#include "BenchSupport.h"
#include "VX_dlg_MoveComponent.h"
#include "VX_dlg_SelectID.h"
#include "ui/Application.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <memory>

namespace {

struct Walk
{
    int objects = 0;
    int unnamedFocusable = 0;
};

void walk(QAccessibleInterface* node, Walk& walk, int depth = 0)
{
    if (!node || depth > 64)
        return;
    ++walk.objects;
    const QAccessible::State state = node->state();
    if (state.focusable && node->role() != QAccessible::ListItem &&
        node->text(QAccessible::Name).trimmed().isEmpty()) {
        ++walk.unnamedFocusable;
        std::printf("  unnamed: %s\n",
                    qPrintable(node->object()
                                   ? node->object()->objectName() + QLatin1Char(' ') +
                                         QLatin1String(node->object()->metaObject()->className())
                                   : QString::number(int(node->role()))));
    }
    const int children = node->childCount();
    for (int i = 0; i < children; ++i)
        ::walk(node->child(i), walk, depth + 1);
}

double msSince(QElapsedTimer& clock)
{
    const double ms = clock.nsecsElapsed() / 1e6;
    clock.restart();
    return ms;
}

int runSide(int argc, char** argv, const QString& directory, bool on)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    Application app(argc, argv);
    BenchSupport::useInventory(directory);
    // The bridge turns on once it has reached the accessibility bus.
    if (on && !QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000)) {
        std::fprintf(stderr, "no accessibility bridge: run under dbus-run-session\n");
        return 1;
    }
    std::printf("accessibility %s\n", QAccessible::isActive() ? "on" : "off");

    QElapsedTimer clock;
    clock.start();
    auto picker = std::make_unique<TfrmItemIDSelection>();
    picker->fill(TfrmItemIDSelection::Kind::Machines);
    picker->show();
    if (!QTest::qWaitForWindowExposed(picker.get()))
        return 1;
    std::printf("  picker opened and shown    %9.1f ms\n", msSince(clock));
    picker->findChild<QPushButton*>(QStringLiteral("btnAddAll"))->click();
    BenchSupport::settle(picker.get());
    std::printf("  Add all                    %9.1f ms\n", msSince(clock));
    picker->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    const qsizetype chosen = picker->takeResult()->Count();
    picker.reset();
    QCoreApplication::processEvents();
    std::printf("  OK, picker closed          %9.1f ms  (%lld machines)\n", msSince(clock),
                static_cast<long long>(chosen));

    auto move = std::make_unique<TfrmMoveComponent>(nullptr, 1, -1);
    move->show();
    if (!QTest::qWaitForWindowExposed(move.get()))
        return 1;
    std::printf("  Move dialog shown          %9.1f ms\n", msSince(clock));
    Walk seen;
    walk(QAccessible::queryAccessibleInterface(move.get()), seen);
    std::printf("  its tree read              %9.1f ms  (%d objects, %d focusable unnamed)\n",
                msSince(clock), seen.objects, seen.unnamedFocusable);
    move.reset();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: AccessibleListsBench <inventory directory> [--only on|off]\n");
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    if (argc > 3 && qstrcmp(argv[2], "--only") == 0) {
        const bool on = qstrcmp(argv[3], "on") == 0;
        qputenv("QT_ACCESSIBILITY", on ? "1" : "0");
        if (on)
            qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        else
            qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
        return runSide(argc, argv, directory, on);
    }
    QCoreApplication parent(argc, argv);
    // A desktop session starts the accessibility bus; a bare session bus starts it when asked.
    QProcess bus;
    bus.setStandardOutputFile(QProcess::nullDevice());
    bus.start(QStringLiteral("dbus-send"),
              {QStringLiteral("--session"), QStringLiteral("--print-reply"),
               QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
               QStringLiteral("org.a11y.Bus.GetAddress")});
    if (!bus.waitForFinished() || bus.exitCode() != 0)
        std::fprintf(stderr, "no accessibility bus: run under dbus-run-session\n");
    for (const char* side : {"off", "on"}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QString::fromLocal8Bit(argv[0]),
                    {directory, QStringLiteral("--only"), QString::fromLatin1(side)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            std::fprintf(stderr, "the side with accessibility %s failed\n", side);
            return 1;
        }
    }
    return 0;
}
