#pragma once

// The options form's readers of the per-user switches. They need no form instance, so they are
// static; the form itself and its writer come with the service-record finder. Each reads the
// settings afresh, never creates the settings key, and raises AppError when a stored value is
// not an integer.
class TfrmOptions
{
public:
    // The lookup switches: true when absent, otherwise the stored integer is non-zero.
    static bool ComputerLookupsOn();
    static bool MediaLookupsOn();
    static bool PartLookupsOn();
    static bool ProductLookupsOn();
    static bool ServiceLookupsOn();
    // Base of the main data module's refresh interval, in seconds; 1 when absent.
    static int RefreshRate();
};
