// Opening files: dispositions, Windows sharing rules in one process and
// between processes, running programs, removing and moving open files.
#include "espera.h"
#include "maquina.h"
#include "platform/files.h"
#include "unidades.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform::files;
namespace files = platform::files;

namespace {

const char* const DIARIO = "C:\\castamar\\diario.msl";

class Compartir : public ::testing::Test {
protected:
    Compartir() {
        prueba::crearUnidades(maquina_.raiz());
        fs::create_directories(c() / "castamar");
    }

    fs::path c() const { return maquina_.raiz() / "c"; }

    void escribir(const std::string& relativo, const std::string& contenido) const {
        prueba::escribirFichero(c() / relativo, contenido);
    }
    std::string leer(const std::string& relativo) const {
        return prueba::leerFichero(c() / relativo);
    }

private:
    prueba::MaquinaTemporal maquina_;
};

// A child process that opens `path` and keeps it open until killed.
class OtroProceso {
public:
    OtroProceso(const char* path, uint32_t access, uint32_t share) {
        int listo[2];
        if (::pipe(listo) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            File file = files::open(path, access, share, Disposition::OpenAlways);
            char estado = file.isOpen() ? 'a' : 'x';
            (void)!::write(listo[1], &estado, 1);
            ::pause();
            ::_exit(0);
        }
        ::close(listo[1]);
        pollfd espera{listo[0], POLLIN, 0};
        char estado = 0;
        abierto_ =
            ::poll(&espera, 1, 10000) == 1 && ::read(listo[0], &estado, 1) == 1 && estado == 'a';
        ::close(listo[0]);
    }
    ~OtroProceso() { terminar(); }

    bool abierto() const { return abierto_; }
    void terminar() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool abierto_ = false;
};

TEST_F(Compartir, Disposiciones) {
    struct Caso {
        const char* nombre;
        bool existe;
        Disposition disposicion;
        uint32_t error; // 0: opens
        bool existia;
        const char* queda; // the file's content afterwards, nullptr: no file
    };
    const Caso casos[] = {
        {"CreateNew sobre uno existente", true, Disposition::CreateNew, ERR_FILE_EXISTS, false,
         "previo"},
        {"CreateNew", false, Disposition::CreateNew, 0, false, ""},
        {"OpenExisting sin fichero", false, Disposition::OpenExisting, ERR_FILE_NOT_FOUND, false,
         nullptr},
        {"OpenExisting", true, Disposition::OpenExisting, 0, true, "previo"},
        {"OpenAlways sobre uno existente", true, Disposition::OpenAlways, 0, true, "previo"},
        {"OpenAlways", false, Disposition::OpenAlways, 0, false, ""},
        {"CreateAlways sobre uno existente", true, Disposition::CreateAlways, 0, true, ""},
        {"CreateAlways", false, Disposition::CreateAlways, 0, false, ""},
        {"TruncateExisting", true, Disposition::TruncateExisting, 0, true, ""},
        {"TruncateExisting sin fichero", false, Disposition::TruncateExisting, ERR_FILE_NOT_FOUND,
         false, nullptr},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        fs::remove(c() / "castamar" / "f.txt");
        if (caso.existe)
            escribir("castamar/f.txt", "previo");
        uint32_t error = 0;
        File file =
            files::open("C:\\CASTAMAR\\f.txt", READ_WRITE, SHARE_NONE, caso.disposicion, &error);
        EXPECT_EQ(file.isOpen(), caso.error == 0);
        if (file.isOpen()) {
            EXPECT_EQ(file.existed(), caso.existia);
        } else {
            EXPECT_EQ(error, caso.error);
        }
        EXPECT_EQ(fs::exists(c() / "castamar" / "f.txt"), caso.queda != nullptr);
        if (caso.queda) {
            EXPECT_EQ(leer("castamar/f.txt"), caso.queda);
        }
    }

    struct Fallo {
        const char* ruta;
        uint32_t error;
    };
    const Fallo fallos[] = {
        {"C:\\no\\existe.txt", ERR_PATH_NOT_FOUND},
        {"Q:\\existe.txt", ERR_PATH_NOT_FOUND},
        {"C:\\castamar", ERR_ACCESS_DENIED},
        {"C:\\mal|nombre", ERR_INVALID_NAME},
    };
    for (const auto& fallo : fallos) {
        SCOPED_TRACE(fallo.ruta);
        uint32_t error = 0;
        EXPECT_FALSE(
            files::open(fallo.ruta, READ, SHARE_READ, Disposition::OpenAlways, &error).isOpen());
        EXPECT_EQ(error, fallo.error);
    }
}

TEST_F(Compartir, LeerYEscribir) {
    File file = files::open(DIARIO, READ_WRITE, SHARE_READ, Disposition::CreateNew);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(fcntl(file.fd(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    EXPECT_EQ(file.writeAt("cabecera", 8, 120), 8);
    EXPECT_EQ(file.size(), 128u);
    char leido[16] = {};
    EXPECT_EQ(file.readAt(leido, sizeof leido, 120), 8);
    EXPECT_EQ(std::string(leido), "cabecera");
    EXPECT_TRUE(file.close());
    EXPECT_FALSE(file.isOpen());
}

TEST_F(Compartir, ReglasEntreDosAperturas) {
    struct Caso {
        uint32_t acceso1, compartir1, acceso2, compartir2;
        bool abre;
    };
    const Caso casos[] = {
        {READ_WRITE, SHARE_READ, READ, SHARE_READ_WRITE, true}, // the log and its viewer
        {READ_WRITE, SHARE_READ, READ, SHARE_READ, false},      // does not let the writer write
        {READ_WRITE, SHARE_READ, WRITE, SHARE_READ_WRITE, false},
        {READ, SHARE_READ, READ, SHARE_READ, true},
        {READ, SHARE_NONE, READ, SHARE_READ_WRITE, false},
        {READ, SHARE_READ_WRITE, WRITE, SHARE_READ_WRITE, true},
        {WRITE, SHARE_WRITE, WRITE, SHARE_WRITE, true},
        {WRITE, SHARE_WRITE, READ, SHARE_READ_WRITE, false},
        {0, SHARE_NONE, READ_WRITE, SHARE_NONE, true}, // no data access: no rules
    };
    escribir("castamar/diario.msl", "datos");
    for (const auto& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.acceso1 << "/" << caso.compartir1 << " then "
                                        << caso.acceso2 << "/" << caso.compartir2);
        File primero =
            files::open(DIARIO, caso.acceso1, caso.compartir1, Disposition::OpenExisting);
        ASSERT_TRUE(primero.isOpen());
        uint32_t error = 0;
        File segundo =
            files::open(DIARIO, caso.acceso2, caso.compartir2, Disposition::OpenExisting, &error);
        EXPECT_EQ(segundo.isOpen(), caso.abre);
        if (!caso.abre) {
            EXPECT_EQ(error, ERR_SHARING_VIOLATION);
        }
        primero.close();
        segundo.close();
        EXPECT_TRUE(
            files::open(DIARIO, caso.acceso2, caso.compartir2, Disposition::OpenExisting).isOpen());
    }
}

TEST_F(Compartir, UnaAperturaRechazadaNoVaciaElFichero) {
    escribir("castamar/diario.msl", "datos");
    File lector = files::open(DIARIO, READ, SHARE_READ, Disposition::OpenExisting);
    uint32_t error = 0;
    for (auto disposicion : {Disposition::CreateAlways, Disposition::TruncateExisting})
        EXPECT_FALSE(files::open(DIARIO, WRITE, SHARE_READ_WRITE, disposicion, &error).isOpen());
    EXPECT_EQ(error, ERR_SHARING_VIOLATION);
    EXPECT_EQ(leer("castamar/diario.msl"), "datos");
}

TEST_F(Compartir, EntreProcesos) {
    OtroProceso diario(DIARIO, READ_WRITE, SHARE_READ);
    ASSERT_TRUE(diario.abierto());
    uint32_t error = 0;
    EXPECT_FALSE(
        files::open(DIARIO, WRITE, SHARE_READ_WRITE, Disposition::OpenExisting, &error).isOpen());
    EXPECT_EQ(error, ERR_SHARING_VIOLATION);
    EXPECT_FALSE(files::open(DIARIO, READ, SHARE_READ, Disposition::OpenExisting).isOpen());
    EXPECT_TRUE(files::open(DIARIO, READ, SHARE_READ_WRITE, Disposition::OpenExisting).isOpen());
    EXPECT_FALSE(removeFile(DIARIO));

    // A killed holder leaves nothing behind.
    diario.terminar();
    EXPECT_TRUE(files::open(DIARIO, READ_WRITE, SHARE_NONE, Disposition::OpenExisting).isOpen());

    // And the rules hold the other way round.
    File propio = files::open(DIARIO, READ_WRITE, SHARE_NONE, Disposition::OpenExisting);
    OtroProceso lector(DIARIO, READ, SHARE_READ_WRITE);
    EXPECT_FALSE(lector.abierto());
}

TEST_F(Compartir, AperturasExclusivasSimultaneas) {
    // Several processes take the file for themselves over and over: never
    // two at once.
    escribir("castamar/diario.msl", "");
    auto* dentro = static_cast<std::atomic<int>*>(::mmap(nullptr, 2 * sizeof(std::atomic<int>),
                                                         PROT_READ | PROT_WRITE,
                                                         MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(dentro, MAP_FAILED);
    new (&dentro[0]) std::atomic<int>(0);
    new (&dentro[1]) std::atomic<int>(0); // times two were inside
    std::vector<pid_t> hijos;
    for (int h = 0; h < 4; ++h) {
        pid_t pid = ::fork();
        if (pid == 0) {
            for (int i = 0; i < 300; ++i) {
                File file = files::open(DIARIO, READ_WRITE, SHARE_NONE, Disposition::OpenExisting);
                if (!file.isOpen())
                    continue;
                if (dentro[0].fetch_add(1) != 0)
                    dentro[1].fetch_add(1);
                std::this_thread::yield();
                dentro[0].fetch_sub(1);
            }
            ::_exit(0);
        }
        hijos.push_back(pid);
    }
    for (pid_t pid : hijos) {
        int estado = 0;
        ::waitpid(pid, &estado, 0);
        EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    }
    EXPECT_EQ(dentro[1].load(), 0);
    ::munmap(dentro, 2 * sizeof(std::atomic<int>));
}

TEST_F(Compartir, ProgramaEnMarcha) {
    const char* programa = "C:\\castamar\\espera.exe";
    fs::copy_file("/bin/sleep", c() / "castamar" / "espera.exe");
    pid_t pid = ::fork();
    if (pid == 0) {
        auto host = (c() / "castamar" / "espera.exe").string();
        ::execl(host.c_str(), host.c_str(), "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Wait until the child runs the program (its exe is the copy).
    auto exe = "/proc/" + std::to_string(pid) + "/exe";
    std::error_code ignorado;
    prueba::esperarCondicion(
        [&] { return fs::read_symlink(exe, ignorado) == c() / "castamar" / "espera.exe"; }, 10000);

    uint32_t error = 0;
    EXPECT_FALSE(
        files::open(programa, WRITE, SHARE_NONE, Disposition::OpenExisting, &error).isOpen());
    EXPECT_EQ(error, ERR_SHARING_VIOLATION);
    EXPECT_TRUE(files::open(programa, READ, SHARE_READ, Disposition::OpenExisting).isOpen());
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    EXPECT_TRUE(files::open(programa, WRITE, SHARE_NONE, Disposition::OpenExisting).isOpen());
}

TEST_F(Compartir, BorrarYMoverFicherosAbiertos) {
    escribir("castamar/viejo.msl", "viejo");
    escribir("castamar/nuevo.msl", "nuevo");
    {
        File abierto = files::open("C:\\castamar\\viejo.msl", READ, SHARE_READ_WRITE,
                                   Disposition::OpenExisting);
        EXPECT_FALSE(removeFile("C:\\castamar\\viejo.msl"));
        EXPECT_FALSE(moveFile("C:\\castamar\\nuevo.msl", "C:\\castamar\\viejo.msl"));
        EXPECT_FALSE(moveFile("C:\\castamar\\viejo.msl", "C:\\castamar\\otro.msl"));
    }
    EXPECT_TRUE(moveFile("C:\\castamar\\NUEVO.MSL", "C:\\castamar\\viejo.msl"));
    EXPECT_EQ(leer("castamar/viejo.msl"), "nuevo");
    EXPECT_FALSE(fs::exists(c() / "castamar" / "nuevo.msl"));
    EXPECT_TRUE(removeFile("C:\\castamar\\viejo.msl"));
    EXPECT_FALSE(removeFile("C:\\castamar\\viejo.msl"));
    EXPECT_FALSE(removeFile("C:\\castamar"));
}

} // namespace
