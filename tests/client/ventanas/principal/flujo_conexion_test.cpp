// A connection made from the main window, in process with the real
// mirasol.dll on an installed demo machine, against the access network
// simulator: the states the window shows, its time display, the session-log
// lines and the boxes, for a whole session (with the redial of a provider's
// first use), a refused login, a lost line and the host's own browser
// through navsis.exe; three calls as the session-log viewer's "Resumen"
// page and mirasol-marcar add them up, the monthly budget's question before
// a call; and leaving the program.
#include "aceptador.h"
#include "bombeo_qt.h"
#include "dialogos/frm_diario1.h"
#include "dialogos/pagina_resumen.h"
#include "maquina.h"
#include "maquina_cliente.h"
#include "nucleo/diario.h"
#include "nucleo/libreria.h"
#include "nucleo/rutas.h"
#include "platform/encoding.h"
#include "platform/interaction.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "principal/flujo_conexion.h"
#include "principal/form_arranque.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

using namespace cliente;
using prueba::mundo;
namespace pi = platform::interaction;
namespace reg = platform::registry;

namespace {

const char* const CONEXION = "Demo CPI";

// The demo machine, with a provider server address of its own; each test
// starts the simulator that serves it.
const auto* const entorno = ::testing::AddGlobalTestEnvironment(
    new prueba::EntornoCliente(prueba::CON_DEMO | prueba::CON_SERVIDOR));

class Conexion : public ::testing::Test {
protected:
    void SetUp() override {
        red = std::make_unique<prueba::RedSimulada>(mundo.maquina->raiz(),
                                                    prueba::configuracionDemo(mundo.servidor));
        anterior = pi::setProvider(&cajas);
        ventana = new FormArranque;
        biblioteca().iniciarEx("Mirasol", ventana->hwnd());
        prueba::senalesPorDefecto();
        ventana->PrepararInicio();
        flujo = new FlujoConexion(*ventana);
        // The window's one-second timers at the machine's speed, so that the
        // poll sees the library's short states (the redial) as it would.
        ventana->Temporizador->setInterval(50);
        ventana->TemporizadorDesconexion->setInterval(50);
        flujo->terminar = [this](int codigo) { salida = codigo; };
        ventana->show();
        // Recording on, so that the workflow's entries reach the log.
        reg::writeDword(reg::CURRENT_USER, "Software\\Castamar\\Mirasol\\preferencias\\diario",
                        "OpcionActivar", 1);
        biblioteca().vbVaciarDiarioSesiones();
        ASSERT_TRUE(AbrirDiario());
        cajas.textos.clear();
        registrar();
    }
    void TearDown() override {
        CerrarDiario();
        biblioteca().vbCerrarDiarioSesiones();
        delete ventana;
        pi::setProvider(anterior);
        red.reset();
    }

    // Pumps the window until `condicion` holds, recording the states shown
    // and the labels of the time display.
    template <typename F> bool seguir(F condicion, int ms = 30000) {
        return prueba::esperarQue(condicion, ms);
    }
    // Every state the window shows, and every label of the time display, as
    // it comes (a state can come and go within one pump).
    void registrar() {
        QObject::connect(ventana, &FormArranque::estadoCambiado, ventana,
                         [this](int e) { estados.push_back(e); });
        QObject::connect(
            ventana->Reloj, &BarraEstado::textoCambiado, ventana, [this](int n, const QString& t) {
                if (n == 1 && !t.isEmpty() && (etiquetas.empty() || etiquetas.back() != t))
                    etiquetas.push_back(t);
            });
    }
    // The actions of the session-log lines, oldest first.
    std::vector<std::string> acciones() {
        std::vector<std::string> a;
        biblioteca().vbAbrirDiarioSesiones(0); // it may have been closed by the exit
        uint32_t n = 0;
        biblioteca().vbLineasDiarioSesiones(&n);
        for (uint32_t i = 1; i <= n; ++i) {
            char linea[MIRASOL_LINEA_DIARIO] = {};
            if (biblioteca().vbLeerDiarioSesiones(i, linea) != 0)
                continue;
            size_t accion = std::strlen(linea) + 1;
            accion += std::strlen(linea + accion) + 1;
            a.push_back(platform::encoding::toUtf8(linea + accion));
        }
        return a;
    }
    // One call from the icon, kept up until the log's clock has moved on
    // from the second it was connected in (so that its line time is not
    // nought), then ended by the user. Wants OpcionCierre 0.
    void llamarYColgar() {
        emit ventana->conectarPedido(QString::fromLatin1(CONEXION));
        ASSERT_TRUE(seguir([&] { return ventana->estadoMostrado() == 3; }));
        std::time_t conectado = std::time(nullptr);
        ASSERT_TRUE(seguir([&] { return std::time(nullptr) > conectado; }));
        emit ventana->desconectarPedido();
        ASSERT_TRUE(seguir([&] { return ventana->estadoMostrado() == 1; }));
    }
    static void cerrarAlDesconectar(uint32_t opcion) {
        reg::writeDword(reg::CURRENT_USER, "Software\\Castamar\\Mirasol\\preferencias\\navegador",
                        "OpcionCierre", opcion);
    }
    void definir(const char* telefono = "900555010") {
        biblioteca().borrarConexion(CONEXION);
        ASSERT_EQ(biblioteca().definirConexion(CONEXION, telefono, "demo@cpi", "demo", 0), 1);
    }

    std::unique_ptr<prueba::RedSimulada> red;
    prueba::Aceptador cajas;
    pi::Provider* anterior = nullptr;
    FormArranque* ventana = nullptr;
    FlujoConexion* flujo = nullptr;
    std::vector<int> estados;
    std::vector<QString> etiquetas;
    int salida = -1;
};

TEST_F(Conexion, UnaSesionDesdeElIcono) {
    definir();
    emit ventana->conectarPedido(QString::fromLatin1(CONEXION));
    // The demo browser shows the page and ends (no display): the connection
    // ends with it (OpcionCierre 1).
    ASSERT_TRUE(seguir([&] {
        return flujo->conexion().estado() == sesion::Estado::NO_CONECTADO && !estados.empty() &&
               estados.back() == 1;
    })) << ventana->estadoMostrado()
        << " " << ventana->Temporizador->isActive() << " " << ventana->textoContador().toStdString()
        << " " << cajas.textos.size() << " " << (cajas.textos.empty() ? "" : cajas.textos.back())
        << " " << biblioteca().conexionEstablecida();
    EXPECT_EQ(estados, (std::vector<int>{2, 3, 4, 1}));
    EXPECT_EQ(etiquetas.front(), "Tiempo pendiente:");
    EXPECT_NE(std::find(etiquetas.begin(), etiquetas.end(), QString::fromUtf8("Tiempo conexión:")),
              etiquetas.end());
    EXPECT_TRUE(cajas.vio("Esta es la primera vez que accede a este proveedor"));
    EXPECT_EQ(acciones(),
              (std::vector<std::string>{"Apertura del diario de sesiones", "Inicio de conexión",
                                        "Reconexión / Cambio de DNS", "Desconexión"}));
    EXPECT_FALSE(ventana->MenuDesconectar->isEnabled());
    EXPECT_TRUE(ventana->MenuConectar->isEnabled());
    EXPECT_TRUE(ventana->BarraHerramientas[0]->isVisibleTo(ventana));
}

TEST_F(Conexion, UnLoginRechazadoYUnaLineaPerdida) {
    definir();
    ASSERT_EQ(red->orden("fallo login-rechazado 1")[0], "OK");
    emit ventana->conectarPedido(QString::fromLatin1(CONEXION));
    ASSERT_TRUE(
        seguir([&] { return !estados.empty() && estados.back() == 1 && estados.size() > 1; }));
    EXPECT_EQ(acciones().back(), "Desconexión");
    EXPECT_EQ(flujo->conexion().motivo(), sesion::Motivo::FALLO_CONEXION);

    // Connected with a program that stays: the line drops under it.
    reg::writeDword(reg::CURRENT_USER, "Software\\Castamar\\Mirasol\\preferencias\\navegador",
                    "OpcionCierre", 0);
    estados.clear();
    cajas.textos.clear();
    emit ventana->conectarPedido(QString::fromLatin1(CONEXION));
    ASSERT_TRUE(seguir([&] { return ventana->estadoMostrado() == 3; }));
    ASSERT_FALSE(red->orden("cortar").empty());
    ASSERT_TRUE(seguir([&] { return ventana->estadoMostrado() == 1; }));
    // The poll sees the loss itself, or the system's redial of the dropped
    // line (code 6) that then fails on the network that is down.
    if (flujo->conexion().motivo() == sesion::Motivo::CONEXION_PERDIDA)
        EXPECT_TRUE(cajas.vio("Se ha perdido la conexión.")) << cajas.textos.size();
    else
        EXPECT_EQ(flujo->conexion().motivo(), sesion::Motivo::FALLO_CONEXION);
    EXPECT_EQ(acciones().back(), "Desconexión");
    red->orden("fallo ninguno");
    reg::writeDword(reg::CURRENT_USER, "Software\\Castamar\\Mirasol\\preferencias\\navegador",
                    "OpcionCierre", 1);
}

// The host's own browser through navsis.exe, with a desktop opener that
// hands the page over and returns at once (a stand-in here): the browser
// counts as open, so the line stays until the user disconnects, and the
// disconnection ends navsis.
TEST_F(Conexion, ElNavegadorDelSistemaMantieneLaLinea) {
    const char* const NAVEGADORES = "Software\\Castamar\\Mirasol\\navegadores";
    auto raiz = mundo.maquina->raiz();
    auto registro = raiz / "abridor.txt";
    auto abridor = raiz / "abridor";
    // It records the address and the process that started it (navsis).
    std::ofstream(abridor) << "#!/bin/sh\necho \"$PPID $1\" > '" << registro.string()
                           << ".tmp'\nmv '" << registro.string() << ".tmp' '" << registro.string()
                           << "'\n";
    std::filesystem::permissions(abridor, std::filesystem::perms::owner_all);
    ::setenv("BROWSER", abridor.c_str(), 1);
    std::string anterior;
    reg::readString(reg::CURRENT_USER, NAVEGADORES, "activo", &anterior);
    reg::writeString(reg::CURRENT_USER, NAVEGADORES, "activo", "Navegador del sistema");
    definir();

    emit ventana->conectarPedido(QString::fromLatin1(CONEXION));
    ASSERT_TRUE(seguir([&] { return ventana->estadoMostrado() == 3; }));
    ASSERT_TRUE(seguir([&] { return std::filesystem::exists(registro); }));
    std::ifstream grabado(registro);
    uint32_t navsis = 0;
    std::string direccion;
    grabado >> navsis >> direccion;
    EXPECT_EQ(direccion, "file://" + (raiz / "c/castamar/mirasol.htm").string());
    // Still up 15 s (machine time) after "Conectado", and navsis with it.
    EXPECT_TRUE(seguir(
        [&] { return ventana->estadoMostrado() != 3 || flujo->conexion().segundos() >= 15; }));
    EXPECT_EQ(ventana->estadoMostrado(), 3);
    EXPECT_TRUE(platform::process::isRunning(navsis));

    emit ventana->desconectarPedido();
    ASSERT_TRUE(seguir([&] { return ventana->estadoMostrado() == 1; }));
    EXPECT_EQ(flujo->conexion().motivo(), sesion::Motivo::PEDIDA);
    EXPECT_EQ(acciones().back(), "Desconexión");
    EXPECT_TRUE(seguir([&] { return !platform::process::isRunning(navsis); }));

    reg::writeString(reg::CURRENT_USER, NAVEGADORES, "activo", anterior);
    ::unsetenv("BROWSER");
}

// Three calls against the simulator: the viewer's "Resumen" page shows the
// three and their summed line time, as mirasol-marcar adds up the same log,
// and the cost of a tariff of 0,10 a call and 0,06 a minute (0,001 a second)
// is that arithmetic.
TEST_F(Conexion, TresLlamadasEnElResumen) {
    definir();
    cerrarAlDesconectar(0);
    sesion::Tarifa tarifa;
    tarifa.establecimiento = 1000;
    tarifa.minuto = 600;
    ASSERT_TRUE(tarifa.guardar(CONEXION));
    for (int i = 0; i < 3; ++i)
        llamarYColgar();
    cerrarAlDesconectar(1);

    sesion::Fecha hoy = sesion::fechaDe(sesion::hoy());
    char desde[16], hasta[16];
    std::snprintf(desde, sizeof desde, "%04d-%02d-01", hoy.anio, hoy.mes);
    sesion::Fecha ultimo = sesion::fechaDe(
        sesion::numeroDia(hoy.mes == 12 ? hoy.anio + 1 : hoy.anio, hoy.mes % 12 + 1, 1) - 1);
    std::snprintf(hasta, sizeof hasta, "%04d-%02d-%02d", ultimo.anio, ultimo.mes, ultimo.dia);
    std::string csv;
    ASSERT_EQ(prueba::ejecutarPrograma({prueba::programa("mirasol-marcar").string(), "resumen",
                                        "--csv", "--desde", desde, "--hasta", hasta, "--maquina",
                                        mundo.maquina->raiz().string()},
                                       &csv, nullptr),
              0)
        << csv;
    // "Demo CPI,AAAA-MM,3,0,<seconds>,<cost>"
    std::string fila = csv.substr(csv.find("\r\n") + 2);
    std::vector<std::string> campos;
    for (size_t desdeCampo = 0, coma;
         (coma = fila.find_first_of(",\r", desdeCampo)) != std::string::npos; desdeCampo = coma + 1)
        campos.push_back(fila.substr(desdeCampo, coma - desdeCampo));
    ASSERT_EQ(campos.size(), 6u) << csv;
    EXPECT_EQ(campos[0], CONEXION);
    EXPECT_EQ(campos[2], "3");
    EXPECT_EQ(campos[3], "0");
    uint64_t segundos = std::stoull(campos[4]);
    EXPECT_GE(segundos, 3u);
    std::string coste = sesion::textoImporte(3 * 1000 + 10 * sesion::Importe(segundos));
    EXPECT_EQ(campos[5], coste);

    frmDiario1* visor = Visor();
    visor->show();
    QCoreApplication::processEvents();
    visor->Agenda->setCurrentIndex(frmDiario1::HOJA_RESUMEN);
    QCoreApplication::processEvents();
    PaginaResumen* p = visor->Resumen;
    EXPECT_EQ(p->csvDelMes(), csv);
    QTreeWidgetItem* demo = p->ListaTotales->topLevelItem(0);
    ASSERT_TRUE(demo);
    EXPECT_EQ(demo->text(0), CONEXION);
    EXPECT_EQ(demo->text(1), "3");
    EXPECT_EQ(demo->text(2), "0");
    EXPECT_EQ(demo->text(3), QString::asprintf("%llu:%02llu:%02llu",
                                               static_cast<unsigned long long>(segundos / 3600),
                                               static_cast<unsigned long long>(segundos / 60 % 60),
                                               static_cast<unsigned long long>(segundos % 60)));
    std::replace(coste.begin(), coste.end(), '.', ',');
    EXPECT_EQ(demo->text(5).toStdString(), coste);
    prueba::capturar(visor, "frmDiario1-resumen-tres-llamadas");
    OlvidarVisor();
    sesion::Tarifa::quitar(CONEXION);
}

// The budget's question when a call is started from the main window: a
// question box of the program's (its caption and style) once this month's
// calls have passed the budget, never before; No dials nothing and logs
// nothing, Yes dials.
TEST_F(Conexion, ElPresupuestoPasadoPreguntaAntesDeMarcar) {
    // The budget's questions, the first shown by the machine's own box and
    // taken as a screenshot; the other boxes as `cajas` answers them.
    struct Preguntas : prueba::Aceptador {
        pi::Provider* real = nullptr;
        int respuesta = pi::IDNO;
        std::vector<std::string> titulos;
        std::vector<uint32_t> estilos;
        int messageBox(platform::window::Hwnd propietario, std::string_view texto,
                       std::string_view titulo, uint32_t estilo) override {
            std::string t = platform::encoding::toUtf8(texto);
            if (t.rfind("Este mes lleva", 0) != 0)
                return Aceptador::messageBox(propietario, texto, titulo, estilo);
            textos.push_back(t);
            titulos.push_back(platform::encoding::toUtf8(titulo));
            estilos.push_back(estilo);
            if (!real)
                return respuesta;
            prueba::alAbrirse<QMessageBox>([this](QMessageBox* caja) {
                prueba::capturar(caja, "presupuesto-pasado");
                for (auto* b : caja->findChildren<QPushButton*>())
                    if (b->text() == QString::fromUtf8(respuesta == pi::IDYES ? "&Sí" : "&No"))
                        b->click();
            });
            return real->messageBox(propietario, texto, titulo, estilo);
        }
    } preguntas;
    definir();
    cerrarAlDesconectar(0);
    sesion::Presupuesto presupuesto;
    presupuesto.minutos = 600;
    ASSERT_TRUE(presupuesto.guardar());
    pi::setProvider(&preguntas);
    llamarYColgar();
    EXPECT_TRUE(preguntas.titulos.empty()) << "not passed";

    presupuesto.minutos = 0;
    ASSERT_TRUE(presupuesto.guardar());
    preguntas.real = anterior;
    preguntas.textos.clear();
    estados.clear();
    auto antes = acciones();
    emit ventana->conectarPedido(QString::fromLatin1(CONEXION));
    ASSERT_EQ(preguntas.titulos, std::vector<std::string>{"Mirasol: atención"});
    EXPECT_EQ(preguntas.estilos, std::vector<uint32_t>{pi::MB_ICONQUESTION | pi::MB_YESNO});
    EXPECT_EQ(preguntas.textos.back(), "Este mes lleva 1 minuto de conexión, más de\r"
                                       "los 0 minutos de su presupuesto mensual.\r"
                                       "¿Desea establecer la conexión de todas formas?");
    EXPECT_EQ(preguntas.textos.size(), 1u) << "no other box";
    EXPECT_TRUE(estados.empty());
    EXPECT_EQ(acciones(), antes);

    preguntas.real = nullptr;
    preguntas.respuesta = pi::IDYES;
    llamarYColgar();
    EXPECT_EQ(preguntas.titulos.size(), 2u);
    auto despues = acciones();
    ASSERT_GE(despues.size(), 2u);
    EXPECT_EQ(despues[despues.size() - 2], "Inicio de conexión");

    pi::setProvider(&cajas);
    sesion::Presupuesto::quitar();
    cerrarAlDesconectar(1);
}

TEST_F(Conexion, SalirDuranteUnaConexionDesconectaPrimero) {
    definir();
    reg::writeDword(reg::CURRENT_USER, "Software\\Castamar\\Mirasol\\preferencias\\navegador",
                    "OpcionCierre", 0);
    emit ventana->conectarPedido(QString::fromLatin1(CONEXION));
    ASSERT_TRUE(seguir([&] { return ventana->estadoMostrado() == 3; }));
    cajas.respuestaAceptarCancelar = pi::IDCANCEL;
    ventana->procedimientoSalida();
    EXPECT_EQ(ventana->estadoMostrado(), 3);
    EXPECT_EQ(salida, -1);
    cajas.respuestaAceptarCancelar = pi::IDOK;
    ventana->procedimientoSalida();
    ASSERT_TRUE(seguir([&] { return salida != -1; }));
    EXPECT_EQ(salida, 0);
    EXPECT_TRUE(cajas.vio("Esto finalizará su conexión con Mirasol."));
    auto a = acciones();
    ASSERT_GE(a.size(), 2u);
    EXPECT_EQ(a[a.size() - 2], "Desconexión");
    EXPECT_EQ(a.back(), "Cierre del diario de sesiones");
    reg::writeDword(reg::CURRENT_USER, "Software\\Castamar\\Mirasol\\preferencias\\navegador",
                    "OpcionCierre", 1);
    ASSERT_TRUE(AbrirDiario());
}

TEST_F(Conexion, SalirSinConexionTerminaSinAnotar) {
    ventana->procedimientoSalida();
    EXPECT_EQ(salida, 0);
    EXPECT_EQ(acciones(), std::vector<std::string>{"Apertura del diario de sesiones"});
}

} // namespace
