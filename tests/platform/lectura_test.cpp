// Files that outside data names: whatever is not a regular file (a FIFO, a
// device, a socket, a folder) is refused at once by every reader of the
// files module, a file past its kind's size limit is not read, and a link is
// followed only when the reader allows it.
#include "espera.h"
#include "maquina.h"
#include "platform/files.h"
#include "unidades.h"

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform::files;
namespace files = platform::files;

namespace {

// Puts special files, small files and links in the castamar folder of a temporary machine and
// checks what each reader makes of them. The fixture creates the drives and the folder before
// every test. Tests write through the host path from castamar() and mostly read through the
// matching C:\castamar path, so both must name the same folder. Refusals are checked by result
// and, where the reader reports one, by error code.
class Lectura : public ::testing::Test {
protected:
    // maquina_ is a member, so it is already built when this body runs, and crearUnidades must
    // come before the folder because castamar lies on the c drive.
    Lectura() {
        prueba::crearUnidades(maquina_.raiz());
        fs::create_directories(castamar());
    }
    fs::path castamar() const { return maquina_.raiz() / "c" / "castamar"; }

private:
    prueba::MaquinaTemporal maquina_;
};

TEST_F(Lectura, LoQueNoEsUnFicheroSeRechazaSinEsperar) {
    // Opening a FIFO for reading normally blocks until a writer appears, so a reader that opens
    // before checking the kind would hang.
    ASSERT_EQ(::mkfifo((castamar() / "fifo").c_str(), 0600), 0);
    // /dev/zero never reaches an end. A link stands in for a device node, which an ordinary user
    // cannot create.
    fs::create_symlink("/dev/zero", castamar() / "dispositivo");
    int enchufe = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un direccion{};
    direccion.sun_family = AF_UNIX;
    std::string ruta = (castamar() / "enchufe").string();
    // sun_path is a short fixed array and strcpy checks nothing. Strictly less leaves room for the
    // terminator.
    ASSERT_LT(ruta.size(), sizeof direccion.sun_path);
    std::strcpy(direccion.sun_path, ruta.c_str());
    ASSERT_EQ(::bind(enchufe, reinterpret_cast<sockaddr*>(&direccion), sizeof direccion), 0);
    fs::create_directories(castamar() / "carpeta");
    fs::create_symlink("fifo", castamar() / "enlace_a_fifo");

    for (const char* nombre : {"fifo", "dispositivo", "enchufe", "carpeta", "enlace_a_fifo"}) {
        SCOPED_TRACE(nombre);
        std::string windows = std::string("C:\\castamar\\") + nombre;
        // Each row wraps one reader in a closure that returns true when the file was refused. The
        // closures capture windows and nombre by reference, so the table must be rebuilt inside
        // the loop.
        struct Lector {
            const char* que;
            std::function<bool()> rechaza;
        } lectores[] = {
            {"open READ",
             [&] {
                 uint32_t error = 0;
                 return !files::open(windows, READ, SHARE_READ, Disposition::OpenExisting, &error)
                             .isOpen() &&
                        error == ERR_ACCESS_DENIED;
             }},
            {"open WRITE",
             [&] {
                 // OpenAlways would create a missing file, but here the name exists, so the kind
                 // must still decide.
                 return !files::open(windows, WRITE, SHARE_NONE, Disposition::OpenAlways).isOpen();
             }},
            {"readWhole",
             [&] {
                 uint32_t error = 0;
                 return !readWhole(windows, {.maxBytes = 1024}, SHARE_READ_WRITE, &error) &&
                        error == ERR_ACCESS_DENIED;
             }},
            {"readWholeHost",
             [&] {
                 uint32_t error = 0;
                 return !readWholeHost(castamar() / nombre, {.maxBytes = 1024}, &error) &&
                        error == ERR_ACCESS_DENIED;
             }},
            {"versionInfo", [&] { return !versionInfo(windows); }},
            {"readProfileString",
             [&] { return readProfileString(windows, "Main", "Clave", "(nada)") == "(nada)"; }},
            {"expandCopy", [&] { return !expandCopy(windows, "C:\\castamar\\copia"); }},
        };
        for (const auto& lector : lectores) {
            SCOPED_TRACE(lector.que);
            // Starts false, so a reader whose closure never finished fails the second check too.
            bool rechaza = false;
            EXPECT_TRUE(prueba::vuelveSinEsperarFifo(castamar() / "fifo",
                                                     [&] { rechaza = lector.rechaza(); }));
            EXPECT_TRUE(rechaza);
        }
    }
    ::close(enchufe);
    // A refused source must not leave a destination behind. One look at the end covers all five
    // names.
    EXPECT_FALSE(fs::exists(castamar() / "copia"));
}

// The limit is inclusive: four bytes pass with maxBytes 4 and fail with 3.
TEST_F(Lectura, ElTamanoLimite) {
    prueba::escribirFichero(castamar() / "cuatro", "1234");
    prueba::escribirFichero(castamar() / "vacio", "");
    EXPECT_EQ(readWhole("C:\\castamar\\cuatro", {.maxBytes = 4}), "1234");
    // An empty file gives an empty string, which is a result, unlike the failure tested with
    // EXPECT_FALSE.
    EXPECT_EQ(readWhole("C:\\castamar\\vacio", {.maxBytes = 0}), "");
    uint32_t error = 0;
    EXPECT_FALSE(readWhole("C:\\castamar\\cuatro", {.maxBytes = 3}, SHARE_READ_WRITE, &error));
    EXPECT_EQ(error, ERR_FILE_TOO_LARGE);
    // Cleared before each call, so a code left by the previous one cannot satisfy the next check.
    error = 0;
    EXPECT_FALSE(
        openToRead("C:\\castamar\\cuatro", {.maxBytes = 3}, SHARE_READ_WRITE, &error).isOpen());
    EXPECT_EQ(error, ERR_FILE_TOO_LARGE);
    // Stays open until the test ends. It grants others only SHARE_READ, which is what refuses the
    // writer below, although that writer itself shares everything.
    File abierto = openToRead("C:\\castamar\\cuatro", {.maxBytes = 4}, SHARE_READ);
    ASSERT_TRUE(abierto.isOpen());
    // The open descriptor blocks again, as any file's.
    EXPECT_EQ(::fcntl(abierto.fd(), F_GETFL) & O_NONBLOCK, 0);
    // The sharing rules hold as for any reader: this one lets no writer in.
    EXPECT_FALSE(
        files::open("C:\\castamar\\cuatro", WRITE, SHARE_READ_WRITE, Disposition::OpenExisting)
            .isOpen());
    error = 0;
    EXPECT_FALSE(readWhole("C:\\castamar\\falta", {.maxBytes = 4}, SHARE_READ_WRITE, &error));
    EXPECT_EQ(error, ERR_FILE_NOT_FOUND);
    // The same by host path.
    EXPECT_EQ(readWholeHost(castamar() / "cuatro", {.maxBytes = 4}), "1234");
    error = 0;
    EXPECT_FALSE(readWholeHost(castamar() / "cuatro", {.maxBytes = 3}, &error));
    EXPECT_EQ(error, ERR_FILE_TOO_LARGE);
    error = 0;
    EXPECT_FALSE(readWholeHost(castamar() / "falta", {.maxBytes = 4}, &error));
    EXPECT_EQ(error, ERR_FILE_NOT_FOUND);
}

TEST_F(Lectura, UnEnlaceSoloCuandoSeSigue) {
    fs::create_directories(castamar() / "otra");
    prueba::escribirFichero(castamar() / "otra" / "f.txt", "dentro");
    fs::create_symlink("otra/f.txt", castamar() / "enlace");
    EXPECT_EQ(readWhole("C:\\castamar\\enlace", {.maxBytes = 64}), "dentro");
    uint32_t error = 0;
    // The target is a regular file of six bytes, well under 64, so the link itself is the only
    // ground for refusal.
    EXPECT_FALSE(readWhole("C:\\castamar\\enlace", {.maxBytes = 64, .followLinks = false},
                           SHARE_READ_WRITE, &error));
    EXPECT_EQ(error, ERR_ACCESS_DENIED);
    // The drive's own link is no last component: a file reached through it
    // reads.
    EXPECT_EQ(readWhole("C:\\castamar\\otra\\f.txt", {.maxBytes = 64, .followLinks = false}),
              "dentro");
    EXPECT_EQ(readWholeHost(castamar() / "enlace", {.maxBytes = 64}), "dentro");
    EXPECT_FALSE(readWholeHost(castamar() / "enlace", {.maxBytes = 64, .followLinks = false}));
}

} // namespace
