// _mirasol.exe: one launcher at a time; starts the main program mirasol.exe
// (beside it) held until the splash window's first tick, shows the splash,
// publishes the splash window's handle in hwndInicio so that the library can
// close it, and ends on that quit message or when the main program ends.
#pragma once

#include "platform/process.h"
#include "platform/window.h"
#include "ventana_inicial.h"

#include <QTimer>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lanzador {

inline constexpr const char* NOMBRE_SEMAFORO =
    "_SseEMmaAFfoORroOInIcIoMiRaSoLmIrAsOlInIcIo_MIraSOLAAh_";
// Under HKEY_LOCAL_MACHINE.
inline constexpr const char* CLAVE_GENERAL = "Software\\Castamar\\Mirasol\\general";
inline constexpr const char* VALOR_INICIO = "hwndInicio";
inline constexpr const char* PROGRAMA_PRINCIPAL = "mirasol.exe";
inline constexpr int INTERVALO_TIC = 1000; // ms
inline constexpr const char* TITULO_CAJA = "Mirasol";

// Start-up failure codes, shown in the box.
enum CodigoFallo {
    FALLO_SEMAFORO = 0,
    FALLO_PROGRAMA = 1,
    FALLO_VENTANA = 2,
    FALLO_TEMPORIZADOR = 3,
    FALLO_REGISTRO = 4,
};

// The main program's path from the launcher's own (Windows paths): the
// folder up to the last backslash, then mirasol.exe.
std::string rutaPrograma(std::string_view rutaPropia);
// The command line that starts it: the path, quoted when it holds a blank
// (a folder such as "C:\Archivos de programa" would otherwise be split).
std::string lineaOrden(std::string_view ruta);
// The box's text for failure `codigo` (Windows-1252).
std::string textoFallo(int codigo);

struct Opciones {
    std::string rutaPropia;         // Windows path; empty: the running program's
    std::optional<int> profundidad; // bits a pixel; none: the primary screen's
    bool temporizador = true;       // false: the caller calls tic() (tests)
};

class Lanzador {
public:
    explicit Lanzador(Opciones opciones = {});
    ~Lanzador();
    Lanzador(const Lanzador&) = delete;
    Lanzador& operator=(const Lanzador&) = delete;

    // The start, up to the message loop. Gives the exit code when the
    // launcher has already ended (another launcher, main program running,
    // a start-up failure); none when the splash is shown and the loop is to
    // run until terminar() ends it.
    std::optional<int> iniciar();

    // Each second: ends when the main program has ended (with 1 when it
    // ended with another code than 0), releases it on the first tick, fills
    // the next square.
    void tic();

    // The end: hwndInicio back to 0, the main program's handles let go, the
    // splash hidden, the application's loop asked to end. Gives the exit
    // code, which is 1 when hwndInicio could not be written.
    int terminar(int codigo);

    bool terminado() const { return codigoFinal_.has_value(); }
    std::optional<int> codigoFinal() const { return codigoFinal_; }
    VentanaInicial* ventana() const { return ventana_.get(); }
    platform::window::Hwnd handle() const { return handle_; }
    // The main program's first thread has not been released yet.
    bool retenido() const { return retenido_; }
    platform::process::Process* principal() const { return proceso_.get(); }

private:
    int fallo(int codigo);
    bool arrancar();
    void soltar();
    static platform::window::LResult procedimiento(platform::window::Hwnd ventana, uint32_t mensaje,
                                                   platform::window::WParam wParam,
                                                   platform::window::LParam lParam);

    Opciones opciones_;
    std::unique_ptr<platform::process::SingleInstance> semaforo_;
    std::string rutaPrograma_;
    std::unique_ptr<platform::process::Process> proceso_;
    bool retenido_ = false;
    std::unique_ptr<VentanaInicial> ventana_;
    platform::window::Hwnd handle_ = 0;
    platform::window::Procedure anterior_ = nullptr;
    QTimer temporizador_;
    std::optional<int> codigoFinal_;
};

} // namespace lanzador
