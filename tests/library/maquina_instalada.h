// The fixture of the tests that need an installed machine: a fresh one per
// test, the scripted boxes and programs, a main window, and the library's
// dial-up functions released after each test.
#pragma once

#include "acceso_remoto.h"
#include "apoyo_biblioteca.h"
#include "dialogos_guionizados.h"
#include "maquina.h"
#include "marco.h"
#include "mirasol.h"
#include "platform/interaction.h"
#include "platform/ras.h"

#include <cstring>
#include <gtest/gtest.h>

namespace prueba {

inline const char* const CLAVE_MODEMS = "System\\CurrentControlSet\\Services\\Class\\Modem";
inline const char* const MODEM = "Telvox 336 Fax M\xF3"
                                 "dem";

class MaquinaInstalada : public ::testing::Test {
protected:
    void SetUp() override { maquina.instalar(); }
    void TearDown() override { mirasol::liberarAccesoRemoto(); }

    int16_t arrancar() {
        int16_t codigo = iniciar("Mirasol", ventana.hwnd());
        senalesPorDefecto();
        return codigo;
    }
    // The first start of a machine: the entry is made and the editor confirmed.
    void prepararEntrada() {
        esperarAviso(mirasol::Mensaje::PRIMER_ACCESO);
        cajas.esperarPrograma(EDITOR_ENTRADA, 0);
        ASSERT_EQ(arrancar(), 0);
        ASSERT_EQ(cajas.pendientes(), 0u);
    }

    void esperarError(mirasol::Mensaje m) {
        cajas.esperar(cp1252("Mirasol: error"), mirasol::texto(m),
                      platform::interaction::MB_ICONHAND | platform::interaction::MB_OK,
                      platform::interaction::IDOK);
    }
    void esperarAviso(mirasol::Mensaje m) {
        cajas.esperar(cp1252("Mirasol: atención"), mirasol::texto(m),
                      platform::interaction::MB_ICONASTERISK | platform::interaction::MB_OK,
                      platform::interaction::IDOK);
    }
    void esperarPregunta(mirasol::Mensaje m, int respuesta) {
        cajas.esperar(cp1252("Mirasol: atención"), mirasol::texto(m),
                      platform::interaction::MB_ICONQUESTION | platform::interaction::MB_YESNO,
                      respuesta);
    }

    // The stored phonebook entry, as the dial-up stand-in keeps it.
    std::optional<platform::ras::Entry> entrada() {
        auto bytes = leerBytes(mirasol::HKEY_LOCAL_MACHINE, CLAVE_ENTRADA, "Entrada");
        if (!bytes || bytes->size() != sizeof(platform::ras::Entry))
            return std::nullopt;
        platform::ras::Entry e;
        std::memcpy(&e, bytes->data(), sizeof e);
        return e;
    }

    MaquinaTemporal maquina;
    ProveedorGuionizado cajas;
    VentanaRegistrada ventana;
};

} // namespace prueba
