// mirasol.exe's main window against a bare Qt program (ventana_base: one
// main window with one label, linking Qt Widgets and nothing of ours), on
// the same display (the offscreen platform when there is no $DISPLAY):
//   - from the process start to the first paint of the main window (both
//     programs note it through $MIRASOL_PRIMERA_PINTURA), median of runs;
//   - the same for mirasol.exe on a copy of the machine that holds 5 000
//     connections with an icon each, against the machine with a few;
//   - resident memory of the idle program one second after that paint;
//   - one full redraw of an icon panel of 200 icons (layout, captions and
//     painting of every cell), in this process.
//
//   build/bin/ventana_bench            (MIRASOL_REPETICIONES=15 by default)
//   MIRASOL_CONSERVAR=DIR              only makes the measured machine, in DIR,
//                                      for profiling mirasol.exe by hand
#include "acceso_remoto.h"
#include "conexiones_masivas.h"
#include "nucleo/registro.h"
#include "platform/machine.h"
#include "platform/registry.h"
#include "principal/form_arranque.h"
#include "qtadapter/adapter.h"

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

void comprobar(bool bien, const char* que) {
    if (!bien) {
        std::fprintf(stderr, "ventana_bench: %s\n", que);
        std::exit(1);
    }
}

long long ahoraNs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

long residenteKb(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string linea;
    while (std::getline(f, linea))
        if (linea.rfind("VmRSS:", 0) == 0)
            return std::strtol(linea.c_str() + 6, nullptr, 10);
    return -1;
}

fs::path bin() {
    const char* b = std::getenv("MIRASOL_BIN");
    if (b)
        return b;
    return fs::canonical("/proc/self/exe").parent_path();
}

int ejecutar(const std::vector<std::string>& argv) {
    std::vector<char*> a;
    for (const auto& s : argv)
        a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, a[0], nullptr, nullptr, a.data(), environ) != 0)
        return -1;
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

struct Medida {
    double msPintura;
    long kb;
};

// Starts the program, waits for its first paint, waits one more second and
// reads its resident memory, then asks it to quit.
Medida medir(const std::string& programa, const fs::path& aviso) {
    fs::remove(aviso);
    std::vector<char*> a{const_cast<char*>(programa.c_str()), nullptr};
    long long inicio = ahoraNs();
    pid_t pid = 0;
    comprobar(::posix_spawn(&pid, a[0], nullptr, nullptr, a.data(), environ) == 0, "spawn");
    long long pintura = 0;
    for (int i = 0; i < 20000 && !pintura; ++i) {
        std::ifstream f(aviso);
        if (f >> pintura)
            break;
        pintura = 0;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    comprobar(pintura != 0, "no first paint within 10 s");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    long kb = residenteKb(pid);
    ::kill(pid, SIGTERM);
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    return {(pintura - inicio) / 1e6, kb};
}

// The redraw of 200 icons, in this process.
double redibujar200() {
    static int argc = 1;
    static char nombre[] = "ventana_bench";
    static char* argv[] = {nombre, nullptr};
    QApplication app(argc, argv);
    qtadapter::applyClassicLook();
    for (int i = 0; i < 200; ++i) {
        std::string clave =
            "Software\\Castamar\\Mirasol\\iconos\\Conexion numero " + std::to_string(i);
        cliente::EscribirRegistro(cliente::HKEY_CURRENT_USER, clave, "NumeroOrden",
                                  static_cast<uint32_t>(i));
        cliente::EscribirRegistro(cliente::HKEY_CURRENT_USER, clave, "FicheroIcono",
                                  i % 2 ? "C:\\castamar\\iconos\\cpi.ico"
                                        : "C:\\castamar\\iconos\\directorio.ico");
    }
    cliente::FormArranque ventana;
    comprobar(ventana.CargarIconos(), "icon store");
    ventana.show();
    // Every icon on screen: six columns, 34 rows.
    ventana.ContenedorIconosInterno->resize(6 * 94 + 8, 34 * 73 + 16);
    QApplication::processEvents();
    std::vector<double> tiempos;
    for (int i = 0; i < 50; ++i) {
        // Into an image of the surface's size, so that every cell is painted
        // whether the window is exposed or not; every caption split anew.
        QImage lienzo(ventana.ContenedorIconosInterno->size(), QImage::Format_RGB32);
        long long t0 = ahoraNs();
        ventana.olvidarRotulos();
        ventana.RedibujarIconos();
        ventana.ContenedorIconosInterno->render(&lienzo);
        tiempos.push_back((ahoraNs() - t0) / 1e6);
    }
    comprobar(ventana.rejilla().filasPantalla * ventana.rejilla().columnas >= 200,
              "not all icons on screen");
    return mediana(tiempos);
}

} // namespace

int main() {
    ::setenv("MIRASOL_BIN", bin().c_str(), 0);
    if (!std::getenv("DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const char* conservar = std::getenv("MIRASOL_CONSERVAR");
    std::string carpeta = fs::temp_directory_path() / "mirasol-bench-XXXXXX";
    if (conservar)
        fs::create_directories(carpeta = conservar);
    else
        comprobar(::mkdtemp(carpeta.data()), "mkdtemp");
    const fs::path maquina = carpeta;
    ::setenv("MIRASOL_MAQUINA", maquina.c_str(), 1);
    fs::path runtime = maquina / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 0);
    comprobar(ejecutar({(bin() / "mirasol-instalar").string(), "--maquina", maquina.string(),
                        "--bin", bin().string(), "--demo"}) == 0,
              "mirasol-instalar");
    // The library's phonebook entry made for the installed modem, and the
    // country's logo in place, so that mirasol.exe starts straight to its
    // window (no first-use notice, no entry editor).
    platform::machine::setRoot(maquina);
    prueba::escribirEntrada("---mirasol---", "modem",
                            "Telvox 336 Fax M\xF3"
                            "dem");
    fs::copy_file(maquina / "c/castamar/bitmaps/msl200_34.bmp",
                  maquina / "c/castamar/bitmaps/msl.bmp", fs::copy_options::overwrite_existing);
    platform::registry::writeString(platform::registry::CURRENT_USER,
                                    "Software\\Castamar\\Mirasol\\general", "paisActualMirasol",
                                    "34");

    // The same machine with 5 000 connections, each with an icon.
    const fs::path masiva = carpeta + "-5000";
    fs::remove_all(masiva);
    fs::copy(maquina, masiva, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    platform::registry::closeStore();
    platform::machine::setRoot(masiva);
    prueba::conexionesMasivas(5000, true);
    platform::registry::closeStore();
    platform::machine::setRoot(maquina);

    if (conservar)
        return 0;
    fs::path aviso = maquina / "primera_pintura";
    ::setenv("MIRASOL_PRIMERA_PINTURA", aviso.c_str(), 1);
    int repeticiones =
        std::getenv("MIRASOL_REPETICIONES") ? std::atoi(std::getenv("MIRASOL_REPETICIONES")) : 15;
    std::vector<double> tCliente, tBase, tMasiva, mCliente, mBase;
    const std::string cliente = (maquina / "c/castamar/mirasol.exe").string();
    const std::string clienteMasiva = (masiva / "c/castamar/mirasol.exe").string();
    const std::string base = (bin() / "ventana_base").string();
    // The three programs of a repetition in a random order, so that what
    // one leaves behind (the display's work, the files in the cache) weighs
    // on each alike.
    std::mt19937 azar(std::random_device{}());
    for (int i = 0; i < repeticiones; ++i) {
        int orden[] = {0, 1, 2};
        std::shuffle(std::begin(orden), std::end(orden), azar);
        for (int cual : orden) {
            if (cual == 0) {
                Medida b = medir(base, aviso);
                tBase.push_back(b.msPintura);
                mBase.push_back(static_cast<double>(b.kb));
            } else if (cual == 1) {
                Medida c = medir(cliente, aviso);
                tCliente.push_back(c.msPintura);
                mCliente.push_back(static_cast<double>(c.kb));
            } else {
                ::setenv("MIRASOL_MAQUINA", masiva.c_str(), 1);
                tMasiva.push_back(medir(clienteMasiva, aviso).msPintura);
                ::setenv("MIRASOL_MAQUINA", maquina.c_str(), 1);
            }
        }
    }
    ::unsetenv("MIRASOL_PRIMERA_PINTURA");
    fs::remove_all(masiva);

    double redibujo = redibujar200();

    double tc = mediana(tCliente), tb = mediana(tBase), mc = mediana(mCliente), mb = mediana(mBase);
    double tm = mediana(tMasiva);
    std::printf("platform %s, %d runs each, medians\n",
                std::getenv("DISPLAY") ? "xcb" : "offscreen", repeticiones);
    std::printf("start to first paint: mirasol.exe %.1f ms, bare Qt window %.1f ms, ratio %.2f "
                "(limit 1.2)\n",
                tc, tb, tc / tb);
    std::printf("start to first paint with 5 000 connections: %.1f ms, with a few %.1f ms, "
                "ratio %.2f (limit 1.2)\n",
                tm, tc, tm / tc);
    std::printf("resident memory idle: mirasol.exe %.0f kB, bare Qt window %.0f kB, ratio %.2f "
                "(limit 1.5)\n",
                mc, mb, mc / mb);
    std::printf("full redraw of 200 icons: %.2f ms (limit 16 ms)\n", redibujo);
    fs::remove_all(maquina);
    return 0;
}
