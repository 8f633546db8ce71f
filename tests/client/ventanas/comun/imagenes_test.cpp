// Pictures and program icons from files that outside data names: only a
// regular file within the size of its kind is read (an icon, a picture, a
// program), never waiting on a FIFO or a device; and a FIFO where the icon
// store names an icon does not keep the program from its window.
#include "comun/iconos.h"
#include "comun/imagenes.h"
#include "espera.h"
#include "maquina_cliente.h"
#include "nucleo/almacen_iconos.h"
#include "nucleo/rutas.h"

#include <QProcess>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace prueba;
using namespace cliente;
namespace fs = std::filesystem;

namespace {

using Imagenes = MaquinaCliente;

TEST_F(Imagenes, SoloUnFicheroDeSuTamano) {
    const std::string iconos = DirectorioIconos();
    fs::create_symlink("/dev/zero", rutaAnfitrion(iconos + "cero.ico"));
    fs::create_directories(rutaAnfitrion(iconos + "carpeta.ico"));
    // An icon file with a sound header and more bytes than an icon has.
    fs::copy_file(rutaAnfitrion(iconos + "cpi.ico"), rutaAnfitrion(iconos + "grande.ico"));
    fs::resize_file(rutaAnfitrion(iconos + "grande.ico"), MAXIMO_BYTES_ICONO + 1);
    struct Caso {
        const char* fichero;
        bool leida;
    };
    for (const Caso& c : {Caso{"cpi.ico", true}, Caso{"cero.ico", false},
                          Caso{"carpeta.ico", false}, Caso{"grande.ico", false}}) {
        SCOPED_TRACE(c.fichero);
        QPixmap imagen;
        EXPECT_EQ(LeerImagen(iconos + c.fichero, &imagen), c.leida);
        EXPECT_EQ(ExtraerIcono(iconos + c.fichero, &imagen), c.leida);
    }
}

// The program as it is installed, with a FIFO where the store names the
// icon of a predefined connection: its window is painted all the same.
TEST_F(Imagenes, UnFifoComoIconoNoDetieneElArranque) {
    arranqueDirecto();
    fs::path fifo = rutaAnfitrion(DirectorioIconos() + "directorio.ico");
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::path pintada = maquina.raiz() / "primera_pintura";
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert("MIRASOL_PRIMERA_PINTURA", QString::fromStdString(pintada.string()));
    QProcess programa;
    programa.setProcessEnvironment(entorno);
    programa.setProcessChannelMode(QProcess::ForwardedChannels);
    programa.start(QString::fromStdString(rutaAnfitrion("C:\\castamar\\mirasol.exe")), {});
    ASSERT_TRUE(programa.waitForStarted());
    EXPECT_TRUE(esperarCondicion([&] { return fs::exists(pintada); }, 20000));
    programa.kill();
    programa.waitForFinished();
}

} // namespace
