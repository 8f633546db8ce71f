// The dial-up environment: the start-up codes on machines prepared for each,
// the repair of the phonebook entry, the entry editor and the modem control
// panel.
#include "maquina_instalada.h"
#include "platform/registry.h"
#include "tareas.h"

#include <filesystem>
#include <fstream>

using namespace mirasol;
using namespace prueba;
namespace reg = platform::registry;
namespace ras_ = platform::ras;
namespace ui = platform::interaction;
namespace win = platform::window;

namespace {

const char* const UBICACION = "Plataforma\\Telefonia\\Ubicaciones\\1";
const char* const ENLACES_PPP = "Enum\\Root\\Net\\0001\\Bindings";

class AccesoRemoto : public MaquinaInstalada {};

// Codes 1 and 4 come without a box; with no NetworkProvider nothing is loaded.
TEST_F(AccesoRemoto, SinAccesoTelefonicoOSinTcpNoHayCajas) {
    struct Caso {
        const char* que;
        void (*preparar)();
        int16_t codigo;
    };
    const Caso casos[] = {
        {"sin NetworkProvider",
         [] {
             borrarClave(HKEY_LOCAL_MACHINE,
                         "System\\CurrentControlSet\\Services\\RemoteAccess\\NetworkProvider");
         },
         1},
        {"sin rasapi32.dll",
         [] { std::filesystem::remove(rutaAnfitrion("C:\\WINDOWS\\SYSTEM\\rasapi32.dll")); }, 1},
        {"sin rnaph.dll",
         [] { std::filesystem::remove(rutaAnfitrion("C:\\WINDOWS\\SYSTEM\\rnaph.dll")); }, 1},
        {"sin el enlace MSTCP", [] { borrarValor(HKEY_LOCAL_MACHINE, ENLACES_PPP, "MSTCP\\0000"); },
         4},
        {"solo la tarjeta de red", [] { borrarClave(HKEY_LOCAL_MACHINE, "Enum\\Root\\Net\\0001"); },
         4},
    };
    for (const Caso& c : casos) {
        MaquinaTemporal otra;
        otra.instalar();
        c.preparar();
        EXPECT_EQ(arrancar(), c.codigo) << c.que;
        if (&c == &casos[0]) {
            EXPECT_EQ(ras().dial, nullptr) << "nothing is loaded";
        }
        liberarAccesoRemoto();
    }
    EXPECT_TRUE(cajas.cajas().empty());
}

TEST_F(AccesoRemoto, SinModemCodigo3) {
    borrarClave(HKEY_LOCAL_MACHINE, std::string(CLAVE_MODEMS) + "\\0000");
    esperarPregunta(Mensaje::SIN_MODEM, ui::IDNO);
    esperarAviso(Mensaje::RECORDAR_MODEM);
    EXPECT_EQ(arrancar(), 3);
    EXPECT_EQ(cajas.pendientes(), 0u);
    EXPECT_FALSE(entrada());
}

TEST_F(AccesoRemoto, SinModemElPanelDeModemsEsModal) {
    borrarClave(HKEY_LOCAL_MACHINE, std::string(CLAVE_MODEMS) + "\\0000");
    std::string marca = (maquina.raiz() / "panel").string();
    ponerPrograma("C:\\WINDOWS\\rundll32.exe", "echo \"$@\" > '" + marca + "'");
    esperarPregunta(Mensaje::SIN_MODEM, ui::IDYES);
    esperarAviso(Mensaje::RECORDAR_MODEM);
    EXPECT_EQ(arrancar(), 3);
    std::string argumentos;
    std::getline(std::ifstream(marca), argumentos);
    EXPECT_EQ(argumentos, "shell32.dll,Control_RunDLL modem.cpl");
    EXPECT_EQ(ventana.habilitaciones, (std::vector<bool>{false, true}));
    EXPECT_EQ(ventana.hechos, (std::vector<std::string>{"show 9", "foreground"}));
    EXPECT_EQ(tareaModal(), 0u);
}

TEST_F(AccesoRemoto, MientrasCorreElPanelLaVentanaPrincipalSeQuedaDetras) {
    esperarAviso(Mensaje::PRIMER_ACCESO);
    cajas.esperarPrograma(EDITOR_ENTRADA, 0);
    ASSERT_EQ(iniciarEx("Mirasol", ventana.hwnd()), 0);
    senalesPorDefecto();
    ponerPrograma("C:\\WINDOWS\\rundll32.exe", "sleep 0.3");
    // Messages that reach the window while the panel runs.
    win::WindowPos posicion{ventana.hwnd(), win::HWND_TOP, 0, 0, 0, 0, 0};
    win::post(ventana.hwnd(), win::WM_WINDOWPOSCHANGING, 0,
              reinterpret_cast<win::LParam>(&posicion));
    win::post(ventana.hwnd(), win::WM_ACTIVATE, win::WA_CLICKACTIVE, 0);
    configurarModems();
    EXPECT_EQ(posicion.flags, 0x15u);
    EXPECT_TRUE(ventana.recibidos.empty());
    EXPECT_EQ(ventana.habilitaciones, (std::vector<bool>{false, true}));
    EXPECT_EQ(tareaModal(), 0u);
    // Afterwards the window moves as it likes.
    posicion.flags = 0;
    EXPECT_EQ(win::send(ventana.hwnd(), win::WM_WINDOWPOSCHANGING, 0,
                        reinterpret_cast<win::LParam>(&posicion)),
              4242);
    EXPECT_EQ(posicion.flags, 0u);
}

TEST_F(AccesoRemoto, PanelDeModemsQueNoArranca) {
    std::filesystem::remove(rutaAnfitrion("C:\\WINDOWS\\rundll32.exe"));
    fijarTituloYVentana("Mirasol", ventana.hwnd());
    esperarError(Mensaje::DIALOGO_MODEMS);
    configurarModems();
    EXPECT_TRUE(ventana.habilitaciones.empty());
}

TEST_F(AccesoRemoto, PrimerArranqueConElEditorCancelado) {
    esperarAviso(Mensaje::PRIMER_ACCESO);
    cajas.esperarPrograma(EDITOR_ENTRADA, 1);
    EXPECT_EQ(arrancar(), 2);
    // The entry is there already, set to the machine's modem.
    auto e = entrada();
    ASSERT_TRUE(e);
    EXPECT_STREQ(e->deviceType, "modem");
    EXPECT_STREQ(e->deviceName, MODEM);
}

TEST_F(AccesoRemoto, TodoEnOrdenCodigo0) {
    prepararEntrada();
    auto e = entrada();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->size, 1768u);
    EXPECT_EQ(e->options, 0x114u);
    EXPECT_STREQ(e->areaCode, " ");
    EXPECT_STREQ(e->localNumber, "0");
    EXPECT_EQ(e->alternateOffset, 1768u);
    EXPECT_EQ(e->netProtocols, ras_::PROTOCOL_IP);
    EXPECT_EQ(e->framingProtocol, ras_::FRAMING_PPP);
    EXPECT_EQ(e->channels, 1u);
    EXPECT_STREQ(e->deviceName, MODEM);
    // The next start has nothing to say.
    EXPECT_EQ(arrancar(), 0);
    EXPECT_EQ(cajas.cajas().size(), 1u);
}

TEST_F(AccesoRemoto, SinUbicacionCodigo5) {
    borrarClave(HKEY_LOCAL_MACHINE, UBICACION);
    esperarAviso(Mensaje::PRIMER_ACCESO);
    cajas.esperarPrograma(EDITOR_ENTRADA, 0);
    esperarPregunta(Mensaje::SIN_UBICACION, ui::IDNO);
    EXPECT_EQ(arrancar(), 5);
    EXPECT_EQ(cajas.pendientes(), 0u);
}

TEST_F(AccesoRemoto, ElModemDeLaEntradaDesapareceYSeProponeElSiguiente) {
    const std::string otro = std::string(CLAVE_MODEMS) + "\\0001";
    escribirTexto(HKEY_LOCAL_MACHINE, otro, "DriverDesc",
                  "Otro m\xF3"
                  "dem");
    escribirTexto(HKEY_LOCAL_MACHINE, otro, "AttachedTo", "COM2");
    prepararEntrada();
    EXPECT_STREQ(entrada()->deviceName, MODEM);
    borrarClave(HKEY_LOCAL_MACHINE, std::string(CLAVE_MODEMS) + "\\0000");
    esperarAviso(Mensaje::MODEMS_CAMBIADOS);
    cajas.esperarPrograma(EDITOR_ENTRADA, 0);
    EXPECT_EQ(arrancar(), 0);
    EXPECT_STREQ(entrada()->deviceName, "Otro m\xF3"
                                        "dem");
}

TEST_F(AccesoRemoto, LoQueElUsuarioCambioVuelveASuValor) {
    prepararEntrada();
    ras_::Entry e = *entrada();
    e.options |=
        ras_::OPT_SW_COMPRESSION | ras_::OPT_TERMINAL_AFTER_DIAL | ras_::OPT_REDIAL_ON_DROP;
    e.options &= ~ras_::OPT_MODEM_LIGHTS;
    std::strcpy(e.localNumber, "555");
    std::strcpy(e.script, "C:\\guion.scp");
    e.framingProtocol = 0;
    e.dnsAddress[0] = 9;
    reg::Key clave = 0;
    ASSERT_EQ(reg::openKey(HKEY_LOCAL_MACHINE, CLAVE_ENTRADA, &clave), reg::OK);
    reg::setValue(clave, "Entrada", reg::REG_BINARY, &e, sizeof e);
    reg::setValue(clave, "Dispositivo", reg::REG_BINARY, "conf", 4);
    reg::closeKey(clave);
    EXPECT_EQ(arrancar(), 0);
    ras_::Entry despues = *entrada();
    EXPECT_EQ(despues.options, 0x114u | ras_::OPT_REDIAL_ON_DROP);
    EXPECT_STREQ(despues.localNumber, "0");
    EXPECT_STREQ(despues.script, "");
    EXPECT_EQ(despues.framingProtocol, ras_::FRAMING_PPP);
    EXPECT_EQ(despues.dnsAddress[0], 0);
    EXPECT_STREQ(despues.deviceName, MODEM);
    EXPECT_EQ(leerBytes(HKEY_LOCAL_MACHINE, CLAVE_ENTRADA, "Dispositivo"),
              (std::vector<uint8_t>{'c', 'o', 'n', 'f'}));
    EXPECT_EQ(cajas.cajas().size(), 1u);
}

TEST_F(AccesoRemoto, UnaEntradaIlegibleSeBorraYSeRehace) {
    prepararEntrada();
    reg::Key clave = 0;
    ASSERT_EQ(reg::openKey(HKEY_LOCAL_MACHINE, CLAVE_ENTRADA, &clave), reg::OK);
    reg::setValue(clave, "Entrada", reg::REG_BINARY, "rota", 4);
    reg::closeKey(clave);
    // Later than the start: the entry was deleted by some program.
    esperarAviso(Mensaje::ACCESO_BORRADO);
    cajas.esperarPrograma(EDITOR_ENTRADA, 0);
    cajas.esperarPrograma(EDITOR_ENTRADA, 0);
    EXPECT_EQ(editarAccesoRemoto(), 1);
    auto e = entrada();
    ASSERT_TRUE(e);
    EXPECT_STREQ(e->deviceName, MODEM);
    EXPECT_EQ(e->options, 0x114u);
}

TEST_F(AccesoRemoto, EditorDeLaEntrada) {
    prepararEntrada();
    cajas.esperarPrograma(EDITOR_ENTRADA, 0);
    EXPECT_EQ(editarAccesoRemoto(), 1);
    cajas.esperarPrograma(EDITOR_ENTRADA, 1);
    EXPECT_EQ(editarAccesoRemoto(), 0);
    borrarClave(HKEY_LOCAL_MACHINE, std::string(CLAVE_MODEMS) + "\\0000");
    esperarPregunta(Mensaje::SIN_MODEM, ui::IDNO);
    esperarAviso(Mensaje::RECORDAR_MODEM);
    EXPECT_EQ(editarAccesoRemoto(), 0);
    EXPECT_EQ(cajas.pendientes(), 0u);
}

TEST_F(AccesoRemoto, ElArranqueDeshaceLoQueDejoUnaEjecucionAnterior) {
    escribirTexto(HKEY_LOCAL_MACHINE, CLAVE_TCP, "NameServer", "127.77.0.1,192.0.2.1,192.0.2.2");
    escribirTexto(HKEY_LOCAL_MACHINE, CLAVE_IP, "dnsGuardado", "192.0.2.1,192.0.2.2");
    escribirTexto(HKEY_LOCAL_MACHINE, std::string(CLAVE_MODEMS) + "\\0000", "UserInit", "E0V1S7=1");
    escribirTexto(HKEY_LOCAL_MACHINE, CLAVE_GENERAL, "inicModemGuardado", "E0V1");
    escribirTexto(HKEY_LOCAL_MACHINE, CLAVE_GENERAL, "nombreModemGuardado", MODEM);
    borrarClave(HKEY_LOCAL_MACHINE,
                "System\\CurrentControlSet\\Services\\RemoteAccess\\NetworkProvider");
    EXPECT_EQ(arrancar(), 1);
    EXPECT_EQ(leerTexto(HKEY_LOCAL_MACHINE, CLAVE_TCP, "NameServer"), "192.0.2.1,192.0.2.2");
    EXPECT_EQ(leerTexto(HKEY_LOCAL_MACHINE, CLAVE_IP, "dnsGuardado"), "");
    EXPECT_EQ(leerTexto(HKEY_LOCAL_MACHINE, std::string(CLAVE_MODEMS) + "\\0000", "UserInit"),
              "E0V1");
    EXPECT_FALSE(leerTexto(HKEY_LOCAL_MACHINE, CLAVE_GENERAL, "nombreModemGuardado"));
}

} // namespace
