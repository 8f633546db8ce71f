// The session-log viewer's refresh of one screen (16 rows, a few more than
// the window's minimum size holds; the scroll bar shown: the line count, the
// rows read from the installed mirasol.dll, the status bar and the window's
// paint) and its scroll by one line, for logs of 20, 1 000 and 80 000 lines,
// all rows interleaved in the same run. The 20-line log, one screen and a
// little more, is the baseline: the viewer reads only the lines it shows, so
// the three must take the same time. Compare the medians. The three logs
// are files of one installed machine, put in place of diario.msl in turn
// (outside the timing).
#include "comun/twips.h"
#include "dialogos/frm_diario1.h"
#include "maquina.h"
#include "maquina_bench.h"
#include "nucleo/libreria.h"
#include "platform/files.h"

#include <QApplication>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

using banco::comprobar;

constexpr int FILAS = 16;
constexpr int REPETICIONES = 9;
const int TAMANOS[] = {20, 1000, 80000};

struct Escena {
    std::unique_ptr<prueba::MaquinaTemporal> maquina;
    std::unique_ptr<QApplication> app;
    fs::path diario;
    int activo = 0; // lines of the log in place, 0 none
};

Escena& escena() {
    static Escena e;
    return e;
}

fs::path copia(int lineas) {
    return escena().diario.parent_path() / ("diario-" + std::to_string(lineas) + ".msl");
}

// Puts the log of `lineas` lines in place and opens it, the viewer at its
// end with every row printed.
cliente::frmDiario1* activar(int lineas) {
    Escena& e = escena();
    const auto& b = cliente::biblioteca();
    if (e.activo != lineas) {
        b.vbCerrarDiarioSesiones();
        if (e.activo)
            fs::rename(e.diario, copia(e.activo));
        fs::rename(copia(lineas), e.diario);
        e.activo = lineas;
        comprobar(b.vbAbrirDiarioSesiones(0) == 0, "opening the log");
    }
    cliente::frmDiario1* v = cliente::Visor();
    v->refrescar(true);
    v->BarraS->setValue(v->BarraS->maximum());
    comprobar(v->totalLineas() == uint32_t(lineas) && v->filasQueCaben() == FILAS, "the viewer");
    return v;
}

void preparar() {
    Escena& e = escena();
    e.maquina = std::make_unique<prueba::MaquinaTemporal>();
    e.maquina->instalar();
    std::string error;
    comprobar(cliente::cargarBiblioteca(&error), "loading mirasol.dll");
    const auto& b = cliente::biblioteca();
    e.diario = *platform::files::toHost("C:\\castamar\\diario.msl");
    for (int lineas : TAMANOS) {
        fs::remove(e.diario);
        comprobar(b.vbAbrirDiarioSesiones(0) == 0, "creating a log");
        for (int i = 1; i <= lineas; ++i) {
            std::string l = "20-dic-2026";
            l += '\0';
            l += "18:00:00";
            l += '\0';
            l += "Inicio de conexi\xF3n";
            l += '\0';
            l += "Conexion " + std::to_string(i);
            b.vbEscribirDiarioSesiones(l.data(), uint32_t(l.size()));
        }
        b.vbCerrarDiarioSesiones();
        fs::rename(e.diario, copia(lineas));
    }
    static int argc = 1;
    static char nombre[] = "visor_bench";
    static char* argv[] = {nombre, nullptr};
    e.app = std::make_unique<QApplication>(argc, argv);
    cliente::frmDiario1* v = cliente::Visor();
    v->show();
    QApplication::processEvents();
    // The window grown or shrunk until exactly FILAS rows fit.
    for (int i = 0; i < 8 && v->filasQueCaben() != FILAS; ++i) {
        v->resize(v->width(), v->height() + (FILAS - v->filasQueCaben()) * cliente::aPixeles(230));
        QApplication::processEvents();
        v->refrescar(true);
    }
    comprobar(v->filasQueCaben() == FILAS, "the rows of the window");
}

void BM_RefrescarPantalla(benchmark::State& estado) {
    cliente::frmDiario1* v = activar(int(estado.range(0)));
    for (auto _ : estado) {
        v->refrescar(true);
        v->repaint();
    }
    estado.counters["lineas"] = double(estado.range(0));
}

// One line up and back down, from the end of the log: two scroll steps
// with their rows read again.
void BM_DesplazarLinea(benchmark::State& estado) {
    cliente::frmDiario1* v = activar(int(estado.range(0)));
    int paso = v->BarraS->singleStep(), final = v->BarraS->maximum();
    for (auto _ : estado) {
        v->BarraS->setValue(final - paso);
        v->BarraS->setValue(final);
        v->repaint();
    }
    estado.counters["lineas"] = double(estado.range(0));
}

BENCHMARK(BM_RefrescarPantalla)->Arg(20)->Arg(1000)->Arg(80000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DesplazarLinea)->Arg(20)->Arg(1000)->Arg(80000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("MIRASOL_BIN", fs::canonical("/proc/self/exe").parent_path().c_str(), 0);
    preparar();
    int r = banco::ejecutar(argc, argv, REPETICIONES);
    cliente::biblioteca().vbCerrarDiarioSesiones();
    cliente::OlvidarVisor();
    escena().app.reset();
    escena().maquina.reset();
    return r;
}
