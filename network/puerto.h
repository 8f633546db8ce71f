// One serial port of the machine played by a pseudo-terminal: the port's
// link <machine>/unidades/com<n> points at the terminal's slave while the
// simulator runs and gets its earlier target back afterwards.
//
// A port that callers have closed again keeps reporting a hang-up on the
// master side, so it is taken out of the loop until an open of the slave is
// noticed (inotify; without it, a re-check a few times a second). While a
// caller holds the port open the loop sleeps on it without any timer.
#pragma once

#include "bucle.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace red {

inline constexpr size_t MAX_SALIDA = 64 * 1024; // unread output kept for a caller

class Puerto {
public:
    using AlRecibir = std::function<void(std::string_view)>;
    using AlCerrar = std::function<void()>;

    Puerto(Bucle& bucle, std::string nombre);
    ~Puerto();
    Puerto(const Puerto&) = delete;
    Puerto& operator=(const Puerto&) = delete;

    // Creates the terminal and points the link in `unidades` at it.
    bool abrir(const std::filesystem::path& unidades, std::string* error);
    void alRecibir(AlRecibir f) { alRecibir_ = std::move(f); }
    void alCerrar(AlCerrar f) { alCerrar_ = std::move(f); }

    const std::string& nombre() const { return nombre_; }
    const std::string& esclavo() const { return esclavo_; }
    const std::filesystem::path& enlace() const { return enlace_; }

    // Output to the caller; dropped while the port is closed and beyond
    // MAX_SALIDA of unread output.
    void escribir(std::string_view datos);

    // Someone opened the slave (an inotify notice): resume reading if the
    // port is open now.
    void comprobarApertura();
    // Without open notices: re-check a closed port by timer.
    void usarSondeo() { sondeo_ = true; }

private:
    Bucle& bucle_;
    std::string nombre_;
    int maestro_ = -1;
    std::string esclavo_;
    std::filesystem::path enlace_;
    std::filesystem::path anterior_; // the link's earlier target; empty: there was none
    bool habiaEnlace_ = false;
    bool abierto_ = true; // no caller has closed it since it was last opened
    bool sondeo_ = false;
    Bucle::Temporizador revision_ = 0;
    std::string salida_;
    AlRecibir alRecibir_;
    AlCerrar alCerrar_;

    void alEvento(short eventos);
    void vigilar();
    void cerrado();
    void programarRevision();
    void ponerCrudo();
    bool apuntarEnlace(const std::filesystem::path& destino, std::string* error);
};

} // namespace red
