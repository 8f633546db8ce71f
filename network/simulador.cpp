// Wiring of the simulator's parts and the control commands.
#include "simulador.h"

#include "bucle.h"
#include "central.h"
#include "configuracion.h"
#include "control.h"
#include "datos_maquina.h"
#include "modem.h"
#include "platform/machine.h"
#include "platform/registry.h"
#include "proveedores.h"
#include "puerto.h"

#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <poll.h>
#include <sstream>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace red {
namespace {

struct Linea {
    std::string nombre; // UTF-8, for "linea"
    std::unique_ptr<Puerto> puerto;
    std::unique_ptr<Modem> modem;
};

sigset_t senalesDeParada() {
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGTERM);
    sigaddset(&s, SIGINT);
    sigaddset(&s, SIGHUP);
    return s;
}

std::vector<std::string> palabras(const std::string& texto) {
    std::vector<std::string> p;
    std::istringstream in(texto);
    std::string w;
    while (in >> w)
        p.push_back(w);
    return p;
}

class Simulador {
public:
    explicit Simulador(const Configuracion& conf) : red_(conf) {}
    ~Simulador() {
        if (avisos_ >= 0) {
            bucle_.olvidar(avisos_);
            ::close(avisos_);
        }
        if (senales_ >= 0) {
            bucle_.olvidar(senales_);
            ::close(senales_);
        }
    }

    int ejecutar(const Opciones& o) {
        std::string error;
        const Configuracion& conf = red_.configuracion();
        auto ruta = conf.control.empty() ? platform::machine::runDir() / "red.sock"
                                         : std::filesystem::path(conf.control);
        // Before touching any serial link of the machine.
        if (Control::hayOtro(ruta))
            return fallar("ya hay una red simulada en " + ruta.string());
        std::string servidor = conf.servidor.empty() ? servidorDeLaMaquina() : conf.servidor;
        red_.fijarServidor(servidor);
        for (auto& f : conf.fallos) {
            auto r = interpretar(f);
            if (r.empty() || r[0] != "OK")
                return fallar("[fallos] «" + f + "»: " + (r.empty() ? "" : r[0]));
        }
        if (!abrirLineas(o, &error))
            return fallar(error);
        if (!servidor.empty()) {
            proveedores_ = std::make_unique<ServidorProveedores>(bucle_, red_);
            if (!proveedores_->abrir(servidor, conf.puertoProveedores, &error))
                return fallar(error);
        } else {
            std::fprintf(stderr, "mirasol-red: sin dirección del servidor: no hay intercambio con "
                                 "los proveedores\n");
        }
        if (!vigilarSenales())
            return fallar("no se pueden vigilar las señales");
        control_ = std::make_unique<Control>(
            bucle_, [this](const std::string& orden) { return interpretar(orden); },
            conf.esperaControl);
        if (!control_->abrir(ruta, &error))
            return fallar(error);
        std::fprintf(stderr, "mirasol-red: listo: %zu módem(s), servidor %s, control %s\n",
                     lineas_.size(), servidor.empty() ? "-" : servidor.c_str(), ruta.c_str());
        if (!bucle_.ejecutar())
            return fallar("el bucle de sucesos falló");
        return 0;
    }

private:
    Bucle bucle_;
    Central red_;
    std::vector<Linea> lineas_;
    std::unique_ptr<ServidorProveedores> proveedores_;
    std::unique_ptr<Control> control_;
    int avisos_ = -1;  // inotify: opens of the ports' slaves
    int senales_ = -1; // signalfd
    std::map<int, Puerto*> vigiladas_;

    int fallar(const std::string& motivo) {
        std::fprintf(stderr, "mirasol-red: %s\n", motivo.c_str());
        return 1;
    }

    bool abrirLineas(const Opciones& o, std::string* error) {
        const Configuracion& conf = red_.configuracion();
        std::vector<ModemConf> modems;
        auto anadir = [&](const ModemConf& m) {
            for (auto& ya : modems)
                if (ya.puerto == m.puerto) {
                    if (ya.nombre.empty())
                        ya.nombre = m.nombre;
                    return;
                }
            modems.push_back(m);
        };
        for (auto& m : conf.modems)
            anadir(m);
        for (auto& p : o.puertos)
            anadir(ModemConf{p, "", 0});
        for (auto& m : modemsDeLaMaquina())
            anadir(ModemConf{m.puerto, m.nombre, 0});
        // Nothing more is read from the registry: let go of its store.
        platform::registry::closeStore();

        avisos_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (avisos_ >= 0)
            bucle_.vigilar(avisos_, POLLIN, [this](short) { leerAvisos(); });
        auto unidades = platform::machine::drivesDir();
        for (auto& m : modems) {
            Linea l;
            l.nombre = m.nombre;
            l.puerto = std::make_unique<Puerto>(bucle_, m.puerto);
            if (!l.puerto->abrir(unidades, error))
                return false;
            Puerto* puerto = l.puerto.get();
            int velocidad = m.velocidad ? m.velocidad : conf.velocidad;
            l.modem =
                std::make_unique<Modem>(bucle_, red_, m.puerto, velocidad,
                                        [puerto](std::string_view d) { puerto->escribir(d); });
            Modem* modem = l.modem.get();
            puerto->alRecibir([modem](std::string_view d) { modem->recibir(d); });
            puerto->alCerrar([modem] { modem->puertoCerrado(); });
            int w = avisos_ >= 0 ? ::inotify_add_watch(avisos_, puerto->esclavo().c_str(), IN_OPEN)
                                 : -1;
            if (w >= 0)
                vigiladas_[w] = puerto;
            else
                puerto->usarSondeo();
            auto& estado = red_.linea(m.puerto);
            estado.llamadaEspera = conf.llamadaEspera;
            estado.contestador = conf.contestador;
            lineas_.push_back(std::move(l));
        }
        return true;
    }

    void leerAvisos() {
        alignas(inotify_event) char datos[4096];
        for (;;) {
            ssize_t n = ::read(avisos_, datos, sizeof datos);
            if (n <= 0)
                return;
            for (ssize_t i = 0; i < n;) {
                auto* e = reinterpret_cast<inotify_event*>(datos + i);
                auto it = vigiladas_.find(e->wd);
                if (it != vigiladas_.end())
                    it->second->comprobarApertura();
                i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
    }

    bool vigilarSenales() {
        sigset_t s = senalesDeParada();
        senales_ = ::signalfd(-1, &s, SFD_NONBLOCK | SFD_CLOEXEC);
        if (senales_ < 0)
            return false;
        bucle_.vigilar(senales_, POLLIN, [this](short) { bucle_.parar(); });
        return true;
    }

    Linea* buscarLinea(const std::string& nombre) {
        for (auto& l : lineas_)
            if (l.puerto->nombre() == nombre)
                return &l;
        return nullptr;
    }

    // "cortar [COMn]" and "cortar-volver [COMn]".
    std::vector<std::string> cortar(const std::vector<std::string>& p, bool volver) {
        if (p.size() > 2)
            return {"ERROR uso: " + p[0] + " [COMn]"};
        Linea* sola = nullptr;
        if (p.size() == 2 && !(sola = buscarLinea(p[1])))
            return {"ERROR no hay módem en " + p[1]};
        if (!volver)
            red_.fijarCaida(true);
        int cortadas = 0;
        for (auto& l : lineas_)
            if ((!sola || sola == &l) && l.modem->cortar())
                ++cortadas;
        return {"OK", "cortadas " + std::to_string(cortadas)};
    }

    std::vector<std::string> fallo(const std::vector<std::string>& p) {
        if (p.size() == 1) {
            auto r = red_.describirFallos();
            r.insert(r.begin(), "OK");
            return r;
        }
        if (p[1] == "ninguno" && p.size() == 2) {
            red_.limpiarFallos();
            return {"OK"};
        }
        if (p[1] == "caida" && p.size() == 2) {
            red_.fijarCaida(true);
            return {"OK"};
        }
        Fallo f;
        if (!leerFallo(p[1], &f))
            return {"ERROR fallo desconocido: " + p[1]};
        int veces = -1;
        if (p.size() == 3) {
            try {
                veces = std::stoi(p[2]);
            } catch (...) {
                veces = 0;
            }
            if (veces < 1 || veces > 1000000)
                return {"ERROR número de llamadas no válido: " + p[2]};
        }
        if (p.size() > 3)
            return {"ERROR uso: fallo <tipo> [veces]"};
        red_.fijarFallo(f, veces);
        return {"OK"};
    }

    std::vector<std::string> linea(const std::vector<std::string>& p) {
        std::vector<std::string> r{"OK"};
        for (auto& l : lineas_) {
            const std::string& n = l.puerto->nombre();
            if (p.size() > 1 && p[1] != n)
                continue;
            auto& e = red_.linea(n);
            std::string t = n + " " + l.modem->describir();
            t += std::string(" llamada-espera=") + (e.llamadaEspera ? "activada" : "desactivada");
            t += std::string(" contestador=") + (e.contestador ? "activado" : "desactivado");
            if (!e.usuario.empty())
                t += " usuario=" + e.usuario + " ip=" + e.ip;
            r.push_back(t);
        }
        if (p.size() > 1 && r.size() == 1)
            return {"ERROR no hay módem en " + p[1]};
        return r;
    }

    std::vector<std::string> interpretar(const std::string& orden) {
        auto p = palabras(orden);
        if (p.empty())
            return {"ERROR orden vacía"};
        const std::string& o = p[0];
        if (o == "listo" || o == "ayuda") {
            if (o == "listo")
                return {"OK", "pid " + std::to_string(::getpid())};
            return {"OK",
                    "listo",
                    "fallo [ninguno | caida | <ocupado|sin-respuesta|sin-tono|login-rechazado|"
                    "servicio-mudo> [veces]]",
                    "cortar [COMn]",
                    "cortar-volver [COMn]",
                    "dns <proveedor> <dirección>",
                    "hostil <proveedor|*> <ninguno|cero|negativo|enorme|corte|goteo|mudo>",
                    "registro [vaciar]",
                    "linea [COMn]",
                    "salir"};
        }
        if (o == "fallo")
            return fallo(p);
        if (o == "cortar" || o == "cortar-volver")
            return cortar(p, o == "cortar-volver");
        if (o == "dns") {
            if (p.size() != 3 || !esDireccion(p[2]))
                return {"ERROR uso: dns <proveedor> <dirección IPv4>"};
            if (!red_.cambiarDns(p[1], p[2]))
                return {"ERROR proveedor desconocido: " + p[1]};
            return {"OK"};
        }
        if (o == "hostil") {
            Hostil h;
            if (p.size() != 3 || !leerHostil(p[2], &h))
                return {"ERROR uso: hostil <proveedor|*> <ninguno|cero|negativo|enorme|corte|"
                        "goteo|mudo>"};
            if (p[1] != "*" && !red_.proveedor(p[1]))
                return {"ERROR proveedor desconocido: " + p[1]};
            red_.fijarHostil(p[1], h);
            return {"OK"};
        }
        if (o == "registro") {
            if (p.size() == 2 && p[1] == "vaciar") {
                red_.vaciarRegistro();
                return {"OK"};
            }
            if (p.size() != 1)
                return {"ERROR uso: registro [vaciar]"};
            std::vector<std::string> r{"OK"};
            r.insert(r.end(), red_.registro().begin(), red_.registro().end());
            return r;
        }
        if (o == "linea")
            return linea(p);
        if (o == "salir") {
            bucle_.parar();
            return {"OK"};
        }
        return {"ERROR orden desconocida: " + textoLegible(o)};
    }
};

} // namespace

int ejecutarSimulador(const Opciones& o) {
    // A stop requested while setting up waits for the loop, which then ends
    // at once and puts the serial links back.
    sigset_t parada = senalesDeParada();
    ::sigprocmask(SIG_BLOCK, &parada, nullptr);
    if (!o.maquina.empty())
        platform::machine::setRoot(o.maquina);
    Configuracion conf;
    std::string error;
    if (!o.configuracion.empty() && !leerConfiguracion(o.configuracion, &conf, &error)) {
        std::fprintf(stderr, "mirasol-red: %s: %s\n", o.configuracion.c_str(), error.c_str());
        return 1;
    }
    std::signal(SIGPIPE, SIG_IGN);
    Simulador s(conf);
    return s.ejecutar(o);
}

} // namespace red
