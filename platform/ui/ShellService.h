#pragma once

#include <QString>
#include <memory>

// The shell's "open" action: starts one of the system's programs from the program folder or
// hands an address ("mailto:...", "https://...") to the desktop. Nothing waits for the program;
// the service itself shows nothing, and its callers say when a program could not be started.
// Tests replace the service and read what was asked for.
class ShellService
{
public:
    virtual ~ShellService();

    // target: a bare program file name ("Mossgrove"), started from the program folder with
    // that folder as working directory and no arguments; or an address with a scheme, opened
    // by the desktop. A name with a folder in it is refused, so nothing outside the program
    // folder is ever started. Returns whether the start was handed on.
    virtual bool open(const QString& target) = 0;

    static ShellService& instance();
    // Installs a service and returns the one it replaces; null restores the desktop service.
    static std::unique_ptr<ShellService> install(std::unique_ptr<ShellService> service);

    // Whether target is an address (it has a scheme of two or more letters before ':').
    static bool isAddress(const QString& target);
};

// The service that starts processes and asks the desktop to open addresses.
class DesktopShellService : public ShellService
{
public:
    bool open(const QString& target) override;
};
