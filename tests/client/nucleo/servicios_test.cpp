// Call waiting and the answering service in process with the real
// mirasol.dll against the access network simulator: nothing with the
// defaults, "always", "ask" (two questions, call waiting first, No to one
// still asks the other), the codes reaching the simulator's line operator
// while the main window is disabled under the wait window, the modem's
// settings restored, a line that is not a modem; and the settings dialog.
#include "dialogos/frm_aviso_llamada_espera.h"
#include "dialogos/frm_llamada_espera.h"
#include "maquina_cliente.h"
#include "nucleo/servicios.h"
#include "platform/ras.h"
#include "platform/registry.h"

#include <QElapsedTimer>
#include <QRadioButton>
#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace cliente;
using namespace prueba;
namespace pi = platform::interaction;
namespace reg = platform::registry;

namespace {

// Runs as a namespace-scope initialiser, before main starts the tests. googletest takes ownership
// of the environment, so nothing here may delete it; the constant only gives the call a place to
// run.
const auto* const entorno = ::testing::AddGlobalTestEnvironment(
    new EntornoCliente(CON_ULTRAMAR | CON_RED | CON_VENTANA, "34"));

// The fixture reads UserInit under this key before each test and compares it afterwards.
const char* const CLAVE_MODEM = "System\\CurrentControlSet\\Services\\Class\\Modem\\0000";
// Its "Entrada" value holds the raw bytes of a platform::ras::Entry, which the test with a line
// that is not a modem rewrites.
const char* const CLAVE_ENTRADA = "Plataforma\\AccesoRemoto\\Agenda\\---mirasol---";

// Each test starts with no stored service settings and an empty simulator log, so a test that
// needs a service switched on has to call poner first.
class Servicios : public ::testing::Test {
protected:
    // A member rather than a global, so the scripted answers and the list of boxes shown begin
    // afresh in each test.
    ProveedorGuionizado cajas;
    std::string inicModem;

    // With the key gone, LeerServicio has only its defaults to return. UserInit has to be read
    // here, before a test dials, or the comparison in TearDown would have no earlier value to hold
    // against.
    void SetUp() override {
        BorrarClave(HKEY_CURRENT_USER, "Software\\Castamar\\Mirasol\\LineaMultiservicio");
        LeerRegistro(HKEY_LOCAL_MACHINE, CLAVE_MODEM, "UserInit", &inicModem);
        mundo.red->orden("registro vaciar");
    }
    // googletest runs this even after a failed ASSERT in the body, so the restored modem settings
    // are checked for each test, including those that dial nothing.
    void TearDown() override {
        std::string ahora;
        LeerRegistro(HKEY_LOCAL_MACHINE, CLAVE_MODEM, "UserInit", &ahora);
        EXPECT_EQ(ahora, inicModem) << "the modem's settings were not restored";
    }
    // The state is the second element of the simulator's answer. A shorter answer gives an empty
    // string, in which find() returns npos, so the checks for a given state fail instead of
    // reading past the end.
    std::string linea() {
        auto l = mundo.red->orden("linea COM1");
        return l.size() > 1 ? l[1] : "";
    }
    // Keeps the order of the log, so comparing the whole vector checks the order of dialling as
    // well as the codes.
    std::vector<std::string> servicios() {
        std::vector<std::string> s;
        for (const std::string& l : mundo.red->orden("registro"))
            if (l.starts_with("servicio "))
                s.push_back(l);
        return s;
    }
    // Reads the settings before changing them so that the codes keep their values, here the
    // country's defaults. A failed ASSERT returns from this helper only; the calling test goes on.
    void poner(Servicio s, uint32_t desactivar, uint32_t activar) {
        AjustesServicio a = LeerServicio(s);
        a.noContratado = false;
        a.opcionDesactivar = desactivar;
        a.opcionActivar = activar;
        ASSERT_TRUE(GuardarServicio(s, a));
    }
    // What the main window and the wait window look like while codes are
    // dialled (the library pumps the window's messages meanwhile).
    struct Vista {
        // Each text as it appears, in order; one that stays for many ticks is entered once.
        std::vector<QString> textos;
        // Becomes true if the main window was enabled at any of the recorded text changes, and
        // stays true.
        bool ventanaHabilitada = false;
        int64_t mayorHuecoPintura = 0; // ms between two paints of the main window
    };
    // Records the main window's paint events.
    class Pinturas : public QObject {
    public:
        // Has to be started before the filter is installed, because the paint times are read from
        // it.
        QElapsedTimer reloj;
        // -1 means no paint has been seen, so the first paint only sets the starting point. Paints
        // at 40, 65 and 300 ms give gaps of 25 and 235, and mayor ends at 235.
        int64_t ultima = -1, mayor = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) {
                int64_t ahora = reloj.elapsed();
                if (ultima >= 0)
                    mayor = std::max(mayor, ahora - ultima);
                ultima = ahora;
            }
            // False lets the event go on to the window; true would swallow it and the window would
            // not be painted.
            return false;
        }
    };
    // Runs the action on this same thread, so the timer can tick only while the action itself lets
    // Qt events run. An action that returns without doing so leaves textos empty and the gap at 0.
    Vista durante(const std::function<void()>& accion) {
        Vista v;
        Pinturas pinturas;
        pinturas.reloj.start();
        mundo.ventana->installEventFilter(&pinturas);
        QTimer t;
        t.setInterval(20);
        QObject::connect(&t, &QTimer::timeout, [&] {
            // The window is asked to repaint at every tick; it paints only
            // while its messages run.
            mundo.ventana->update();
            // Null while there is no wait window; such a tick only asks for the repaint.
            if (FrmAvisoLlamadaEspera* a = avisoLlamadaEspera()) {
                QString texto = a->MensajeEspera->text();
                // Compares with the last text only, so a text that came back after another one
                // would be entered again.
                if (v.textos.empty() || v.textos.back() != texto) {
                    v.textos.push_back(texto);
                    v.ventanaHabilitada = v.ventanaHabilitada || mundo.ventana->isEnabled();
                    // Only the first text is captured, so a later one does not overwrite the
                    // image.
                    if (v.textos.size() == 1)
                        a->grab().save(rutaCaptura("frmAvisoLlamadaEspera"));
                }
            }
        });
        t.start();
        accion();
        mundo.ventana->removeEventFilter(&pinturas);
        // Covers the time between two paints only, not the stretch before the first or after the
        // last.
        v.mayorHuecoPintura = pinturas.mayor;
        return v;
    }
};

TEST_F(Servicios, SinAjustesNoSeMarcaNiSePregunta) {
    AjustesServicio a = LeerServicio(Servicio::LlamadaEspera);
    EXPECT_TRUE(a.noContratado);
    EXPECT_EQ(a.opcionDesactivar, SERVICIO_NUNCA);
    EXPECT_EQ(a.opcionActivar, SERVICIO_NUNCA);
    // The country's default codes.
    EXPECT_EQ(a.codigoDesactivar, "#470#");
    EXPECT_EQ(a.codigoActivar, "*470#");
    EXPECT_EQ(LeerServicio(Servicio::ContestadorRed).codigoDesactivar, "#490#");
    // Nothing is stored, so the services count as not subscribed and "never" is chosen at both
    // ends; both calls have to return without dialling or asking.
    DesactivarServicios();
    ActivarServicios();
    EXPECT_TRUE(servicios().empty());
    EXPECT_TRUE(cajas.cajas().empty());
}

TEST_F(Servicios, SiempreMarcaLosCodigosConLaVentanaPrincipalDeshabilitada) {
    // The arguments are the option for switching off, then the one for switching on. Call waiting
    // is dialled both ways, the answering service only to switch it off.
    poner(Servicio::LlamadaEspera, SERVICIO_SIEMPRE, SERVICIO_SIEMPRE);
    poner(Servicio::ContestadorRed, SERVICIO_SIEMPRE, SERVICIO_NUNCA);
    // The test needs call waiting on at the start; otherwise the later "desactivada" would prove
    // nothing. It leaves it switched on again at the end.
    ASSERT_NE(linea().find("llamada-espera=activada"), std::string::npos) << linea();
    Vista v = durante(DesactivarServicios);
    EXPECT_EQ(v.textos, (std::vector<QString>{QStringLiteral("Desactivando llamada en espera ..."),
                                              QStringLiteral("Desactivando contestador ...")}));
    EXPECT_FALSE(v.ventanaHabilitada);
    // The window kept painting while the codes were dialled (a generous
    // bound for a loaded machine; the figure is printed).
    std::printf("longest gap between paints while dialling codes: %lld ms\n",
                static_cast<long long>(v.mayorHuecoPintura));
    EXPECT_LT(v.mayorHuecoPintura, 1000);
    // The window is enabled again and the wait window is gone by the time DesactivarServicios
    // returns.
    EXPECT_TRUE(mundo.ventana->isEnabled());
    EXPECT_EQ(avisoLlamadaEspera(), nullptr);
    EXPECT_NE(linea().find("llamada-espera=desactivada"), std::string::npos) << linea();
    EXPECT_NE(linea().find("contestador=desactivado"), std::string::npos) << linea();

    v = durante(ActivarServicios);
    // A single text, since the answering service has "never" for switching on; it therefore stays
    // off in the check below.
    EXPECT_EQ(v.textos, std::vector<QString>{QStringLiteral("Activando llamada en espera ...")});
    EXPECT_NE(linea().find("llamada-espera=activada"), std::string::npos) << linea();
    EXPECT_NE(linea().find("contestador=desactivado"), std::string::npos) << linea();
    // The log was emptied only in SetUp, so it spans both phases: two codes to switch off, one to
    // switch on, and no *490#.
    EXPECT_EQ(servicios(), (std::vector<std::string>{"servicio #470# llamada-espera desactivada",
                                                     "servicio #490# contestador desactivado",
                                                     "servicio *470# llamada-espera activada"}));
}

TEST_F(Servicios, PreguntarHaceDosPreguntasYUnNoNoEvitaLaSegunda) {
    poner(Servicio::LlamadaEspera, SERVICIO_PREGUNTAR, SERVICIO_PREGUNTAR);
    poner(Servicio::ContestadorRed, SERVICIO_PREGUNTAR, SERVICIO_PREGUNTAR);
    // The answers are scripted before the call because the boxes open, and are answered, inside
    // DesactivarServicios.
    cajas.esperar(cp("Mirasol: atención"),
                  cp("¿Desea usted desactivar la llamada\ren espera marcando #470#?"), pi::IDNO);
    cajas.esperar(cp("Mirasol: atención"),
                  cp("¿Desea usted desactivar el contestador\rmarcando #490#?"), pi::IDYES);
    DesactivarServicios();
    // Zero pending means both questions were really asked, the second one after a No to the first.
    EXPECT_EQ(cajas.pendientes(), 0u);
    EXPECT_NE(linea().find("llamada-espera=activada"), std::string::npos) << linea();
    EXPECT_NE(linea().find("contestador=desactivado"), std::string::npos) << linea();

    // Call waiting was never switched off, yet it is asked about again: the No given before does
    // not carry over to ActivarServicios. The Yes dials *470# although the service is already on.
    cajas.esperar(cp("Mirasol: atención"),
                  cp("¿Desea usted activar la llamada\ren espera marcando *470#?"), pi::IDYES);
    cajas.esperar(cp("Mirasol: atención"),
                  cp("¿Desea usted activar el contestador\rmarcando *490#?"), pi::IDYES);
    ActivarServicios();
    EXPECT_EQ(cajas.pendientes(), 0u);
    // #470# is missing because its question got the No; the other three codes appear in the order
    // of the answers.
    EXPECT_EQ(servicios(), (std::vector<std::string>{"servicio #490# contestador desactivado",
                                                     "servicio *470# llamada-espera activada",
                                                     "servicio *490# contestador activado"}));
}

TEST_F(Servicios, EnUnaLineaQueNoEsModemNadaSeMarcaNiSePregunta) {
    // The options are crossed so that each phase has one service that would ask and one that would
    // dial. On a modem line both phases would leave traces, so the empty lists below mean
    // something.
    poner(Servicio::LlamadaEspera, SERVICIO_PREGUNTAR, SERVICIO_SIEMPRE);
    poner(Servicio::ContestadorRed, SERVICIO_SIEMPRE, SERVICIO_PREGUNTAR);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(LeerRegistro(HKEY_LOCAL_MACHINE, CLAVE_ENTRADA, "Entrada", &bytes));
    // The copy into the structure below reads sizeof(Entry) bytes, so the stored value must have
    // exactly that size.
    ASSERT_EQ(bytes.size(), sizeof(platform::ras::Entry));
    std::vector<uint8_t> rdsi = bytes;
    platform::ras::Entry e;
    // Copied out and back instead of casting the byte buffer, which need not be aligned for an
    // Entry.
    std::memcpy(&e, rdsi.data(), sizeof e);
    std::strcpy(e.deviceType, "isdn");
    std::memcpy(rdsi.data(), &e, sizeof e);
    ASSERT_TRUE(EscribirRegistro(HKEY_LOCAL_MACHINE, CLAVE_ENTRADA, "Entrada", rdsi));
    // Confirms that the library sees the changed entry; without this the rest could pass for
    // another reason.
    ASSERT_EQ(biblioteca().vbObtenerTipoProveedorTapi(), 2);
    DesactivarServicios();
    ActivarServicios();
    EXPECT_TRUE(servicios().empty());
    EXPECT_TRUE(cajas.cajas().empty());
    // Puts back the saved bytes, since the tests after this one read the same entry.
    EscribirRegistro(HKEY_LOCAL_MACHINE, CLAVE_ENTRADA, "Entrada", bytes);
}

TEST_F(Servicios, ElDialogoGuardaLosAjustesYHabilitaPorServicio) {
    FrmLlamadaEspera d;
    d.show();
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Línea multiservicio"));
    // Defaults: not subscribed, "never" at both ends, the country's codes.
    EXPECT_TRUE(d.OpcionNoLlamadaEspera->isChecked());
    EXPECT_TRUE(d.OpcionNoContestadorRed->isChecked());
    EXPECT_FALSE(d.FrameInicio[0]->isEnabled());
    // The button ids run on from one service to the other: "never" is 1 for call waiting and 4 for
    // the answering service.
    EXPECT_EQ(d.OpcionDesactivacion[0]->checkedId(), 1);
    EXPECT_EQ(d.OpcionActivacion[1]->checkedId(), 4);
    EXPECT_EQ(d.CodigoDesactivacionLE->text(), "#470#");
    EXPECT_EQ(d.CodigoActivacionCR->text(), "*490#");

    d.OpcionNoLlamadaEspera->setChecked(false);
    // Two conditions govern a code field: the frame follows the subscription box, and inside it
    // the field follows the chosen option.
    EXPECT_TRUE(d.FrameInicio[0]->isEnabled());
    EXPECT_FALSE(d.CodigoDesactivacionLE->isEnabled()); // "never" chosen
    d.OpcionDesactivacion[0]->button(0)->setChecked(true);
    EXPECT_TRUE(d.CodigoDesactivacionLE->isEnabled());
    d.OpcionActivacion[0]->button(2)->setChecked(true);
    d.CodigoActivacionLE->setText("*471#");
    // The answering service's options stay as they were (their own group).
    EXPECT_EQ(d.OpcionActivacion[1]->checkedId(), 4);
    capturar(&d, "frmLlamadaEspera_llamada");
    d.Agenda->setCurrentIndex(1);
    EXPECT_FALSE(d.Pagina[0]->isVisible());
    EXPECT_TRUE(d.Pagina[1]->isVisible());
    capturar(&d, "frmLlamadaEspera_contestador");
    // The box for not being subscribed stays checked here, so this shows that the option is stored
    // even for a service that is not subscribed.
    d.OpcionDesactivacion[1]->button(5)->setChecked(true);

    cajas.esperar(cp("Mirasol: atención"),
                  cp("Si la salida de su sesión de Mirasol se produce de forma\r"
                     "anómala, recuerde activar el servicio de forma manual."),
                  pi::IDOK);
    d.cmdAceptar->click();
    EXPECT_EQ(cajas.pendientes(), 0u);
    AjustesServicio le = LeerServicio(Servicio::LlamadaEspera);
    EXPECT_FALSE(le.noContratado);
    EXPECT_EQ(le.opcionDesactivar, SERVICIO_SIEMPRE);
    EXPECT_EQ(le.opcionActivar, SERVICIO_PREGUNTAR);
    EXPECT_EQ(le.codigoActivar, "*471#");
    AjustesServicio cr = LeerServicio(Servicio::ContestadorRed);
    EXPECT_TRUE(cr.noContratado);
    EXPECT_EQ(cr.opcionDesactivar, SERVICIO_PREGUNTAR); // stored minus 3
    // 9 is none of the stored options, so a read that fails cannot pass for the expected 2.
    uint32_t guardado = 9;
    LeerRegistro(HKEY_CURRENT_USER, ClaveServicio(Servicio::ContestadorRed), "OpcionDesactivar",
                 &guardado);
    // The button id was 5, and 5 - 3 = 2 is written, so both services share one range of values in
    // the registry.
    EXPECT_EQ(guardado, 2u);

    // Cancelar stores nothing.
    FrmLlamadaEspera otro;
    otro.show();
    // The new dialog loads what the first one stored; the box is changed next so that Cancelar has
    // something to discard.
    EXPECT_FALSE(otro.OpcionNoLlamadaEspera->isChecked());
    otro.OpcionNoLlamadaEspera->setChecked(true);
    otro.cmdCancelar->click();
    EXPECT_FALSE(LeerServicio(Servicio::LlamadaEspera).noContratado);
}

} // namespace
