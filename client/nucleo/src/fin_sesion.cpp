// The end of the session: the signal handlers, their pipe, and the
// interaction provider that answers for the boxes once the end is asked.
#include "nucleo/fin_sesion.h"

#include "platform/interaction.h"
#include "platform/process.h"
#include "platform/window.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace cliente {
namespace {

namespace pi = platform::interaction;
namespace pw = platform::window;

// Written by the handlers, read by the program's thread.
std::atomic<bool> pedido{false};
static_assert(std::atomic<bool>::is_always_lock_free);
int tubo[2] = {-1, -1};

// Only what a handler may do: the mark, one byte to the pipe (which never
// blocks: a full pipe has a byte waiting already), errno as it was.
void alRecibir(int) {
    int guardado = errno;
    pedido.store(true);
    char byte = 1;
    [[maybe_unused]] ssize_t escrito = ::write(tubo[1], &byte, 1);
    errno = guardado;
}

// How long a system dialog program may take to end once asked to quit,
// before it is ended.
constexpr uint32_t ESPERA_PROGRAMA_MS = 2000;

// Passes everything to the provider beneath it until the end is asked; from
// then on it answers itself.
class ProveedorFin : public pi::Provider {
public:
    pi::Provider* debajo = nullptr;

    int messageBox(pw::Hwnd owner, std::string_view text, std::string_view caption,
                   uint32_t style) override {
        if (FinSesionPedido())
            return pi::cancelAnswer(style);
        return debajo->messageBox(owner, text, caption, style);
    }
    std::optional<std::string> openFile(const pi::OpenFileRequest& request) override {
        if (FinSesionPedido())
            return std::nullopt;
        return debajo->openFile(request);
    }
    // The system's dialog programs run as the platform runs them (the owner
    // disabled, messages pumped meanwhile), and are asked to quit when the
    // end comes while one waits for its user.
    std::optional<uint32_t> runModal(std::string_view commandLine, pw::Hwnd owner) override {
        if (FinSesionPedido())
            return std::nullopt;
        auto hijo = platform::process::start(commandLine);
        if (!hijo)
            return std::nullopt;
        if (owner)
            pw::enable(owner, false);
        while (!hijo->wait(10)) {
            pw::pumpOnce();
            if (!FinSesionPedido())
                continue;
            hijo->requestQuit();
            if (!hijo->wait(ESPERA_PROGRAMA_MS))
                hijo->terminate();
            break;
        }
        if (owner) {
            pw::enable(owner, true);
            pw::setForeground(owner);
        }
        return hijo->exitStatus();
    }
};

ProveedorFin proveedor;

bool abrirTubo() {
    if (tubo[0] >= 0)
        return true;
    return ::pipe2(tubo, O_CLOEXEC | O_NONBLOCK) == 0;
}

} // namespace

void VigilarFinSesion() {
    if (!abrirTubo())
        return;
    struct sigaction accion {};
    accion.sa_handler = alRecibir;
    accion.sa_flags = SA_RESTART;
    sigemptyset(&accion.sa_mask);
    for (int senal : {SIGTERM, SIGHUP})
        ::sigaction(senal, &accion, nullptr);
    if (pi::provider() != &proveedor) {
        proveedor.debajo = pi::provider();
        pi::setProvider(&proveedor);
    }
}

pi::Provider* ProveedorEnUso() {
    return pi::provider() == &proveedor ? proveedor.debajo : pi::provider();
}

int DescriptorFinSesion() {
    return tubo[0];
}

bool FinSesionPedido() {
    return pedido.load();
}

} // namespace cliente
