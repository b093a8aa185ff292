#include <cstdlib>

// A tiny library with one export, for the loader's tests. Its constructor records that it ran,
// so a test can tell whether a refused library was mapped at all.
__attribute__((constructor)) static void recordLoad()
{
    setenv("LOADER_PROBE_RAN", "1", 1);
}

extern "C" __attribute__((visibility("default"))) int LoaderProbe_Answer()
{
    return 42;
}
