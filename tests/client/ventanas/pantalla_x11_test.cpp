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
#include <QWindow>
#include <algorithm>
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

// The frame a window has, as the classic system draws it: a main window's
// (sizable, with its minimise and maximise boxes), or a fixed dialog's
// (the close box alone, or no box at all: its closing is not looked at).
enum class Marco { Principal, Fijo, FijoSinCierre };

struct Ventana {
    const char* nombre;
    // Opens the window and runs the step on it while it is open; the
    // window is closed afterwards.
    std::function<void(std::function<void(QWidget*)>)> abrir;
    Marco marco = Marco::Fijo;
};

template <class T>
Ventana modal(const char* nombre, std::function<void()> mostrar, Marco marco = Marco::Fijo) {
    return {nombre,
            [mostrar](std::function<void(QWidget*)> paso) {
                prueba::alAbrirse<T>([paso](T* abierta) {
                    paso(abierta);
                    abierta->reject();
                });
                mostrar();
            },
            marco};
}

template <class T>
Ventana sinModo(const char* nombre, std::function<T*()> mostrar, Marco marco = Marco::Fijo) {
    return {nombre,
            [mostrar](std::function<void(QWidget*)> paso) {
                T* w = mostrar();
                paso(w);
                w->close();
            },
            marco};
}

// Every window of the program.
std::vector<Ventana> ventanas() {
    QWidget* v = mundo.ventana;
    return {
        {"FormArranque", [v](std::function<void(QWidget*)> paso) { paso(v); }, Marco::Principal},
        sinModo<frmDiario1>(
            "frmDiario1",
            [] {
                Visor()->show();
                return Visor();
            },
            Marco::Principal),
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
        sinModo<FrmEspera>(
            "FrmEspera",
            [] {
                FijarTextoEspera(QStringLiteral("Creando la ventana de ayuda."));
                return AbrirEspera();
            },
            Marco::FijoSinCierre),
        sinModo<FrmAvisoLlamadaEspera>(
            "frmAvisoLlamadaEspera",
            [v] {
                auto* a = new FrmAvisoLlamadaEspera(
                    QString::fromUtf8("Desactivando la llamada en espera..."), v);
                a->setAttribute(Qt::WA_DeleteOnClose);
                a->show();
                return a;
            },
            Marco::FijoSinCierre),
        modal<QMessageBox>("caja", [] { MensajeError(std::string("Una caja de Mirasol.")); }),
        // A box of Sí and No has to be answered: no close box either.
        modal<QMessageBox>(
            "caja_si_no", [] { MensajePregunta(std::string("Una pregunta de Mirasol.")); },
            Marco::FijoSinCierre),
        modal<qtadapter::FileDialog>("dialogo_abrir",
                                     [] { ElegirFichero("Abrir", "Todos los archivos|*.*"); }),
    };
}

TEST(Pantalla, CadaVentanaCabeEnLaPantallaDondeSeAbre) {
    PantallaX11 pantalla;
    ASSERT_TRUE(pantalla.lista());
    const QRect p = pantalla.tamano();
    const std::string prefijo = std::to_string(p.width()) + "x" + std::to_string(p.height()) + "_";
    for (const Ventana& w : ventanas()) {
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

// What each window lets a window manager do with it: a fixed dialog asks to
// be neither minimised nor maximised nor resized, only moved (and closed by
// its close box); the main window and the session-log viewer keep all. A
// manager that runs takes maximising and resizing away from a fixed dialog
// too. (Openbox gives every dialog its minimise button whatever the window
// asks, and so is not held to that.)
TEST(Pantalla, LosDialogosFijosNoSeMinimizanNiMaximizanNiCambianDeTamano) {
    PantallaX11 pantalla;
    ASSERT_TRUE(pantalla.lista());
    auto texto = [](const std::vector<std::string>& acciones) {
        std::string t;
        for (const std::string& a : acciones)
            t += a + " ";
        return t;
    };
    auto tiene = [](const std::vector<std::string>& acciones, const char* accion) {
        return std::find(acciones.begin(), acciones.end(), accion) != acciones.end();
    };
    for (const Ventana& w : ventanas()) {
        SCOPED_TRACE(w.nombre);
        bool visto = false;
        w.abrir([&](QWidget* abierta) {
            visto = true;
            ASSERT_TRUE(pantalla.marcoQuieto(abierta->windowHandle())) << "not shown";
            const uint32_t id = static_cast<uint32_t>(abierta->windowHandle()->winId());
            const bool principal = w.marco == Marco::Principal;
            const std::vector<std::string> pedidas = pantalla.accionesPedidas(id);
            for (const char* a : {"MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"})
                EXPECT_EQ(tiene(pedidas, a), principal) << a << ": " << texto(pedidas);
            EXPECT_TRUE(tiene(pedidas, "MOVE")) << texto(pedidas);
            if (w.marco == Marco::Fijo) {
                EXPECT_TRUE(tiene(pedidas, "CLOSE")) << texto(pedidas);
            }
            if (!PantallaX11::gestor())
                return;
            const std::vector<std::string> permitidas = pantalla.accionesPermitidas(id);
            for (const char* a : {"MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"})
                EXPECT_EQ(tiene(permitidas, a), principal) << a << ": " << texto(permitidas);
            if (principal) {
                EXPECT_TRUE(tiene(permitidas, "MINIMIZE")) << texto(permitidas);
            }
        });
        EXPECT_TRUE(visto);
    }
}

} // namespace
