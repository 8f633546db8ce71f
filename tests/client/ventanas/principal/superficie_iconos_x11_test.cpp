// The main window's icon panel as a screen reader meets it, through the real
// accessibility stack (AT-SPI) on an X server of the test's own: a list of
// its icons, each a list item named by its connection, the selected one
// selected and, with the panel's focus, focused; and what the panel tells
// when the keyboard moves the focus and the selection. A screenshot goes to
// build/capturas/principal_accesible.png.
#include "accesibilidad.h"
#include "bombeo_qt.h"
#include "maquina_cliente.h"
#include "nucleo/registro.h"
#include "principal/form_arranque.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using prueba::mundo;

// The stack comes first: the application registers with it when it is made.
const auto* const PILA = ::testing::AddGlobalTestEnvironment(new prueba::EntornoAccesible);
const auto* const entorno =
    ::testing::AddGlobalTestEnvironment(new prueba::EntornoCliente(prueba::CON_VENTANA, "34"));

struct Suceso {
    QAccessible::Event tipo;
    QString nombre;
};
std::vector<Suceso> sucesos;

class PanelAccesible : public ::testing::Test {
protected:
    cliente::FormArranque& v = *mundo.ventana;

    void SetUp() override {
        prueba::PilaAccesible* pila = prueba::laPila();
        ASSERT_TRUE(pila && pila->lista()) << (pila ? pila->fallo() : "");
        cliente::BorrarClave(cliente::HKEY_CURRENT_USER, "Software\\Castamar\\Mirasol\\iconos");
        for (int i = 0; i < 3; ++i) {
            std::string clave =
                "Software\\Castamar\\Mirasol\\iconos\\Conexion " + std::to_string(i);
            cliente::EscribirRegistro(cliente::HKEY_CURRENT_USER, clave, "NumeroOrden",
                                      static_cast<uint32_t>(i));
            cliente::EscribirRegistro(cliente::HKEY_CURRENT_USER, clave, "FicheroIcono", "cpi.ico");
        }
        ASSERT_TRUE(v.CargarIconos());
        v.SeleccionarIcono(-1);
        v.activateWindow();
        v.ContenedorIconosInterno->setFocus();
        ASSERT_TRUE(prueba::esperarQue([&] { return v.ContenedorIconosInterno->hasFocus(); }));
    }
};

const prueba::NodoAccesible* buscar(const std::vector<prueba::NodoAccesible>& arbol,
                                    const std::string& rol, const std::string& nombre) {
    auto n = std::find_if(arbol.begin(), arbol.end(), [&](const prueba::NodoAccesible& n) {
        return n.rol == rol && n.nombre == nombre;
    });
    return n == arbol.end() ? nullptr : &*n;
}

TEST_F(PanelAccesible, UnaListaDeSusIconosConElFocoYLaSeleccion) {
    QTest::keyClick(v.ContenedorIconosInterno, Qt::Key_Right);
    QTest::keyClick(v.ContenedorIconosInterno, Qt::Key_Right);
    ASSERT_EQ(v.seleccionado(), 1);
    auto arbol = prueba::arbolAccesible(
        ::getpid(), [] { prueba::bombear(5); }, 20, "Mirasol");
    const std::string texto = prueba::textoDelArbol(arbol);
    ASSERT_GE(arbol.size(), 2u) << "AT-SPI no ve el programa";
    const prueba::NodoAccesible* lista = buscar(arbol, "list", "Conexiones");
    ASSERT_TRUE(lista) << texto;
    EXPECT_TRUE(lista->tiene("focusable")) << texto;
    for (int i = 0; i < 3; ++i) {
        const prueba::NodoAccesible* icono =
            buscar(arbol, "list-item", "Conexion " + std::to_string(i));
        ASSERT_TRUE(icono) << i << "\n" << texto;
        EXPECT_EQ(icono->nivel, lista->nivel + 1) << texto;
        EXPECT_TRUE(icono->tiene("selectable")) << texto;
        EXPECT_EQ(icono->tiene("selected"), i == 1) << i << "\n" << texto;
        EXPECT_EQ(icono->tiene("focused"), i == 1) << i << "\n" << texto;
    }
    EXPECT_EQ(prueba::sinNombre(arbol), std::vector<std::string>{}) << texto;
    prueba::capturar(&v, "principal_accesible");
}

// What the panel tells, seen where the toolkit hands it to the stack.
TEST_F(PanelAccesible, AnunciaElFocoYLaSeleccion) {
    ASSERT_TRUE(prueba::esperarQue([] { return QAccessible::isActive(); }));
    sucesos.clear();
    QAccessible::installUpdateHandler([](QAccessibleEvent* e) {
        QAccessibleInterface* i = e->accessibleInterface();
        sucesos.push_back({e->type(), i ? i->text(QAccessible::Name) : QString()});
    });
    auto anunciado = [](QAccessible::Event tipo, const QString& nombre) {
        return std::any_of(sucesos.begin(), sucesos.end(),
                           [&](const Suceso& s) { return s.tipo == tipo && s.nombre == nombre; });
    };
    QTest::keyClick(v.ContenedorIconosInterno, Qt::Key_Right);
    EXPECT_TRUE(anunciado(QAccessible::Focus, "Conexion 0"));
    EXPECT_TRUE(anunciado(QAccessible::StateChanged, "Conexion 0"));
    sucesos.clear();
    QTest::keyClick(v.ContenedorIconosInterno, Qt::Key_Right);
    EXPECT_TRUE(anunciado(QAccessible::StateChanged, "Conexion 0")); // no longer selected
    EXPECT_TRUE(anunciado(QAccessible::SelectionAdd, "Conexion 1"));
    EXPECT_TRUE(anunciado(QAccessible::Focus, "Conexion 1"));
    QAccessible::installUpdateHandler(nullptr);
}

} // namespace
