// What the session log's tests share: a machine with its installation
// directory and the library linked in, so that logs are written by its own
// exports.
#pragma once

#include "biblioteca.h"
#include "lineas_diario.h"
#include "maquina.h"
#include "platform/registry.h"
#include "unidades.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace prueba {

// Every export of the linked mirasol.dll.
inline sesion::Biblioteca bibliotecaEnlazada() {
    sesion::Biblioteca b;
#define MIRASOL_EXPORTADO(f) b.f = &::f;
#include "mirasol_exportados.h"
#undef MIRASOL_EXPORTADO
    return b;
}

class MaquinaDiario : public ::testing::Test {
protected:
    void SetUp() override {
        crearUnidades(maquina.raiz());
        std::filesystem::create_directories(maquina.raiz() / "c/castamar");
        ASSERT_EQ(platform::registry::writeString(platform::registry::LOCAL_MACHINE,
                                                  "Software\\Castamar\\Mirasol\\general", "mirasol",
                                                  "C:\\castamar"),
                  platform::registry::OK);
    }
    void TearDown() override { b.vbCerrarDiarioSesiones(); }

    // Writes the lines through the library into a log of `limite` kB.
    void escribir(const std::vector<std::string>& lineas, uint32_t limite = 0) {
        ASSERT_EQ(b.vbAbrirDiarioSesiones(limite), 0);
        for (const auto& l : lineas)
            ASSERT_EQ(b.vbEscribirDiarioSesiones(l.data(), uint32_t(l.size())), 0);
        ASSERT_EQ(b.vbCerrarDiarioSesiones(), 0);
    }
    std::filesystem::path fichero() const { return maquina.raiz() / "c/castamar/diario.msl"; }

    MaquinaTemporal maquina;
    sesion::Biblioteca b = bibliotecaEnlazada();
    const std::string ruta = "C:\\castamar\\diario.msl";
};

} // namespace prueba
