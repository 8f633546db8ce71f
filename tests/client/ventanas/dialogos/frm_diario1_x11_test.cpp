// The session-log viewer as a screen reader meets it, through the real
// accessibility stack (AT-SPI) on an X server of the test's own: its list a
// list of the rows shown, each a list item named by its line (date, time,
// action and information), following the scroll bar; and no more row
// objects than rows that fit, however long the log.
#include "accesibilidad.h"
#include "bombeo_qt.h"
#include "dialogos/frm_diario1.h"
#include "espera.h"
#include "lineas_diario.h"
#include "maquina_cliente.h"

#include <QScrollBar>
#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace prueba;

// The stack comes first: the application registers with it when it is made.
const auto* const PILA = ::testing::AddGlobalTestEnvironment(new EntornoAccesible);

constexpr int LINEAS = 500;

std::string nombreDeLinea(int i) {
    return "20-dic-2026 18:00:00 Inicio de conexión Conexion " + std::to_string(i);
}

class VisorAccesible : public MaquinaCliente {
protected:
    void SetUp() override {
        PilaAccesible* pila = laPila();
        ASSERT_TRUE(pila && pila->lista()) << (pila ? pila->fallo() : "");
        MaquinaCliente::SetUp();
        ASSERT_EQ(cliente::biblioteca().vbAbrirDiarioSesiones(0), 0);
        for (int i = 1; i <= LINEAS; ++i) {
            std::string l = lineaDe("20-dic-2026", "18:00:00", cp("Inicio de conexión"),
                                    "Conexion " + std::to_string(i));
            cliente::biblioteca().vbEscribirDiarioSesiones(l.data(), uint32_t(l.size()));
        }
    }
    void TearDown() override {
        cliente::OlvidarVisor();
        MaquinaCliente::TearDown();
    }

    // The list items under the viewer's list, in order.
    static std::vector<std::string> filasVistas(const std::vector<NodoAccesible>& arbol,
                                                std::string* texto) {
        *texto = textoDelArbol(arbol);
        std::vector<std::string> r;
        auto lista = std::find_if(arbol.begin(), arbol.end(), [](const NodoAccesible& n) {
            return n.rol == "list" && n.nombre == "Diario de sesiones";
        });
        if (lista == arbol.end())
            return r;
        for (auto n = lista + 1; n != arbol.end() && n->nivel > lista->nivel; ++n)
            if (n->nivel == lista->nivel + 1 && n->rol == "list-item")
                r.push_back(n->nombre);
        return r;
    }
};

TEST_F(VisorAccesible, CadaFilaMostradaEsUnElementoConElTextoDeSuLinea) {
    cliente::frmDiario1* v = cliente::Visor();
    v->show();
    v->activateWindow();
    ASSERT_TRUE(esperarQue([&] { return v->filasImpresas() > 0; }));
    const int caben = v->filasQueCaben();
    ASSERT_GT(caben, 5);
    ASSERT_EQ(v->filasImpresas(), caben);

    // At the end of the log: its newest lines, the newest last.
    std::string texto;
    std::vector<std::string> vistas =
        filasVistas(arbolAccesible(
                        ::getpid(), [] { bombear(5); }, 20, "Diario de sesiones"),
                    &texto);
    ASSERT_EQ(vistas.size(), size_t(caben)) << texto;
    for (int r = 0; r < caben; ++r)
        EXPECT_EQ(vistas[size_t(r)], nombreDeLinea(LINEAS - caben + 1 + r)) << r << "\n" << texto;

    // Scrolled to its beginning with the keyboard: the rows follow.
    v->BarraS->setFocus();
    v->BarraS->setValue(v->BarraS->minimum());
    ASSERT_EQ(v->primeraLinea(), 1);
    vistas = filasVistas(arbolAccesible(
                             ::getpid(), [] { bombear(5); }, 20, "Diario de sesiones"),
                         &texto);
    ASSERT_EQ(vistas.size(), size_t(caben)) << texto;
    EXPECT_EQ(vistas.front(), nombreDeLinea(1)) << texto;
    EXPECT_EQ(vistas.back(), nombreDeLinea(caben)) << texto;

    // One object for each row asked for, never one for each line.
    EXPECT_LE(v->filasAccesiblesHechas(), size_t(caben));
    EXPECT_EQ(sinNombre(arbolAccesible(
                  ::getpid(), [] { bombear(5); }, 20, "Diario de sesiones")),
              std::vector<std::string>{});
    capturar(v, "diario_accesible");
}

} // namespace
