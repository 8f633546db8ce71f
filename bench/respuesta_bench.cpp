// How responsive the main window stays while a connection is dialled: the
// window is asked to repaint every 10 ms, and the longest gap between two of
// its paints is measured from the double click on an icon until the state
// "Conectado" (the dial, the provider exchange, the name-server switch, the
// start of the provider's page) and over the disconnection that follows;
// the baseline is the same window, idle, over the same length of time, in
// the same run. On an installed demo machine against the access network
// simulator, with the offscreen platform when there is no $DISPLAY.
//
//   build/bin/respuesta_bench    (MIRASOL_REPETICIONES=3 by default)
#include "aceptador.h"
#include "bombeo_qt.h"
#include "maquina.h"
#include "nucleo/libreria.h"
#include "platform/interaction.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "principal/flujo_conexion.h"
#include "principal/form_arranque.h"
#include "qtadapter/adapter.h"
#include "red.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pi = platform::interaction;
namespace reg = platform::registry;

namespace {

void comprobar(bool bien, const char* que) {
    if (!bien) {
        std::fprintf(stderr, "respuesta_bench: %s\n", que);
        std::exit(1);
    }
}

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The longest gap between two paints of a widget while measuring.
class Pinturas : public QObject {
public:
    explicit Pinturas(QWidget* w) { w->installEventFilter(this); }
    void empezar() {
        reloj_.start();
        ultima_ = 0;
        mayor_ = 0;
    }
    double mayorMs() const { return mayor_ / 1e6; }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && reloj_.isValid()) {
            qint64 ahora = reloj_.nsecsElapsed();
            mayor_ = std::max(mayor_, ahora - ultima_);
            ultima_ = ahora;
        }
        return false;
    }

private:
    QElapsedTimer reloj_;
    qint64 ultima_ = 0, mayor_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    // The machine's programs beside this one (build/bin), the sources for the
    // simulator's configuration.
    ::setenv("MIRASOL_BIN", std::filesystem::canonical("/proc/self/exe").parent_path().c_str(), 0);
    ::setenv("MIRASOL_FUENTES", FUENTES, 0);
    if (!std::getenv("DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const char* r = std::getenv("MIRASOL_REPETICIONES");
    int repeticiones = r ? std::max(1, std::atoi(r)) : 3;
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    qtadapter::applyClassicLook();
    qtadapter::install();

    prueba::MaquinaTemporal maquina;
    maquina.instalar({"--demo"});
    std::string servidor = prueba::direccionAleatoria();
    comprobar(reg::writeString(reg::CURRENT_USER, "Software\\Castamar\\Mirasol\\ip", "mirasol",
                               servidor) == reg::OK,
              "registry");
    prueba::RedSimulada red(maquina.raiz(), prueba::configuracionDemo(servidor));
    prueba::Aceptador cajas;
    pi::setProvider(&cajas);
    std::string error;
    comprobar(cliente::cargarBiblioteca(&error), error.c_str());
    const auto& b = cliente::biblioteca();
    b.definirConexion("Demo CPI", "900555010", "demo@cpi", "demo", 0);
    // The started page must not end the connection before it is measured.
    reg::writeDword(reg::CURRENT_USER, "Software\\Castamar\\Mirasol\\preferencias\\navegador",
                    "OpcionCierre", 0);

    auto* ventana = new cliente::FormArranque;
    b.iniciarEx("Mirasol", ventana->hwnd());
    ventana->PrepararInicio();
    auto* flujo = new cliente::FlujoConexion(*ventana);
    flujo->terminar = [](int) {};
    ventana->show();
    Pinturas pinturas(ventana);
    QTimer repintar;
    QObject::connect(&repintar, &QTimer::timeout, ventana, [ventana] { ventana->update(); });
    repintar.start(10);

    std::vector<double> reposo, marcado, desconexion;
    for (int i = 0; i < repeticiones; ++i) {
        QElapsedTimer t;
        pinturas.empezar();
        t.start();
        emit ventana->conectarPedido(QStringLiteral("Demo CPI"));
        comprobar(prueba::esperarQue([&] { return ventana->estadoMostrado() == 3; }, 120000),
                  "the connection was not established");
        marcado.push_back(pinturas.mayorMs());
        qint64 duracion = t.elapsed();

        pinturas.empezar();
        flujo->Desconectar();
        comprobar(prueba::esperarQue([&] { return ventana->estadoMostrado() == 1; }, 60000),
                  "the line was not freed");
        desconexion.push_back(pinturas.mayorMs());

        pinturas.empezar();
        prueba::esperarQue([] { return false; },
                           static_cast<int>(std::min<qint64>(duracion, 5000)));
        reposo.push_back(pinturas.mayorMs());
    }
    repintar.stop();
    std::printf("longest gap between two paints of the main window, median of %d runs\n",
                repeticiones);
    std::printf("  idle window (baseline):        %7.1f ms\n", mediana(reposo));
    std::printf("  from the double click to Conectado: %7.1f ms (limit 50)\n", mediana(marcado));
    std::printf("  over the disconnection:        %7.1f ms (limit 50)\n", mediana(desconexion));
    delete ventana;
    pi::setProvider(nullptr);
    return 0;
}
