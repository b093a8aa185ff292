#!/usr/bin/python3
# Drives Brackenfold through the accessibility bus as a screen reader sees it, on a generated
# inventory (build/bench/corvantis_generate: 100,000 machines by default): "Machine Details",
# Show Report, then in the item picker Add all and OK, timing each step to the report preview
# shown. Every window on the way is checked for controls a user reaches that have no name.
# Goal: each step under a second with the bridge on; no control without a name.
#
#   xvfb-run -a dbus-run-session -- /usr/bin/python3 bench/accessibility_check.py \
#       <inventory directory>
#
# Needs at-spi2-core, python3-pyatspi and xdotool (clicks go through the X server, as a user's
# would; openbox is started as window manager when installed). The settings go to a temporary
# folder. Exits 1 when a step fails or a control has no name.
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAM = os.path.join(HERE, "..", "build", "bin", "Brackenfold")
LISTS = None


def start_bus():
    # A bare session bus starts the accessibility bus when asked, as a desktop session does.
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                    "/org/a11y/bus", "org.a11y.Bus.GetAddress"], check=True,
                   stdout=subprocess.DEVNULL)


def application(name, timeout=120):
    end = time.time() + timeout
    while time.time() < end:
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.name == name and app.childCount > 0:
                    return app
            except Exception:
                pass  # still starting: it answers once its window is up
        time.sleep(0.5)
    sys.exit(name + " did not show a window")


def window(app, title, timeout=60):
    end = time.time() + timeout
    while time.time() < end:
        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            if w is not None and w.name == title:
                return w
        time.sleep(0.02)
    sys.exit("no window '%s' within %d s" % (title, timeout))


def find(node, test):
    """The first object under node that passes test; lists' items are not searched."""
    if test(node):
        return node
    if node.getRole() in LISTS:
        return None
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        found = child is not None and find(child, test)
        if found:
            return found
    return None


def unnamed(node, path=""):
    """Focusable objects without a name, as 'role at path'; list items are read by their list."""
    out = []
    here = path + "/" + node.getRoleName()
    state = node.getState()
    if (state.contains(pyatspi.STATE_FOCUSABLE) and state.contains(pyatspi.STATE_SHOWING)
            and not node.name.strip() and node.getRole() not in (
                pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_TREE_ITEM)):
        out.append(here)
    if node.getRole() in LISTS:
        return out
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            out += unnamed(child, here)
    return out


def click(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2),
                    str(box.y + box.height // 2), "click", "1"], check=True)


def main():
    global pyatspi, LISTS
    if len(sys.argv) != 2:
        sys.exit("usage: accessibility_check.py <inventory directory>")
    start_bus()
    import pyatspi
    LISTS = (pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE,
             pyatspi.ROLE_TREE_TABLE)
    config = tempfile.mkdtemp()
    os.makedirs(os.path.join(config, "Vantrel"))
    with open(os.path.join(config, "Vantrel", "Corvantis Lite.ini"), "w") as ini:
        ini.write("[General]\nNetwork%%20Directory=%s/\n" % os.path.abspath(sys.argv[1]))
    env = dict(os.environ, XDG_CONFIG_HOME=config, QT_ACCESSIBILITY="1",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    env.pop("QT_QPA_PLATFORM", None)
    manager = subprocess.Popen(["openbox"], stderr=subprocess.DEVNULL) \
        if shutil.which("openbox") else None
    program = subprocess.Popen([PROGRAM], env=env, stderr=subprocess.DEVNULL)
    problems = []
    try:
        app = application("Brackenfold")
        main_window = window(app, "Dunmarrow Lite", timeout=120)  # after the start-up check
        time.sleep(0.5)
        problems += ["main window: " + p for p in unnamed(main_window)]
        tree = find(main_window, lambda n: n.getRole() in (pyatspi.ROLE_TREE,
                                                            pyatspi.ROLE_TREE_TABLE))
        report = next(tree.getChildAtIndex(i) for i in range(tree.childCount)
                      if tree.getChildAtIndex(i).name == "Machine Details")
        click(report)
        time.sleep(0.5)
        started = time.time()
        click(find(main_window, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                   and n.name == "Show Report"))
        picker = window(app, "Item Selection")
        print("picker opened           %6.2f s" % (time.time() - started))
        time.sleep(0.5)
        problems += ["picker: " + p for p in unnamed(picker)]
        started = time.time()
        click(find(picker, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                   and n.name == "Select all"))
        ok = find(picker, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "OK")
        print("Add all                 %6.2f s" % (time.time() - started))
        started = time.time()
        click(ok)
        preview = window(app, "Machine Details", timeout=300)
        print("OK to the preview shown %6.2f s" % (time.time() - started))
        time.sleep(0.5)
        problems += ["preview: " + p for p in unnamed(preview)]
    finally:
        program.kill()
        if manager:
            manager.kill()
        shutil.rmtree(config, ignore_errors=True)
    for problem in problems:
        print("no name:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
