// The real accessibility stack for X11 tests: what a screen reader reads of a
// program's windows, through AT-SPI.
//
// How to use it (a test registered with X11, so that it has an X server of
// its own; the packages dbus, at-spi2-core and python3-pyatspi):
//
//   prueba::PilaAccesible pila;            // before the program, or the
//   ASSERT_TRUE(pila.lista());             // test's QApplication, starts
//   pid_t pid = ...start the program...;   // (it inherits the environment)
//   auto arbol = prueba::arbolAccesible(pid, {}, 20, "Preferencias");
//   EXPECT_EQ(prueba::sinNombre(arbol), std::vector<std::string>{});
//   EXPECT_EQ(prueba::botonesPredeterminados(arbol),
//             std::vector<std::string>{"Aceptar"});
//
// PilaAccesible starts a session bus of its own (dbus-daemon) and the AT-SPI
// registry (at-spi2-registryd) on the test's display, and sets in the test's
// environment DBUS_SESSION_BUS_ADDRESS and QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1,
// so that every Qt program started afterwards, and a QApplication the test
// makes afterwards, registers with it. The accessibility bus itself is
// started by the session bus when first asked for (at-spi-bus-launcher).
//
// arbolAccesible walks the tree of the application of one process with
// arbol_accesible.py (beside this file; its comment gives the line format).
// A test that walks its own windows (pid getpid()) passes a function that
// runs its Qt loop meanwhile, since the program answers the walker's
// questions through that loop:
//
//   auto arbol = prueba::arbolAccesible(::getpid(), [] { prueba::bombear(); });
#pragma once

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace prueba {

class PilaAccesible {
public:
    PilaAccesible();
    ~PilaAccesible();
    PilaAccesible(const PilaAccesible&) = delete;
    PilaAccesible& operator=(const PilaAccesible&) = delete;

    // Whether the bus and the registry are running; else fallo() says why.
    bool lista() const { return grupo_ > 0 && fallo_.empty(); }
    const std::string& fallo() const { return fallo_; }

private:
    pid_t grupo_ = 0; // the bus, the registry and what the bus starts
    std::string fallo_;
    std::optional<std::string> busAnterior_; // given back when the stack ends
};

// The stack for a whole test program, started before the program's
// QApplication and stopped after its last test: registered ahead of the
// environment that makes the application,
//
//   const auto* const PILA =
//       ::testing::AddGlobalTestEnvironment(new prueba::EntornoAccesible);
//
// and read by the tests through laPila().
class EntornoAccesible : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};
// The running stack of the program (null outside its tests).
PilaAccesible* laPila();

// One object of the tree, as arbol_accesible.py prints it.
struct NodoAccesible {
    int nivel = 0;                    // 0 the application, 1 its windows, ...
    std::string rol;                  // "push-button", "dialog", "text", ...
    std::string nombre;               // UTF-8
    std::vector<std::string> estados; // "focusable", "showing", "is-default", ...

    bool tiene(std::string_view estado) const;
};

// The tree of the application of process `pid`, once it shows a window
// (titled `titulo`, UTF-8, when one is given) within `segundos`; empty when
// it did not. `mientras` runs between looks at the walker (every few
// milliseconds) until it ends.
std::vector<NodoAccesible> arbolAccesible(pid_t pid, const std::function<void()>& mientras = {},
                                          int segundos = 20, const std::string& titulo = {});

// The controls that a user reaches with the keyboard (focusable and shown)
// but a screen reader cannot name: each as "role at line N" (its line in the
// walker's output, the application's being 1); also those without a role.
std::vector<std::string> sinNombre(const std::vector<NodoAccesible>& arbol);

// The names of the shown buttons with the state "is-default".
std::vector<std::string> botonesPredeterminados(const std::vector<NodoAccesible>& arbol);

// The tree as the walker printed it, for a failure's message.
std::string textoDelArbol(const std::vector<NodoAccesible>& arbol);

} // namespace prueba
