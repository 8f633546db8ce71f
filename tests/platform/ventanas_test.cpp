// Windows and messages of this process: procedure chains, queues per thread,
// the pump and its toolkit hooks, drop handles, and the operations that go to
// a registered window's toolkit object. Runs without a display.
#include "platform/window.h"
#include "ventana_falsa.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

using namespace platform::window;

namespace {

using prueba::VentanaFalsa;

// What the procedures of the chain saw, in order: "<procedure> <message>".
std::vector<std::string> traza;

// Ends the chain. Its result of 1 differs from the 65 and 66 of the subclasses, so the value that
// send returns tells which procedure answered.
LResult porDefecto(Hwnd, uint32_t message, WParam, LParam) {
    traza.push_back("defecto " + std::to_string(message));
    return 1;
}

// Each holds what setProcedure returned when the subclass of the same letter was installed. It
// must be set before a message arrives, because the subclass forwards through it.
Procedure anteriorA = nullptr, anteriorB = nullptr;

// Consumes WM_CHAR, passes the rest on.
LResult subclaseA(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
    traza.push_back("A " + std::to_string(message));
    if (message == WM_CHAR)
        return 65;
    return callProcedure(anteriorA, window, message, wParam, lParam);
}

// Consumes WM_ACTIVATE, passes the rest on.
LResult subclaseB(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
    traza.push_back("B " + std::to_string(message));
    if (message == WM_ACTIVATE)
        return 66;
    return callProcedure(anteriorB, window, message, wParam, lParam);
}

// Both lists grow together in registrar, so entry i of each describes the same message. They have
// no lock: a test may read them only when no other thread can be dispatching.
std::vector<Message> recibidos;
std::vector<uint32_t> hilosQueDespachan;

LResult registrar(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
    recibidos.push_back(Message{window, message, wParam, lParam});
    hilosQueDespachan.push_back(currentThread());
    return 0;
}

class Ventanas : public ::testing::Test {
protected:
    void SetUp() override {
        traza.clear();
        recibidos.clear();
        hilosQueDespachan.clear();
        // The registration refers to falsa by address, so TearDown must unregister the window
        // before the fixture's members are destroyed.
        ventana = registerWindow(&falsa, porDefecto);
        vaciarCola();
    }
    void TearDown() override {
        unregisterWindow(ventana);
        // A hook left installed would run during the next test's pumping and change its counts.
        setToolkitStep(nullptr);
        setWaker(nullptr);
        vaciarCola();
    }
    // Works on the calling thread's queue only. Messages are dispatched, not thrown away, so a
    // window's procedure can still run from here.
    static void vaciarCola() {
        Message m;
        while (peek(&m))
            dispatch(m);
    }

    VentanaFalsa falsa;
    Hwnd ventana = 0;
};

TEST_F(Ventanas, CadenaDeProcedimientosYSubclases) {
    ASSERT_NE(ventana, 0u);
    anteriorA = setProcedure(ventana, subclaseA);
    EXPECT_EQ(anteriorA, &porDefecto);
    anteriorB = setProcedure(ventana, subclaseB);
    EXPECT_EQ(anteriorB, &subclaseA); // the second installer sees the first

    // B answers 6 itself, so A sees nothing; 258 passes B and stops at A; 15 goes through B and A
    // to porDefecto. That gives one, two and three entries in traza.
    EXPECT_EQ(send(ventana, WM_ACTIVATE, WA_ACTIVE, 0), 66);
    EXPECT_EQ(send(ventana, WM_CHAR, 1, 0), 65);
    EXPECT_EQ(send(ventana, WM_PAINT, 0, 0), 1);
    EXPECT_EQ(traza,
              (std::vector<std::string>{"B 6", "B 258", "A 258", "B 15", "A 15", "defecto 15"}));

    // The value returned is the newest procedure, not the whole chain; putting porDefecto back
    // takes both subclasses out at once. An unknown handle gives null here, and 0 from send.
    EXPECT_EQ(setProcedure(ventana, porDefecto), &subclaseB);
    EXPECT_EQ(setProcedure(0x7777, subclaseA), nullptr);
    EXPECT_EQ(send(0x7777, WM_PAINT, 0, 0), 0);
}

TEST_F(Ventanas, ColaEnOrdenYBombaDeUnPaso) {
    setProcedure(ventana, registrar);
    std::vector<int> llamadas;
    // A window message, a thread message, a call and a quit message share one queue, and must come
    // out in the order they went in.
    ASSERT_TRUE(post(ventana, WM_CHAR, 1, 0));
    ASSERT_TRUE(postToThread(currentThread(), WM_USER, 7, 8));
    ASSERT_TRUE(postCall(currentThread(), [&] { llamadas.push_back(1); }));
    ASSERT_TRUE(post(ventana, WM_QUIT, 0, 0));
    EXPECT_TRUE(recibidos.empty()); // nothing runs before the pump

    Message m;
    // With false the message stays queued, so the pumpOnce that follows delivers this same
    // WM_CHAR. The later peek without it takes WM_USER off.
    ASSERT_TRUE(peek(&m, false));
    EXPECT_EQ(m.message, WM_CHAR);
    pumpOnce();
    EXPECT_EQ(recibidos.size(), 1u); // at most one per step

    ASSERT_TRUE(peek(&m));
    EXPECT_EQ(m.window, 0u);
    EXPECT_EQ(m.message, WM_USER);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_EQ(dispatch(m), 0); // a thread message goes to no window
    pumpOnce();
    EXPECT_EQ(llamadas, std::vector<int>{1});
    // One message is left for two steps: the first delivers WM_QUIT to the window like any other
    // message, the second finds the queue empty and must simply return.
    pumpOnce();
    pumpOnce();
    EXPECT_FALSE(peek(&m));

    ASSERT_EQ(recibidos.size(), 2u);
    EXPECT_EQ(recibidos[0].message, WM_CHAR);
    EXPECT_EQ(recibidos[0].wParam, 1u);
    EXPECT_EQ(recibidos[1].message, WM_QUIT);
    EXPECT_EQ(recibidos[1].window, ventana);
}

std::atomic<uint32_t> despertadoPara{0};
std::atomic<uint32_t> despertadoDesde{0};
// Runs on the thread that posts, while its argument names the thread to wake; hence the atomics,
// and the two values compared separately.
void despertar(uint32_t hilo) {
    despertadoPara = hilo;
    despertadoDesde = currentThread();
}

std::atomic<int> pasosDelToolkit{0};
void pasoDelToolkit() {
    ++pasosDelToolkit;
}

TEST_F(Ventanas, OtroHiloPublicaEnLaColaDelHiloDeLaVentana) {
    setProcedure(ventana, registrar);
    setWaker(despertar);
    uint32_t publicador = 0;
    std::thread hilo([&] {
        publicador = currentThread();
        // The window belongs to the main thread, whose number on Linux equals the process id, so
        // this holds when asked from another thread too.
        EXPECT_EQ(threadOf(ventana), static_cast<uint32_t>(getpid()));
        EXPECT_TRUE(post(ventana, WM_USER + 1, 0, 0));
        Message m;
        EXPECT_FALSE(peek(&m)); // the poster's own queue stays empty
    });
    // After the join, publicador can be read without a race. Nothing has been dispatched yet,
    // since this thread has not pumped.
    hilo.join();
    EXPECT_EQ(despertadoPara.load(), currentThread());
    EXPECT_EQ(despertadoDesde.load(), publicador);

    pumpOnce();
    ASSERT_EQ(recibidos.size(), 1u);
    EXPECT_EQ(recibidos[0].message, WM_USER + 1);
    EXPECT_EQ(hilosQueDespachan[0], currentThread());
}

TEST_F(Ventanas, ElPasoDelToolkitSoloEnSuHilo) {
    pasosDelToolkit = 0;
    setToolkitStep(pasoDelToolkit);
    pumpOnce();
    EXPECT_EQ(pasosDelToolkit.load(), 1);
    // A pump on a second thread must leave the counter at 1: the hook belongs to the thread that
    // installed it.
    std::thread([] { pumpOnce(); }).join();
    EXPECT_EQ(pasosDelToolkit.load(), 1);
}

TEST_F(Ventanas, ManejadorDeFicherosSoltados) {
    WParam drop = makeDrop({"C:\\castamar\\a.cpi", "C:\\Mis documentos\\b.cpi"});
    char buffer[2047];
    // The index 0xFFFFFFFF asks for the number of files, so no buffer is needed.
    EXPECT_EQ(queryDrop(drop, 0xFFFFFFFF, nullptr, 0), 2u);

    struct Caso {
        uint32_t indice, capacidad;
        uint32_t longitud;
        const char* copia;
    } casos[] = {
        {0, sizeof buffer, 17, "C:\\castamar\\a.cpi"},
        {1, sizeof buffer, 23, "C:\\Mis documentos\\b.cpi"},
        {1, 7, 6, "C:\\Mis "}, // cut to capacity - 1, with its NUL
        {2, sizeof buffer, 0, ""},
    };
    for (const auto& caso : casos) {
        // Refilling before each case keeps the previous path from passing as this one's result,
        // and shows whether the buffer was touched.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(queryDrop(drop, caso.indice, buffer, caso.capacidad), caso.longitud)
            << caso.indice << "/" << caso.capacidad;
        // Only the first longitud characters of copia are expected: capacity 7 leaves room for 6
        // and the NUL, which is "C:\Mis" without the blank.
        if (caso.longitud)
            EXPECT_STREQ(buffer, std::string(caso.copia, caso.longitud).c_str());
        else
            EXPECT_EQ(buffer[0], 'x'); // nothing written past the end
    }
    finishDrop(drop);
    EXPECT_EQ(queryDrop(drop, 0xFFFFFFFF, nullptr, 0), 0u);
    EXPECT_EQ(queryDrop(drop, 0, buffer, sizeof buffer), 0u);
}

// Keeps the window where it is, as the library does while a dialog of
// another program must stay in front.
LResult bloquearOrden(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
    if (message == WM_WINDOWPOSCHANGING) {
        // lParam points to the caller's WindowPos, so flags added here take effect when the change
        // is applied. They are or-ed in to keep those the caller asked for.
        reinterpret_cast<WindowPos*>(lParam)->flags |= SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
        return 0;
    }
    return porDefecto(window, message, wParam, lParam);
}

TEST_F(Ventanas, CambioDePosicionPasaPorElProcedimiento) {
    const uint32_t ocultar = SWP_NOSIZE | SWP_NOMOVE | SWP_HIDEWINDOW;
    ASSERT_TRUE(setPosition(ventana, HWND_BOTTOM, 0, 0, 0, 0, ocultar));
    EXPECT_EQ(falsa.hechos, (std::vector<std::string>{"lower", "show 0"}));
    EXPECT_EQ(traza, std::vector<std::string>{"defecto 70"});

    falsa.hechos.clear();
    setProcedure(ventana, bloquearOrden);
    // HWND_TOP without SWP_NOZORDER asks for restacking, but bloquearOrden adds that flag, so only
    // the showing reaches falsa.
    ASSERT_TRUE(setPosition(ventana, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW));
    EXPECT_EQ(falsa.hechos, std::vector<std::string>{"show 5"});
}

TEST_F(Ventanas, OperacionesSobreUnaVentanaPropia) {
    EXPECT_TRUE(isWindow(ventana));
    EXPECT_EQ(processOf(ventana), static_cast<uint32_t>(getpid()));
    falsa.titulo = std::string(1500, 'a');
    // A title of 1500 characters comes back cut to 1023.
    EXPECT_EQ(title(ventana).size(), 1023u);
    falsa.titulo = "Mirasol";

    EXPECT_EQ(find("", "Mirasol"), ventana);
    EXPECT_EQ(find("formprincipal", "Mirasol"), ventana);
    EXPECT_EQ(find("OtraClase", "Mirasol"), std::nullopt);
    // The title has to match whole; a prefix finds nothing.
    EXPECT_EQ(find("", "Mira"), std::nullopt);
    auto propias = windowsOfProcess(static_cast<uint32_t>(getpid()));
    EXPECT_NE(std::find(propias.begin(), propias.end(), ventana), propias.end());

    // A minimized window still counts as visible, so both questions answer true.
    EXPECT_TRUE(show(ventana, SW_MINIMIZE));
    EXPECT_TRUE(isVisible(ventana));
    EXPECT_TRUE(isMinimized(ventana));
    EXPECT_TRUE(setForeground(ventana));
    EXPECT_TRUE(enable(ventana, false));
    EXPECT_FALSE(isEnabled(ventana));
    acceptFiles(ventana, true);
    EXPECT_TRUE(falsa.aceptaFicheros);
    EXPECT_EQ(falsa.hechos, (std::vector<std::string>{"show 6", "foreground"}));

    unregisterWindow(ventana);
    EXPECT_FALSE(isWindow(ventana));
    EXPECT_FALSE(post(ventana, WM_CHAR, 1, 0));
    EXPECT_FALSE(show(ventana, SW_SHOW));
    // Registers again so that TearDown has a live window to unregister.
    ventana = registerWindow(&falsa, porDefecto);
}

// Without a display nothing outside this process can be reached; an empty
// DISPLAY names none.
TEST_F(Ventanas, SinSistemaDeVentanas) {
    ::setenv("DISPLAY", "", 1);
    EXPECT_FALSE(windowSystem());
    // This handle is not registered in this process, so each operation has to fail quietly with
    // false, an empty title or process 0.
    const Hwnd ajena = 0x00400001;
    EXPECT_FALSE(isWindow(ajena));
    EXPECT_FALSE(post(ajena, WM_QUIT, 0, 0));
    EXPECT_FALSE(show(ajena, SW_HIDE));
    EXPECT_FALSE(setPosition(ajena, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE));
    EXPECT_FALSE(setForeground(ajena));
    EXPECT_EQ(title(ajena), "");
    EXPECT_EQ(processOf(ajena), 0u);
    EXPECT_EQ(topLevelWindows(), std::vector<Hwnd>{ventana}); // only this process's own
}

TEST(VentanasDeOtroProceso, ElMensajeDeSalidaAlHiloDeOtroProcesoEsLaPeticionDeSalida) {
    pid_t hijo;
    const char* argv[] = {"sleep", "30", nullptr};
    ASSERT_EQ(posix_spawnp(&hijo, "sleep", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    // Of these three requests only WM_QUIT can reach another process, where it arrives as SIGTERM;
    // other messages and calls are refused.
    EXPECT_FALSE(postToThread(static_cast<uint32_t>(hijo), WM_USER, 0, 0));
    EXPECT_FALSE(postCall(static_cast<uint32_t>(hijo), [] {}));
    ASSERT_TRUE(postToThread(static_cast<uint32_t>(hijo), WM_QUIT, 0, 0));
    int estado = 0;
    // Reaps the child and bounds the wait: without the signal, sleep would end by itself after 30
    // seconds and WIFSIGNALED would be false.
    ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
    EXPECT_TRUE(WIFSIGNALED(estado));
    EXPECT_EQ(WTERMSIG(estado), SIGTERM);
}

} // namespace
