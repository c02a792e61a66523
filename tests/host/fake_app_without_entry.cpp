// A shared library that is not the app library: it has no entry.

extern "C" __attribute__((visibility("default"))) int vorlen_other_main()
{
    return 0;
}
