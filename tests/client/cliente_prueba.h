// The world of one client test process: the application (offscreen), a
// freshly installed demo machine for country 34 with the Ultramar data
// that the country module copies for the user, optionally the access
// network simulator, the real mirasol.dll started as mirasol.exe starts it,
// and the main window. Included by one test file of a binary.
#pragma once

#include "aceptador.h"
#include "bombeo_qt.h"
#include "comun/convenciones.h"
#include "comun/ventanas_qt.h"
#include "dialogos_guionizados.h"
#include "maquina.h"
#include "nucleo/libreria.h"
#include "nucleo/registro.h"
#include "nucleo/rutas.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "principal/form_arranque.h"
#include "qtadapter/adapter.h"
#include "red.h"
#include "texto_prueba.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace prueba {

namespace pi = platform::interaction;

struct MundoCliente {
    QApplication* app = nullptr;
    MaquinaTemporal* maquina = nullptr;
    std::optional<RedSimulada> red;
    cliente::FormArranque* ventana = nullptr;
};
inline MundoCliente mundo;

class EntornoCliente : public ::testing::Environment {
public:
    explicit EntornoCliente(bool conRed) : conRed_(conRed) {}
    void SetUp() override {
        namespace fs = std::filesystem;
        static int argc = 1;
        static char nombre[] = "prueba_cliente";
        static char* argv[] = {nombre, nullptr};
        mundo.app = new QApplication(argc, argv);
        mundo.app->setQuitOnLastWindowClosed(false);
        qtadapter::applyClassicLook();
        qtadapter::install();
        mundo.maquina = new MaquinaTemporal;
        mundo.maquina->instalar();
        fs::path bitmaps = *platform::files::toHost("C:\\castamar\\bitmaps");
        fs::copy_file(bitmaps / "msl200_34.bmp", bitmaps / "msl.bmp",
                      fs::copy_options::overwrite_existing);
        platform::registry::writeString(platform::registry::CURRENT_USER,
                                        "Software\\Castamar\\Mirasol\\general", "paisActualMirasol",
                                        "34");
        cliente::CopiarClave(
            {cliente::HKEY_LOCAL_MACHINE, "Software\\Castamar\\Mirasol\\Paises\\34\\Ultramar", {}},
            {cliente::HKEY_CURRENT_USER, "Software\\Castamar\\Mirasol\\Ultramar", {}});
        if (conRed_)
            mundo.red.emplace(mundo.maquina->raiz(), configuracionDemo(direccionAleatoria()));
        Aceptador aceptador;
        pi::Provider* anterior = pi::setProvider(&aceptador);
        std::string error;
        ASSERT_TRUE(cliente::cargarBiblioteca(&error)) << error;
        mundo.ventana = new cliente::FormArranque;
        cliente::biblioteca().iniciarEx("Mirasol", mundo.ventana->hwnd());
        // The library's fault handler would end a crashing test with code 0.
        for (int senal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
            std::signal(senal, SIG_DFL);
        mundo.ventana->CargarIconos();
        mundo.ventana->CargarLogotipo();
        mundo.ventana->PrepararInicio();
        mundo.ventana->show();
        QCoreApplication::processEvents();
        pi::setProvider(anterior);
    }
    void TearDown() override {
        delete mundo.ventana;
        mundo.red.reset();
        delete mundo.maquina;
    }

private:
    bool conRed_;
};

// Where the screenshot of that name goes.
inline QString rutaCaptura(const std::string& nombre) {
    const char* d = std::getenv("MIRASOL_CAPTURAS");
    std::filesystem::path p = d ? d : "capturas";
    std::filesystem::create_directories(p);
    return QString::fromStdString((p / (nombre + ".png")).string());
}

inline void capturar(QWidget* w, const std::string& nombre) {
    bombear();
    ASSERT_TRUE(w->grab().save(rutaCaptura(nombre))) << nombre;
}

// Runs `paso` on the next modal dialog of type T once it is shown (the
// caller then opens it with exec()).
template <typename T> void alAbrir(std::function<void(T*)> paso) {
    auto* t = new QTimer;
    t->setInterval(10);
    QObject::connect(t, &QTimer::timeout, [t, paso] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<T*>(w); d && d->isVisible()) {
                t->stop();
                t->deleteLater();
                paso(d);
                return;
            }
    });
    t->start();
}

} // namespace prueba
