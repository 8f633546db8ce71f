// The end of a process that faults, is killed, or ends normally after the
// library was initialised: the box that the guardian shows, the exit code,
// and the name servers and modem put back exactly once.
#include "apoyo_biblioteca.h"
#include "espera.h"
#include "maquina.h"
#include "platform/registry.h"

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

extern char** environ;

using namespace prueba;
namespace reg = platform::registry;

namespace {

const char* const TCP = "System\\CurrentControlSet\\Services\\VxD\\MSTCP";
const char* const IP = "Software\\Castamar\\Mirasol\\ip";
const char* const MODEM = "System\\CurrentControlSet\\Services\\Class\\Modem\\0000";
const char* const GENERAL = "Software\\Castamar\\Mirasol\\general";

struct Fin {
    bool senal;
    int codigo; // exit code, or signal number
};

// Starts a program with its standard error going to `errores`.
pid_t lanzar(const std::vector<std::string>& argumentos, const std::string& errores) {
    std::vector<char*> argv;
    for (const std::string& a : argumentos)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 2, errores.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &acciones, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acciones);
    return rc == 0 ? pid : -1;
}

// Waits for its end (at most a minute, then it is killed).
Fin esperarFin(pid_t pid) {
    if (pid < 0)
        return {false, -1};
    int estado = 0;
    pid_t fin = 0;
    esperarCondicion([&] { return (fin = ::waitpid(pid, &estado, WNOHANG)) != 0; }, 60000);
    if (fin == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &estado, 0);
        return {false, -1};
    }
    if (WIFSIGNALED(estado))
        return {true, WTERMSIG(estado)};
    return {false, WEXITSTATUS(estado)};
}

// The guardian's record: caption, text, style, owner, each ending in NUL.
std::vector<std::vector<std::string>> cajas(const std::string& fichero) {
    std::ifstream f(fichero, std::ios::binary);
    std::stringstream todo;
    todo << f.rdbuf();
    std::vector<std::string> campos;
    std::string campo;
    while (std::getline(todo, campo, '\0'))
        campos.push_back(campo);
    std::vector<std::vector<std::string>> resultado;
    for (size_t i = 0; i + 4 <= campos.size(); i += 4)
        resultado.push_back({campos.begin() + i, campos.begin() + i + 4});
    return resultado;
}

bool restaurada() {
    return leerTexto(reg::LOCAL_MACHINE, TCP, "NameServer") == "192.0.2.1,192.0.2.2" &&
           leerTexto(reg::LOCAL_MACHINE, IP, "dnsGuardado") == "" &&
           leerTexto(reg::LOCAL_MACHINE, MODEM, "UserInit") == "E0V1" &&
           !leerTexto(reg::LOCAL_MACHINE, GENERAL, "nombreModemGuardado");
}

class Fallo : public ::testing::Test {
protected:
    void SetUp() override {
        escribirTexto(reg::LOCAL_MACHINE, TCP, "EnableDNS", "1");
        escribirTexto(reg::LOCAL_MACHINE, TCP, "NameServer", "192.0.2.1,192.0.2.2");
        escribirTexto(reg::LOCAL_MACHINE, MODEM, "DriverDesc",
                      "M\xF3"
                      "dem");
        escribirTexto(reg::LOCAL_MACHINE, MODEM, "UserInit", "E0V1");
        transcripcion = (maquina.raiz() / "cajas").string();
        errores = (maquina.raiz() / "errores").string();
        ::setenv("MIRASOL_GUARDIAN_CAJAS", transcripcion.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("MIRASOL_GUARDIAN_CAJA_ABIERTA"); }
    pid_t lanzarAyudante(const char* modo, const char* titulo) {
        return lanzar({std::getenv("AYUDANTE_FALLO"), std::getenv("MIRASOL_DLL"), modo, titulo},
                      errores);
    }
    Fin ayudante(const char* modo, const char* titulo) {
        return esperarFin(lanzarAyudante(modo, titulo));
    }
    // What the guardian said on standard error.
    std::string dicho() const {
        std::ifstream f(errores, std::ios::binary);
        std::stringstream todo;
        todo << f.rdbuf();
        return todo.str();
    }
    MaquinaTemporal maquina;
    std::string transcripcion, errores;
};

// A session's changes as the helper leaves them, with the list and the
// modem's text of a session of its own.
void cambiarComoUnaSesion(const std::string& dns, const std::string& inicio) {
    escribirTexto(reg::LOCAL_MACHINE, TCP, "NameServer", dns + ",192.0.2.1,192.0.2.2");
    escribirTexto(reg::LOCAL_MACHINE, IP, "dnsGuardado", "192.0.2.1,192.0.2.2");
    escribirTexto(reg::LOCAL_MACHINE, MODEM, "UserInit", inicio);
    escribirTexto(reg::LOCAL_MACHINE, GENERAL, "inicModemGuardado", "E0V1");
    escribirTexto(reg::LOCAL_MACHINE, GENERAL, "nombreModemGuardado",
                  "M\xF3"
                  "dem");
}

TEST_F(Fallo, UnFalloMuestraLaCajaRestauraYTerminaConCodigo0) {
    for (const char* modo : {"segv", "abort"}) {
        std::remove(transcripcion.c_str());
        Fin fin = ayudante(modo, "Prueba");
        EXPECT_FALSE(fin.senal) << modo;
        EXPECT_EQ(fin.codigo, 0) << modo;
        // The guardian had shown the box and restored before the process ended.
        auto vistas = cajas(transcripcion);
        ASSERT_EQ(vistas.size(), 1u) << modo;
        EXPECT_EQ(vistas[0][0], "Prueba: error");
        EXPECT_EQ(vistas[0][1], cp1252("Mirasol ha detectado un error grave y terminará."));
        EXPECT_EQ(vistas[0][2], "16"); // MB_ICONHAND | MB_OK
        EXPECT_EQ(vistas[0][3], "0");
        EXPECT_TRUE(restaurada()) << modo;
    }
}

// The restore comes before the box, which the user may leave open for long:
// a session started meanwhile keeps what it set, and the log says what was
// restored.
TEST_F(Fallo, SeRestauraAntesDeLaCajaYNoSeDeshaceUnaSesionNueva) {
    std::string abierta = (maquina.raiz() / "caja-abierta").string();
    std::ofstream(abierta).put('x');
    ::setenv("MIRASOL_GUARDIAN_CAJA_ABIERTA", abierta.c_str(), 1);
    pid_t pid = lanzarAyudante("segv", "Prueba");
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(esperarCondicion([&] { return cajas(transcripcion).size() == 1; }));
    EXPECT_TRUE(restaurada());
    EXPECT_EQ(dicho(), "mslguard.exe: restaurada la lista de servidores de nombres "
                       "\"192.0.2.1,192.0.2.2\"\n"
                       "mslguard.exe: restaurada la iniciación del módem \"Módem\": \"E0V1\"\n");
    // The faulting process waits while the box is open.
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0);

    cambiarComoUnaSesion("127.77.0.9", "E0V1X4S6=45S11=255");
    std::remove(abierta.c_str());
    Fin fin = esperarFin(pid);
    EXPECT_FALSE(fin.senal);
    EXPECT_EQ(fin.codigo, 0);
    EXPECT_EQ(leerTexto(reg::LOCAL_MACHINE, TCP, "NameServer"), "127.77.0.9,192.0.2.1,192.0.2.2");
    EXPECT_EQ(leerTexto(reg::LOCAL_MACHINE, IP, "dnsGuardado"), "192.0.2.1,192.0.2.2");
    EXPECT_EQ(leerTexto(reg::LOCAL_MACHINE, MODEM, "UserInit"), "E0V1X4S6=45S11=255");
    EXPECT_TRUE(leerTexto(reg::LOCAL_MACHINE, GENERAL, "nombreModemGuardado"));
}

TEST_F(Fallo, SinTituloNoHayCaja) {
    Fin fin = ayudante("segv", "");
    EXPECT_EQ(fin.codigo, 0);
    EXPECT_TRUE(cajas(transcripcion).empty());
    EXPECT_TRUE(restaurada());
}

TEST_F(Fallo, UnProcesoMatadoSinDescargarLaBibliotecaTambienSeRepara) {
    Fin fin = ayudante("muerte", "Prueba");
    EXPECT_TRUE(fin.senal);
    EXPECT_EQ(fin.codigo, SIGKILL);
    EXPECT_TRUE(esperarCondicion(restaurada, 20000));
    EXPECT_TRUE(esperarCondicion([&] { return cajas(transcripcion).size() == 1; }, 20000));
}

TEST_F(Fallo, UnFinNormalRestauraSinCaja) {
    Fin fin = ayudante("salida", "Prueba");
    EXPECT_EQ(fin.codigo, 0);
    EXPECT_TRUE(restaurada());
    EXPECT_TRUE(cajas(transcripcion).empty());
}

TEST_F(Fallo, LaDescargaSoloOcurreUnaVez) {
    Fin fin = ayudante("descarga", "Prueba");
    EXPECT_EQ(fin.codigo, 0);
    // Restored at the unload; what was changed after it stays.
    EXPECT_EQ(leerTexto(reg::LOCAL_MACHINE, TCP, "NameServer"), "127.77.0.1,192.0.2.1,192.0.2.2");
    EXPECT_EQ(leerTexto(reg::LOCAL_MACHINE, MODEM, "UserInit"), "E0V1S7=1");
    EXPECT_TRUE(cajas(transcripcion).empty());
}

} // namespace
