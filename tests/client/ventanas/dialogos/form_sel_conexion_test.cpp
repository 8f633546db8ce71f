// The connection chooser of a store of 5 000 connections: what opening it
// costs, counted (pictures decoded, the icon store's names compared), so
// that a return to a search of the whole store per entry shows; and the
// lists of each title at that size.
#include "comun/imagenes.h"
#include "conexiones_masivas.h"
#include "dialogos/form_sel_conexion.h"
#include "maquina_cliente.h"
#include "nucleo/almacen_iconos.h"
#include "nucleo/registro.h"
#include "principal/form_arranque.h"

#include <gtest/gtest.h>

using namespace cliente;
using prueba::mundo;

namespace {

const auto* const entorno =
    ::testing::AddGlobalTestEnvironment(new prueba::EntornoCliente(prueba::CON_VENTANA, "34"));

constexpr int CONEXIONES = 5000;

TEST(SelectorMasivo, AbrirloCuestaUnaBusquedaPorEntrada) {
    struct Caso {
        const char* titulo;
        int entradas; // beyond what the machine listed before
    } casos[] = {
        {"Conectar", CONEXIONES},
        {"Crear icono", CONEXIONES / 2},
        {"Modificar icono", CONEXIONES / 2},
    };
    for (Caso& c : casos)
        c.entradas += static_cast<int>(ConexionesParaTitulo(QString::fromUtf8(c.titulo)).size());
    prueba::conexionesMasivas(CONEXIONES, true);
    ASSERT_TRUE(mundo.ventana->CargarIconos());
    // Every other icon gone: half the connections have none.
    for (int i = 1; i < CONEXIONES; i += 2)
        ASSERT_TRUE(QuitarIcono(prueba::nombreMasivo(i)));
    for (const Caso& c : casos) {
        const uint64_t imagenes = ImagenesDecodificadas();
        const uint64_t comparadas = TrabajoAlmacenIconos().entradasComparadas;
        FormSelConexion f(QString::fromUtf8(c.titulo), mundo.ventana);
        ASSERT_EQ(f.ListaConexiones->topLevelItemCount(), c.entradas) << c.titulo;
        // The four icon files and the default picture, once each at most.
        EXPECT_LE(ImagenesDecodificadas() - imagenes, 5u) << c.titulo;
        // A lookup by name for each connection listed and, for the icon
        // titles, one for each connection considered.
        EXPECT_LE(TrabajoAlmacenIconos().entradasComparadas - comparadas,
                  uint64_t(2 * c.entradas + 2 * CONEXIONES))
            << c.titulo;
        QTreeWidgetItem* ultima = f.ListaConexiones->topLevelItem(c.entradas - 1);
        EXPECT_FALSE(ultima->icon(0).isNull()) << c.titulo;
        EXPECT_FALSE(ultima->text(3).isEmpty()) << c.titulo;
    }
    FormSelConexion f(QStringLiteral("Conectar"), mundo.ventana);
    QTreeWidgetItem* e = f.ListaConexiones->topLevelItem(4321);
    EXPECT_EQ(e->text(0), QString::fromLatin1(prueba::nombreMasivo(4321)));
    EXPECT_EQ(e->text(1), "cpi2");
    EXPECT_EQ(e->text(2), "usuario4321");
    EXPECT_EQ(e->text(3), "9005554321");
}

} // namespace
