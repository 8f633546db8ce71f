// The help viewer on an installed machine: the country help sets stored
// compressed and expanded into the program directory as the country
// reconfiguration does, "-g" and then the window at a topic, every topic
// number that the client names present and shown, a damaged file, and the
// what's-this pop-up. Screenshots go to build/capturas/.
#include "documento_ayuda.h"
#include "maquina.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "qtadapter/adapter.h"
#include "unidades.h"
#include "ventana_ayuda.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {
namespace fs = std::filesystem;
namespace reg = platform::registry;

// The topic numbers the client asks of each help file: the main window's
// topic and its menus' (1, 3 to 7), the connection dialog's (5, 6), the
// preferences' (9), the session-log viewer's (4), the tariff and budget
// dialogs' (40); the browser dialog's what's-this numbers. The instruction
// files are opened without a number, at their first topic.
const std::map<std::string, std::vector<uint32_t>> TEMAS_NOMBRADOS = {
    {"mirasol.hlp", {1, 3, 4, 5, 6, 7, 9}},
    {"mslgr.hlp", {1, 3, 4, 5, 6, 7, 9, 40}},
    {"princip.hlp", {1, 3, 4, 5, 6, 7}},
    {"navegad.hlp", {2, 3, 4, 5, 6, 7, 9, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22}},
    {"tcpip.hlp", {}},
    {"atr.hlp", {}},
    {"mslint.hlp", {}},
};

const char* const PAISES = "Software\\Castamar\\Mirasol\\Paises";

// The application of this program, destroyed before the program's end: a
// static one would die after the toolkit's own statics and crash the exit.
QApplication* aplicacion = nullptr;
void aplicacionQt() {
    static int argc = 1;
    static char nombre[] = "prueba";
    static char* argv[] = {nombre, nullptr};
    if (aplicacion)
        return;
    aplicacion = new QApplication(argc, argv);
    qtadapter::applyClassicLook(); // the screenshots show what the user sees
}
struct FinDeLaAplicacion : ::testing::Environment {
    void TearDown() override {
        delete aplicacion;
        aplicacion = nullptr;
    }
};
const auto* const FIN = ::testing::AddGlobalTestEnvironment(new FinDeLaAplicacion);

fs::path carpetaCapturas() {
    const char* bin = std::getenv("MIRASOL_BIN");
    auto carpeta = fs::path(bin ? bin : "build/bin").parent_path() / "capturas";
    fs::create_directories(carpeta);
    return carpeta;
}

void capturar(QWidget& ventana, const std::string& nombre) {
    ventana.show();
    QApplication::processEvents();
    auto fichero = carpetaCapturas() / nombre;
    EXPECT_TRUE(ventana.grab().save(QString::fromStdString(fichero.string()))) << fichero;
}

std::vector<std::string> listaDeAyuda(const std::string& pais) {
    std::string lista;
    reg::readString(reg::LOCAL_MACHINE, std::string(PAISES) + "\\" + pais + "\\help", "mirasol",
                    &lista);
    std::vector<std::string> entradas;
    for (size_t inicio = 0; inicio < lista.size();) {
        size_t fin = std::min(lista.find(';', inicio), lista.size());
        entradas.push_back(lista.substr(inicio, fin - inicio));
        inicio = fin + 1;
    }
    return entradas;
}

std::string nombreDe(const std::string& entrada) {
    return entrada.substr(entrada.rfind('\\') + 1);
}

// One installed machine for the whole program: installing takes a while.
class AyudaInstalada : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        maquina_ = new prueba::MaquinaTemporal;
        maquina_->instalar();
        ::setenv("MIRASOL_MAQUINA", maquina_->raiz().c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete maquina_;
        maquina_ = nullptr;
    }
    void SetUp() override { platform::machine::setRoot(maquina_->raiz()); }

    // The country's set expanded into C:\castamar, as the client's country
    // reconfiguration copies it.
    static void expandirPais(const std::string& pais) {
        for (const std::string& entrada : listaDeAyuda(pais))
            ASSERT_TRUE(platform::files::expandCopy("C:\\castamar\\" + entrada,
                                                    "C:\\castamar\\" + nombreDe(entrada)))
                << entrada;
    }
    static fs::path enPrograma(const std::string& nombre) {
        return maquina_->raiz() / "c/castamar" / nombre;
    }

    static prueba::MaquinaTemporal* maquina_;
};
prueba::MaquinaTemporal* AyudaInstalada::maquina_ = nullptr;

TEST_F(AyudaInstalada, CadaPaisGuardaSuAyudaComprimidaYCompleta) {
    for (std::string pais : {"34", "351", "54"}) {
        SCOPED_TRACE("país " + pais);
        auto entradas = listaDeAyuda(pais);
        ASSERT_FALSE(entradas.empty());
        std::set<std::string> nombres;
        for (const std::string& entrada : entradas) {
            std::string bytes =
                prueba::leerFichero(*platform::files::toHost("C:\\castamar\\" + entrada));
            EXPECT_EQ(bytes.substr(0, 4), "SZDD") << entrada;
            nombres.insert(nombreDe(entrada));
        }
        for (const auto& [fichero, _] : TEMAS_NOMBRADOS) {
            // Portugal offers no international access.
            bool esperado = fichero != "mslint.hlp" || pais != "351";
            EXPECT_EQ(nombres.count(fichero), esperado ? 1u : 0u) << fichero;
        }
        EXPECT_TRUE(nombres.count("mirasol.cnt"));
    }
}

TEST_F(AyudaInstalada, CadaTemaNombradoEstaYSeMuestra) {
    aplicacionQt();
    for (std::string pais : {"34", "351"}) {
        SCOPED_TRACE("país " + pais);
        expandirPais(pais);
        for (const auto& [fichero, temas] : TEMAS_NOMBRADOS) {
            if (!fs::exists(enPrograma(fichero)))
                continue; // not in this country's set (checked above)
            std::string error;
            auto doc = ayuda::abrirDocumento(enPrograma(fichero), &error);
            ASSERT_TRUE(doc) << fichero << ": " << error;
            EXPECT_FALSE(doc->titulo.empty()) << fichero;
            // Every link leads somewhere in the same file.
            for (const ayuda::Tema& tema : doc->temas)
                for (const ayuda::Bloque& b : tema.bloques)
                    for (const ayuda::Trozo& t : ayuda::trozos(b.texto))
                        EXPECT_TRUE(t.tema == 0 || doc->tema(t.tema))
                            << fichero << " tema " << tema.numero << " enlaza " << t.tema;

            ayuda::VentanaAyuda ventana(enPrograma(fichero), QString::fromStdString(fichero));
            ASSERT_TRUE(ventana.leido()) << fichero;
            EXPECT_NE(ventana.temaActual(), 0u) << fichero << " sin número abre un tema";
            for (uint32_t n : temas) {
                EXPECT_TRUE(doc->tema(n)) << fichero << " no tiene el tema " << n;
                ventana.mostrarTema(n);
                EXPECT_EQ(ventana.temaActual(), n) << fichero;
            }
        }
        auto contenido = ayuda::abrirContenido(enPrograma("mirasol.cnt"));
        auto principal = ayuda::abrirDocumento(enPrograma("mirasol.hlp"));
        ASSERT_TRUE(contenido && principal);
        EXPECT_EQ(contenido->base, "mirasol.hlp");
        for (const ayuda::Entrada& e : contenido->entradas)
            EXPECT_TRUE(e.tema == 0 || principal->tema(e.tema)) << "mirasol.cnt: " << e.texto;
    }
}

TEST_F(AyudaInstalada, PrepararConGYDespuesAbrirEnUnTema) {
    aplicacionQt();
    expandirPais("34");
    fs::remove(enPrograma("mslgr.gid"));
    // As the client runs it: the Windows directory's program, by its name.
    for (const char* programa : {"winhlp32.exe", "winhelp.exe"}) {
        std::string salida;
        EXPECT_EQ(prueba::ejecutarPrograma({(maquina_->raiz() / "c/WINDOWS" / programa).string(),
                                            "-g", "C:\\castamar\\mslgr.hlp"},
                                           &salida),
                  0)
            << programa << ": " << salida;
    }
    ASSERT_TRUE(fs::exists(enPrograma("mslgr.gid")));
    auto guardado = ayuda::leerIndice(enPrograma("mslgr.hlp"));
    ASSERT_TRUE(guardado);

    ayuda::VentanaAyuda ventana(enPrograma("mslgr.hlp"), "C:\\castamar\\mslgr.hlp", 9);
    EXPECT_EQ(ventana.temaActual(), 9u);
    EXPECT_EQ(ventana.windowTitle(), QString::fromUtf8("Ayuda de los diálogos de Mirasol"));
    auto* texto = ventana.findChild<QTextBrowser*>("TextoTema");
    EXPECT_TRUE(texto->toPlainText().startsWith("Preferencias"))
        << texto->toPlainText().toStdString();
    auto* indice = ventana.findChild<QListWidget*>("ListaIndice");
    ASSERT_EQ(static_cast<size_t>(indice->count()), guardado->size());
    capturar(ventana, "ayuda_mslgr_9.png");

    // A link, then back.
    ventana.mostrarTema(5);
    auto* atras = ventana.findChild<QPushButton*>("cmdAtras");
    EXPECT_TRUE(atras->isEnabled());
    atras->click();
    EXPECT_EQ(ventana.temaActual(), 9u);
    EXPECT_FALSE(atras->isEnabled());

    // "-g" on a file that is not there, or damaged, ends with 1 and no index.
    prueba::escribirFichero(enPrograma("roto.hlp"), "MIRASOL-AYUDA 1\r\n#1 \r\n");
    for (const char* fichero : {"C:\\castamar\\falta.hlp", "C:\\castamar\\roto.hlp"}) {
        std::string salida;
        EXPECT_EQ(
            prueba::ejecutarPrograma(
                {(maquina_->raiz() / "c/WINDOWS/winhlp32.exe").string(), "-g", fichero}, &salida),
            1)
            << fichero;
    }
    EXPECT_FALSE(fs::exists(enPrograma("roto.gid")));
}

TEST_F(AyudaInstalada, LaVentanaYLaEmergenteComoTareas) {
    // The program itself, as the client starts it: it stays up with its
    // window until it is asked to end.
    expandirPais("34");
    for (const char* orden :
         {"winhlp32 -n 9 C:\\castamar\\mslgr.hlp", "winhelp C:\\castamar\\tcpip.hlp",
          "winhlp32 -p -n 13 C:\\castamar\\navegad.hlp"}) {
        uint32_t error = 0;
        auto tarea = platform::process::start(orden, {}, &error);
        ASSERT_TRUE(tarea) << orden << ": error " << error;
        EXPECT_FALSE(tarea->wait(1000)) << orden << " terminó con " << tarea->exitStatus();
        EXPECT_TRUE(tarea->terminate());
    }
}

TEST_F(AyudaInstalada, ElContenidoElIndiceYLaBusqueda) {
    aplicacionQt();
    expandirPais("34");
    ayuda::VentanaAyuda ventana(enPrograma("mirasol.hlp"), "C:\\castamar\\mirasol.hlp");
    EXPECT_EQ(ventana.windowTitle(), "Ayuda de Mirasol");
    // Without a number: the contents, at its first topic.
    EXPECT_EQ(ventana.temaActual(), 1u);
    auto* arbol = ventana.findChild<QTreeWidget*>("ArbolContenido");
    ASSERT_GT(arbol->topLevelItemCount(), 3);
    EXPECT_EQ(arbol->topLevelItem(0)->text(0), "Primeros pasos");
    QTreeWidgetItem* conectar = arbol->topLevelItem(0)->child(1);
    ASSERT_TRUE(conectar);
    emit arbol->itemClicked(conectar, 0);
    EXPECT_EQ(ventana.temaActual(), 2u);
    capturar(ventana, "ayuda_mirasol_contenido.png");
    // An access key shows as one only on a label with a buddy.
    for (QLabel* rotulo : ventana.findChildren<QLabel*>())
        EXPECT_TRUE(!rotulo->text().contains('&') || rotulo->buddy())
            << rotulo->text().toStdString();

    auto* paneles = ventana.findChild<QTabWidget*>("Paneles");
    paneles->setCurrentIndex(1);
    auto* filtro = ventana.findChild<QLineEdit*>("txtIndice");
    auto* lista = ventana.findChild<QListWidget*>("ListaIndice");
    filtro->setText("ultra");
    ASSERT_TRUE(lista->currentItem());
    EXPECT_EQ(lista->currentItem()->text(), "Ultramar");
    emit filtro->returnPressed();
    EXPECT_EQ(ventana.temaActual(), 12u);
    capturar(ventana, "ayuda_mirasol_indice.png");

    ventana.buscarPalabras(QString::fromUtf8("llamada en espera"));
    auto* encontrados = ventana.findChild<QListWidget*>("ListaEncontrados");
    ASSERT_GT(encontrados->count(), 0);
    emit encontrados->itemClicked(encontrados->item(0));
    EXPECT_TRUE(
        ventana.findChild<QTextBrowser*>("TextoTema")->toPlainText().contains("llamada en espera"));
    capturar(ventana, "ayuda_mirasol_buscar.png");

    // A number the file does not have is said so; the contents stay usable.
    ventana.mostrarTema(4242);
    EXPECT_EQ(ventana.temaActual(), 0u);
    EXPECT_TRUE(ventana.findChild<QTextBrowser*>("TextoTema")->toPlainText().contains("4242"));
}

TEST_F(AyudaInstalada, UnFicheroDanadoSeDiceEnLaVentana) {
    aplicacionQt();
    struct Caso {
        const char* fichero;
        std::string bytes;
        const char* motivo;
    };
    for (const Caso& c :
         {Caso{"binario.hlp", std::string("?_\x03\0\x01\x02\xff", 7), "contiene datos binarios"},
          Caso{"ajeno.hlp", "Texto cualquiera\r\n", "no es un fichero de ayuda"},
          Caso{"repetido.hlp", "MIRASOL-AYUDA 1\r\n#2 A\r\n#2 B\r\n",
               "línea 3: número de tema repetido"},
          Caso{"falta.hlp", "", "no se puede abrir el fichero falta.hlp"}}) {
        if (!c.bytes.empty())
            prueba::escribirFichero(enPrograma(c.fichero), c.bytes);
        ayuda::VentanaAyuda ventana(enPrograma(c.fichero), c.fichero, 3);
        EXPECT_FALSE(ventana.leido()) << c.fichero;
        EXPECT_EQ(ventana.temaActual(), 0u);
        QString texto = ventana.findChild<QTextBrowser*>("TextoTema")->toPlainText();
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.motivo))) << texto.toStdString();
        ventana.mostrarTema(1);
        ventana.atras();
        ventana.buscarPalabras("algo");
        if (std::string(c.fichero) == "repetido.hlp")
            capturar(ventana, "ayuda_danada.png");
    }
    // A damaged contents file leaves the topic list in its place.
    prueba::escribirFichero(enPrograma("lista.hlp"), "MIRASOL-AYUDA 1\r\n#4 Uno\r\n#8 Dos\r\n");
    prueba::escribirFichero(enPrograma("lista.cnt"), "1 Mal=nada\r\n");
    ayuda::VentanaAyuda ventana(enPrograma("lista.hlp"), "lista.hlp");
    EXPECT_EQ(ventana.temaActual(), 4u);
    EXPECT_EQ(ventana.findChild<QTreeWidget*>("ArbolContenido")->topLevelItemCount(), 2);
}

TEST_F(AyudaInstalada, LaAyudaEmergenteDeUnControl) {
    aplicacionQt();
    expandirPais("34");
    auto* emergente = new ayuda::VentanaEmergente(enPrograma("navegad.hlp"), 13);
    EXPECT_TRUE(emergente->texto().startsWith("Examinar")) << emergente->texto().toStdString();
    capturar(*emergente, "ayuda_emergente_navegad_13.png");
    // The whole text fits: a pop-up has no room for scrolling.
    EXPECT_EQ(emergente->findChild<QTextBrowser*>("TextoTema")->verticalScrollBar()->maximum(), 0);
    QPointer<ayuda::VentanaEmergente> vigilada(emergente);
    emergente->close(); // deletes itself on close
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vigilada.isNull());

    ayuda::VentanaEmergente sinTema(enPrograma("navegad.hlp"), 999);
    EXPECT_EQ(sinTema.texto(), "No hay ayuda para este elemento.");
}

} // namespace
