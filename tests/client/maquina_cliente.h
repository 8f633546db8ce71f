// The one machine fixture of the client's tests: a freshly installed machine
// with the real mirasol.dll loaded through the client's loader, in the one
// QApplication of the test program, made either for each test
// (MaquinaCliente, the fixture class) or once for a whole test program
// (EntornoCliente, which can start the main window as mirasol.exe does and
// the access network simulator beside it); and what the tests do with it:
// the program's boxes, the next modal dialog, screenshots.
#pragma once

#include "apoyo_biblioteca.h"
#include "comun/convenciones.h"
#include "comun/textos_interfaz.h"
#include "comun/ventanas_qt.h"
#include "dialogos_guionizados.h"
#include "maquina.h"
#include "nucleo/diario.h"
#include "nucleo/libreria.h"
#include "nucleo/pais.h"
#include "nucleo/registro.h"
#include "platform/interaction.h"
#include "principal/arranque_normal.h"
#include "principal/form_arranque.h"
#include "red.h"
#include "texto_prueba.h"

#include <QApplication>
#include <QString>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace prueba {

namespace ui = platform::interaction;

// The one QApplication of a client test program, named as the program, in
// the machine's look, with the program's windows installed under the core.
QApplication& aplicacionCliente();

// The library's own texts that a first start shows.
inline const char* const PRIMER_ACCESO = "Esta es la primera vez que accede al servicio Mirasol.\n"
                                         "Deber\xE1 configurar los datos relativos al puerto de\n"
                                         "comunicaciones y el m\xF3"
                                         "dem mediante los dialogos que\n"
                                         "aparecer\xE1n a continuaci\xF3n.";

// The country files that the country module installs for `pais`: its logo
// and about picture, and the user's current country.
void ponerPais(const std::string& pais);

// ---- a machine for each test

// The code of the last ending of the program, none while it has not ended.
std::optional<int>& terminacionRegistrada();

class MaquinaCliente : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // A main window (not shown) for this test.
    cliente::FormArranque* crearVentana();

    // Boxes of the program: caption "Mirasol: <kind>", lines joined by CR.
    void error(const std::string& texto, int respuesta = ui::IDOK);
    void aviso(const std::string& texto);
    void confirmacion(const std::string& texto, int respuesta);
    void pregunta(const std::string& texto, int respuesta);
    // The first start of the library on this machine: the library's notice
    // and the entry editor, confirmed.
    void primerAcceso();

    void fijarRegional(const std::string& pais);
    // The machine made ready for mirasol.exe to start straight to its idle
    // window: the library's phonebook entry for the installed modem and the
    // country's files in place (no first-use notice, no entry editor).
    void arranqueDirecto();

    // The command line the help viewer is started with when `pulsar` asks
    // for help (F1): a stand-in winhlp32 records it; empty when none came.
    std::string ordenDeAyuda(const std::function<void()>& pulsar);
    // Every control of `ventana` that takes focus and is shown has a name
    // for assistive technology.
    static void conNombresAccesibles(QWidget* ventana);

    MaquinaTemporal maquina;
    ProveedorGuionizado cajas;
    std::unique_ptr<cliente::FormArranque> ventana;
};

// ---- one machine for the whole program

// What the machine of a whole program holds besides the installation.
enum OpcionEntorno : unsigned {
    CON_DEMO = 1,     // installed with --demo: the demo's connections and server
    CON_ULTRAMAR = 2, // the country's Ultramar data, copied for the user as the country
                      // module copies it
    CON_SERVIDOR = 4, // a provider server address of the program's own (mundo.servidor) in
                      // the user's configuration
    CON_RED = 8,      // the access network simulator, serving that address
    CON_VENTANA = 16, // the main window, started as the program starts it, and shown
};

struct MundoCliente {
    QApplication* app = nullptr;
    MaquinaTemporal* maquina = nullptr;
    std::string servidor;
    std::optional<RedSimulada> red;
    cliente::FormArranque* ventana = nullptr;
};
extern MundoCliente mundo;

// Registered by a test program (::testing::AddGlobalTestEnvironment): makes
// `mundo` before the first test and ends it after the last.
class EntornoCliente : public ::testing::Environment {
public:
    // `opciones` of OpcionEntorno; `pais` the country whose files are
    // installed (ponerPais), none when empty.
    explicit EntornoCliente(unsigned opciones, std::string pais = {})
        : opciones_(opciones), pais_(std::move(pais)) {}
    void SetUp() override;
    void TearDown() override;

private:
    unsigned opciones_;
    std::string pais_;
};

// ---- what the tests do with it

// Runs `accion` on the next modal dialog of class T as soon as it is open
// (a modal dialog's own loop is running then).
template <class T> void alAbrirse(std::function<void(T*)> accion) {
    auto* reloj = new QTimer;
    reloj->setInterval(20);
    QObject::connect(reloj, &QTimer::timeout, [reloj, accion] {
        auto* dialogo = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialogo || !dialogo->isVisible())
            return;
        reloj->stop();
        reloj->deleteLater();
        // A test that fails inside must not leave the dialog waiting.
        QTimer::singleShot(5000, dialogo, [dialogo] {
            if (!dialogo->isVisible())
                return;
            ADD_FAILURE() << "the dialog was left open";
            dialogo->reject();
        });
        accion(dialogo);
    });
    reloj->start();
}

// Where the screenshots go: build/capturas/ ($MIRASOL_CAPTURAS).
QString carpetaCapturas();
// The screenshot of that name, and a widget's own taken into it.
QString rutaCaptura(const std::string& nombre);
void capturar(QWidget* w, const std::string& nombre);
// Screenshots of the boxes a test answered, drawn as the machine's Qt
// provider shows them: <prefijo>-<n>.png.
void capturarCajas(const std::vector<Caja>& lista, const QString& prefijo);

} // namespace prueba
