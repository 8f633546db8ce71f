// Fuzz target of the dialler's reading of the modem and the network: a
// whole dial of the dial-up stand-in against a modem on a pseudo-terminal
// that answers each line the dialler sends with the next piece of the input
// (pieces end at "|"), and hangs up once it has no more to say. Whatever
// comes, the dial ends with an answer, a connection that came up reports a
// whole IP configuration or none, and a hang-up releases it. A failure
// aborts.
#include "acceso_remoto.h"
#include "dialer.h"
#include "exigir.h"
#include "maquina.h"
#include "phonebook.h"
#include "platform/ras.h"
#include "unidades.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace platform::ras;

namespace {

using prueba::exigir;

const std::string MODEM = "Telvox 336 Fax M\xF3"
                          "dem";
// A silence of the dialler this long (real ms) makes the modem speak on.
constexpr int SILENCIO_MS = 1;

// One machine for the whole run: a modem on COM1 and the phonebook entry.
const fs::path& maquina() {
    static prueba::MaquinaTemporal m;
    static const fs::path raiz = [] {
        prueba::crearUnidades(m.raiz());
        prueba::instalarModem(MODEM, "E0V1");
        Entry e{};
        e.size = sizeof e;
        phonebook::setField(e.deviceType, "modem");
        phonebook::setField(e.deviceName, MODEM);
        phonebook::setField(e.localNumber, "0");
        exigir(phonebook::write("---mirasol---", e, nullptr, 0) == RAS_OK, "the entry");
        return m.raiz();
    }();
    return raiz;
}

// The modem's side of the pseudo-terminal. Each line received (up to a CR)
// is answered with the next piece, and so is a short silence once the dialler
// has begun (a modem also speaks unasked); with no piece left, the next line
// or silence hangs up. Nothing is said before the first line: opening the
// port drops what waits in it.
void hablar(int maestro, std::vector<std::string> piezas) {
    size_t siguiente = 0;
    bool empezado = false;
    std::string recibido;
    auto decir = [&] {
        if (siguiente == piezas.size())
            return false;
        const std::string& r = piezas[siguiente++];
        return r.empty() || ::write(maestro, r.data(), r.size()) == ssize_t(r.size());
    };
    for (;;) {
        pollfd p{maestro, POLLIN, 0};
        int n = ::poll(&p, 1, empezado ? SILENCIO_MS : 5000);
        if (n < 0 || (n == 0 && !empezado))
            break;
        if (n == 0) {
            if (!decir())
                break;
            continue;
        }
        char b[512];
        ssize_t leidos = ::read(maestro, b, sizeof b);
        if (leidos <= 0)
            break; // the dialler closed the port
        recibido.append(b, size_t(leidos));
        bool sigue = true;
        for (size_t cr; sigue && (cr = recibido.find('\r')) != std::string::npos;) {
            recibido.erase(0, cr + 1);
            empezado = true;
            sigue = decir();
        }
        if (!sigue)
            break;
    }
    ::close(maestro);
}

bool direccion(const char* texto) {
    in_addr a{};
    return ::inet_pton(AF_INET, texto, &a) == 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    std::string texto(reinterpret_cast<const char*>(datos), largo);
    std::vector<std::string> piezas;
    for (size_t i = 0;;) {
        size_t fin = texto.find('|', i);
        piezas.push_back(texto.substr(i, fin == std::string::npos ? fin : fin - i));
        if (fin == std::string::npos)
            break;
        i = fin + 1;
    }

    int maestro = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    exigir(maestro >= 0 && ::grantpt(maestro) == 0 && ::unlockpt(maestro) == 0, "a terminal");
    fs::path enlace = maquina() / "unidades" / "com1";
    fs::remove(enlace);
    fs::create_symlink(::ptsname(maestro), enlace);
    std::thread modem(hablar, maestro, std::move(piezas));

    DialParams p = prueba::parametrosDemo();
    Connection conexion = 0;
    uint32_t e = dialer::dial(&p, &conexion);
    if (e == RAS_OK) {
        PppIpProjection ip{};
        ip.size = sizeof ip;
        uint32_t tamano = sizeof ip;
        uint32_t r = dialer::projection(conexion, PROJECTION_PPP_IP, &ip, &tamano);
        exigir(r == ERR_PROJECTION_NOT_COMPLETE || r == RAS_OK, "the projection's answer");
        if (r == RAS_OK)
            exigir(direccion(ip.ipAddress) && direccion(ip.serverIpAddress),
                   "an IP configuration that is not two addresses");
    }
    if (conexion)
        dialer::hangUp(conexion);
    modem.join();
    if (conexion) {
        // The hang-up releases the connection in the background.
        ConnectionStatus s{};
        s.size = sizeof s;
        auto hasta = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (dialer::status(conexion, &s) != ERR_INVALID_HANDLE) {
            exigir(std::chrono::steady_clock::now() < hasta, "a hung-up connection not released");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return 0;
}
