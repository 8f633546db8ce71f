// The connection chooser and the icon store at scale, in process against
// the installed mirasol.dll, on three machines of 10, 5 000 and 10 000
// connections, each with an icon (the 10 connections are the baseline):
//   - the chooser "Conectar" opened: made, shown and its list painted once;
//   - one icon added to the store and removed again ("Eliminar icono", which
//     leaves the positions compact), and one icon's file changed and put
//     back, with the main window's panel following the store; the counter
//     "valores" is the registry values written per iteration.
// The sizes' rows run interleaved, the machine put in place between them
// (outside the timing). Compare the medians: the chooser of 5 000 against
// 50 ms and against the one of 10 000 (linear: at most 2.2 times), the
// store's changes against the store of 10.
#include "comun/ventanas_qt.h"
#include "conexiones_masivas.h"
#include "dialogos/form_sel_conexion.h"
#include "maquina.h"
#include "maquina_bench.h"
#include "nucleo/almacen_iconos.h"
#include "nucleo/libreria.h"
#include "platform/machine.h"
#include "platform/registry.h"
#include "principal/form_arranque.h"
#include "qtadapter/adapter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>

namespace fs = std::filesystem;

namespace {

using banco::comprobar;

const int TAMANOS[] = {10, 5000, 10000};

struct Escena {
    std::unique_ptr<prueba::MaquinaTemporal> maquina;
    std::map<int, fs::path> raices; // a machine for each size
    std::unique_ptr<QApplication> app;
    std::unique_ptr<cliente::FormArranque> ventana;
    int activo = 0;
};

Escena& escena() {
    static Escena e;
    return e;
}

// Puts the machine of `n` connections in place, with its store loaded.
void activar(int n) {
    Escena& e = escena();
    if (e.activo == n)
        return;
    platform::registry::closeStore();
    platform::machine::setRoot(e.raices.at(n));
    e.activo = n;
    comprobar(cliente::CargarIconos(), "loading the icon store");
    QApplication::processEvents();
}

// Paints of a widget, counted.
class Pinturas : public QObject {
public:
    int cuenta = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++cuenta;
        return false;
    }
};

void preparar() {
    Escena& e = escena();
    e.maquina = std::make_unique<prueba::MaquinaTemporal>();
    e.maquina->instalar({"--demo"});
    // The other sizes are copies of the installed machine.
    for (int n : TAMANOS) {
        fs::path raiz = e.maquina->raiz().string() + "-" + std::to_string(n);
        fs::copy(e.maquina->raiz(), raiz,
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        e.raices[n] = raiz;
        platform::registry::closeStore();
        platform::machine::setRoot(raiz);
        prueba::conexionesMasivas(n, true);
    }
    platform::registry::closeStore();
    platform::machine::setRoot(e.raices.at(TAMANOS[0]));
    std::string error;
    comprobar(cliente::cargarBiblioteca(&error), "loading mirasol.dll");
    static int argc = 1;
    static char nombre[] = "iconos_bench";
    static char* argv[] = {nombre, nullptr};
    e.app = std::make_unique<QApplication>(argc, argv);
    qtadapter::applyClassicLook();
    e.ventana = std::make_unique<cliente::FormArranque>();
    e.ventana->show();
    e.activo = 0;
    activar(TAMANOS[0]);
}

void limpiar() {
    Escena& e = escena();
    e.ventana.reset();
    e.app.reset();
    platform::registry::closeStore();
    for (const auto& [n, raiz] : e.raices)
        fs::remove_all(raiz);
    platform::machine::setRoot(e.maquina->raiz());
    e.maquina.reset();
}

void BM_AbrirSelector(benchmark::State& estado) {
    activar(int(estado.range(0)));
    for (auto _ : estado) {
        auto inicio = std::chrono::steady_clock::now();
        auto f = std::make_unique<cliente::FormSelConexion>(QStringLiteral("Conectar"),
                                                            escena().ventana.get());
        Pinturas pinturas;
        f->ListaConexiones->viewport()->installEventFilter(&pinturas);
        f->show();
        while (pinturas.cuenta == 0)
            QApplication::processEvents();
        auto fin = std::chrono::steady_clock::now();
        estado.SetIterationTime(std::chrono::duration<double>(fin - inicio).count());
        f.reset();
        QApplication::processEvents();
    }
    estado.counters["conexiones"] = double(estado.range(0));
}

void BM_CambiarIcono(benchmark::State& estado) {
    activar(int(estado.range(0)));
    const std::string nueva = "Una conexi\xF3n m\xE1s";
    const std::string existente = prueba::nombreMasivo(3);
    uint64_t antes = cliente::TrabajoAlmacenIconos().valoresEscritos;
    for (auto _ : estado) {
        comprobar(cliente::AnadirIcono(nueva, "cpi.ico"), "adding an icon");
        comprobar(cliente::EliminarIconoYCompactar(nueva), "removing an icon");
        comprobar(cliente::AnadirIcono(existente, "mirasol.ico"), "changing an icon");
        comprobar(cliente::AnadirIcono(existente, "es.ico"), "changing it back");
    }
    estado.counters["valores"] =
        benchmark::Counter(double(cliente::TrabajoAlmacenIconos().valoresEscritos - antes),
                           benchmark::Counter::kAvgIterations);
    estado.counters["conexiones"] = double(estado.range(0));
}

BENCHMARK(BM_AbrirSelector)
    ->Arg(10)
    ->Arg(5000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CambiarIcono)->Arg(10)->Arg(5000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("MIRASOL_BIN", fs::canonical("/proc/self/exe").parent_path().c_str(), 0);
    preparar();
    int r = banco::ejecutar(argc, argv, 9);
    limpiar();
    return r;
}
