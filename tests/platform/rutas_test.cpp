// Windows paths and host paths, drives, known folders, temporary names,
// attributes and folder listings.
#include "maquina.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "unidades.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform::files;
namespace files = platform::files;

namespace {

// Checks the translation between Windows paths and host paths on a temporary machine folder, where
// unidades/ holds the drive links and c/ is the folder behind C:. The fixture builds a small tree
// of mixed-case names; the tests then call the files layer and compare its answers with what
// std::filesystem finds on disk. Several tests change links or names between two calls, because
// the layer remembers what it has read and must notice. Expected Windows strings carry single-byte
// accented letters as hex escapes, while the host names are written as plain text.
class Rutas : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so the temporary machine exists
    // before the current path is read, although only anterior_ appears in the list.
    Rutas() : anterior_(fs::current_path()) {
        prueba::crearUnidades(maquina_.raiz());
        fs::create_directories(c() / "Archivos de programa" / "Castamar" / "Mirasol" / "html");
        // The unnamed stream creates an empty file and closes it at the end of the statement. Its
        // mixed case matters: a test asks for HTML\inicio.HTM and must get html/Inicio.htm back.
        std::ofstream(c() / "Archivos de programa" / "Castamar" / "Mirasol" / "html" /
                      "Inicio.htm");
        fs::create_directories(c() / "castamar" / "Compañías");
    }
    // The body runs before the members are destroyed, so the process has left the temporary tree
    // by the time maquina_ goes away.
    ~Rutas() override { fs::current_path(anterior_); }

    fs::path raiz() const { return maquina_.raiz(); }
    fs::path c() const { return maquina_.raiz() / "c"; }

private:
    prueba::MaquinaTemporal maquina_;
    fs::path anterior_;
};

// Components that exist take the spelling found on disk, and missing ones keep the spelling given.
// C:\windows\Nuevo.TXT therefore becomes c/WINDOWS/Nuevo.TXT: the folder is matched, the file is
// not there.
TEST_F(Rutas, DeWindowsAlAnfitrion) {
    struct Caso {
        const char* windows;
        const char* anfitrion; // relative to the machine, "/..." absolute, nullptr none
    };
    // The literal with \xD1\xCD is split before "AS" because a hex escape swallows every hex digit
    // after it, and A is one. Going up with ".." stops at the drive's root, so C:\..\..\windows is
    // still c/WINDOWS.
    const Caso casos[] = {
        {"C:\\WINDOWS\\SYSTEM", "c/WINDOWS/SYSTEM"},
        {"c:/windows/System/", "c/WINDOWS/SYSTEM"},
        {"C:\\ARCHIVOS DE PROGRAMA\\castamar\\MIRASOL\\HTML\\inicio.HTM",
         "c/Archivos de programa/Castamar/Mirasol/html/Inicio.htm"},
        {"C:\\CASTAMAR\\COMPA\xD1\xCD"
         "AS",
         "c/castamar/Compañías"},
        {"C:\\windows\\Nuevo.TXT", "c/WINDOWS/Nuevo.TXT"},
        {"C:\\no\\hay\\TAL", "c/no/hay/TAL"},
        {"C:\\.\\WINDOWS\\.\\system\\..\\TEMP", "c/WINDOWS/TEMP"},
        {"C:\\..\\..\\windows", "c/WINDOWS"},
        {"C:\\", "c"},
        {"z:\\etc", "/etc"},
        {"COM1", "unidades/com1"},
        {"com2:", "unidades/com2"},
        {"COM10", "unidades/com10"},
        {"\\\\.\\com99", "unidades/com99"},
        {"Q:\\nada", nullptr},
        {"C:\\a?b", nullptr},
        {"C:\\a\\b:c", nullptr},
        {"\\\\servidor\\recurso", nullptr},
        {"", nullptr},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.windows);
        auto host = toHost(caso.windows);
        // A null expectation means that no host path may come back: an unknown drive, a character
        // not allowed in a name, a network path or an empty string.
        if (!caso.anfitrion) {
            EXPECT_FALSE(host);
            continue;
        }
        ASSERT_TRUE(host);
        // Drive rows expect the folder behind the link, c/..., and not unidades/c:/.... Port rows
        // expect the entry inside unidades/ itself, in lower case.
        fs::path esperado =
            caso.anfitrion[0] == '/' ? fs::path(caso.anfitrion) : raiz() / caso.anfitrion;
        EXPECT_EQ(*host, esperado);
    }
}

// Zero is the answer for anything that is not a port, so COM0 cannot be told from a bad name.
// Valid numbers run from 1 to 99 without a leading zero, and one colon may follow.
TEST(PuertosSerie, NumeroDelNombre) {
    const std::pair<const char*, int> casos[] = {
        {"COM1", 1}, {"com10:", 10}, {"Com99", 99}, {"COM0", 0}, {"COM01", 0}, {"COM100", 0},
        {"COM", 0},  {"COMA", 0},    {"COM1::", 0}, {"LPT1", 0}, {"", 0},
    };
    for (const auto& [nombre, numero] : casos)
        EXPECT_EQ(serialPortNumber(nombre), numero) << nombre;
    EXPECT_EQ(serialPortName(10), "COM10");
}

TEST_F(Rutas, RelativasAlDirectorioActual) {
    // The lines below resolve against this folder, so the test stops here if the change fails.
    ASSERT_TRUE(setCurrentDirectory("c:\\windows"));
    // The folder is reported with the spelling on disk and an upper-case drive letter, not as it
    // was passed in.
    EXPECT_EQ(currentDirectory(), "C:\\WINDOWS");
    EXPECT_EQ(toHost("system\\..\\temp"), c() / "WINDOWS" / "TEMP");
    // From C:\WINDOWS the first ".." reaches the root and the second has nowhere further to go,
    // which leaves C:\castamar.
    EXPECT_EQ(toHost("..\\..\\castamar"), c() / "castamar");
    EXPECT_EQ(toHost("\\castamar"), c() / "castamar");
    // A drive letter without a backslash is relative to the current folder when it names the
    // current drive.
    EXPECT_EQ(toHost("C:system"), c() / "WINDOWS" / "SYSTEM");
    EXPECT_EQ(toHost("Z:etc"), fs::path("/etc")); // another drive: from its root
    EXPECT_FALSE(setCurrentDirectory("C:\\no\\existe"));
}

TEST_F(Rutas, CoincidenciaRecordadaQueYaNoVale) {
    fs::create_directory(c() / "Datos");
    EXPECT_EQ(toHost("C:\\DATOS"), c() / "Datos");
    // Only the case changes, so a match remembered from the previous call would now name a path
    // that a case-sensitive host does not have.
    fs::rename(c() / "Datos", c() / "dAtOs");
    EXPECT_EQ(toHost("C:\\DATOS"), c() / "dAtOs");
    fs::remove(c() / "dAtOs");
    // With the folder gone there is nothing to match, and the spelling given comes back unchanged.
    EXPECT_EQ(toHost("C:\\DATOS"), c() / "DATOS");

    // A drive link pointed elsewhere, where the same path exists too.
    for (const char* carpeta : {"a/X/Datos", "b/x/datos"})
        fs::create_directories(raiz() / carpeta);
    // A relative link target is resolved from the folder that holds the link, so "../a" is the
    // machine's own a/. The two trees differ in case, which makes a match left over from the first
    // one show up after the switch.
    fs::create_directory_symlink("../a", raiz() / "unidades" / "d:");
    EXPECT_EQ(toHost("D:\\x\\DATOS"), raiz() / "a" / "X" / "Datos");
    fs::remove(raiz() / "unidades" / "d:");
    fs::create_directory_symlink("../b", raiz() / "unidades" / "d:");
    EXPECT_EQ(toHost("D:\\x\\DATOS"), raiz() / "b" / "x" / "datos");
    fs::remove(raiz() / "unidades" / "d:");
    // Without its link the letter is no drive at all, so there is no path, unlike a missing file
    // on a drive that exists.
    EXPECT_FALSE(toHost("D:\\x\\DATOS"));
}

TEST_F(Rutas, DelAnfitrionAWindows) {
    // D: now leads into a folder of C:, so everything under castamar has two possible Windows
    // names.
    fs::create_directory_symlink("../c/castamar", raiz() / "unidades" / "d:");
    struct Caso {
        fs::path anfitrion;
        std::string windows;
    };
    // The third row comes in through the drive link and ends in a slash; it must give the same
    // text as the real folder, with no trailing backslash. Only a drive's root keeps one.
    const Caso casos[] = {
        {c() / "WINDOWS" / "SYSTEM", "C:\\WINDOWS\\SYSTEM"},
        {c(), "C:\\"},
        {raiz() / "unidades" / "c:" / "WINDOWS" / "", "C:\\WINDOWS"},
        {c() / "WINDOWS" / "nuevo.txt", "C:\\WINDOWS\\nuevo.txt"},
        {c() / "castamar" / "Compañías", "D:\\Compa\xF1\xED"
                                         "as"}, // the longest drive folder wins
        {"/etc/passwd", "Z:\\etc\\passwd"},
        {"/", "Z:\\"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.anfitrion);
        EXPECT_EQ(toWindows(caso.anfitrion), caso.windows);
    }
    // Z: is the only drive that covers /etc. Once it is gone the path has no Windows name, and the
    // result is an empty string.
    fs::remove(raiz() / "unidades" / "z:");
    EXPECT_EQ(toWindows("/etc/passwd"), "");
}

// The Windows path of a host path that only z: holds.
std::string enZ(const fs::path& anfitrion) {
    std::string ruta = "Z:";
    // Resolves the links in the part that exists and accepts a tail that does not, so this also
    // works for a file that is yet to be created.
    const std::string canonica = fs::weakly_canonical(anfitrion).native();
    // Bytes are copied as they are, with no change of character set, so the helper suits plain
    // ASCII paths only.
    for (char c : canonica)
        ruta += c == '/' ? '\\' : c;
    return ruta;
}

// What the files layer remembers of a folder (the drive links of unidades/,
// the names of a folder matched without regard to case) must follow every
// change of the folder: one made straight after the call that read it,
// within the same tick of the file system's clock, and one made when what
// was read is old enough to be kept.
const std::chrono::milliseconds PAUSAS[] = {std::chrono::milliseconds(0),
                                            std::chrono::milliseconds(150)};

TEST_F(Rutas, EnlacesCambiadosEntreDosLlamadas) {
    const fs::path unidades = raiz() / "unidades";
    const fs::path castamar = c() / "castamar";
    const fs::path dentro = raiz() / "otra" / "dentro";
    fs::create_directories(dentro);
    for (auto pausa : PAUSAS) {
        SCOPED_TRACE(pausa.count());
        // Each round ends with e: removed, as it began, so the same sequence can run again against
        // whatever was remembered from the round before.
        for (int vuelta = 0; vuelta < 5; ++vuelta) {
            SCOPED_TRACE(vuelta);
            // Before each change the same answer again after the pause, from
            // a table that is old enough to be kept.
            auto antes = [&](const fs::path& anfitrion, const std::string& windows) {
                std::this_thread::sleep_for(pausa);
                EXPECT_EQ(toWindows(anfitrion), windows);
            };
            antes(castamar, "C:\\castamar");
            fs::create_directory_symlink("../c/castamar", unidades / "e:");
            // castamar is now the root of E: as well as a folder of C:, and the longer drive
            // folder wins.
            EXPECT_EQ(toWindows(castamar), "E:\\");
            EXPECT_EQ(toWindows(dentro), enZ(dentro));

            antes(castamar, "E:\\");
            // Re-pointed as the installer and the simulator do it: a new
            // link renamed over the old one.
            fs::create_directory_symlink("../otra", unidades / "e.nuevo");
            // The rename replaces the old link in one step, so the letter e: is never missing in
            // between. Afterwards castamar falls back to C: and dentro moves from Z: to E:.
            fs::rename(unidades / "e.nuevo", unidades / "e:");
            EXPECT_EQ(toWindows(castamar), "C:\\castamar");
            EXPECT_EQ(toWindows(dentro), "E:\\dentro");

            antes(dentro, "E:\\dentro");
            fs::remove(unidades / "e:");
            EXPECT_EQ(toWindows(dentro), enZ(dentro));
            EXPECT_EQ(toWindows(castamar), "C:\\castamar");
        }
    }
}

TEST_F(Rutas, DestinoDeUnEnlaceQueSeCreaDespues) {
    // The link is created before its target. While it leads nowhere, E: cannot claim the file and
    // Z: must answer.
    fs::create_directory_symlink("../nueva", raiz() / "unidades" / "e:");
    const fs::path fichero = raiz() / "nueva" / "x.txt";
    EXPECT_EQ(toWindows(fichero), enZ(fichero));
    std::this_thread::sleep_for(PAUSAS[1]);
    EXPECT_EQ(toWindows(fichero), enZ(fichero));
    // unidades/ is as it was: the link now leads somewhere.
    fs::create_directory(raiz() / "nueva");
    // Closed at once so that the file exists before the lookups below.
    std::ofstream(fichero).close();
    EXPECT_EQ(toWindows(fichero), "E:\\x.txt");
    EXPECT_EQ(toHost("E:\\X.TXT"), fichero);
}

TEST_F(Rutas, NombresQueCambianEntreDosBusquedas) {
    int carpeta = 0;
    for (auto pausa : PAUSAS) {
        SCOPED_TRACE(pausa.count());
        // A fresh folder for each pause, p0 and then p1, so the second pass does not start from
        // names remembered in the first.
        const std::string nombre = "p" + std::to_string(carpeta++);
        const fs::path dir = c() / "castamar" / nombre;
        fs::create_directory(dir);
        const std::string buscado = "C:\\castamar\\" + nombre + "\\nUEVO.TXT";
        // Asked twice: the second time after the pause, from a listing that
        // is old enough to be kept.
        auto buscar = [&](const char* esperado) {
            EXPECT_EQ(toHost(buscado), dir / esperado);
            std::this_thread::sleep_for(pausa);
            EXPECT_EQ(toHost(buscado), dir / esperado);
        };
        buscar("nUEVO.TXT"); // missing: the spelling given
        std::ofstream(dir / "Nuevo.Txt");
        buscar("Nuevo.Txt");
        fs::rename(dir / "Nuevo.Txt", dir / "nuevo.txt");
        buscar("nuevo.txt");
        fs::remove(dir / "nuevo.txt");
        buscar("nUEVO.TXT");
        // Several names that fold alike: the smallest.
        for (const char* otro : {"nuevo.TXT", "Nuevo.txt"})
            std::ofstream(dir / otro);
        // Smallest in byte order: "Nuevo.txt" starts with N (0x4E), which comes before the n
        // (0x6E) of "nuevo.TXT".
        buscar("Nuevo.txt");
    }
}

TEST_F(Rutas, VariosHilosALaVez) {
    const fs::path unidades = raiz() / "unidades";
    fs::create_directory_symlink("../c/castamar", unidades / "e:");
    struct Caso {
        fs::path anfitrion;
        std::string windows;
    };
    const Caso casos[] = {
        {c() / "WINDOWS" / "SYSTEM", "C:\\WINDOWS\\SYSTEM"},
        {c() / "castamar" / "Compañías", "E:\\Compa\xF1\xED"
                                         "as"},
        {"/etc/passwd", "Z:\\etc\\passwd"},
    };
    std::atomic<bool> fin = false;
    // The threads only count mismatches, over 8 x 200 x 4 = 6400 comparisons, and the total is
    // checked once after they have finished.
    std::atomic<int> fallos = 0;
    // Meanwhile the serial port's link is re-pointed again and again, as the
    // simulator does: unidades/ keeps changing, the drives do not.
    std::thread puerto([&] {
        for (int i = 0; !fin; ++i) {
            // Failures go into an error code because an exception leaving a thread's function
            // would end the whole test program.
            std::error_code ignorado;
            fs::create_symlink(i % 2 ? "/dev/null" : "/dev/zero", unidades / "com1.nuevo",
                               ignorado);
            fs::rename(unidades / "com1.nuevo", unidades / "com1", ignorado);
        }
    });
    std::vector<std::thread> hilos;
    for (int h = 0; h < 8; ++h) {
        hilos.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                for (const auto& caso : casos)
                    fallos += toWindows(caso.anfitrion) != caso.windows;
                fallos += toHost("e:\\COMPA\xD1\xCD"
                                 "AS") != c() / "castamar" / "Compañías";
            }
        });
    }
    // The readers are joined before fin is set, so the link keeps changing for as long as any of
    // them is still asking.
    for (auto& hilo : hilos)
        hilo.join();
    fin = true;
    puerto.join();
    EXPECT_EQ(fallos, 0);
}

TEST_F(Rutas, UnidadesYSuTipo) {
    // All the letters lead to the same folder, so the different types expected below can only come
    // from the registry values.
    for (const char* letra : {"d:", "e:", "f:", "g:", "h:"})
        fs::create_directory_symlink("/tmp", raiz() / "unidades" / letra);
    EXPECT_EQ(drives(), (std::vector<char>{'C', 'D', 'E', 'F', 'G', 'H', 'Z'}));
    const char* const clave = "Plataforma\\Unidades";
    using namespace platform::registry;
    ASSERT_EQ(writeString(LOCAL_MACHINE, clave, "D", "cdrom"), OK);
    ASSERT_EQ(writeString(LOCAL_MACHINE, clave, "e", "extraible"), OK);
    ASSERT_EQ(writeString(LOCAL_MACHINE, clave, "f", "Red"), OK);
    ASSERT_EQ(writeString(LOCAL_MACHINE, clave, "g", "fija"), OK);
    ASSERT_EQ(writeString(LOCAL_MACHINE, clave, "h", "disquete"), OK);
    ASSERT_EQ(writeString(LOCAL_MACHINE, clave, "q", "cdrom"), OK);
    struct Caso {
        char letra;
        DriveType tipo;
    };
    // Value names and letters match without regard to case: "D" is asked as d, and "e" as E. A
    // word that is not recognised, such as "disquete", gives Unknown, while a missing value gives
    // Fixed.
    const Caso casos[] = {
        {'c', DriveType::Fixed}, // no value
        {'d', DriveType::CdRom},     {'E', DriveType::Removable},
        {'f', DriveType::Remote},    {'g', DriveType::Fixed},
        {'h', DriveType::Unknown},   {'q', DriveType::NoRootDir}, // a type but no link
        {'1', DriveType::NoRootDir},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.letra);
        EXPECT_EQ(driveType(caso.letra), caso.tipo);
    }
}

TEST_F(Rutas, DirectoriosConocidos) {
    // Removed so that the check further down proves that asking for the temporary folder creates
    // it.
    fs::remove(c() / "WINDOWS" / "TEMP");
    EXPECT_EQ(windowsDirectory(), "C:\\WINDOWS");
    EXPECT_EQ(systemDirectory(), "C:\\WINDOWS\\SYSTEM");
    // This path ends in a backslash, unlike those of the other known folders.
    EXPECT_EQ(tempDirectory(), "C:\\WINDOWS\\TEMP\\");
    EXPECT_TRUE(fs::is_directory(c() / "WINDOWS" / "TEMP"));
    EXPECT_EQ(programFilesDirectory(), "C:\\Archivos de programa");
    ASSERT_EQ(platform::registry::writeString(platform::registry::LOCAL_MACHINE,
                                              "Software\\Microsoft\\Windows\\CurrentVersion",
                                              "ProgramFilesDir", "D:\\Programas"),
              platform::registry::OK);
    // The registry value replaces the default and comes back as written, although this test makes
    // no D: link.
    EXPECT_EQ(programFilesDirectory(), "D:\\Programas");
}

TEST_F(Rutas, NombresTemporalesUnicos) {
    std::set<std::string> vistos;
    // "C:\WINDOWS\TEMP\msl" + four upper-case hex digits + ".tmp"
    auto bienFormado = [](const std::string& nombre) {
        const std::string antes = "C:\\WINDOWS\\TEMP\\msl";
        // The 8 stands for the four digits plus the four characters of ".tmp". The length is
        // checked first, so the substr below stays within the name.
        if (nombre.size() != antes.size() + 8 || !nombre.starts_with(antes) ||
            !nombre.ends_with(".tmp"))
            return false;
        return nombre.substr(antes.size(), 4).find_first_not_of("0123456789ABCDEF") ==
               std::string::npos;
    };
    for (int i = 0; i < 20; ++i) {
        // Only the first three characters of the prefix are used: "mslxyz" must give names that
        // start with msl.
        auto nombre = uniqueTempFile("C:\\WINDOWS\\TEMP", "mslxyz");
        ASSERT_TRUE(nombre);
        EXPECT_TRUE(bienFormado(*nombre)) << *nombre;
        EXPECT_TRUE(vistos.insert(*nombre).second) << *nombre;
        auto host = toHost(*nombre);
        ASSERT_TRUE(host);
        // The call also creates the file, empty, so the name is already taken when the next one is
        // chosen.
        EXPECT_EQ(fs::file_size(*host), 0u);
    }
    EXPECT_FALSE(uniqueTempFile("C:\\no\\existe", "msl"));
}

TEST_F(Rutas, Atributos) {
    std::ofstream(c() / "castamar" / "leeme.txt") << "texto";
    const char* fichero = "C:\\castamar\\LEEME.TXT";
    // ATTR_NORMAL is the answer when no other attribute applies. The lookup ignores case, as the
    // file on disk is leeme.txt.
    EXPECT_EQ(attributes(fichero), ATTR_NORMAL);
    EXPECT_EQ(attributes("C:\\castamar"), ATTR_DIRECTORY);
    EXPECT_FALSE(attributes("C:\\castamar\\no.txt"));

    ASSERT_TRUE(setAttributes(fichero, ATTR_READONLY));
    EXPECT_EQ(attributes(fichero), ATTR_READONLY);
    // Read-only holds for every user, root included.
    uint32_t error = 0;
    EXPECT_FALSE(
        files::open(fichero, WRITE, SHARE_READ_WRITE, Disposition::OpenExisting, &error).isOpen());
    EXPECT_EQ(error, ERR_ACCESS_DENIED);
    EXPECT_TRUE(files::open(fichero, READ, SHARE_READ, Disposition::OpenExisting).isOpen());
    // Removal is refused too while the file is read-only; it works below only after the attribute
    // has been cleared.
    EXPECT_FALSE(removeFile(fichero));

    ASSERT_TRUE(setAttributes(fichero, ATTR_NORMAL));
    EXPECT_EQ(attributes(fichero), ATTR_NORMAL);
    EXPECT_TRUE(removeFile(fichero));
    EXPECT_FALSE(fs::exists(c() / "castamar" / "leeme.txt"));
}

TEST_F(Rutas, BuscarFicheros) {
    for (const char* nombre : {"msl1.hlp", "MSL2.HLP", "mirasol.hlp", "msl.cnt", "msl"})
        std::ofstream(c() / "castamar" / nombre);
    // Matching ignores case but the order is by bytes, so "MSL2.HLP" comes before "msl1.hlp".
    EXPECT_EQ(findFiles("C:\\CASTAMAR\\msl*.hlp"),
              (std::vector<std::string>{"MSL2.HLP", "msl1.hlp"}));
    EXPECT_EQ(findFiles("c:/castamar/msl?.*"), (std::vector<std::string>{"MSL2.HLP", "msl1.hlp"}));
    // A name without a dot counts as having an empty extension, so "msl" matches "msl.*".
    EXPECT_EQ(findFiles("C:\\castamar\\msl.*"), (std::vector<std::string>{"msl", "msl.cnt"}));
    // The five files above plus the folder Compañías make six; "." and ".." are not listed.
    EXPECT_EQ(findFiles("C:\\castamar\\*.*").size(), 6u); // with Compañías
    EXPECT_TRUE(findFiles("C:\\no\\existe\\*.*").empty());
}

} // namespace
