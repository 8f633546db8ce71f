// Every window of mirasol.exe on the screen of an X server of the test's own
// (640 x 480 and 1024 x 768, with and without a window manager), seen from
// outside the program: each one, frame and all, lies on the screen where it
// opens. A screenshot of the screen with each one goes to
// build/capturas/<width>x<height>_<window>[_openbox].png.
#include "dialogos/form_acerca_de.h"
#include "dialogos/form_def_conexion.h"
#include "dialogos/form_sel_conexion.h"
#include "dialogos/frm_aviso_llamada_espera.h"
#include "dialogos/frm_diario1.h"
#include "dialogos/frm_espera.h"
#include "dialogos/frm_llamada_espera.h"
#include "dialogos/frm_localizacion.h"
#include "dialogos/frm_naveg.h"
#include "dialogos/frm_preferencias.h"
#include "dialogos/frm_sel_pais_ultramar.h"
#include "dialogos/modem_ultramar.h"
#include "maquina_cliente.h"
#include "nucleo/mensajes.h"
#include "pantalla_x11.h"
#include "qtadapter/file_dialog.h"

#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace cliente;
using prueba::mundo;
using prueba::PantallaX11;
using prueba::texto;

namespace {

const auto* const entorno = ::testing::AddGlobalTestEnvironment(new prueba::EntornoCliente(
    prueba::CON_DEMO | prueba::CON_VENTANA | prueba::CON_ULTRAMAR, "34"));

// The window's frame once the manager has placed it and it stays put.
std::optional<QRect> marcoQuieto(const PantallaX11& pantalla, QWidget* w) {
    return pantalla.marcoQuieto(w->windowHandle());
}

struct Ventana {
    const char* nombre;
    // Opens the window and runs the step on it while it is open; the
    // window is closed afterwards.
    std::function<void(std::function<void(QWidget*)>)> abrir;
};

template <class T> Ventana modal(const char* nombre, std::function<void()> mostrar) {
    return {nombre, [mostrar](std::function<void(QWidget*)> paso) {
                prueba::alAbrirse<T>([paso](T* abierta) {
                    paso(abierta);
                    abierta->reject();
                });
                mostrar();
            }};
}

template <class T> Ventana sinModo(const char* nombre, std::function<T*()> mostrar) {
    return {nombre, [mostrar](std::function<void(QWidget*)> paso) {
                T* w = mostrar();
                paso(w);
                w->close();
            }};
}

TEST(Pantalla, CadaVentanaCabeEnLaPantallaDondeSeAbre) {
    PantallaX11 pantalla;
    ASSERT_TRUE(pantalla.lista());
    const QRect p = pantalla.tamano();
    const std::string prefijo = std::to_string(p.width()) + "x" + std::to_string(p.height()) + "_";
    QWidget* v = mundo.ventana;

    const Ventana ventanas[] = {
        {"FormArranque", [v](std::function<void(QWidget*)> paso) { paso(v); }},
        sinModo<frmDiario1>("frmDiario1",
                            [] {
                                Visor()->show();
                                return Visor();
                            }),
        modal<FormDefConexion>("FormDefConexion", [] { MostrarAsistente(PROPOSITO_DEFINIR); }),
        modal<FormSelConexion>("FormSelConexion", [] { ElegirConexion("Conectar"); }),
        modal<frmNaveg>("frmNaveg", [v] { MostrarNavegadores(v); }),
        modal<frmPreferencias>("frmPreferencias", [v] { MostrarPreferencias(v); }),
        modal<frmLocalizacion>("frmLocalizacion", [] { ElegirPais(); }),
        modal<FrmLlamadaEspera>("frmLlamadaEspera", [] { MostrarLineaMultiservicio(); }),
        modal<FrmSelPaisUltramar>("frmSelPaisUltramar",
                                  [v] {
                                      std::string pais, icono;
                                      ElegirPaisUltramar(v, &pais, &icono);
                                  }),
        modal<ModemUltramar>("ModemUltramar",
                             [v] {
                                 ModemUltramar m(v);
                                 m.exec();
                             }),
        sinModo<FormAcercaDe>("FormAcercaDe", [] { return MostrarAcercaDe(); }),
        sinModo<FrmEspera>("FrmEspera",
                           [] {
                               FijarTextoEspera(QStringLiteral("Creando la ventana de ayuda."));
                               return AbrirEspera();
                           }),
        sinModo<FrmAvisoLlamadaEspera>(
            "frmAvisoLlamadaEspera",
            [v] {
                auto* a = new FrmAvisoLlamadaEspera(
                    QString::fromUtf8("Desactivando la llamada en espera..."), v);
                a->setAttribute(Qt::WA_DeleteOnClose);
                a->show();
                return a;
            }),
        modal<QMessageBox>("caja", [] { MensajeError(std::string("Una caja de Mirasol.")); }),
        modal<qtadapter::FileDialog>("dialogo_abrir",
                                     [] { ElegirFichero("Abrir", "Todos los archivos|*.*"); }),
    };
    for (const Ventana& w : ventanas) {
        SCOPED_TRACE(w.nombre);
        bool visto = false;
        w.abrir([&](QWidget* abierta) {
            visto = true;
            std::optional<QRect> marco = marcoQuieto(pantalla, abierta);
            ASSERT_TRUE(marco) << "not shown";
            EXPECT_TRUE(p.contains(*marco)) << texto(marco);
            pantalla.imagen().save(QString::fromStdString(prueba::carpetaCapturas().toStdString() +
                                                          "/" + prefijo + w.nombre +
                                                          PantallaX11::sufijoGestor() + ".png"));
        });
        EXPECT_TRUE(visto);
    }
}

} // namespace
