// The system programs' dialogs as a screen reader meets them, through the
// real accessibility stack (AT-SPI) on an X server of the test's own: every
// control that the keyboard reaches has a name and a role, and Enter answers
// with Aceptar, the dialog's one default button.
#include "accesibilidad.h"
#include "maquina.h"

#include <csignal>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

struct Programa {
    const char* nombre;                  // for the failure message
    std::vector<std::string> argumentos; // the program under C:\WINDOWS, then its arguments
    const char* titulo;                  // the dialog's caption
};

// Started from the installed machine (the environment names it), ended with
// the quit request when the test is done with it.
class EnMarcha {
public:
    explicit EnMarcha(const prueba::MaquinaTemporal& maquina, std::vector<std::string> argumentos) {
        argumentos[0] = (maquina.raiz() / "c" / "WINDOWS" / argumentos[0]).string();
        std::vector<char*> argv;
        for (auto& a : argumentos)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
    }
    ~EnMarcha() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

TEST(Accesibilidad, LosDialogosDelSistemaNombranCadaControlYAceptanConIntro) {
    prueba::PilaAccesible pila;
    ASSERT_TRUE(pila.lista()) << pila.fallo();
    prueba::MaquinaTemporal maquina;
    maquina.instalar({"--demo"});

    const Programa programas[] = {
        {"propmarc", {"propmarc.exe"}, "Propiedades de marcado"},
        {"modems",
         {"rundll32.exe", "shell32.dll,Control_RunDLL", "modem.cpl"},
         "Propiedades de Módems"},
        {"regional", {"control.exe", "intl.cpl"}, "Propiedades de Configuración regional"},
        {"editent", {"editent.exe", "---mirasol---"}, "---mirasol---"},
    };
    for (const Programa& p : programas) {
        SCOPED_TRACE(p.nombre);
        EnMarcha programa(maquina, p.argumentos);
        ASSERT_GT(programa.pid(), 0);
        auto arbol = prueba::arbolAccesible(programa.pid(), {}, 20, p.titulo);
        ASSERT_GE(arbol.size(), 2u) << "AT-SPI no ve el programa";
        const std::string texto = prueba::textoDelArbol(arbol);
        EXPECT_EQ(arbol[1].rol, "dialog") << texto;
        EXPECT_EQ(arbol[1].nombre, p.titulo) << texto;
        EXPECT_EQ(prueba::sinNombre(arbol), std::vector<std::string>{}) << texto;
        EXPECT_EQ(prueba::botonesPredeterminados(arbol), std::vector<std::string>{"Aceptar"})
            << texto;
    }
}

} // namespace
