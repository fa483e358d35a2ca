// The module the loader's test loads.
extern "C" __attribute__((visibility("default"))) int zv_test_module_answer() {
    return 42;
}
