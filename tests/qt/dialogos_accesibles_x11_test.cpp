// The machine's own dialogs as a screen reader meets them, through the real
// accessibility stack (AT-SPI) on an X server of the test's own: the file
// dialog and the message boxes name every control the keyboard reaches and
// have one default button. A screenshot of the file dialog on the screen goes
// to build/capturas/dialogo_abrir_pantalla.png.
#include "accesibilidad.h"
#include "bombeo_qt.h"
#include "maquina.h"
#include "platform/interaction.h"
#include "qtadapter/adapter.h"
#include "qtadapter/file_dialog.h"
#include "unidades.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace pi = platform::interaction;

// The stack comes first, for the whole program: the application registers
// with it when it is made.
const auto* const PILA = ::testing::AddGlobalTestEnvironment(new prueba::EntornoAccesible);

prueba::PilaAccesible& pila() {
    return *prueba::laPila();
}

QApplication& aplicacion() {
    static QApplication* app = [] {
        pila();
        static int argc = 1;
        static char nombre[] = "prueba_dialogos_accesibles";
        static char* argv[] = {nombre, nullptr};
        auto* a = new QApplication(argc, argv);
        qtadapter::applyClassicLook();
        qtadapter::install();
        return a;
    }();
    return *app;
}

// The test's own tree, walked while its Qt loop answers the walker.
std::vector<prueba::NodoAccesible> arbolPropio() {
    return prueba::arbolAccesible(::getpid(), [] { prueba::bombear(5); });
}

bool hay(const std::vector<prueba::NodoAccesible>& arbol, const char* rol, const char* nombre) {
    return std::any_of(arbol.begin(), arbol.end(), [&](const prueba::NodoAccesible& n) {
        return n.rol == rol && n.nombre == nombre;
    });
}

class DialogosAccesibles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pila().lista()) << pila().fallo();
        prueba::crearUnidades(maquina.raiz());
        fs::create_directories(maquina.raiz() / "c" / "castamar" / "iconos");
    }

    prueba::MaquinaTemporal maquina;
    QApplication& app_ = aplicacion();
};

TEST_F(DialogosAccesibles, ElDialogoDeArchivosNombraCadaControlYAceptaConIntro) {
    pi::OpenFileRequest p;
    p.filter = "Archivos CPI (*.cpi)|*.cpi";
    p.initialDirectory = "C:\\castamar";
    qtadapter::FileDialog d(p);
    d.show();
    auto arbol = arbolPropio();
    ASSERT_GE(arbol.size(), 2u) << "AT-SPI no ve el programa";
    const std::string texto = prueba::textoDelArbol(arbol);
    EXPECT_EQ(arbol[1].rol, "dialog") << texto;
    EXPECT_EQ(arbol[1].nombre, "Abrir") << texto;
    EXPECT_EQ(prueba::sinNombre(arbol), std::vector<std::string>{}) << texto;
    EXPECT_EQ(prueba::botonesPredeterminados(arbol), std::vector<std::string>{"Aceptar"}) << texto;
    for (auto [rol, nombre] : {std::pair{"text", "Nombre de archivo"},
                               {"list", "Archivos"},
                               {"list", "Carpetas"},
                               {"push-button", "Cancelar"}})
        EXPECT_TRUE(hay(arbol, rol, nombre)) << rol << " " << nombre << "\n" << texto;

    const char* bin = std::getenv("MIRASOL_BIN");
    ASSERT_TRUE(bin);
    auto capturas = fs::path(bin).parent_path() / "capturas";
    fs::create_directories(capturas);
    QApplication::primaryScreen()->grabWindow(0).save(
        QString::fromStdString((capturas / "dialogo_abrir_pantalla.png").string()));
}

// A box of the provider, walked while it waits for its answer.
TEST_F(DialogosAccesibles, CadaCajaTieneSuBotonPredeterminado) {
    const std::pair<uint32_t, const char*> casos[] = {
        {pi::MB_ICONHAND | pi::MB_OK, "Aceptar"},
        {pi::MB_ICONASTERISK | pi::MB_OKCANCEL, "Aceptar"},
        {pi::MB_ICONQUESTION | pi::MB_YESNO, "Sí"},
    };
    for (const auto& [estilo, predeterminado] : casos) {
        SCOPED_TRACE(estilo);
        std::vector<prueba::NodoAccesible> arbol;
        QTimer::singleShot(0, [&] {
            arbol = arbolPropio();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* caja = qobject_cast<QMessageBox*>(w); caja && caja->isVisible())
                    caja->buttons().front()->click();
        });
        pi::messageBox(0, "Texto", "Mirasol: atenci\xF3n", estilo);
        const std::string texto = prueba::textoDelArbol(arbol);
        EXPECT_EQ(prueba::sinNombre(arbol), std::vector<std::string>{}) << texto;
        EXPECT_EQ(prueba::botonesPredeterminados(arbol), std::vector<std::string>{predeterminado})
            << texto;
    }
}

} // namespace
