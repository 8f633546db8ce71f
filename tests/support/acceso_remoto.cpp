/*
 * Reaches the dial-up functions through dlopen and dlsym and prepares the state that dialling
 * tests start from. accesoRemoto() builds one table of function pointers on its first call, and
 * escribirEntrada and estadoDe call through it. instalarModem goes straight to the registry
 * instead, while parametrosDemo only fills a structure. Problems surface as gtest failures in the
 * running test, not as exceptions.
 */
#include "acceso_remoto.h"

#include "maquina.h"
#include "platform/registry.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace prueba {
namespace {

void* cargar(const char* nombre) {
    // RTLD_NOW makes an unresolved symbol fail here rather than at the first call. RTLD_LOCAL
    // keeps the library's names out of the global scope, so buscar needs this handle.
    void* m = ::dlopen(programa(nombre).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m)
        ADD_FAILURE() << ::dlerror();
    return m;
}

template <class F> F buscar(void* modulo, const char* nombre) {
    // A null handle must not reach dlsym, where glibc takes it as RTLD_DEFAULT and would search
    // the whole process.
    void* f = modulo ? ::dlsym(modulo, nombre) : nullptr;
    if (!f)
        ADD_FAILURE() << "no " << nombre;
    return reinterpret_cast<F>(f);
}

} // namespace

const AccesoRemoto& accesoRemoto() {
    static const AccesoRemoto ras = [] {
        using namespace platform::ras;
        void* a = cargar("rasapi32.dll");
        void* b = cargar("rnaph.dll");
        // The initialisers are positional: their order must follow the fields of AccesoRemoto.
        return AccesoRemoto{
            buscar<RasDialA>(a, "RasDialA"),
            buscar<RasGetConnectStatusA>(a, "RasGetConnectStatusA"),
            buscar<RasGetErrorStringA>(a, "RasGetErrorStringA"),
            buscar<RasHangUpA>(a, "RasHangUpA"),
            buscar<RasEditPhonebookEntryA>(a, "RasEditPhonebookEntryA"),
            buscar<RasGetProjectionInfoA>(a, "RasGetProjectionInfoA"),
            buscar<RasGetEntryPropertiesA>(b, "RasGetEntryPropertiesA"),
            buscar<RasSetEntryPropertiesA>(b, "RasSetEntryPropertiesA"),
            buscar<RasValidateEntryNameA>(b, "RasValidateEntryNameA"),
            buscar<RasEnumDevicesA>(b, "RasEnumDevicesA"),
            buscar<RasDeleteEntryA>(b, "RasDeleteEntryA"),
        };
    }();
    return ras;
}

void instalarModem(const std::string& nombre, const std::string& userInit,
                   const std::string& puerto, bool registro) {
    using namespace platform::registry;
    const std::string clase = "System\\CurrentControlSet\\Services\\Class\\Modem";
    char sub[8];
    // The number of existing subkeys names the new one: with none it is "0000", with two "0002".
    // This relies on the keys being numbered without gaps.
    std::snprintf(sub, sizeof sub, "%04zu", subkeyNames(LOCAL_MACHINE, clase).size());
    std::string ruta = clase + "\\" + sub;
    // A failed ASSERT_EQ returns from this function only; the calling test goes on.
    ASSERT_EQ(writeString(LOCAL_MACHINE, ruta, "DriverDesc", nombre), OK);
    ASSERT_EQ(writeString(LOCAL_MACHINE, ruta, "UserInit", userInit), OK);
    ASSERT_EQ(writeString(LOCAL_MACHINE, ruta, "AttachedTo", puerto), OK);
    if (registro) {
        ASSERT_EQ(writeString(LOCAL_MACHINE, ruta, "Registro", "1"), OK);
    }
}

void escribirEntrada(const std::string& nombre, const std::string& tipo,
                     const std::string& dispositivo, uint32_t opciones) {
    // The zeroed structure supplies the final null, since strncpy below copies at most one byte
    // less than each field.
    platform::ras::Entry e{};
    e.size = sizeof e;
    e.options = opciones;
    std::strncpy(e.deviceType, tipo.c_str(), sizeof e.deviceType - 1);
    std::strncpy(e.deviceName, dispositivo.c_str(), sizeof e.deviceName - 1);
    std::strcpy(e.localNumber, "0");
    ASSERT_EQ(accesoRemoto().escribirEntrada(nullptr, nombre.c_str(), &e, sizeof e, nullptr, 0),
              0u);
}

platform::ras::ConnectionStatus estadoDe(platform::ras::Connection conexion) {
    platform::ras::ConnectionStatus s{};
    s.size = sizeof s;
    uint32_t r = accesoRemoto().estado(conexion, &s);
    // A failed query is folded into the structure, so callers check one place: a return of 6
    // becomes phase 0 with error 6.
    if (r != 0) {
        s.phase = 0;
        s.error = r;
    }
    return s;
}

platform::ras::DialParams parametrosDemo(const std::string& numero, const std::string& usuario,
                                         const std::string& clave) {
    platform::ras::DialParams p{};
    p.size = sizeof p;
    // snprintf cuts to the field and still terminates it: 8 bytes would keep 7 characters. The
    // "%s" keeps a percent sign in the text literal.
    auto copiar = [](char* campo, std::size_t tamano, const std::string& texto) {
        std::snprintf(campo, tamano, "%s", texto.c_str());
    };
    copiar(p.entryName, sizeof p.entryName, "---mirasol---");
    copiar(p.phoneNumber, sizeof p.phoneNumber, numero);
    copiar(p.userName, sizeof p.userName, usuario);
    copiar(p.password, sizeof p.password, clave);
    return p;
}

} // namespace prueba
