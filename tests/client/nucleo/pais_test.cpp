// The country: the decision table, the first configuration, a switch to
// another country and back with the per-country copies, the country's
// files by colour depth and with expansion, the country dialog and the menu
// reconfiguration.
#include "dialogos/frm_espera.h"
#include "dialogos/frm_localizacion.h"
#include "espera.h"
#include "maquina_cliente.h"
#include "nucleo/rutas.h"
#include "platform/files.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace prueba;
using namespace cliente;
namespace fs = std::filesystem;

namespace {

// Drives the client's country configuration against a simulated machine and checks the result in
// three places: the registry, the installed files and the boxes shown. A test sets the regional
// country, queues the boxes it expects with their answers and arms handlers for the dialogs, and
// then calls the code under test. That order matters, because the calls run their dialogs before
// they return. Two registry values carry the state between calls: paisActualMirasol, the country
// in use, and paisAnteriorW95, the regional country last seen. Country codes are telephone
// prefixes kept as text, such as "34" for Spain and "351" for Portugal.
const std::string USUARIO = "Software\\Castamar\\Mirasol\\";
const std::string GENERAL = USUARIO + "general";

// The expected texts break their lines with a bare \r, and the tests pass them whole together with
// the button to answer.
const char* const PREGUNTA_CAMBIO = "Se ha modificado, en la configuración regional\r"
                                    "de Windows 95, el país. ¿Desea que Mirasol se\r"
                                    "configure para trabajar con este nuevo país?";
const char* const NO_SOPORTADO = "El país que usted ha seleccionado en la\r"
                                 "configuración regional de Windows 95 no\r"
                                 "está soportado por la versión actual de\r"
                                 "Mirasol. A continuación, se abrirá un\r"
                                 "diálogo donde podrá configurar otro país.";
const char* const HACE_FALTA_PAIS = "Para que Mirasol pueda funcionar, es necesario\r"
                                    "configurar algún país válido.";
const char* const NINGUN_PAIS = "No ha seleccionado ningún país válido para\r"
                                "el funcionamiento de Mirasol, por lo que la\r"
                                "aplicación terminará. Puede volver a iniciar\r"
                                "Mirasol y seguir las instrucciones, o bien\r"
                                "efectuar la configuración en el panel de\r"
                                "control de Windows 95 antes de volver a\r"
                                "ejecutar la aplicación.";
const char* const SIN_REGIONAL = "Mirasol no ha podido determinar el país que\r"
                                 "usted ha seleccionado en la configuración\r"
                                 "regional de Windows 95. Pruebe a reiniciar\r"
                                 "su PC. Si el problema persiste, tendrá que\r"
                                 "consultar con el proveedor de la aplicación.";

// Takes the country's display name as the dialog lists it ("Portugal"), not its code ("351").
std::string reconfigurado(const std::string& pais) {
    return "Mirasol se ha reconfigurado para\rtrabajar en " + pais +
           ".\rPara que la marcación se efectue\r"
           "correctamente desde su nueva ubicación,\r"
           "es posible que necesite modificar sus\r"
           "propiedades de marcado o definir una nueva\r"
           "ubicación en el panel de control de Windows.\r"
           "¿Desea hacerlo ahora?";
}

// Reads in binary so that the \r\n endings and compressed bytes are compared exactly. A file that
// cannot be opened gives an empty string.
std::string contenido(const std::string& rutaWindows) {
    std::ifstream f(rutaAnfitrion(rutaWindows), std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The installation keeps the help sets compressed: the program directory
// holds their expansion.
std::string expandido(const std::string& rutaWindows) {
    // Expands into a temporary file, reads that and deletes it, so the installed source stays as
    // it was. The name is fixed, so a second call reuses it after the first has removed its copy.
    std::string copia = platform::files::tempDirectory() + "expandido.tmp";
    // The failure comes back as text, so the comparison in the calling test fails and shows the
    // path that could not be expanded.
    if (!platform::files::expandCopy(rutaWindows, copia))
        return "<no se puede expandir " + rutaWindows + ">";
    std::string texto = contenido(copia);
    platform::files::removeFile(copia);
    return texto;
}

bool existe(const std::string& rutaWindows) {
    return fs::exists(rutaAnfitrion(rutaWindows));
}

// The marker keeps a missing value distinct from one that is present but empty.
std::string valor(const std::string& clave, const std::string& nombre) {
    return leerTexto(HKEY_CURRENT_USER, clave, nombre).value_or("<falta>");
}

// In the open country dialog: selects the country (or cancels with "").
void elegirEnDialogo(frmLocalizacion* d, const std::string& pais) {
    // Returning here matters: the code below would go on to press the accept button as well.
    if (pais.empty()) {
        d->findChild<QPushButton*>("cmdCancelar")->click();
        return;
    }
    auto* lista = d->findChild<QListWidget*>("ListaPaises");
    // Items are found by the key in their user data, an "A" before the code, so "351" looks for
    // "A351". This does not depend on the displayed name or the position. Selecting must come
    // before the click, since accept is disabled while the list option has no item chosen, and
    // click() on a disabled button does nothing.
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->data(Qt::UserRole).toString() == QString::fromStdString("A" + pais))
            lista->setCurrentItem(lista->item(i));
    d->findChild<QPushButton*>("cmdAceptar")->click();
}

// Fixture for the country tests. Its helpers look at what a configuration leaves behind:
// connections in the library and icons as registry keys.
class Pais : public MaquinaCliente {
public:
    bool conexion(const char* nombre) { return biblioteca().conexionExistente(nombre) == 1; }
    bool icono(const std::string& nombre) {
        return existeClave(HKEY_CURRENT_USER, USUARIO + "iconos\\" + nombre);
    }
    // Writes the same country as current and as last seen, the state that a finished configuration
    // leaves when both agree.
    void configurado(const std::string& pais) {
        escribirTexto(HKEY_CURRENT_USER, GENERAL, "paisActualMirasol", pais);
        escribirTexto(HKEY_CURRENT_USER, GENERAL, "paisAnteriorW95", pais);
    }
};

// Starts with no country configured, so the regional one (34) is taken without asking and
// everything it brings is installed: connections, icons, registry values, bitmaps and help.
TEST_F(Pais, PrimerArranqueSinPreguntas) {
    crearVentana();
    ASSERT_TRUE(ActualizarConfiguracion());
    EXPECT_TRUE(cajas.cajas().empty());
    EXPECT_EQ(valor(GENERAL, "paisActualMirasol"), "34");
    EXPECT_EQ(valor(GENERAL, "paisAnteriorW95"), "34");
    // The connection and its icon are stored apart, so both are checked for the two predefined
    // names.
    for (const char* nombre : {"Directorio Mirasol", "Demo CPI"}) {
        EXPECT_TRUE(conexion(nombre)) << nombre;
        EXPECT_TRUE(icono(nombre)) << nombre;
    }
    EXPECT_EQ(valor(USUARIO + "iconos\\Demo CPI", "FicheroIcono"), "cpi.ico");
    EXPECT_EQ(valor(USUARIO + "ip", "mirasol"), "127.77.0.1");
    EXPECT_EQ(valor(USUARIO + "servicios", "directorio"), "file:dir.htm");
    EXPECT_EQ(valor(USUARIO + "Ultramar\\Francia", "NumeroTelefono"), "0800555034");
    EXPECT_EQ(TelefonoMirasol(), "900555010");
    std::string bitmaps = DirectorioBitmaps(), programa = DirectorioPrograma();
    // The installed bitmap has a plain name and is a copy of the variant for the country, here the
    // 200 set with suffix 34. The "1" in bmp.res records that this set, not the 16-colour one, is
    // in place.
    EXPECT_EQ(contenido(bitmaps + "msl.bmp"), contenido(bitmaps + "msl200_34.bmp"));
    EXPECT_EQ(contenido(bitmaps + "acerca.bmp"), contenido(bitmaps + "acerca_34.bmp"));
    EXPECT_EQ(contenido(bitmaps + "bmp.res"), "1\r\n");
    for (const char* ayuda : {"mirasol.hlp", "mirasol.cnt", "mslgr.hlp", "mslint.hlp", "atr.hlp"})
        EXPECT_EQ(contenido(programa + ayuda), expandido(programa + "ayuda\\es\\" + ayuda))
            << ayuda;
    // Without a second argument the question is about the current country, 34 here. Demo CPI
    // belongs to Spain's set and not to Portugal's.
    EXPECT_TRUE(EsPredefinida("Demo CPI"));
    EXPECT_FALSE(EsPredefinida("Demo CPI", "351"));
    EXPECT_TRUE(AccesoInternacional());
    EXPECT_FALSE(AccesoInternacional("351"));
}

// The decision on every combination of the current, the previous regional
// and the regional country, with the questions and the dialog it brings.
TEST_F(Pais, TablaDeDecision) {
    // One row of the decision table: the starting registry, the boxes and dialog choices on the
    // way, and the state expected afterwards.
    struct Caso {
        const char* que;
        const char* actual;   // paisActualMirasol, "" missing
        const char* anterior; // paisAnteriorW95, "" missing
        const char* regional; // nullptr: the regional settings give nothing
        // Queues the expected boxes on the fixture before the decision runs; nullptr means that
        // none is expected.
        std::function<void(Pais&)> cajas;
        std::vector<std::string> dialogos; // each dialog's choice, "" cancels
        // What DecidirPais returns. An empty string means no country came out of the decision,
        // which can happen without ending the program: cancelling the dialog with 34 configured
        // gives "" and leaves 34 stored.
        const char* resultado;
        const char* actualDespues;
        // The exit code the decision must record; empty when the program goes on.
        std::optional<int> termina;
    };
    const Caso casos[] = {
        {"sin cambios", "34", "34", "34", nullptr, {}, "34", "34", {}},
        {"primera vez", "", "", "351", nullptr, {}, "351", "351", {}},
        {"cambio aceptado",
         "34",
         "34",
         "351",
         [](Pais& p) { p.pregunta(PREGUNTA_CAMBIO, ui::IDYES); },
         {},
         "351",
         "351",
         {}},
        {"cambio rechazado",
         "34",
         "34",
         "351",
         [](Pais& p) { p.pregunta(PREGUNTA_CAMBIO, ui::IDNO); },
         {},
         "34",
         "34",
         {}},
        {"rechazado antes", "34", "351", "351", nullptr, {}, "34", "34", {}},
        {"no soportado, cancelado",
         "34",
         "34",
         "99",
         [](Pais& p) { p.aviso(NO_SOPORTADO); },
         {""},
         "",
         "34",
         {}},
        {"no soportado, elegido",
         "34",
         "34",
         "99",
         [](Pais& p) { p.aviso(NO_SOPORTADO); },
         {"54"},
         "54",
         "54",
         {}},
        {"no soportado, ya visto", "34", "99", "99", nullptr, {}, "34", "34", {}},
        {"no soportado sin país, otra vez y elegido",
         "",
         "",
         "99",
         [](Pais& p) {
             // The first dialog is cancelled with no country to fall back on, so the confirmation
             // appears. IDOK opens the dialog again, and that is why this row has two choices, ""
             // and then "351".
             p.aviso(NO_SOPORTADO);
             p.confirmacion(HACE_FALTA_PAIS, ui::IDOK);
         },
         {"", "351"},
         "351",
         "351",
         {}},
        {"no soportado sin país, abandonado",
         "",
         "",
         "99",
         [](Pais& p) {
             // The same start, but IDCANCEL at the confirmation leads to the final error and a
             // recorded exit. No current country is stored, yet 99 is still noted as the regional
             // country seen.
             p.aviso(NO_SOPORTADO);
             p.confirmacion(HACE_FALTA_PAIS, ui::IDCANCEL);
             p.error(NINGUN_PAIS);
         },
         {""},
         "",
         "",
         SALIDA_FALLO},
        {"sin configuración regional",
         "34",
         "34",
         nullptr,
         [](Pais& p) { p.error(SIN_REGIONAL); },
         {},
         "",
         "34",
         SALIDA_FALLO},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        // A separate machine for each row, so registry values written by one case cannot decide
        // the next.
        MaquinaTemporal otra;
        otra.instalar();
        // The recorded exit outlives a row. Without clearing it, a row that ends the program would
        // make the following ones look as if they had ended too.
        terminacionRegistrada().reset();
        OlvidarTerminacion();
        // An empty string in the row leaves the value missing; it is not written as an empty text.
        if (*c.actual)
            escribirTexto(HKEY_CURRENT_USER, GENERAL, "paisActualMirasol", c.actual);
        if (*c.anterior)
            escribirTexto(HKEY_CURRENT_USER, GENERAL, "paisAnteriorW95", c.anterior);
        // Without iCountry the regional country cannot be determined, which is the case that
        // nullptr stands for.
        if (c.regional)
            fijarRegional(c.regional);
        else
            borrarValor(HKEY_CURRENT_USER, "Control Panel\\International", "iCountry");
        if (c.cajas)
            c.cajas(*this);
        // Each dialog, in turn, makes its choice and arms the next.
        auto elecciones = std::make_shared<std::vector<std::string>>(c.dialogos);
        // The function is shared because the dialog handlers call it again after arming. It
        // captures the pointer that owns it, a cycle that would never be freed, so it is emptied
        // by hand once the decision has returned.
        auto siguiente = std::make_shared<std::function<void()>>();
        *siguiente = [elecciones, siguiente] {
            // With no choices left no further handler is armed, so a row with an empty list arms
            // none at all.
            if (elecciones->empty())
                return;
            alAbrirse<frmLocalizacion>([elecciones, siguiente](frmLocalizacion* d) {
                // The choice is copied out and removed first, and the next handler is armed before
                // this dialog is answered, because the answer may open the next dialog. With {"",
                // "351"} the first dialog takes "" and arms a handler that will take "351".
                std::string eleccion = elecciones->front();
                elecciones->erase(elecciones->begin());
                (*siguiente)();
                elegirEnDialogo(d, eleccion);
            });
        };
        (*siguiente)();
        EXPECT_EQ(DecidirPais(c.actual), c.resultado);
        // A choice left over means that fewer dialogs opened than the row expects.
        EXPECT_TRUE(elecciones->empty()) << "a dialog did not open";
        *siguiente = nullptr;
        EXPECT_EQ(leerTexto(HKEY_CURRENT_USER, GENERAL, "paisActualMirasol").value_or(""),
                  c.actualDespues);
        // Whatever the answer, the regional country is noted as seen. After a refused change from
        // 34 to 351 the value is 351, which is the starting point of the row that asks nothing.
        if (c.regional) {
            EXPECT_EQ(leerTexto(HKEY_CURRENT_USER, GENERAL, "paisAnteriorW95").value_or(""),
                      c.regional);
        }
        EXPECT_EQ(terminacionRegistrada(), c.termina);
        // Expected boxes that never appeared would still be waiting here.
        EXPECT_EQ(cajas.pendientes(), 0u);
    }
    capturarCajas(cajas.cajas(), QStringLiteral("pais-decision"));
}

// A to B keeps A's settings under copia\A and starts B with its own (the
// browsers carry over); B back to A restores exactly what A had.
TEST_F(Pais, CambioGuardaYRecuperaLasCopias) {
    crearVentana();
    ASSERT_TRUE(ActualizarConfiguracion());
    const auto& b = biblioteca();
    // A connection of the user's own, which no country's predefined set would bring back. Its
    // return later can come only from the saved copy.
    ASSERT_EQ(b.definirConexion("Mia", "900111222", "yo@cpi", "secreta", 0), 1);
    ASSERT_TRUE(ventana->AnadirIcono("Mia", "cpi.ico"));
    // The values that follow cover settings kept per country (call waiting, preferences,
    // connection time) and, with the browser, one that carries over.
    escribirTexto(HKEY_CURRENT_USER, USUARIO + "LineaMultiservicio\\LlamadaEspera", "Desactivar",
                  "#43#");
    escribirTexto(HKEY_CURRENT_USER, USUARIO + "preferencias\\navegador", "Aplicacion",
                  "C:\\a.exe");
    escribirTexto(HKEY_CURRENT_USER, USUARIO + "Tiempo conexion", "marca", "60");
    escribirTexto(HKEY_CURRENT_USER, USUARIO + "navegadores\\Navegador demo", "ruta", "C:\\n.exe");

    fijarRegional("351");
    // Two boxes are expected in this order: the question about the change, then the notice of the
    // new configuration. The second is answered No so that the dialling properties are not opened.
    pregunta(PREGUNTA_CAMBIO, ui::IDYES);
    pregunta(reconfigurado("Portugal"), ui::IDNO);
    QString textoEspera;
    // ActualizarPais does not return until the change is done, so the waiting window has to be
    // looked at from a timer that fires during the call. If the window were not open at that
    // moment the text would stay empty and the comparison below would fail.
    QTimer::singleShot(500, [&] {
        if (FrmEspera* espera = EsperaAbierta()) {
            textoEspera = espera->etiqueta()->text();
            espera->grab().save(carpetaCapturas() + "/pais-espera.png");
        }
    });
    ASSERT_TRUE(ActualizarPais(true));
    EXPECT_EQ(textoEspera,
              QStringLiteral("Recuperando la configuración para trabajar en Portugal."));
    EXPECT_EQ(EsperaAbierta(), nullptr);
    EXPECT_EQ(valor(GENERAL, "paisActualMirasol"), "351");
    // Neither Spanish connection remains: Mia is the user's and Demo CPI is predefined for 34 but
    // not for 351. The directory exists in both countries, which leaves exactly one icon in the
    // window.
    EXPECT_FALSE(conexion("Mia"));
    EXPECT_FALSE(conexion("Demo CPI"));
    EXPECT_TRUE(conexion("Directorio Mirasol"));
    EXPECT_FALSE(icono("Mia"));
    EXPECT_TRUE(icono("Directorio Mirasol"));
    EXPECT_EQ(ventana->iconos().size(), 1u);
    // The keys themselves must be gone, not just their values.
    EXPECT_FALSE(existeClave(HKEY_CURRENT_USER, USUARIO + "LineaMultiservicio\\LlamadaEspera"));
    EXPECT_FALSE(existeClave(HKEY_CURRENT_USER, USUARIO + "preferencias"));
    EXPECT_FALSE(existeClave(HKEY_CURRENT_USER, USUARIO + "Tiempo conexion"));
    EXPECT_EQ(valor(USUARIO + "navegadores\\Navegador demo", "ruta"), "C:\\n.exe");
    // The copy has its own layout: LlamadaEspera hangs directly from copia\34, without the
    // LineaMultiservicio level it has in the live settings.
    EXPECT_TRUE(existeClave(HKEY_CURRENT_USER, USUARIO + "copia\\34\\conexiones\\Mia"));
    EXPECT_EQ(valor(USUARIO + "copia\\34\\LlamadaEspera", "Desactivar"), "#43#");
    // Portugal has no international access list, so the one installed for Spain must not survive
    // the change.
    EXPECT_FALSE(existeClave(HKEY_CURRENT_USER, USUARIO + "Ultramar"));
    EXPECT_EQ(TelefonoMirasol(), "800555020");
    std::string bitmaps = DirectorioBitmaps(), programa = DirectorioPrograma();
    EXPECT_EQ(contenido(bitmaps + "msl.bmp"), contenido(bitmaps + "msl200_351.bmp"));
    EXPECT_EQ(contenido(programa + "mslgr.hlp"), expandido(programa + "ayuda\\pt\\mslgr.hlp"));
    // Spain's configuration had installed this file, so the change has to delete what the new
    // country lacks as well as copy what it has.
    EXPECT_FALSE(existe(programa + "mslint.hlp")) << "Portugal has no such help";
    EXPECT_EQ(cajas.pendientes(), 0u);

    // "No" is not asked again while the regional country stays.
    fijarRegional("34");
    // One answer is queued for two calls. The first asks and notes 34 as seen; the second finds
    // the regional country unchanged and asks nothing.
    pregunta(PREGUNTA_CAMBIO, ui::IDNO);
    EXPECT_FALSE(ActualizarPais(true));
    EXPECT_FALSE(ActualizarPais(true));
    EXPECT_EQ(valor(GENERAL, "paisActualMirasol"), "351");

    // Back to Spain through the menu.
    pregunta(reconfigurado("España"), ui::IDNO);
    // On this path the user picks the country, so no question about a regional change is queued,
    // just the notice of the new configuration.
    alAbrirse<frmLocalizacion>([](frmLocalizacion* d) { elegirEnDialogo(d, "34"); });
    EXPECT_TRUE(MostrarLocalizacion());
    EXPECT_EQ(valor(GENERAL, "paisActualMirasol"), "34");
    EXPECT_TRUE(conexion("Mia"));
    EXPECT_TRUE(conexion("Demo CPI"));
    EXPECT_TRUE(icono("Mia"));
    // Three again: the directory, Demo CPI and Mia.
    EXPECT_EQ(ventana->iconos().size(), 3u);
    EXPECT_EQ(valor(USUARIO + "LineaMultiservicio\\LlamadaEspera", "Desactivar"), "#43#");
    EXPECT_EQ(valor(USUARIO + "preferencias\\navegador", "Aplicacion"), "C:\\a.exe");
    EXPECT_EQ(valor(USUARIO + "Tiempo conexion", "marca"), "60");
    EXPECT_EQ(valor(USUARIO + "navegadores\\Navegador demo", "ruta"), "C:\\n.exe");
    // Leaving Portugal saved its settings too, so the copies work in both directions.
    EXPECT_TRUE(
        existeClave(HKEY_CURRENT_USER, USUARIO + "copia\\351\\conexiones\\Directorio Mirasol"));
    EXPECT_EQ(valor(USUARIO + "Ultramar\\Reino Unido", "NumeroTelefono"), "0800555044");
    EXPECT_EQ(contenido(programa + "mslint.hlp"), expandido(programa + "ayuda\\es\\mslint.hlp"));
    capturarCajas(cajas.cajas(), QStringLiteral("pais-cambio"));
}

// The main window's clock notices a regional change at its next tick.
TEST_F(Pais, ElRelojNotaElCambioRegional) {
    crearVentana();
    ASSERT_TRUE(ActualizarConfiguracion());
    fijarRegional("351");
    pregunta(PREGUNTA_CAMBIO, ui::IDNO);
    ventana->TimerReloj->start();
    // The event loop has to run here for the timer to fire and the question to appear. The wait
    // ends as soon as the queued box has been used.
    EXPECT_TRUE(esperarCondicion(
        [&] {
            QApplication::processEvents();
            return cajas.pendientes() == 0;
        },
        7000));
    ventana->TimerReloj->stop();
    // The question was answered No, so noticing the change does not alter the country.
    EXPECT_EQ(valor(GENERAL, "paisActualMirasol"), "34");
}

// 8 bits or fewer take the 16-colour set; a deeper display at the next
// start installs the other set because bmp.res says 0.
TEST_F(Pais, BitmapsSegunLaProfundidadDeColor) {
    crearVentana();
    // The depth is fixed before configuring, because that is when the set of bitmaps is chosen.
    FijarProfundidadPantalla(8);
    ASSERT_TRUE(ActualizarConfiguracion());
    std::string bitmaps = DirectorioBitmaps();
    EXPECT_EQ(contenido(bitmaps + "msl.bmp"), contenido(bitmaps + "msl16_34.bmp"));
    EXPECT_EQ(contenido(bitmaps + "acerca.bmp"), contenido(bitmaps + "acerca16_34.bmp"));
    EXPECT_EQ(contenido(bitmaps + "bmp.res"), "0\r\n");
    FijarProfundidadPantalla(24);
    // The country is still 34, so the stored 0 against a 24-bit display is what causes the new
    // installation.
    ASSERT_TRUE(ActualizarPais(false));
    EXPECT_EQ(contenido(bitmaps + "msl.bmp"), contenido(bitmaps + "msl200_34.bmp"));
    EXPECT_EQ(contenido(bitmaps + "acerca.bmp"), contenido(bitmaps + "acerca_34.bmp"));
    EXPECT_EQ(contenido(bitmaps + "bmp.res"), "1\r\n");
    // A damaged bmp.res is not trusted either.
    std::ofstream(rutaAnfitrion(bitmaps + "bmp.res"), std::ios::binary) << std::string(4096, 'x');
    // With this file gone as well, its return shows that the bitmaps were installed again and that
    // more than bmp.res was rewritten.
    fs::remove(rutaAnfitrion(bitmaps + "acerca.bmp"));
    ASSERT_TRUE(ActualizarPais(false));
    EXPECT_EQ(contenido(bitmaps + "bmp.res"), "1\r\n");
    EXPECT_EQ(contenido(bitmaps + "acerca.bmp"), contenido(bitmaps + "acerca_34.bmp"));
}

// Help files stored compressed are expanded when they are installed; a
// missing one is put back at the next start, the others are left alone.
TEST_F(Pais, AyudaComprimidaSeExpande) {
    std::string programa = DirectorioPrograma();
    // The long run of one letter makes the compressed file clearly different from the text.
    std::string original = "Ayuda de Mirasol\r\n" + std::string(3000, 'a') + "\r\nFin\r\n";
    fs::path fuente = rutaAnfitrion(programa + "ayuda\\es\\mslgr.hlp");
    std::ofstream(fuente, std::ios::binary) << original;
    fs::path comprimido = fuente.string() + ".szdd";
    ASSERT_EQ(ejecutarPrograma({"/usr/bin/mscompress", fuente.string()}), 0);
    // The compressor leaves its output beside the source with "_" added to the name. The two
    // renames put that output in the place of the source, so the installation finds compressed
    // data under the ordinary name.
    fs::rename(fuente.string() + "_", comprimido);
    fs::rename(comprimido, fuente);
    // Guards the premise: if the source were still plain text, the checks below would pass without
    // any expansion.
    ASSERT_NE(contenido(programa + "ayuda\\es\\mslgr.hlp"), original);

    crearVentana();
    ASSERT_TRUE(ActualizarConfiguracion());
    EXPECT_EQ(contenido(programa + "mslgr.hlp"), original);
    // One file is altered and another deleted before the next start. The deleted one must return
    // expanded, while "propia" must stay, which shows that presence and not content decides what
    // is installed.
    std::ofstream(rutaAnfitrion(programa + "atr.hlp"), std::ios::binary) << "propia";
    fs::remove(rutaAnfitrion(programa + "mslgr.hlp"));
    ASSERT_TRUE(ActualizarPais(false));
    EXPECT_EQ(contenido(programa + "mslgr.hlp"), original);
    EXPECT_EQ(contenido(programa + "atr.hlp"), "propia");
}

// Follows the accept button through the dialog's states: it is enabled by a selected item or by
// the control panel option, and disabled again when neither holds.
TEST_F(Pais, DialogoDeLocalizacion) {
    crearVentana();
    configurado("34");
    // The checks run inside the handler while ElegirPais is waiting for the dialog, so the handler
    // must be armed before that call.
    alAbrirse<frmLocalizacion>([](frmLocalizacion* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Seleccione el país donde está ubicado"));
        EXPECT_TRUE(DialogoConfiguracionAbierto());
        auto* lista = d->findChild<QListWidget*>("ListaPaises");
        auto* aceptar = d->findChild<QPushButton*>("cmdAceptar");
        auto* panel = d->findChild<QRadioButton*>("OpcionPanelControl");
        auto* delaLista = d->findChild<QRadioButton*>("OpcionLista");
        // An ASSERT in here leaves just this lambda, before the null pointers could be used; the
        // test body goes on by itself.
        ASSERT_TRUE(lista && aceptar && panel && delaLista);
        QStringList textos, claves;
        for (int i = 0; i < lista->count(); ++i) {
            textos << lista->item(i)->text();
            claves << lista->item(i)->data(Qt::UserRole).toString();
            EXPECT_FALSE(lista->item(i)->icon().isNull());
        }
        // The list keeps this order, which is neither numeric nor alphabetical by name.
        EXPECT_EQ(claves, (QStringList{"A34", "A351", "A54"}));
        EXPECT_EQ(textos, (QStringList{"España", "Portugal", "Argentina"}));
        EXPECT_TRUE(delaLista->isChecked());
        // Having 34 configured does not preselect it; the user has to choose.
        EXPECT_FALSE(aceptar->isEnabled());
        d->grab().save(carpetaCapturas() + "/frmLocalizacion.png");
        // Item 1 is Portugal. The rectangle is kept for the later clicks, which end in the choice
        // of "351".
        QRect r = lista->visualItemRect(lista->item(1));
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_TRUE(aceptar->isEnabled());
        // Three pixels in from the bottom right corner, below the three items. Clicking there
        // drops the selection, and the button follows.
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {},
                          QPoint(lista->viewport()->width() - 3, lista->viewport()->height() - 3));
        EXPECT_FALSE(aceptar->isEnabled()) << "a click where there is no item";
        panel->click();
        EXPECT_TRUE(aceptar->isEnabled());
        // Going back to the list does not recover the earlier selection, so accept is disabled
        // again.
        delaLista->click();
        EXPECT_FALSE(aceptar->isEnabled());
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, r.center());
        // The double click closes the dialog with the item chosen, without the accept button.
        QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, r.center());
    });
    EXPECT_EQ(ElegirPais(), "351");
    EXPECT_EQ(PaisElegido(), "351");
    EXPECT_FALSE(DialogoConfiguracionAbierto());
    EXPECT_TRUE(cajas.cajas().empty());
}

// The regional settings instead: the notice, the control panel (which this
// machine cannot start) and the end of the program.
TEST_F(Pais, DialogoConElPanelDeControl) {
    crearVentana();
    // The machine's regional settings would wait for a user: a stand-in
    // notes the applet it was asked for.
    fs::path panel = rutaAnfitrion("C:\\WINDOWS\\control.exe");
    fs::path marca = panel.parent_path() / "control.arg";
    // The existing program is removed first so that the stream creates a new file instead of
    // writing into whatever the path led to.
    fs::remove(panel);
    std::ofstream(panel) << "#!/bin/sh\necho \"$@\" > '" << marca.string() << "'\n";
    // A newly written file is not executable, and without the owner's execute permission the
    // script could not be started.
    fs::permissions(panel, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    aviso("A continaución aparecerá el diálogo de\r"
          "configuración regional de Windows 95,\r"
          "donde deberá seleccionar alguno de los\r"
          "paises en los que puede funcionar Mirasol.\r"
          "Después, siga las instrucciones que reciba\r"
          "de Windows 95.");
    alAbrirse<frmLocalizacion>([](frmLocalizacion* d) {
        d->findChild<QRadioButton*>("OpcionPanelControl")->click();
        d->findChild<QPushButton*>("cmdAceptar")->click();
    });
    // Choosing the control panel gives no country and records the exit, since the new regional
    // setting is to be read at a later start.
    EXPECT_EQ(ElegirPais(), "");
    EXPECT_EQ(terminacionRegistrada(), SALIDA_FALLO);
    ASSERT_TRUE(prueba::esperarCondicion([&] { return fs::exists(marca); }));
    std::string argumentos;
    // The shell creates the file before echo writes to it, so its existence is not enough. The
    // file is reopened until the line has arrived.
    ASSERT_TRUE(prueba::esperarCondicion([&] {
        std::ifstream f(marca);
        std::getline(f, argumentos);
        return !argumentos.empty();
    }));
    EXPECT_EQ(argumentos, "intl.cpl");
    capturarCajas(cajas.cajas(), QStringLiteral("pais-panel"));
}

// The menu: a cancelled dialog changes nothing.
TEST_F(Pais, MenuCancelado) {
    // With 34 already configured, cancelling brings no confirmation or error, unlike the start
    // without any country.
    crearVentana();
    ASSERT_TRUE(ActualizarConfiguracion());
    alAbrirse<frmLocalizacion>([](frmLocalizacion* d) { elegirEnDialogo(d, ""); });
    EXPECT_FALSE(MostrarLocalizacion());
    EXPECT_EQ(valor(GENERAL, "paisActualMirasol"), "34");
    EXPECT_TRUE(cajas.cajas().empty());
}

} // namespace
