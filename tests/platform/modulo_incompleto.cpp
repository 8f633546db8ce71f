// A module for the module tests that imports a function no library defines:
// it loads only when its functions are bound as they are first called.
extern "C" void funcionQueNadieDefine();

extern "C" __attribute__((visibility("default"))) int siete() {
    return 7;
}

extern "C" __attribute__((visibility("default"))) void llamaALaQueFalta() {
    funcionQueNadieDefine();
}
