// A tiny library with one export, for the loader's tests.
extern "C" __attribute__((visibility("default"))) int LoaderProbe_Answer()
{
    return 42;
}
