// Scripted user interaction for tests.
#include "dialogos_guionizados.h"

#include "platform/encoding.h"

#include <gtest/gtest.h>

namespace prueba {
namespace {

using namespace platform::interaction;

// The answer that changes nothing: what a box unknown to the script gets.
int negativa(uint32_t estilo) {
    // The low four bits of the style tell which buttons the box has; icon and default-button flags
    // lie above them and are masked off. With the Win32 values, a yes/no box with a question icon
    // is 0x24, which leaves 4, MB_YESNO, and is answered IDNO.
    switch (estilo & 0x0F) {
    case MB_OK:
        return IDOK;
    case MB_YESNO:
        return IDNO;
    default:
        return IDCANCEL;
    }
}

// For failure messages only: expectations are compared on the Windows-1252 bytes as given.
std::string legible(std::string_view cp1252) {
    return platform::encoding::toUtf8(cp1252);
}

} // namespace

// setProvider hands back the provider it replaces, which the destructor needs. Nested instances
// therefore have to be destroyed in reverse order of construction.
ProveedorGuionizado::ProveedorGuionizado() : anterior_(setProvider(this)) {}

// The previous provider goes back first, then each entry left in the queues is reported. The
// queues are read without the lock, so calls from other threads must have ended by now.
ProveedorGuionizado::~ProveedorGuionizado() {
    setProvider(anterior_);
    for (const auto& c : cajasEsperadas_)
        ADD_FAILURE() << "no se mostró la caja esperada \"" << legible(c.titulo) << "\": \""
                      << legible(c.texto) << "\"";
    if (!ficherosEsperados_.empty())
        ADD_FAILURE() << "no se abrieron " << ficherosEsperados_.size()
                      << " diálogos de fichero esperados";
    for (const auto& p : programasEsperados_)
        ADD_FAILURE() << "no se ejecutó el programa esperado \"" << legible(p.lineaOrden) << "\"";
}

// Without a style the expectation holds nullopt, and messageBox then accepts any style. Boxes,
// files and programs wait in three separate queues: order is checked within a kind, not between
// kinds.
void ProveedorGuionizado::esperar(std::string titulo, std::string texto, int respuesta) {
    std::lock_guard guard(cerrojo_);
    cajasEsperadas_.push_back({std::move(titulo), std::move(texto), std::nullopt, respuesta});
}

void ProveedorGuionizado::esperar(std::string titulo, std::string texto, uint32_t estilo,
                                  int respuesta) {
    std::lock_guard guard(cerrojo_);
    cajasEsperadas_.push_back({std::move(titulo), std::move(texto), estilo, respuesta});
}

// An empty `ruta` is still an entry in the queue: it counts in pendientes() and uses up one
// dialog.
void ProveedorGuionizado::esperarFichero(std::optional<std::string> ruta) {
    std::lock_guard guard(cerrojo_);
    ficherosEsperados_.push_back(std::move(ruta));
}

void ProveedorGuionizado::esperarPrograma(std::string lineaOrden, std::optional<uint32_t> codigo) {
    std::lock_guard guard(cerrojo_);
    programasEsperados_.push_back({std::move(lineaOrden), codigo});
}

// The transcript is copied under the lock, so the caller can walk its copy while another thread
// goes on asking.
std::vector<Caja> ProveedorGuionizado::cajas() const {
    std::lock_guard guard(cerrojo_);
    return cajas_;
}

std::vector<OpenFileRequest> ProveedorGuionizado::ficheros() const {
    std::lock_guard guard(cerrojo_);
    return ficheros_;
}

std::vector<ProgramaModal> ProveedorGuionizado::programas() const {
    std::lock_guard guard(cerrojo_);
    return programas_;
}

// Counts what is still queued: after two boxes and one file are expected and one box is shown, it
// gives 2. A mismatched box or program has left its queue too and no longer counts.
size_t ProveedorGuionizado::pendientes() const {
    std::lock_guard guard(cerrojo_);
    return cajasEsperadas_.size() + ficherosEsperados_.size() + programasEsperados_.size();
}

// The box is recorded before any check, so cajas() also lists unexpected ones. ADD_FAILURE marks
// the test as failed without stopping it, so the program under test still needs an answer and gets
// the one from negativa.
int ProveedorGuionizado::messageBox(platform::window::Hwnd owner, std::string_view text,
                                    std::string_view caption, uint32_t style) {
    std::lock_guard guard(cerrojo_);
    cajas_.push_back({owner, std::string(caption), std::string(text), style});
    if (cajasEsperadas_.empty()) {
        ADD_FAILURE() << "caja inesperada \"" << legible(caption) << "\": \"" << legible(text)
                      << "\" (estilo " << style << ")";
        return negativa(style);
    }
    // The expectation is used up whether it matches or not, so one wrong box does not shift the
    // comparison of those after it.
    CajaEsperada esperada = std::move(cajasEsperadas_.front());
    cajasEsperadas_.pop_front();
    // The style is compared whole, icon flags included, unlike the masked value negativa looks at.
    if (esperada.titulo != caption || esperada.texto != text ||
        (esperada.estilo && *esperada.estilo != style)) {
        ADD_FAILURE() << "se esperaba la caja \"" << legible(esperada.titulo) << "\": \""
                      << legible(esperada.texto) << "\""
                      << (esperada.estilo ? " (estilo " + std::to_string(*esperada.estilo) + ")"
                                          : "")
                      << "\ny se mostró \"" << legible(caption) << "\": \"" << legible(text)
                      << "\" (estilo " << style << ")";
        return negativa(style);
    }
    return esperada.respuesta;
}

// Only the number of dialogs is checked here, not what they ask for; a test that cares about the
// title or other fields has to look at ficheros().
std::optional<std::string> ProveedorGuionizado::openFile(const OpenFileRequest& request) {
    std::lock_guard guard(cerrojo_);
    ficheros_.push_back(request);
    if (ficherosEsperados_.empty()) {
        ADD_FAILURE() << "diálogo de fichero inesperado \"" << legible(request.title) << "\"";
        return std::nullopt;
    }
    auto ruta = std::move(ficherosEsperados_.front());
    ficherosEsperados_.pop_front();
    return ruta;
}

// An unexpected or different command line is answered like a program that could not be started.
// The comparison is exact, and the entry is used up even when it fails.
std::optional<uint32_t> ProveedorGuionizado::runModal(std::string_view commandLine,
                                                      platform::window::Hwnd owner) {
    std::lock_guard guard(cerrojo_);
    programas_.push_back({owner, std::string(commandLine)});
    if (programasEsperados_.empty()) {
        ADD_FAILURE() << "programa inesperado \"" << legible(commandLine) << "\"";
        return std::nullopt;
    }
    ProgramaEsperado esperado = std::move(programasEsperados_.front());
    programasEsperados_.pop_front();
    if (esperado.lineaOrden != commandLine) {
        ADD_FAILURE() << "se esperaba el programa \"" << legible(esperado.lineaOrden)
                      << "\" y se ejecutó \"" << legible(commandLine) << "\"";
        return std::nullopt;
    }
    return esperado.codigo;
}

} // namespace prueba
